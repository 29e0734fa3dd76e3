# Per-instance cost of a shadowed frame of many small instances, beside the same draws in raw GL.
if(TARGET quelm_engine_all)
  quelm_bench(quelm_instances_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/instances_bench.cpp LIBS quelm_engine_all)
  if(TARGET quelm_instances_bench)
    target_compile_definitions(quelm_instances_bench PRIVATE
      MEDIA_SOURCE="${PROJECT_SOURCE_DIR}/SDK_Examples/CommonMediaFiles")
  endif()
endif()
