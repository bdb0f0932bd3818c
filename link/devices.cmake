# The reflow-head stepper and the block camera; their byte handling is platform-free.
target_sources(torvik_link_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/device_codec.cpp)
if(TORVIK_WINDOWS)
  target_sources(torvik_link PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/stepper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/camera.cpp)
endif()
