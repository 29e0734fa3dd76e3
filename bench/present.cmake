# Showing a presented frame on a Qt form: the control site beside the way it showed frames before.
if(TARGET quelm_forms AND TARGET quelm_gpu)
  quelm_bench(quelm_present_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/present_bench.cpp LIBS quelm_forms quelm_gpu)
endif()
