# The stepper and the camera. Their arithmetic is platform-free.
target_sources(torvik_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/stepper_text.cpp)
if(TORVIK_WINDOWS)
  target_sources(torvik PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/stepper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/camera.cpp)
endif()
