// The loop values of the one-time migration file: its keys, the numbers each value carries and
// how they go into the hardware settings record. Platform-free; the file itself is read with the
// private-profile calls (link/loop_parameters.cpp).
#pragma once

#include "link/hardware_record.h"

namespace migration {

constexpr const char* Section = "Loops";
constexpr int KeyCount = 8;

// The keys, in the order they are read.
extern const char* const Keys[KeyCount];

// Reads up to `wanted` decimal numbers from text; each further number starts one character
// after the end of the previous one (one separator). Returns the count read: fewer than wanted
// when the text ends first or holds no number where one belongs.
int ParseNumbers(const char* text, int wanted, double* out);

// Parses the value of key `key` (index into Keys) and sets its fields in hw. Returns 1 when
// the value was applied, 0 when it is bad (too few numbers, or a number outside the range
// System Setup's pages give its field); a bad value changes nothing.
int ApplyValue(HardwareSettingsObject& hw, int key, const char* text);

}  // namespace migration
