if(TARGET quelm_engine_all)
  quelm_bench(quelm_sound_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp LIBS quelm_engine_all)
endif()
