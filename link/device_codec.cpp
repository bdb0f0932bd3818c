// The stepper drive's and the camera's bytes: echo check, position text, move times, VISCA
// positions and messages.
#include "link/device_codec.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kAcceleration = 20.0;
// Time for a reply to come back through the controller: the tick thread's poll and its two
// exchanges, with room for a busy link.
constexpr uint32_t kReplyWayMs = 5000;
// Where a relative move's estimate stops being trusted without a known speed: the slowest
// speed the program sets.
constexpr float kSlowestSpeed = 0.15f;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

bool StepperEchoMatches(const char* line, const uint8_t* text, uint32_t n) {
    uint32_t length = static_cast<uint32_t>(std::strlen(line));
    if (length == 0) return false;
    uint32_t limit = n < length ? n : length;
    for (uint32_t i = 0; i < limit; ++i) {
        if (text[i] != static_cast<uint8_t>(line[0])) continue;
        if (n - i < length) return false;
        return std::memcmp(text + i, line, length) == 0;
    }
    return false;
}

float ParseStepperPosition(const uint8_t* text, uint32_t n) {
    uint32_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    double sign = 1.0;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') sign = -1.0;
        ++i;
    }
    double value = 0.0;
    while (i < n && IsDigit(text[i])) value = value * 10.0 + (text[i++] - '0');
    if (i < n && text[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < n && IsDigit(text[i])) {
            value += (text[i++] - '0') * scale;
            scale /= 10.0;
        }
    }
    if (i + 1 < n && (text[i] == 'e' || text[i] == 'E')) {
        uint32_t j = i + 1;
        int expSign = 1;
        if (text[j] == '+' || text[j] == '-') expSign = text[j++] == '-' ? -1 : 1;
        int exponent = 0;
        bool any = false;
        while (j < n && IsDigit(text[j]) && exponent < 100) {
            exponent = exponent * 10 + (text[j++] - '0');
            any = true;
        }
        if (any) value *= std::pow(10.0, expSign * exponent);
    }
    return static_cast<float>(sign * value);
}

uint32_t EstimateMoveTimeMs(float d, float vm) {
    // In double: the product of the short-move branch lands on whole milliseconds (0.1 in:
    // 200), which single precision would truncate to one less.
    double a = kAcceleration, dist = d, v = vm, t;
    if (std::sqrt(a * dist) > 1.5) {
        if (v <= 0.0) return UINT32_MAX;
        t = 2.0 * v / a + (dist - v * v / a) / v;
    } else {
        t = 2.0 * std::sqrt(2.0 * dist / a);
    }
    double ms = t * 1000.0;
    if (!(ms > 0.0)) return 0;
    if (ms >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(ms);
}

uint32_t StepperReplyBoundMs(const char* line, float vm) {
    uint32_t bound = kReplyWayMs;
    if (std::strncmp(line, "MOVR", 4) != 0) return bound;
    const char* p = line + 4;
    while (*p == ' ' || *p == '+' || *p == '-') ++p;
    float d = ParseStepperPosition(reinterpret_cast<const uint8_t*>(p),
                                   static_cast<uint32_t>(std::strlen(p)));
    if (d < 0.0f) d = -d;
    if (!(vm >= kSlowestSpeed)) vm = kSlowestSpeed;
    uint64_t total = bound + 2ull * EstimateMoveTimeMs(d, vm);
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

void SplitViscaPosition(int32_t v, uint8_t* packet) {
    packet[4] = static_cast<uint8_t>(v / 4096);
    packet[5] = static_cast<uint8_t>((v % 4096) / 256);
    packet[6] = static_cast<uint8_t>((v % 256) / 16);
    packet[7] = static_cast<uint8_t>(v % 16);
}

uint32_t ViscaPacketLength(const uint8_t* packet, uint32_t max) {
    for (uint32_t i = 0; i < max; ++i)
        if (packet[i] == 0xFF) return i + 1;
    return max;
}

uint8_t IrisFromAperture(uint8_t stored) {
    uint8_t ap = static_cast<uint8_t>(stored - 1);
    return ap > 15 ? 15 : ap;
}

CameraMessageKind ClassifyCameraMessage(const uint8_t* reply) {
    uint32_t n = reply[1];
    const uint8_t* visca = reply + 2;
    uint32_t limit = n < 6 ? n : 6;
    for (uint32_t i = 0; i < limit; ++i) {
        if (visca[i] != 0x90) continue;
        if (i + 2 < n && visca[i + 1] == 0x38 && visca[i + 2] == 0xFF) return CameraNetworkChange;
        return CameraMessageOther;
    }
    return CameraMessageForeign;
}

bool IsCameraErrorMessage(const uint8_t* reply) {
    return reply[1] >= 2 && (reply[3] & 0xF0) == 0x60;
}

uint8_t CameraMessageByte(const uint8_t* reply, uint32_t i) {
    return i < reply[1] ? reply[2 + i] : 0;
}
