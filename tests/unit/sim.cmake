# The station simulator, in-process through its library, and the real program on its ptys.
torvik_host_test(sim_unit_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/sim_protocol_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/unit/sim_models_test.cpp
  LIBS stationsim_lib)
torvik_host_test(sim_pty_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/sim_pty_test.cpp
  LIBS stationsim_lib)
target_compile_definitions(sim_pty_test PRIVATE STATIONSIM_PATH="$<TARGET_FILE:stationsim>")
add_dependencies(sim_pty_test stationsim)
set_tests_properties(sim_pty_test PROPERTIES TIMEOUT 60)
