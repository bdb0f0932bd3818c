// The controller's zero-sum check byte, worked out here rather than taken from the program, so
// that a wrong check byte in the program is refused instead of agreed with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// The byte that makes all bytes of a frame add up to zero modulo 256.
inline uint8_t CheckByte(const uint8_t* bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return static_cast<uint8_t>(-sum);
}

inline bool SumsToZero(const uint8_t* bytes, size_t count) { return CheckByte(bytes, count) == 0; }

}  // namespace sim
