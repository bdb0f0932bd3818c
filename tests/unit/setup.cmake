# System Setup's label formats (platform-free).
torvik_host_test(setup_labels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/setup_labels_test.cpp)
