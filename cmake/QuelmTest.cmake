include(GoogleTest)
enable_testing()

# Every test program fails when a thread is still running at its exit (see the source).
add_library(quelm_exit_thread_check OBJECT ${PROJECT_SOURCE_DIR}/testing/ExitThreadCheck.cpp)

# quelm_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l])
# One GoogleTest executable, registered with ctest case by case.
function(quelm_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                        quelm_exit_thread_check)
  set(props ENVIRONMENT "QUELM_TEST=1")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# quelm_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program, never run by ctest.
function(quelm_bench name)
  if(NOT QUELM_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# quelm_fuzz(NAME SOURCES ... LIBS ... CORPUS dir [OPTIONS -flag=value ...])
# A libFuzzer target (LLVMFuzzerTestOneInput). With QUELM_FUZZ (clang) it is a real fuzzer, run
# briefly by scripts/fuzz.sh with its OPTIONS; otherwise it is built with a small driver that
# feeds every corpus file once, registered with ctest as a regression test.
function(quelm_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS;OPTIONS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(QUELM_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY QUELM_FUZZ_TARGETS "${name}|${F_CORPUS}")
    if(NOT TARGET fuzz_all)
      add_custom_target(fuzz_all)
    endif()
    add_dependencies(fuzz_all ${name})
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/testing/FuzzCorpusMain.cpp)
    target_link_libraries(${name} PRIVATE quelm_exit_thread_check)
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
  endif()
  list(JOIN F_OPTIONS " " options)
  file(APPEND ${PROJECT_BINARY_DIR}/fuzz_targets.txt "${name} ${F_CORPUS} ${options}\n")
endfunction()
