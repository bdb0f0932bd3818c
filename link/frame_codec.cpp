// Controller frame bytes: zero-sum check byte, building requests and verifying replies.
#include "link/frame_codec.h"

#include <cstring>

namespace frame {

uint8_t CheckByte(const uint8_t* bytes, size_t count) {
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    // A sum that is already a multiple of 256 gives 0x100, which the cast turns into 0. Bytes 06
    // and 01 sum to 7 and give F9.
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

bool SumsToZero(const uint8_t* bytes, size_t count) {
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return (sum & 0xFF) == 0;
}

size_t Build(uint8_t op, const uint8_t* payload, uint8_t length, uint8_t* out) {
    out[0] = op;
    out[1] = length;
    // With length 0 the payload is not touched.
    if (length) std::memcpy(out + 2, payload, length);
    // Must come last: the sum covers op and length too.
    out[2 + length] = CheckByte(out, 2u + length);
    return 3u + length;
}

}  // namespace frame
