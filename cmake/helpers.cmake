# Helpers that test areas use to declare their tests, one call per test executable.

set(TORVIK_TOOLS ${CMAKE_SOURCE_DIR}/tests/tools)

macro(torvik_use_gtest)
  if(NOT TARGET gtest_main)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
endmacro()

# torvik_host_test(name SOURCES ... [LIBS ...]): a native GoogleTest executable.
function(torvik_host_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE torvik_core ${T_LIBS} gtest_main)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# torvik_win_test(name SOURCES ... [LAYER lib] [LIBS ...] [RESOURCES ...] [STATION] [SIM_ARGS ...]
# [TIMEOUT s]): a GoogleTest executable for Windows, run under Wine in a prefix of its own. It
# links the whole program, or only LAYER and the layers below it. With STATION the station
# simulator runs beside it and the prefix's COM ports lead to the simulator's ports; its
# controller starts with its program running, as the program's start-up leaves it, since a
# component test talks to the controller without downloading (the boot monitor would refuse).
function(torvik_win_test name)
  cmake_parse_arguments(T "STATION" "TIMEOUT;LAYER" "SOURCES;LIBS;RESOURCES;SIM_ARGS" ${ARGN})
  if(NOT T_LAYER)
    set(T_LAYER torvik)
  endif()
  add_executable(${name} ${T_SOURCES} ${T_RESOURCES})
  target_link_libraries(${name} PRIVATE ${T_LAYER} ${T_LIBS} gtest_main)
  if(T_STATION)
    add_test(NAME ${name}
      COMMAND ${TORVIK_TOOLS}/with-station --sim ${TORVIK_HOST_BUILD}/sim/stationsim --program-running ${T_SIM_ARGS}
              -- ${TORVIK_TOOLS}/wine-run $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# torvik_fuzz_target(name SOURCES ... [SECONDS n]): a libFuzzer target; the test runs it for a
# bounded time from its seed corpus in tests/fuzz/corpus/<name> (when there is one).
function(torvik_fuzz_target name)
  cmake_parse_arguments(T "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SECONDS)
    set(T_SECONDS 30)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE torvik_core ${T_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}
    COMMAND ${TORVIK_TOOLS}/run-fuzz $<TARGET_FILE:${name}> ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name} ${T_SECONDS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
