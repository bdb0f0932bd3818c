// Label texts of the System Setup trackbars and of the camera's aperture.
#include "setup/trackbar_label.h"

#include <cmath>
#include <cstdio>

// Turns numbers into the short texts the setup pages show, and stored values into whole trackbar
// steps, without touching a window; the caller owns each text buffer, and snprintf cuts a text
// that does not fit.
void FormatTrackbarLabel(i32 position, u32 scaleCode, char* text, size_t size) {
    switch (scaleCode) {
    case ScaleTenths: snprintf(text, size, "%.1f", position / 10.0); break;
    case ScaleHundredths: snprintf(text, size, "%.2f", position / 100.0); break;
    case ScaleTimesTen: snprintf(text, size, "%.2f", position * 10.0); break;
    default: snprintf(text, size, "%d", position); break;
    }
}

const char* ApertureLabel(i32 position) {
    static const char* const labels[18] = {"Not Used", "f22", "f19", "f16", "f14", "f11",
                                           "f9.6", "f8", "f6.8", "f5.6", "f4.8", "f4",
                                           "f3.4", "f2.8", "f2.4", "f2", "f1.6", "f1.4"};
    return position >= 1 && position <= 17 ? labels[position] : labels[0];
}

i32 StepsOf(double value, double factor) {
    // lround goes to the nearest step where a bare cast would cut: 0.29 x 100 comes out just under
    // 29 in binary and would become 28.
    return static_cast<i32>(std::lround(value * factor));
}

void FormatPanelValue(double value, char* text, size_t size) {
    snprintf(text, size, "   %9.2f", value);
}

void FormatPanelChannel(double value, int errorAtThousand, const char* errorText, char* text,
                        size_t size) {
    // Negated so that a NaN, which fails every comparison, also shows the error text.
    if (errorAtThousand && !(value < 1000.0)) snprintf(text, size, "%s", errorText);
    else FormatPanelValue(value, text, size);
}
