# The application bundle is laid out as plain folders under the build tree:
#   Quorvex.app/Contents/MacOS/Quorvex
#   Quorvex.app/Contents/Frameworks/QuorvexCore.framework/{QuorvexCore,Resources,Info.plist}
#   Quorvex.app/Contents/Plugins/<name>.plugin/Contents/{MacOS/<name>,Resources/<name>.rsrc,Info.plist}
set(QUORVEX_APP_DIR ${CMAKE_BINARY_DIR}/Quorvex.app)
set(QUORVEX_CONTENTS_DIR ${QUORVEX_APP_DIR}/Contents)
set(QUORVEX_MACOS_DIR ${QUORVEX_CONTENTS_DIR}/MacOS)
set(QUORVEX_FRAMEWORKS_DIR ${QUORVEX_CONTENTS_DIR}/Frameworks)
set(QUORVEX_PLUGINS_DIR ${QUORVEX_CONTENTS_DIR}/Plugins)
set(QUORVEX_CORE_DIR ${QUORVEX_FRAMEWORKS_DIR}/QuorvexCore.framework)

file(MAKE_DIRECTORY ${QUORVEX_MACOS_DIR} ${QUORVEX_FRAMEWORKS_DIR} ${QUORVEX_PLUGINS_DIR}
     ${QUORVEX_CORE_DIR}/Resources)

# Writes an Info.plist for a bundle.
#   quorvex_info_plist(<output> IDENTIFIER <id> EXECUTABLE <name> [PACKAGE_TYPE <type>])
function(quorvex_info_plist output)
  cmake_parse_arguments(ARG "" "IDENTIFIER;EXECUTABLE;PACKAGE_TYPE" "" ${ARGN})
  if(NOT ARG_PACKAGE_TYPE)
    set(ARG_PACKAGE_TYPE "BNDL")
  endif()
  set(BUNDLE_IDENTIFIER ${ARG_IDENTIFIER})
  set(BUNDLE_EXECUTABLE ${ARG_EXECUTABLE})
  set(BUNDLE_PACKAGE_TYPE ${ARG_PACKAGE_TYPE})
  set(BUNDLE_VERSION ${PROJECT_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Info.plist.in ${output} @ONLY)
endfunction()

# The framework's file has no "lib" prefix or ".so" suffix, as a bundle executable, so CMake names no folder for it
# in the search paths of what links it: every program and library of the build is given the framework's folder,
# relative to its own ($ORIGIN), so that it loads the framework beside it wherever the tree is copied. Their files
# are listed in the global property QUORVEX_BINARIES.
function(quorvex_add_framework_runpaths directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    if(NOT output)
      get_target_property(output ${target} BINARY_DIR)
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORVEX_BINARIES "$<TARGET_FILE:${target}>")
    file(RELATIVE_PATH relative ${output} ${QUORVEX_CORE_DIR})
    if(relative)
      set_property(TARGET ${target} APPEND PROPERTY BUILD_RPATH "$ORIGIN/${relative}")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    quorvex_add_framework_runpaths(${subdirectory})
  endforeach()
endfunction()
