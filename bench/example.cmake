# Frame time of the example program's scene at 800x600 through the host's control site.
if(TARGET pellio_form)
  quelm_bench(quelm_example_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/example_bench.cpp LIBS pellio_form)
  if(TARGET quelm_example_bench)
    target_compile_definitions(quelm_example_bench PRIVATE
      QUELM12_PATH="$<TARGET_FILE:QUELM12>"
      PELLIO_MEDIA="${PROJECT_BINARY_DIR}/SDK_Examples/CommonMediaFiles")
  endif()
endif()

# The example frame against the same scene in raw OpenGL, alternately in one run, with the ratio.
if(TARGET pellio_form AND QUELM_BENCH)
  add_executable(quelm_example_vs_gl_bench ${CMAKE_CURRENT_LIST_DIR}/example_vs_gl_bench.cpp
                                           ${CMAKE_CURRENT_LIST_DIR}/RawGlScene.cpp)
  target_link_libraries(quelm_example_vs_gl_bench PRIVATE pellio_form quelm_gpu)
  target_include_directories(quelm_example_vs_gl_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(quelm_example_vs_gl_bench PRIVATE
    QUELM12_PATH="$<TARGET_FILE:QUELM12>"
    PELLIO_MEDIA="${PROJECT_BINARY_DIR}/SDK_Examples/CommonMediaFiles")
endif()
