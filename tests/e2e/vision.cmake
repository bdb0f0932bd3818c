# The vision window in the running program: the slide and the radios, lamps on the wire, Copy
# Window and Save Window Image from the menu with the camera frame in the picture.
e2e_scenario(e2e_vision SOURCES ${E2E_DIR}/e2e_vision_test.cpp ${CMAKE_SOURCE_DIR}/tests/win/vision_images.cpp)
target_link_libraries(e2e_vision PRIVATE torvik_jpeg)
