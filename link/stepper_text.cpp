// Stepper and camera arithmetic that needs no port.
#include "link/stepper_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

bool StepperEchoMatches(const char* line, const uint8_t* text, size_t n) {
    size_t length = strlen(line);
    // An empty line has no first character to search for, so it never counts as echoed.
    if (length == 0) return false;
    size_t limit = n < length ? n : length;
    for (size_t i = 0; i < limit; ++i) {
        if (text[i] != static_cast<uint8_t>(line[0])) continue;
        // Only the first occurrence counts; the line must then fit inside the received bytes.
        return i + length <= n && memcmp(text + i, line, length) == 0;
    }
    return false;
}

bool ParseStepperPosition(const uint8_t* text, size_t n, float* position) {
    char copy[128];
    // Replies over 127 bytes are cut, leaving room for the terminator that strtod needs.
    if (n >= sizeof copy) n = sizeof copy - 1;
    memcpy(copy, text, n);
    copy[n] = '\0';
    char* end = nullptr;
    double value = strtod(copy, &end);
    // strtod also accepts texts such as "inf" and "nan"; these fail here too, and *position keeps
    // its old value.
    if (end == copy || !std::isfinite(value)) return false;
    *position = static_cast<float>(value);
    return true;
}

uint32_t EstimateMoveTimeMs(float d, float vm) {
    const double a = 20.0;
    const double dd = d;
    const double v = vm;
    double t;
    if (std::sqrt(a * dd) > 1.5)
        t = 2.0 * v / a + (dd - v * v / a) / v;
    else
        t = 2.0 * std::sqrt(2.0 * dd / a);
    // Written as a negation so that a NaN, as from a negative d, also gives 0.
    if (!(t > 0.0)) return 0;
    // 4.0e6 s is 4.0e9 ms, which still fits 32 bits, so the cast below cannot overflow.
    if (t > 4.0e6) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(t * 1000.0);
}

void SplitViscaPosition(int32_t v, uint8_t* packet) {
    // For example 6699 (0x1A2B) gives the bytes 1, 10, 2, 11.
    packet[4] = static_cast<uint8_t>(v / 4096);
    packet[5] = static_cast<uint8_t>((v % 4096) / 256);
    packet[6] = static_cast<uint8_t>((v % 256) / 16);
    packet[7] = static_cast<uint8_t>(v % 16);
}
