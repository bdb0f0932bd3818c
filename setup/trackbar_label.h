// Label texts of the System Setup trackbars and of the camera's aperture; platform-free.
#pragma once

#include <cstddef>

#include "base/types.h"

// ScaleCode: how a trackbar position reads in its label.
enum : u32 {
    ScalePlain = 1,       // "%d" of the position (also every code not listed)
    ScaleTenths = 10,     // "%.1f" of position / 10
    ScaleHundredths = 100,
    ScaleTimesTen = 1010, // "%.2f" of position x 10
};

// Writes the label of a trackbar position for the scale code into text (size bytes).
void FormatTrackbarLabel(i32 position, u32 scaleCode, char* text, size_t size);

// The f-number shown for an aperture position; "Not Used" outside 1..17.
const char* ApertureLabel(i32 position);

// Whole trackbar steps for a stored value: the nearest whole number to value x factor, so a
// page loaded and applied without a move gives back the value it showed.
i32 StepsOf(double value, double factor);

// The test panel's value labels ("   %9.2f").
void FormatPanelValue(double value, char* text, size_t size);

// An analog channel of the test panel: its value, or errorText for an RTD channel at 1000 or
// above (no sensor, or a broken one).
void FormatPanelChannel(double value, int errorAtThousand, const char* errorText, char* text,
                        size_t size);
