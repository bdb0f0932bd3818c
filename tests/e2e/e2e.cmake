# End-to-end scenarios: the real Torvik.exe against the station simulator, driven from outside.
set(E2E_DIR ${CMAKE_SOURCE_DIR}/tests/e2e)
add_library(torvik_e2e_support STATIC ${E2E_DIR}/e2e_program.cpp)
target_include_directories(torvik_e2e_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(torvik_e2e_support PUBLIC torvik_ui_driver torvik_wintest_support torvik_core user32 advapi32)

# The program's accelerated test build: the same libraries and WinMain, with a profile clock
# that runs TORVIK_TIME_SCALE times faster in place of the real-time one. Tests only: the
# shipped Torvik.exe has no such clock in it.
add_executable(TorvikAccelerated WIN32 ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/resources/torvik.rc
               ${E2E_DIR}/accelerated_run_clock.cpp)
target_link_libraries(TorvikAccelerated PRIVATE torvik)
add_dependencies(TorvikAccelerated TvkRes409)

# The program, its language library and Main.251 beside the scenarios, to be copied per run.
# Copied whenever one of them changes, not only when a scenario relinks: a change to the
# product alone must not leave the scenarios testing the old program. The accelerated build is
# made here already, so it is only waited for, never copied onto itself.
set(E2E_PROGRAM_FILES ${CMAKE_BINARY_DIR}/Torvik.exe ${CMAKE_BINARY_DIR}/TvkRes409.dll ${CMAKE_BINARY_DIR}/Main.251)
add_custom_command(OUTPUT ${E2E_PROGRAM_FILES}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Torvik> $<TARGET_FILE:TvkRes409>
          ${CMAKE_SOURCE_DIR}/station/Main.251 ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${E2E_PROGRAM_FILES}
  DEPENDS Torvik TorvikAccelerated TvkRes409 ${CMAKE_SOURCE_DIR}/station/Main.251
  VERBATIM)
add_custom_target(e2e_program_files ALL DEPENDS ${E2E_PROGRAM_FILES})

# The station's default record with both delays (blower, bypass) at 0, for a scenario that
# declares NO_DELAYS: one that starts the program many times or times a lift, where waiting out
# the delays would only make it long.
set(TORVIK_NO_DELAYS_HW 0000000000006464646464640000000000006400000000E2E2E2E2E200000000)

# e2e_scenario(name SOURCES ... [SIM_ARGS ...] [DESKTOP WxH] [TIME_SCALE K] [UNPACED reason]
# [NO_DELAYS reason]): one executable, one simulator, one prefix; DESKTOP runs the scenario and
# the program in a Wine virtual desktop; TIME_SCALE runs profile time K times faster in the
# program (its accelerated build) and in the simulator's thermal model together.
# The wire runs at 19200 baud (the simulator's --pace) unless UNPACED says why it must not, and
# the station starts with the default hardware record (blower delay 10 s, bypass delay 5 s)
# unless NO_DELAYS says why both must be 0.
function(e2e_scenario name)
  cmake_parse_arguments(S "" "DESKTOP;TIME_SCALE;UNPACED;NO_DELAYS" "SOURCES;SIM_ARGS" ${ARGN})
  foreach(_optout UNPACED NO_DELAYS)
    if(_optout IN_LIST S_KEYWORDS_MISSING_VALUES)
      message(FATAL_ERROR "e2e_scenario(${name}): ${_optout} needs the reason")
    endif()
  endforeach()
  set(_desktop "")
  if(S_DESKTOP)
    set(_desktop --desktop ${S_DESKTOP})
  endif()
  set(_scale "")
  if(S_TIME_SCALE)
    set(_scale --time-scale ${S_TIME_SCALE})
  endif()
  set(_station "")
  if(NOT S_UNPACED)
    list(APPEND _station --pace)
  endif()
  if(S_NO_DELAYS)
    list(APPEND _station --hw ${TORVIK_NO_DELAYS_HW})
  endif()
  add_executable(${name} ${S_SOURCES})
  target_link_libraries(${name} PRIVATE torvik_e2e_support gtest_main)
  add_dependencies(${name} e2e_program_files)
  add_test(NAME ${name}
    COMMAND ${TORVIK_TOOLS}/with-station --sim ${TORVIK_HOST_BUILD}/sim/stationsim ${_scale} ${_station}
            ${S_SIM_ARGS} -- ${TORVIK_TOOLS}/wine-run ${_desktop} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

e2e_scenario(e2e_startup SOURCES ${E2E_DIR}/e2e_startup_test.cpp)
e2e_scenario(e2e_login SOURCES ${E2E_DIR}/e2e_login_test.cpp)
e2e_scenario(e2e_discovery SOURCES ${E2E_DIR}/e2e_discovery_test.cpp
             SIM_ARGS --controller-port 3 --silent-port 1)
e2e_scenario(e2e_restart SOURCES ${E2E_DIR}/e2e_restart_test.cpp SIM_ARGS --program-running --head 3.0)
# The camera takes 6 s to start (the guard gives it 6.5 s); a reset leaves the outputs on, so
# the second start meets it running.
e2e_scenario(e2e_camera_start SOURCES ${E2E_DIR}/e2e_camera_start_test.cpp
             SIM_ARGS --program-running --reset-outputs keep --camera-start-ms 6000)
e2e_scenario(e2e_station SOURCES ${E2E_DIR}/e2e_station_test.cpp)
target_compile_definitions(e2e_station PRIVATE TORVIK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
e2e_scenario(e2e_mainwindow SOURCES ${E2E_DIR}/e2e_mainwindow_test.cpp
             NO_DELAYS "starts the program about ten times; each start would wait the blower delay out")
target_compile_definitions(e2e_mainwindow PRIVATE TORVIK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
target_link_libraries(e2e_mainwindow PRIVATE psapi)
add_dependencies(e2e_mainwindow TvkResEntry)
e2e_scenario(e2e_notfound SOURCES ${E2E_DIR}/e2e_notfound_test.cpp
             SIM_ARGS --controller-port 4 --silent-port 1 --silent-port 2)
e2e_scenario(e2e_files SOURCES ${E2E_DIR}/e2e_files_test.cpp)
add_dependencies(e2e_files files_viewer_recorder)
target_compile_definitions(e2e_files PRIVATE TORVIK_VIEWER_RECORDER="$<TARGET_FILE:files_viewer_recorder>"
                           TORVIK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
