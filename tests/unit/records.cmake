# Process and profile records, their files and defaults (platform-free).
torvik_host_test(profile_defaults_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_defaults_test.cpp)
