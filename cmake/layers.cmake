# The product's layers: one static library each, linking only the layers below it, and a check
# run before any of them is built that fails the build on an include reaching a layer the
# including code may not use (everything includes from the repository root, so include paths
# alone cannot stop it).
#
#   torvik_layer(name FOLDER dir ON lower...)
# A folder's code goes into its layer with target_sources(torvik_<folder> PRIVATE ...) in the
# folder's own CMakeLists; a header belongs to the layer of its .cpp, else to its folder's.
# Platform-free code (torvik_core) is layered by folder the same way and includes no windows.h.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TORVIK_LAYERS "")
set(TORVIK_LAYER_MAP "")

function(torvik_layer name)
  cmake_parse_arguments(L "" "FOLDER" "ON" ${ARGN})
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set(_below "")
  foreach(_lower ${L_ON})
    if(TARGET ${_lower})
      target_link_libraries(${name} PUBLIC ${_lower})
      list(APPEND _below ${_lower})
    endif()
  endforeach()
  string(REPLACE ";" "," _below_text "${_below}")
  set(TORVIK_LAYERS ${TORVIK_LAYERS} ${name} PARENT_SCOPE)
  set(TORVIK_LAYER_MAP "${TORVIK_LAYER_MAP}layer ${name} ${L_FOLDER} ${_below_text}\nsources ${name} $<JOIN:$<TARGET_PROPERTY:${name},SOURCES>,|>\n" PARENT_SCOPE)
endfunction()

# Called once every folder has added its sources: writes the map and hangs the check in front
# of every layer.
function(torvik_check_layers)
  set(_map ${CMAKE_BINARY_DIR}/layers.map)
  file(GENERATE OUTPUT ${_map} CONTENT
       "layer torvik_core - \nsources torvik_core $<JOIN:$<TARGET_PROPERTY:torvik_core,SOURCES>,|>\n${TORVIK_LAYER_MAP}")
  file(GLOB_RECURSE _code CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/base/*.h ${CMAKE_SOURCE_DIR}/base/*.cpp
       ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp
       ${CMAKE_SOURCE_DIR}/link/*.h ${CMAKE_SOURCE_DIR}/link/*.cpp
       ${CMAKE_SOURCE_DIR}/profile/*.h ${CMAKE_SOURCE_DIR}/profile/*.cpp
       ${CMAKE_SOURCE_DIR}/process/*.h ${CMAKE_SOURCE_DIR}/process/*.cpp
       ${CMAKE_SOURCE_DIR}/setup/*.h ${CMAKE_SOURCE_DIR}/setup/*.cpp
       ${CMAKE_SOURCE_DIR}/vision/*.h ${CMAKE_SOURCE_DIR}/vision/*.cpp
       ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
       ${CMAKE_SOURCE_DIR}/resources/*.h)
  set(_stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/check_layers.py ${CMAKE_SOURCE_DIR} ${_map}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/check_layers.py ${_map} ${_code}
    COMMENT "Checking that every include stays within its layer"
    VERBATIM)
  add_custom_target(torvik_layer_check DEPENDS ${_stamp})
  foreach(_layer ${TORVIK_LAYERS})
    add_dependencies(${_layer} torvik_layer_check)
  endforeach()
endfunction()
