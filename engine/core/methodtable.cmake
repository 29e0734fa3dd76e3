# quelm_methodtable: the dispatch method table of _DQUELM (header-only) and its test.
add_library(quelm_methodtable INTERFACE)
target_link_libraries(quelm_methodtable INTERFACE quelm_com)

quelm_test(quelm_methodtable_tests SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/MethodTable_test.cpp
  LIBS quelm_methodtable quelm_com)
