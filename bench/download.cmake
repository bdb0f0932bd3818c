# The controller program download against the wire-paced simulator; run it with the
# bench_download target (needs the host preset's simulator).
if(TORVIK_WINDOWS)
  add_executable(download_bench ${CMAKE_CURRENT_LIST_DIR}/download_bench.cpp)
  target_link_libraries(download_bench PRIVATE torvik torvik_wintest_support)
  add_custom_command(TARGET download_bench POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/station/Main.251
            $<TARGET_FILE_DIR:download_bench>/Main.251)
  add_custom_target(bench_download
    COMMAND ${CMAKE_COMMAND} -E env TORVIK_WINE_TIMEOUT=300
            ${CMAKE_SOURCE_DIR}/tests/tools/with-station --sim ${TORVIK_HOST_BUILD}/sim/stationsim --pace
            -- ${CMAKE_SOURCE_DIR}/tests/tools/wine-run --group download_bench $<TARGET_FILE:download_bench>
    DEPENDS download_bench
    USES_TERMINAL)
endif()
