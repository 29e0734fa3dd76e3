# Resident memory and time of large draw surfaces that are filled, resized and deleted.
quelm_bench(surface_memory_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/surface_memory_bench.cpp LIBS quelm_engine_all)
