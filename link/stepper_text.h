// Stepper and camera arithmetic that needs no port: the drive's echo check, the position it
// reports, the move-time estimate and the VISCA position digits. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the reply text (n bytes, not terminated) echoes the line: from the first position
// i < min(n, L) where the text holds the line's first character, the L characters of the line
// follow within the text.
bool StepperEchoMatches(const char* line, const uint8_t* text, size_t n);

// The decimal number at the start of the reply text (leading spaces skipped; parsing stops at
// the first character that cannot continue the number). False when there is none.
bool ParseStepperPosition(const uint8_t* text, size_t n, float* position);

// Milliseconds a relative move of d inches takes at top speed vm (inches per second) with the
// drive's acceleration of 20 in/s^2.
uint32_t EstimateMoveTimeMs(float d, float vm);

// Writes the four hexadecimal digits of a VISCA position into packet bytes 4 to 7.
void SplitViscaPosition(int32_t v, uint8_t* packet);
