# quelm_engine: the control, the dispatch frame, EngineCore and every API family; later families
# add their files with target_sources(quelm_engine PRIVATE ...). QUELM12 is the shared library
# hosts create the control from.
set(QUELM_CORE ${CMAKE_CURRENT_SOURCE_DIR})
add_library(quelm_engine STATIC
  ${QUELM_CORE}/BufferAPI.cpp
  ${QUELM_CORE}/BuildInfo.cpp
  ${QUELM_CORE}/Collections.cpp
  ${QUELM_CORE}/ContactBuffer.cpp
  ${QUELM_CORE}/CQUELMCtrl.cpp
  ${QUELM_CORE}/DebugReport.cpp
  ${QUELM_CORE}/DispatchMap.cpp
  ${QUELM_CORE}/EngineCore.cpp
  ${QUELM_CORE}/EngineAPI.cpp
  ${QUELM_CORE}/Guard.cpp
  ${QUELM_CORE}/InitDevice.cpp
  ${QUELM_CORE}/ListNode.cpp
  ${QUELM_CORE}/Module.cpp
  ${QUELM_CORE}/ResourceRelease.cpp
  ${QUELM_CORE}/TypeInfo.cpp
)
target_link_libraries(quelm_engine PUBLIC quelm_util quelm_com PkgConfig::BULLET
  quelm_models quelm_sound quelm_gpu)
# Nothing replaces the engine's functions from outside the library, so a call inside it may be
# bound and inlined at build time: the dispatch thunks take in the small methods they call. A
# Debug build inlines nothing, and without the option its files share the libraries'
# precompiled header instead of building one of their own.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_options(quelm_engine PRIVATE -fno-semantic-interposition)
endif()

# The whole archive (so that every family's dispatch registration is kept) with the definition
# of one build's ThisBuild: quelm_engine_build<N> for the control library of build N and for
# the tests of that build's behaviours; quelm_engine_all, build 12, for the tests and programs
# that link the engine directly.
foreach(build 12 11 10)
  add_library(quelm_engine_build${build} INTERFACE)
  target_link_libraries(quelm_engine_build${build} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,quelm_engine>")
  target_sources(quelm_engine_build${build} INTERFACE ${PROJECT_SOURCE_DIR}/engine/builds/Build${build}.cpp)
endforeach()
add_library(quelm_engine_all INTERFACE)
target_link_libraries(quelm_engine_all INTERFACE quelm_engine_build12)

# The control library hosts create the control from (QUELM.QUELMCtrl.1).
add_library(QUELM12 SHARED ${QUELM_CORE}/ModuleExports.cpp)
target_link_libraries(QUELM12 PRIVATE quelm_engine_build12)
set_target_properties(QUELM12 PROPERTIES OUTPUT_NAME QUELM12)
quelm_com_server(QUELM12)

quelm_test(quelm_engine_tests SOURCES
  ${QUELM_CORE}/CQUELMCtrl_test.cpp
  ${QUELM_CORE}/DebugReport_test.cpp
  ${QUELM_CORE}/EngineCore_test.cpp
  LIBS quelm_engine_all)

# The library as a host loads it: no engine code linked in, only the client side of COM.
quelm_test(quelm12_module_tests SOURCES ${QUELM_CORE}/Module_test.cpp LIBS quelm_com)
add_dependencies(quelm12_module_tests QUELM12)
target_compile_definitions(quelm12_module_tests PRIVATE QUELM12_PATH="$<TARGET_FILE:QUELM12>")

# The started engine outlives each input, so what an input creates stays allocated; the check for
# leaks after each such input would scan the whole heap every time. Leaks still show at the exit.
quelm_fuzz(quelm_invoke_fuzz SOURCES ${QUELM_CORE}/Invoke_fuzz.cpp LIBS quelm_engine_all
  CORPUS ${QUELM_CORE}/fuzz/invoke OPTIONS -detect_leaks=0)
target_compile_definitions(quelm_invoke_fuzz PRIVATE QUELM_FUZZ_MEDIA="${PROJECT_SOURCE_DIR}/SDK_Examples/CommonMediaFiles")
