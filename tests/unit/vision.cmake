# The JPEG library and the stand-in camera's picture (platform-free).
torvik_host_test(vision_jpeg_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/vision_jpeg_test.cpp LIBS torvik_jpeg)
torvik_host_test(vision_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/vision_layout_test.cpp)
