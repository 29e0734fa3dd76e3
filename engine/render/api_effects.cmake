# Post effects, draw-shader quads and debug drawing, added to the engine control.
if(TARGET quelm_render_device AND TARGET quelm_engine)
  target_sources(quelm_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PostEffectInputs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PostEffectAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DebugDraw.cpp
  )
  quelm_test(quelm_effects_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PostEffectAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DebugDraw_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderGuards_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseGuards_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ResizeBetweenCalls_test.cpp
    LIBS quelm_engine_all)
  target_compile_definitions(quelm_effects_tests PRIVATE
    QUELM_EFFECTS_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/testdata/effects")
  # Build 10's behaviours of the post effects.
  quelm_test(quelm_effects_build10_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PostEffectBuild10_test.cpp
    LIBS quelm_engine_build10)
endif()
