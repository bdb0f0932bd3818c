# The profile run engine's core on a fake clock and a fake station (platform-free).
torvik_host_test(profile_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_run_test.cpp)
