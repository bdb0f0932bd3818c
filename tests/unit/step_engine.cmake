# Process Run's step engine decisions (platform-free).
torvik_host_test(step_engine_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/step_engine_test.cpp)
