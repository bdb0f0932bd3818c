# The profile window's layout, scales, markers, curve walk, texts and zone edits (platform-free).
torvik_host_test(profile_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_layout_test.cpp)
