# The station's settings, program download, device actions and loop parameters under Wine:
# the settings on the prefix's registry alone, the rest against the station simulator.
set(_station_win ${CMAKE_CURRENT_LIST_DIR})
set(_station_res ${CMAKE_SOURCE_DIR}/resources/torvik.rc)
set(_station_fixture ${CMAKE_SOURCE_DIR}/tests/win/link_fixture.cpp)

torvik_win_test(station_settings_tests
  SOURCES ${_station_win}/station_settings_test.cpp ${_station_fixture}
  LIBS torvik_wintest_support
  RESOURCES ${_station_res}
  TIMEOUT 120)

torvik_win_test(station_download_tests
  SOURCES ${_station_win}/station_download_test.cpp ${_station_fixture}
  LIBS torvik_wintest_support
  RESOURCES ${_station_res}
  STATION
  TIMEOUT 300)
# The program looks for its controller program beside itself.
add_custom_command(TARGET station_download_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/station/Main.251
          $<TARGET_FILE_DIR:station_download_tests>/Main.251)

torvik_win_test(station_device_tests
  SOURCES ${_station_win}/station_devices_test.cpp ${_station_fixture}
  LIBS torvik_wintest_support
  RESOURCES ${_station_res}
  STATION
  TIMEOUT 240)

torvik_win_test(station_loop_tests
  SOURCES ${_station_win}/station_loops_test.cpp ${_station_fixture}
  LIBS torvik_wintest_support
  RESOURCES ${_station_res}
  STATION
  TIMEOUT 240)
target_compile_definitions(station_loop_tests PRIVATE TORVIK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")

# Message boxes close at once inside a virtual desktop (no window manager to wait for).
set_tests_properties(station_settings_tests station_download_tests station_device_tests station_loop_tests
  PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
