# Accelerated profile time: the program's accelerated build and the simulator run profile time
# faster together, against a run in real time; and the default profile run through accelerated.
add_library(torvik_e2e_profile_time STATIC ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_profile_time.cpp)
target_link_libraries(torvik_e2e_profile_time PUBLIC torvik_e2e_run_support)
# The blower delay passes in real time, while an accelerated run's cooling is K times shorter:
# the run's end would wait the delay out, which a run in real time does not.
set(_real_time_delay "the blower delay is real time, an accelerated cooling K times shorter")
e2e_scenario(e2e_accelerated SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_accelerated_test.cpp
             NO_DELAYS ${_real_time_delay})
target_link_libraries(e2e_accelerated PRIVATE torvik_e2e_profile_time)
set_tests_properties(e2e_accelerated PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
e2e_scenario(e2e_accelerated_default SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_accelerated_default_test.cpp
             TIME_SCALE 20 NO_DELAYS ${_real_time_delay})
target_link_libraries(e2e_accelerated_default PRIVATE torvik_e2e_profile_time)
set_tests_properties(e2e_accelerated_default PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
