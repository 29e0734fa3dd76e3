add_library(quelm_util STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/MessageQueue.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointerArray.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TextFunctions.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VectorMath.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ByteArray.cpp
)
target_link_libraries(quelm_util PUBLIC quelm_os)

quelm_test(quelm_util_tests SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/MessageQueue_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointerArray_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TextFunctions_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VectorMath_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ByteArray_test.cpp
  LIBS quelm_util)

quelm_fuzz(quelm_text_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/TextFunctions_fuzz.cpp
  LIBS quelm_util
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/text_corpus)
