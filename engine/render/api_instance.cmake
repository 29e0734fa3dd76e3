# Instances, their visibility tests and detail levels, instance drawing, and the models' part
# drawing with the renderer's vertex buffers.
if(TARGET quelm_render_device AND TARGET quelm_engine)
  target_sources(quelm_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/InstanceAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstancePlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstanceDrawing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelVertexBuffers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Visibility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../models/ModelRender.cpp
  )
  quelm_test(quelm_instance_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InstanceAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Visibility_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstanceDrawing_test.cpp
    LIBS quelm_engine_all)
endif()
