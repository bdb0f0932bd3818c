# The process printout's lines, alignment and wrapping (platform-free).
torvik_host_test(printout_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/printout_text_test.cpp)
