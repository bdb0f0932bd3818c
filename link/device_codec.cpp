// The stepper drive's and the camera's bytes: echo check, position text, move times, VISCA
// positions and messages.
#include "link/device_codec.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kAcceleration = 20.0;
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

// The first byte equal to line[0] decides: bytes before it are skipped, and no later start is
// tried. An empty line never matches.
bool StepperEchoMatches(const char* line, const uint8_t* text, uint32_t n) {
    uint32_t length = static_cast<uint32_t>(std::strlen(line));
    if (length == 0) return false;
    uint32_t limit = n < length ? n : length;
    for (uint32_t i = 0; i < limit; ++i) {
        if (text[i] != static_cast<uint8_t>(line[0])) continue;
        // With i below n the subtraction cannot wrap, and an echo cut short is refused here before
        // memcmp could read past n.
        if (n - i < length) return false;
        return std::memcmp(text + i, line, length) == 0;
    }
    return false;
}

// Reads within n bytes, so text needs no terminating zero. Bytes after the number are ignored;
// without a digit it returns false and leaves *position untouched. "-1.5e2" gives -150.
bool ParseStepperPosition(const uint8_t* text, uint32_t n, float* position) {
    uint32_t i = 0;
    // A drive may put a line end before the number.
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                     text[i] == '\v' || text[i] == '\f'))
        ++i;
    double sign = 1.0;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') sign = -1.0;
        ++i;
    }
    double value = 0.0;
    bool digits = false;
    for (; i < n && IsDigit(text[i]); digits = true) value = value * 10.0 + (text[i++] - '0');
    if (i < n && text[i] == '.') {
        ++i;
        double scale = 0.1;
        for (; i < n && IsDigit(text[i]); digits = true) {
            value += (text[i++] - '0') * scale;
            scale /= 10.0;
        }
    }
    if (!digits) return false;
    if (i + 1 < n && (text[i] == 'e' || text[i] == 'E')) {
        uint32_t j = i + 1;
        int expSign = 1;
        if (text[j] == '+' || text[j] == '-') expSign = text[j++] == '-' ? -1 : 1;
        int exponent = 0;
        bool any = false;
        // Stopping once the exponent reaches 100 keeps it at 999 or less, so a long digit run
        // cannot overflow the int.
        while (j < n && IsDigit(text[j]) && exponent < 100) {
            exponent = exponent * 10 + (text[j++] - '0');
            any = true;
        }
        // Zero times an exponent past a double's range would be NaN, not the zero it is.
        if (any && value != 0.0) value *= std::pow(10.0, expSign * exponent);
    }
    *position = static_cast<float>(sign * value);
    return true;
}

uint32_t EstimateMoveTimeMs(float d, float vm) {
    // In double: the product of the short-move branch lands on whole milliseconds (0.1 in:
    // 200), which single precision would truncate to one less.
    double a = kAcceleration, dist = d, v = vm, t;
    // Long moves add both ramps to the cruise between them: 2 at speed 5 takes 0.5 + 0.75 / 5 s,
    // or 650 ms.
    if (std::sqrt(a * dist) > 1.5) {
        if (v <= 0.0) return UINT32_MAX;
        t = 2.0 * v / a + (dist - v * v / a) / v;
    } else {
        t = 2.0 * std::sqrt(2.0 * dist / a);
    }
    double ms = t * 1000.0;
    // Written as a negation so that NaN, which a negative distance yields through sqrt, also
    // returns 0.
    if (!(ms > 0.0)) return 0;
    if (ms >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(ms);
}

namespace {

// Rounds up, so a wait of this length is not shorter than the computed time; saturates instead of
// overflowing the cast.
uint32_t WholeMs(double seconds) {
    double ms = seconds * 1000.0;
    if (!(ms > 0.0)) return 0;
    if (ms >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(std::ceil(ms));
}

}  // namespace

uint32_t StepperMoveMs(float d, float vm) {
    double a = kAcceleration, dist = std::fabs(static_cast<double>(d)), v = vm;
    if (!(v > 0.0)) return UINT32_MAX;
    // Reaches vm when the ramps up and down need less than the whole distance.
    if (dist * a >= v * v) return WholeMs(v / a + dist / v);
    // The peak speed stays below vm here: distance 0.3125 at vm 5 gives 2 * sqrt(0.015625) s, or
    // 250 ms.
    return WholeMs(2.0 * std::sqrt(dist / a));
}

uint32_t StepperRunOutMs(float vm) { return WholeMs(std::fabs(static_cast<double>(vm)) / kAcceleration); }

// One hex digit per byte, highest first, for positions 0 to 65535: 5120 (0x1400) becomes 1, 4, 0,
// 0.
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
    // A stored 0 wraps to 255 and so ends at 15, while 1 to 16 give 0 to 15.
    uint8_t ap = static_cast<uint8_t>(stored - 1);
    return ap > 15 ? 15 : ap;
}

// reply[1] counts the message bytes that start at reply[2]. The 0x90 may come after other bytes,
// but only within the first six.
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

// Completions (0x5x) and the network change (0x38) are not answers. Short or foreign messages
// count as one, which ends the caller's wait.
bool AnswersCameraPacket(const uint8_t* reply) {
    if (reply[1] < 2 || reply[2] != 0x90) return true;
    return (reply[3] & 0xF0) != 0x50 && reply[3] != 0x38;
}

// Past the counted bytes it gives 0, so leftovers in a reused buffer are not reported.
uint8_t CameraMessageByte(const uint8_t* reply, uint32_t i) {
    return i < reply[1] ? reply[2 + i] : 0;
}
