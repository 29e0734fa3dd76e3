# Rigid bodies, instances that follow them, constraints, contacts and ray queries.
if(TARGET quelm_engine)
  target_sources(quelm_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RigidBody.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RigidBodyAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Follow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConstraintAPI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContactAPI.cpp)
endif()

if(TARGET quelm_engine_all)
  quelm_test(quelm_bodies_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RigidBodyAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FollowAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConstraintAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContactAPI_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RigidBodyCalls_test.cpp
    LIBS quelm_engine_all)
endif()
