# The product's layers: each folder of the product's code is one layer, built as a static
# library named for the folder, linking only the layers below it. A folder's platform-free code
# (built for both targets, for the host unit tests and the fuzzers, and including no windows.h)
# is a library of its own beside it, built on the platform-free libraries of the folders below.
# A check run before any of them is built fails the build on an include reaching a layer the
# including code may not use (everything includes from the repository root, so include paths
# alone cannot stop it).
#
#   torvik_free_layer(name FOLDER dir ON lower...)   the platform-free code of a folder
#   torvik_layer(name FOLDER dir ON lower...)        the Win32 code of a folder
# A folder's code goes into its libraries with target_sources(<library> PRIVATE ...) in the
# folder's own CMakeLists; a header belongs to the library of its .cpp, else to its folder's.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TORVIK_LAYERS "")
set(TORVIK_LAYER_FOLDERS "")
set(TORVIK_LAYER_MAP "")

function(_torvik_library name kind)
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
  set(TORVIK_LAYER_FOLDERS ${TORVIK_LAYER_FOLDERS} ${L_FOLDER} PARENT_SCOPE)
  set(TORVIK_LAYER_MAP "${TORVIK_LAYER_MAP}layer ${name} ${L_FOLDER} ${kind} ${_below_text}\nsources ${name} $<JOIN:$<TARGET_PROPERTY:${name},SOURCES>,|>\n" PARENT_SCOPE)
endfunction()

macro(torvik_free_layer name)
  _torvik_library(${name} free ${ARGN})
endmacro()

macro(torvik_layer name)
  _torvik_library(${name} win32 ${ARGN})
endmacro()

# The layers, bottom-up: base, link, profile, process, setup and vision, app. A folder's
# platform-free code is built for both targets.
torvik_free_layer(torvik_base_core FOLDER base)
torvik_free_layer(torvik_link_core FOLDER link ON torvik_base_core)
torvik_free_layer(torvik_profile_core FOLDER profile ON torvik_link_core)
torvik_free_layer(torvik_process_core FOLDER process ON torvik_profile_core)
torvik_free_layer(torvik_setup_core FOLDER setup ON torvik_process_core)
torvik_free_layer(torvik_vision_core FOLDER vision ON torvik_process_core)
# All platform-free code, for the host tests and the fuzzers.
add_library(torvik_core INTERFACE)
target_link_libraries(torvik_core INTERFACE torvik_setup_core torvik_vision_core)

if(TORVIK_WINDOWS)
  # The Win32 code of each folder; WinMain and the resources are added by the executables.
  torvik_layer(torvik_base FOLDER base ON torvik_base_core)
  target_link_libraries(torvik_base PUBLIC comctl32 comdlg32 gdi32 user32 advapi32 bcrypt shell32 ws2_32 winmm)
  torvik_layer(torvik_link FOLDER link ON torvik_base torvik_link_core)
  torvik_layer(torvik_profile FOLDER profile ON torvik_link torvik_profile_core)
  # The wizards drive the profile window and read its run state.
  torvik_layer(torvik_process FOLDER process ON torvik_profile torvik_process_core)
  torvik_layer(torvik_setup FOLDER setup ON torvik_process torvik_setup_core)
  torvik_layer(torvik_vision FOLDER vision ON torvik_process torvik_vision_core)
  # The application: WinMain's libraries, the main window and the start-up sequence.
  torvik_layer(torvik_app FOLDER app ON torvik_setup torvik_vision torvik_process)
  # Everything the program is made of, for the executables and the tests.
  add_library(torvik INTERFACE)
  target_link_libraries(torvik INTERFACE torvik_app)
endif()

# Called once every folder has added its sources: writes the map and, for Windows, hangs the
# check in front of every layer. torvik_core only gathers the platform-free libraries for the
# tests and fuzzers; a source added to it would be built by no layer.
function(torvik_check_layers)
  set(_stray "")
  foreach(_property SOURCES INTERFACE_SOURCES)
    get_target_property(_listed torvik_core ${_property})
    if(_listed)
      list(APPEND _stray ${_listed})
    endif()
  endforeach()
  if(_stray)
    message(FATAL_ERROR "torvik_core builds nothing itself; add ${_stray} to the platform-free "
                        "library of its folder (cmake/layers.cmake)")
  endif()
  if(NOT TORVIK_WINDOWS)
    return()
  endif()
  set(_map ${CMAKE_BINARY_DIR}/layers.map)
  file(GENERATE OUTPUT ${_map} CONTENT "${TORVIK_LAYER_MAP}")
  set(_code "")
  # platform/ and resources/ sit beside the base.
  list(REMOVE_DUPLICATES TORVIK_LAYER_FOLDERS)
  foreach(_folder ${TORVIK_LAYER_FOLDERS} platform resources)
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_folder}/*.h
         ${CMAKE_SOURCE_DIR}/${_folder}/*.cpp ${CMAKE_SOURCE_DIR}/${_folder}/*.c)
    list(APPEND _code ${_found})
  endforeach()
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
