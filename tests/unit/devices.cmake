# The stepper drive's and the camera's bytes.
torvik_host_test(devices_unit_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/devices_codec_test.cpp)
