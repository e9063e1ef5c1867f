set(QUORVEX_PLUGIN_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/PlugInExports.map)

# A plug-in bundle: <dir>/<name>.plugin/Contents/{MacOS/<name>, Resources/<name>.rsrc, Info.plist}. The library is
# a loadable module linked against the framework; it exports only "PluginEntryPoint", so that the names every
# plug-in defines alike (ModuleStartUp, gRB) stay each plug-in's own when plug-ins are loaded into the global scope.
# Its hidden visibility covers only its own sources; the linker's version script hides whatever else it links.
#   quorvex_add_plugin(<target> NAME <name> DIR <folder> SOURCES <file.cpp>... RESOURCES <file.r>...
#                      [IDENTIFIER <id>] [LIBS <lib>...])
function(quorvex_add_plugin target)
  cmake_parse_arguments(ARG "" "NAME;DIR;IDENTIFIER" "SOURCES;RESOURCES;LIBS" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_DIR OR NOT ARG_SOURCES OR NOT ARG_RESOURCES)
    message(FATAL_ERROR "quorvex_add_plugin(${target}) needs NAME, DIR, SOURCES and RESOURCES")
  endif()
  if(NOT ARG_IDENTIFIER)
    set(ARG_IDENTIFIER com.keldorvance.quorvex.plugin.${ARG_NAME})
  endif()
  set(contents ${ARG_DIR}/${ARG_NAME}.plugin/Contents)
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE QuorvexCore ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_NAME}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${contents}/MacOS LINK_DEPENDS ${QUORVEX_PLUGIN_EXPORTS})
  # The entry point may come from a library (the entry family's), which the linker searches only for what is
  # still undefined: asking for the entry point brings it in.
  target_link_options(${target} PRIVATE LINKER:--version-script=${QUORVEX_PLUGIN_EXPORTS}
    LINKER:--undefined=PluginEntryPoint)
  set_property(GLOBAL APPEND PROPERTY QUORVEX_PLUGIN_BUNDLES ${ARG_DIR}/${ARG_NAME}.plugin)
  # The program's own bundles (not the tests' plug-ins), for what runs the whole program.
  if(ARG_DIR STREQUAL QUORVEX_PLUGINS_DIR)
    set_property(GLOBAL APPEND PROPERTY QUORVEX_APP_PLUGIN_TARGETS ${target})
    set_property(GLOBAL APPEND PROPERTY QUORVEX_APP_PLUGIN_NAMES ${ARG_NAME})
  endif()
  quorvex_info_plist(${contents}/Info.plist IDENTIFIER ${ARG_IDENTIFIER} EXECUTABLE ${ARG_NAME})
  quorvex_compile_resources(${target}_resources OUTPUT ${contents}/Resources/${ARG_NAME}.rsrc SOURCES ${ARG_RESOURCES})
  add_dependencies(${target} ${target}_resources)
  # The whole-program tests wait for every bundle.
  set_property(GLOBAL APPEND PROPERTY QUORVEX_PLUGIN_TARGETS ${target})
endfunction()

# The part of a plug-in's code its bundle, its tests and its benchmarks link, hidden like the bundle's own sources.
#   quorvex_add_plugin_engine(<target> <file.cpp>...)
function(quorvex_add_plugin_engine target)
  add_library(${target} STATIC ${ARGN})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC QuorvexCore)
endfunction()
