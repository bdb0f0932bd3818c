# The test tools themselves, where a fault in them would let other tests pass unchecked.
torvik_win_test(tools_transcript_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools_transcript_test.cpp
  LIBS torvik_wintest_support
  TIMEOUT 60)
