# The program's type K table against the reference voltages the simulator works with.
torvik_host_test(type_k_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/type_k_test.cpp
  LIBS stationsim_type_k)
