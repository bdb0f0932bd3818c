// The stand-in camera's picture: flat colour regions that show a mirrored or upside-down copy
// at a glance, a bar that moves from frame to frame, and the frame number as a row of cells.
// Platform-free, so that tests can tell what any frame must look like.
#pragma once

#include <cstdint>

constexpr int PictureWidth = 640;
constexpr int PictureHeight = 480;
constexpr int PictureStride = PictureWidth * 3;   // a multiple of 4: no padding
constexpr int PictureCounterCells = 16;

struct PictureColour {
    uint8_t R, G, B;
};

// The four quadrants, top-left, top-right, bottom-left, bottom-right, and the marker square
// in the top-left corner.
extern const PictureColour PictureQuadrant[4];
extern const PictureColour PictureMarker;

// Rectangles in picture coordinates (top row 0): the marker, the counter cells, the bar's strip.
constexpr int MarkerLeft = 24, MarkerTop = 24, MarkerSize = 80;
constexpr int CounterTop = 400, CounterLeft = 32, CounterCell = 24, CounterPitch = 36;
constexpr int BarTop = 440, BarWidth = 16, BarStep = 8;

// The colour of pixel (x, y) of frame number frame, y counted from the top.
PictureColour PicturePixel(uint32_t frame, int x, int y);

// Draws the whole frame as packed 24-bit BGR rows, bottom row first (a bottom-up DIB).
void DrawPicture(uint32_t frame, uint8_t* bgrBottomUp);

// The frame number shown in a picture read back as 24-bit BGR, given how to read a pixel;
// cells are read at their centres.
template <typename ReadRgb>
uint32_t ReadPictureCounter(ReadRgb read) {
    uint32_t value = 0;
    for (int i = 0; i < PictureCounterCells; ++i) {
        PictureColour c = read(CounterLeft + i * CounterPitch + CounterCell / 2, CounterTop + CounterCell / 2);
        value = (value << 1) | ((c.R + c.G + c.B) > 3 * 128 ? 1u : 0u);
    }
    return value;
}
