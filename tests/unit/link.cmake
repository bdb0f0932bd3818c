# Platform-free parts of the controller link: ring, reply reading, payloads, type K.
torvik_host_test(link_unit_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/link_reply_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link_codec_test.cpp)
