// Stepper reply texts and camera messages of any bytes: the echo check, the position parse
// and the message checks read only the bytes received, and a position read keeps its sign.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link/device_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reply's bytes in a block of exactly their size, so a read past them is caught.
    std::vector<uint8_t> text(data, data + size);
    uint32_t n = static_cast<uint32_t>(size > 97 ? 97 : size);
    StepperEchoMatches("PRINT POS;", text.data(), n);
    StepperEchoMatches("MOVR -0.000488", text.data(), n);
    // A number read is a number (an overlong one reads as infinite, which no travel holds), with
    // its sign; a reply with none leaves the position as it was.
    float position = 12.5f;
    if (ParseStepperPosition(text.data(), n, &position)) {
        if (std::isnan(position)) std::abort();
        uint32_t i = 0;
        while (i < n && std::strchr(" \t\r\n\v\f", text[i]) && text[i]) ++i;
        if (i < n && text[i] == '-' && position > 0.0f) std::abort();
        if (i < n && text[i] != '-' && position < 0.0f) std::abort();
    } else if (position != 12.5f) {
        std::abort();
    }

    // A stored camera message: 06, length, its bytes (the length byte from the input).
    if (size >= 1) {
        uint32_t length = data[0] % 98;
        if (length + 1 <= size) {
            std::vector<uint8_t> stored(length + 2);
            stored[0] = 0x06;
            stored[1] = static_cast<uint8_t>(length);
            if (length) std::memcpy(stored.data() + 2, data + 1, length);
            ClassifyCameraMessage(stored.data());
            IsCameraErrorMessage(stored.data());
            for (uint32_t i = 0; i < 4; ++i) CameraMessageByte(stored.data(), i);
        }
    }
    return 0;
}
