# System Setup scenarios: the real program in a virtual desktop (the sheet shows many boxes,
# and its picture is taken), driven from outside, against the station simulator.
add_library(setup_e2e_support STATIC ${E2E_DIR}/setup_driver.cpp ${E2E_DIR}/screen_checks.cpp
            ${CMAKE_SOURCE_DIR}/tests/tools/service_provision.cpp)
target_link_libraries(setup_e2e_support PUBLIC torvik_e2e_support torvik comctl32)

function(setup_scenario name)
  e2e_scenario(${name} DESKTOP 1280x1024 ${ARGN})
  target_link_libraries(${name} PRIVATE setup_e2e_support)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

setup_scenario(setup_access SOURCES ${E2E_DIR}/setup_access_test.cpp)
setup_scenario(setup_test_panel SOURCES ${E2E_DIR}/setup_test_panel_test.cpp)
setup_scenario(setup_general SOURCES ${E2E_DIR}/setup_general_test.cpp)
setup_scenario(setup_station SOURCES ${E2E_DIR}/setup_station_test.cpp)
setup_scenario(setup_poll SOURCES ${E2E_DIR}/setup_poll_test.cpp)
