# Every external library the project uses, found once for all directories.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
if(QUELM_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Physics
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# GL through EGL, loaded with libepoxy
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)

# HLSL toolchain: glslang needs Threads and SPIRV-Tools-opt found before it
find_package(SPIRV-Tools-opt REQUIRED)
find_package(glslang REQUIRED)
find_package(spirv_cross_core REQUIRED)
find_package(spirv_cross_glsl REQUIRED)

# Sound
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

# Host forms
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
# The X11 window state of forms, on the connection of Qt's xcb platform
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# Image codecs
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
