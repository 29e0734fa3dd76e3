# The physics world of the engine control: built by the device start, released by EngineCore.
if(TARGET quelm_engine)
  target_sources(quelm_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PhysicsWorld.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModifiedWorld.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DebugDrawer.cpp)
endif()

if(TARGET quelm_engine_all)
  quelm_test(quelm_physics_world_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PhysicsWorld_test.cpp
    LIBS quelm_engine_all)
endif()
