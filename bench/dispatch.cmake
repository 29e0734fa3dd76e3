# The cost of one Invoke against a direct call of the same member function.
quelm_bench(dispatch_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dispatch_bench.cpp LIBS quelm_engine_all)
