# The engine's vector normalisation beside the plain one, in alternating rounds.
quelm_bench(vector_math_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vector_math_bench.cpp LIBS quelm_engine_all)
