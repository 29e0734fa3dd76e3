# Collision shapes, height fields, convex hulls and the physics world's own methods.
if(TARGET quelm_engine)
  target_sources(quelm_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CollisionShape.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CollisionShapeAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConvexHull.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConvexHullAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HeightField.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhysicsAPI.cpp)
endif()

if(TARGET quelm_engine_all)
  quelm_test(quelm_shapes_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CollisionShapeAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConvexHullAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConvexHull_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HeightField_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhysicsAPI_test.cpp
    LIBS quelm_engine_all)
endif()
