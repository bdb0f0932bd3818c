// Controller frame bytes: zero-sum check byte, building requests and verifying replies.
// Platform-free, so the product, its host tests and the fuzzers share one definition. The
// station simulator keeps its own (sim/check_byte.h), so that a fault here is refused by it
// instead of agreed with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame {

// The byte that makes all bytes of a frame sum to zero modulo 256.
uint8_t CheckByte(const uint8_t* bytes, size_t count);

// True when all count bytes sum to zero modulo 256.
bool SumsToZero(const uint8_t* bytes, size_t count);

// Writes op, length, payload and check byte into out (which holds length + 3 bytes);
// returns the frame's byte count.
size_t Build(uint8_t op, const uint8_t* payload, uint8_t length, uint8_t* out);

}  // namespace frame
