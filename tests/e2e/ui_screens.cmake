# What the screens show in the running program, with the pictures kept beside the scenarios
# (in the build folder) for a person to look at.
setup_scenario(e2e_profile_corner SOURCES ${E2E_DIR}/e2e_profile_corner_test.cpp)
setup_scenario(e2e_screens SOURCES ${E2E_DIR}/e2e_screens_sheet_test.cpp ${E2E_DIR}/e2e_screens_setup_test.cpp)
target_link_libraries(e2e_screens PRIVATE torvik_e2e_setup_support)
