# Cameras, the environment settings and the camera render pipeline.
if(TARGET quelm_render_device AND TARGET quelm_engine)
  target_sources(quelm_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CameraAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EnviromentAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderPipeline.cpp
  )
  quelm_test(quelm_camera_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CameraAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderPipeline_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EnviromentAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderPipelineScene_test.cpp
    LIBS quelm_engine_all)
  target_compile_definitions(quelm_camera_tests PRIVATE
    QUELM_CAMERA_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/testdata/camera")
endif()
