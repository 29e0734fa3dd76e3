# Frame time of the example program's scene at 800x600 through the host's control site.
if(TARGET pellio_form)
  quelm_bench(quelm_example_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/example_bench.cpp LIBS pellio_form)
  if(TARGET quelm_example_bench)
    target_compile_definitions(quelm_example_bench PRIVATE
      QUELM12_PATH="$<TARGET_FILE:QUELM12>"
      PELLIO_MEDIA="${PROJECT_BINARY_DIR}/SDK_Examples/CommonMediaFiles")
  endif()
endif()
