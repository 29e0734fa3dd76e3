# The Model_ and BoneFrame_ methods of the control, their tests and nothing else: the methods
# stand on quelm_models (ModelClass) and on the control's frame in quelm_engine.
if(TARGET quelm_engine)
  target_sources(quelm_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ModelAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelAPI_Triangles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelAPI_Bones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelAPI_Shapes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoneFrameAPI.cpp)
endif()

if(TARGET quelm_engine_all)
  quelm_test(quelm_model_api_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ModelAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelAPI_Edit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoneFrameAPI_test.cpp
    LIBS quelm_engine_all)
endif()
