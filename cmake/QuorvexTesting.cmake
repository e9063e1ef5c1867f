find_package(GTest REQUIRED)

# One test executable per subsystem or plug-in, registered with CTest as one test and labelled after
# the folders it lives in, so that one area runs with `ctest -L <label>`.
#   quorvex_add_test(<target> LABELS <label>... [SOURCES <file>...] [GLOB <dir>] [LIBS <lib>...])
# GLOB collects every .cpp file of a folder, so that new test files need no edit here; that folder is also
# where TestDataPath() finds the tests' fixtures.
# Test programs are most of the build: they compile at -O1 (the code under test keeps -O2) and share one
# precompiled header of GoogleTest and the big toolbox headers, made by the first test program defined.
set(QUORVEX_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <toolbox/base/MacErrors.h> <toolbox/storage/MacMemory.h> <toolbox/storage/Resources.h> <toolbox/storage/Files.h>
  <toolbox/quickdraw/QuickDraw.h> <toolbox/events/Events.h> <toolbox/ui/Windows.h> <toolbox/ui/Menus.h>
  <toolbox/ui/Dialogs.h>
  <algorithm> <cstdint> <cstring> <functional> <map> <memory> <string> <vector>)

function(quorvex_speed_up_test_build target)
  # GCC 12 at -O1 reports out-of-bounds copies and overflows in std::string concatenation that cannot happen.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds -Wno-stringop-overflow>)
  get_property(pch_owner GLOBAL PROPERTY QUORVEX_TEST_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${target} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${target} PRIVATE ${QUORVEX_TEST_PCH_HEADERS})
    set_property(GLOBAL PROPERTY QUORVEX_TEST_PCH_OWNER ${target})
  endif()
endfunction()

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
  # The fixtures' folder is also built in, so that a test program run by hand finds them too; so is the choice of
  # the simulated camera libraries, so that a vendor's library installed on the machine changes no test.
  set(data_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_data_dir.cpp)
  file(GENERATE OUTPUT ${data_source} CONTENT
    "#include <cstdlib>\nstatic const int kDataDir = setenv(\"QUORVEX_TEST_DATA\", \"${data_dir}\", 0);\n\
static const int kSimulatedCameras = setenv(\"QUORVEX_SIMULATED_CAMERAS\", \"1\", 0);\n")
  add_executable(${target} ${sources} ${data_source})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} quorvex_test_main GTest::gtest GTest::gmock)
  quorvex_speed_up_test_build(${target})
  # Tests that compile resource sources of their own run the resource compiler of this build (named here
  # before tools/ defines it: both are resolved when the build is generated).
  target_compile_definitions(${target} PRIVATE QUORVEX_REZC_PATH="$<TARGET_FILE:rezc>")
  add_dependencies(${target} rezc)
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${target} PROPERTIES
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QUORVEX_TEST_DATA=${data_dir}")
endfunction()
