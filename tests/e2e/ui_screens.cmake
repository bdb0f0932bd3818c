# What the screens show in the running program, with the pictures kept beside the scenarios
# (in the build folder) for a person to look at.
setup_scenario(e2e_profile_corner SOURCES ${E2E_DIR}/e2e_profile_corner_test.cpp)
