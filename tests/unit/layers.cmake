# The layer check on small trees of its own: each way round it fails, the legal includes pass.
add_test(NAME layer_check_test
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/unit/layer_check_test.py
          ${CMAKE_SOURCE_DIR}/cmake/check_layers.py)
