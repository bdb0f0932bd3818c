// Reads the committed process and profile fixtures (tests/fixtures, see its README); a fixture
// that is not there fails the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/files.h"

inline std::vector<uint8_t> ReadFixture(const char* name) {
    return ReadWholeFileBytes(std::string(TORVIK_FIXTURES_DIR) + "/" + name);
}
