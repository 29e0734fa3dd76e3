# Saving a large draw surface as BMP and PNG against the same save in plain OpenGL and libpng.
quelm_bench(surface_save_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/surface_save_bench.cpp LIBS quelm_engine_all PkgConfig::PNG)
