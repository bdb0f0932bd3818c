# The drive's and the camera's replies as the controller hands them on.
torvik_fuzz_target(devices_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/devices_reply_fuzz.cpp SECONDS 30)
