# Building a model vertex by vertex through Invoke, as a host's importer does, beside the same
# calls made on ModelClass directly.
if(TARGET quelm_engine_all)
  quelm_bench(quelm_model_api_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_api_bench.cpp
    LIBS quelm_engine_all)
endif()
