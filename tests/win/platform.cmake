# What the build gives a station PC and how the tests run it: the program, its language library
# and the TV-window stand-in are 32-bit Windows files, the program imports the TV-window library
# by ordinal alone, and the Wine prefixes of the runs follow the installed Wine.
find_program(TORVIK_OBJDUMP NAMES ${TOOLCHAIN_PREFIX}-objdump REQUIRED)
add_test(NAME platform_products_test
  COMMAND ${TORVIK_TOOLS}/check-products ${TORVIK_OBJDUMP}
          $<TARGET_FILE:Torvik> $<TARGET_FILE:TvkRes409> $<TARGET_FILE:hcwtvwnd>)
add_test(NAME platform_wine_prefix_test COMMAND ${TORVIK_TOOLS}/wine-prefix-test)
set_tests_properties(platform_wine_prefix_test PROPERTIES TIMEOUT 400)
