# Calibration wizard scenarios: calibrations chosen on the System Setup sheet (so after
# setup.cmake, whose driver they use) and walked on the station simulator in a virtual desktop.
add_library(calibration_e2e_support STATIC ${E2E_DIR}/calibration_driver.cpp)
target_link_libraries(calibration_e2e_support PUBLIC setup_e2e_support)

function(calibration_scenario name)
  e2e_scenario(${name} DESKTOP 1280x1024 ${ARGN})
  target_link_libraries(${name} PRIVATE calibration_e2e_support)
endfunction()

# Each calibration test primes the settings with a run of its own first; its calibration then
# runs with the primed record, which has no blower delay.
set(_cal_primes "a first run before each test would wait the blower delay out")
calibration_scenario(e2e_calibration_flow SOURCES ${E2E_DIR}/e2e_calibration_flow_test.cpp NO_DELAYS ${_cal_primes})
calibration_scenario(e2e_calibration_motion SOURCES ${E2E_DIR}/e2e_calibration_motion_test.cpp NO_DELAYS ${_cal_primes})
# The temperature calibrations' profiles (30 to 45 minutes of station time) at x25.
calibration_scenario(e2e_calibration_temp_head SOURCES ${E2E_DIR}/e2e_calibration_temp_head_test.cpp TIME_SCALE 25)
calibration_scenario(e2e_calibration_temp_preheater SOURCES ${E2E_DIR}/e2e_calibration_temp_preheater_test.cpp
                     TIME_SCALE 25)
