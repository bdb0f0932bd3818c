# One late reply during the start-up homing (the head starts away from home, so it slews).
e2e_scenario(e2e_late_reply SOURCES ${E2E_DIR}/e2e_late_reply_test.cpp SIM_ARGS --head 3.0)
