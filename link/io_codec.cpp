// Bit positions and payload layouts of the controller's inputs, outputs, loops and analog reply.
#include "link/io_codec.h"

#include <cmath>
#include <cstring>

namespace {

// An input's entry is its number minus one: input 8 is entry 7, byte 1 mask 0x01. Bit 0 of byte 0
// and all of byte 2 belong to no input. Byte 3 is used, so ReadDigitalInput needs at least 4 data
// bytes.
const BitPlace kInputs[kDigitalInputCount] = {
    {0, 0x02}, {0, 0x04}, {0, 0x08}, {0, 0x10}, {0, 0x20}, {0, 0x40}, {0, 0x80},
    {1, 0x01}, {1, 0x02}, {1, 0x04},
    {3, 0x01}, {3, 0x02}, {3, 0x04},
};

// Index 1 is bit 7 and index 2 is bit 6, then indexes 3 to 6 are bits 0 to 3; bits 4 and 5 have no
// index.
const uint8_t kStatusMasks[kStatusIndexCount] = {0x80, 0x40, 0x01, 0x02, 0x04, 0x08};

}  // namespace

bool DigitalInputPlace(int input, BitPlace* place) {
    if (input < 1 || input > kDigitalInputCount) return false;
    *place = kInputs[input - 1];
    return true;
}

// Output 9 gives byte 1 and 0x02 << 2, mask 0x08. On false, place stays unwritten.
bool DigitalOutputPlace(int output, BitPlace* place) {
    if (output < 0 || output >= kDigitalOutputCount) return false;
    // Seven outputs a byte from bit 1 up; output 14 alone in bit 0 of the third byte.
    if (output < 7) *place = {0, static_cast<uint8_t>(0x02 << output)};
    else if (output < 14) *place = {1, static_cast<uint8_t>(0x02 << (output - 7))};
    else *place = {2, 0x01};
    return true;
}

uint8_t ControllerStatusMask(int index) {
    // No real mask is 0, so ReadControllerStatus can take 0 as "no such index".
    if (index < 1 || index > kStatusIndexCount) return 0;
    return kStatusMasks[index - 1];
}

uint8_t AnalogLevelByte(float level) {
    // 0.5 gives 127.5, sent as 127. Nothing is clamped: 1.1 gives 280, whose low byte is 24.
    double scaled = std::trunc(static_cast<double>(level) * 255.0);
    // Levels are fractions; anything outside int range (or NaN) has no meaningful low byte.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF);
}

void PutF32(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // 1.0f is 0x3F800000 and goes out as 00 00 80 3F, whatever the host's byte order.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

float GetF32(const uint8_t* at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

size_t LoopSetPointPayload(uint8_t loop, float setPoint, uint8_t* out) {
    out[0] = loop;
    PutF32(out + 1, setPoint);
    return 5;
}

size_t LoopTuningPayload(uint8_t loop, uint8_t mode, float gain, float integration, uint8_t* out) {
    out[0] = loop;
    out[1] = mode;
    PutF32(out + 2, gain);
    PutF32(out + 6, integration);
    return 10;
}

bool ParseAnalogData(const uint8_t* data, uint32_t length, float raw[kRawAnalogCount]) {
    // The length test (65 bytes) comes first, so data[0] is not read from an empty reply.
    if (length < 1 + 4u * kRawAnalogCount || data[0] < kRawAnalogCount) return false;
    for (int i = 0; i < kRawAnalogCount; ++i) raw[i] = GetF32(data + 1 + 4 * i);
    return true;
}
