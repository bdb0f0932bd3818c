# The README's ./run --screenshot: the picture taken by the script itself (which builds what it
# needs), then the facts a person would check in it.
set(_shot_dir ${CMAKE_BINARY_DIR}/run-screenshot)
add_test(NAME run_screenshot_take COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run_screenshot ${_shot_dir})
set_tests_properties(run_screenshot_take PROPERTIES FIXTURES_SETUP run_screenshot TIMEOUT 400)
torvik_win_test(run_screenshot_facts
  SOURCES ${E2E_DIR}/run_screenshot_facts_test.cpp
  LAYER torvik_core
  LIBS torvik_jpeg
  TIMEOUT 120)
target_compile_definitions(run_screenshot_facts PRIVATE TORVIK_SCREENSHOT="${_shot_dir}/home.png")
set_tests_properties(run_screenshot_facts PROPERTIES FIXTURES_REQUIRED run_screenshot)
