# The station's records and what is built from them: the hardware record as the registry and the
# controller hold it, with its correctors.
torvik_fuzz_target(hardware_record_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/hardware_record_fuzz.cpp SECONDS 20)
# A profile file as its window shows it: axis, curves, markers, data-table cells, time field.
torvik_fuzz_target(profile_view_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_view_fuzz.cpp SECONDS 30)
# Process records as the consumers of a read process get them: zones, axis, printout lines.
torvik_fuzz_target(process_consumers_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_consumers_fuzz.cpp SECONDS 30)
# The "CurveOptions" setting as the profile window takes it and saves it into its files.
torvik_fuzz_target(curve_options_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/curve_options_fuzz.cpp SECONDS 15)
# The Setup pages loading and storing arbitrary steps, against the unit tests' fake window.
torvik_fuzz_target(setup_pages_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/setup_pages_fuzz.cpp SECONDS 30)
