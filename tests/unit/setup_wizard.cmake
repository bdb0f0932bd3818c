# The Process Setup wizard's platform-free code against a fake Setup window.
torvik_host_test(setup_wizard_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_templates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_navigation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_layout_test.cpp)
torvik_host_test(setup_wizard_texts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_texts_test.cpp)
target_compile_definitions(setup_wizard_texts_test PRIVATE TORVIK_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
