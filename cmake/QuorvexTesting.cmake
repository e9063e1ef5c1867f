find_package(GTest REQUIRED)

# One test executable per subsystem or plug-in, registered with CTest as one test and labelled after
# the folders it lives in, so that one area runs with `ctest -L <label>`.
#   quorvex_add_test(<target> LABELS <label>... [SOURCES <file>...] [GLOB <dir>] [LIBS <lib>...])
# GLOB collects every .cpp file of a folder, so that new test files need no edit here; that folder is also
# where TestDataPath() finds the tests' fixtures.
function(quorvex_add_test target)
  cmake_parse_arguments(ARG "" "GLOB" "LABELS;SOURCES;LIBS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${ARG_GLOB}/*.cpp)
    list(APPEND sources ${globbed})
  endif()
  set(data_dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_GLOB)
    set(data_dir ${ARG_GLOB})
  endif()
  # The fixtures' folder is also built in, so that a test program run by hand finds them too.
  set(data_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_data_dir.cpp)
  file(GENERATE OUTPUT ${data_source} CONTENT
    "#include <cstdlib>\nstatic const int kDataDir = setenv(\"QUORVEX_TEST_DATA\", \"${data_dir}\", 0);\n")
  add_executable(${target} ${sources} ${data_source})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} quorvex_test_main GTest::gtest GTest::gmock)
  # Tests that compile resource sources of their own run the resource compiler of this build (named here
  # before tools/ defines it: both are resolved when the build is generated).
  target_compile_definitions(${target} PRIVATE QUORVEX_REZC_PATH="$<TARGET_FILE:rezc>")
  add_dependencies(${target} rezc)
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${target} PROPERTIES
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QUORVEX_TEST_DATA=${data_dir}")
endfunction()
