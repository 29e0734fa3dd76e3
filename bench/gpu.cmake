# Frame time of one scene through the device layer and through raw GL.
quelm_bench(quelm_gpu_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gpu_bench.cpp LIBS quelm_gpu)
