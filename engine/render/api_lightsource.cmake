# Light sources, the shadow depth atlas and the shadow maps.
if(TARGET quelm_render_device AND TARGET quelm_engine)
  target_sources(quelm_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LightSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LightSourceAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepthBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShadowPass.cpp
  )
  quelm_test(quelm_lightsource_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LightSourceAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShadowPass_test.cpp
    LIBS quelm_engine_all)
  target_compile_definitions(quelm_lightsource_tests PRIVATE
    QUELM_SHADOW_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/testdata/shadow")
endif()
