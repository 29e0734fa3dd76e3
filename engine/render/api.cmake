# The renderer's part of the engine control: the device start and the API families on the
# device layer, added to quelm_engine (defined by engine/core) once both exist.
if(TARGET quelm_render_device AND TARGET quelm_engine)
  target_sources(quelm_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DeviceStart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawSurfaces.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawSurfaceAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPUSurfaceAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShaderAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextureAPI.cpp
  )
  target_link_libraries(quelm_engine PUBLIC quelm_render_device)

  quelm_test(quelm_render_engine_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeviceStart_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SurfaceAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ResourceAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawSurfaceSizing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceStartGuards_test.cpp
    LIBS quelm_engine_all)
  target_compile_definitions(quelm_render_engine_tests PRIVATE
    QUELM_GPU_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/../../platform/gpu/testdata")
  # The sizing's texts in build 10's wording.
  quelm_test(quelm_render_build10_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DrawSurfaceSizing_test.cpp
    LIBS quelm_engine_build10)
endif()
