# The install tree the build lays out: the product's folders with each binary
# where the system expects it. Windows sees it through the Z:\ drive.
set(SCRIBEX_ROOT ${CMAKE_BINARY_DIR}/root)
set(SCRIBEX_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SCRIBEX_BIN_DIR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SCRIBEX_BIN_DIR})

# scribex_add_tests(<name> SOURCES ... LIBS ...): one GoogleTest binary, its
# cases discovered for CTest.
function(scribex_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "SCRIBEX_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
