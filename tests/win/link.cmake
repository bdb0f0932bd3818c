# The controller link under Wine: the error reporter alone, then the commands against the
# station simulator over a real pseudo-terminal. Each executable runs in a Wine virtual
# desktop, where message boxes close at once (see wine-run).
set(_link_win ${CMAKE_CURRENT_LIST_DIR})

function(torvik_link_win_test name source)
  torvik_win_test(${name} ${ARGN}
    SOURCES ${_link_win}/${source} ${_link_win}/link_fixture.cpp
    LAYER torvik_link
    LIBS torvik_wintest_support
    RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
endfunction()

torvik_link_win_test(link_report_tests link_report_test.cpp TIMEOUT 120)
torvik_link_win_test(link_command_tests link_command_test.cpp STATION TIMEOUT 180)
# The reference voltages the simulator sends, to know what the readings must come to.
target_sources(link_command_tests PRIVATE ${CMAKE_SOURCE_DIR}/sim/type_k.cpp)
torvik_link_win_test(link_fault_tests link_fault_test.cpp STATION TIMEOUT 180)
torvik_link_win_test(link_timeout_tests link_timeout_test.cpp STATION TIMEOUT 180)
# The hang-up ends the simulated port for good: an executable of its own.
torvik_link_win_test(link_hangup_tests link_hangup_test.cpp STATION TIMEOUT 120)
# The main window's close waiting for a reader thread that reports: it ends the port too.
torvik_link_win_test(link_close_tests link_close_test.cpp STATION TIMEOUT 120)
# The reader thread's own end at the close, and bursts that reach its ring whole.
torvik_link_win_test(link_reader_tests link_reader_test.cpp STATION TIMEOUT 120)
# Replies a byte at a time, as the wire brings them, against the length an exchange names.
torvik_link_win_test(link_paced_reply_tests link_paced_reply_test.cpp STATION SIM_ARGS --pace TIMEOUT 120)
