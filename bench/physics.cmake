# One physics step of a thousand boxes falling on a plane, through the control's interface.
quelm_bench(physics_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/physics_bench.cpp LIBS quelm_engine_all)
