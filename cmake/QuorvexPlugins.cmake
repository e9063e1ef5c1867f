# A plug-in bundle: <dir>/<name>.plugin/Contents/{MacOS/<name>, Resources/<name>.rsrc, Info.plist}. The library is
# a loadable module linked against the framework; it exports only "PluginEntryPoint", so that the names every
# plug-in defines alike (ModuleStartUp) stay each plug-in's own when plug-ins are loaded into the global scope.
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
    LIBRARY_OUTPUT_DIRECTORY ${contents}/MacOS)
  quorvex_info_plist(${contents}/Info.plist IDENTIFIER ${ARG_IDENTIFIER} EXECUTABLE ${ARG_NAME})
  quorvex_compile_resources(${target}_resources OUTPUT ${contents}/Resources/${ARG_NAME}.rsrc SOURCES ${ARG_RESOURCES})
  add_dependencies(${target} ${target}_resources)
endfunction()
