# Model file load and save beside tinyobjloader parsing the same mesh as OBJ.
if(TARGET quelm_models)
  quelm_bench(quelm_models_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/models_bench.cpp LIBS quelm_models)
  find_package(tinyobjloader CONFIG QUIET)
  if(TARGET quelm_models_bench AND TARGET tinyobjloader::tinyobjloader)
    target_link_libraries(quelm_models_bench PRIVATE tinyobjloader::tinyobjloader)
    target_compile_definitions(quelm_models_bench PRIVATE QUELM_HAVE_TINYOBJLOADER=1)
  endif()
endif()
