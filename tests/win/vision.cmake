# The vision window, its panel and the window snapshots under Wine against the simulator; the
# stand-in TV-window library sits beside the test programs.
set(_vision_win ${CMAKE_CURRENT_LIST_DIR})
foreach(_t panel snapshot)
  torvik_win_test(vision_${_t}_test
    SOURCES ${_vision_win}/vision_${_t}_test.cpp ${_vision_win}/vision_fixture.cpp ${_vision_win}/vision_images.cpp ${_vision_win}/vision_dialog.cpp
            ${_vision_win}/link_fixture.cpp ${_vision_win}/files_dialog_driver.cpp
    LIBS torvik_wintest_support torvik_ui_driver
    RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
    STATION TIMEOUT 240)
  set_tests_properties(vision_${_t}_test PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
endforeach()
