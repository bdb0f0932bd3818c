# Controller replies as they come off the wire: the reply reader and the analog reply parser.
torvik_fuzz_target(link_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_reply_fuzz.cpp SECONDS 20)
