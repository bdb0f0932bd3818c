# End-to-end scenarios of Process Setup: the real program's wizard driven from outside.
e2e_scenario(e2e_setup_wizard SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_setup_wizard_test.cpp)
set_tests_properties(e2e_setup_wizard PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
add_library(torvik_e2e_setup_support STATIC ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_setup_support.cpp)
target_link_libraries(torvik_e2e_setup_support PUBLIC torvik_e2e_run_support comctl32)
# One walk of the wizard per program, so that the walks run side by side.
foreach(_walk removal placement manual modify nodip)
  e2e_scenario(e2e_setup_${_walk} SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_setup_${_walk}_test.cpp)
  target_link_libraries(e2e_setup_${_walk} PRIVATE torvik_e2e_setup_support)
  set_tests_properties(e2e_setup_${_walk} PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
endforeach()
# The walk that opens a process with its instruction document shows it with the recorder.
add_dependencies(e2e_setup_nodip files_viewer_recorder)
target_compile_definitions(e2e_setup_nodip PRIVATE TORVIK_VIEWER_RECORDER="$<TARGET_FILE:files_viewer_recorder>")
