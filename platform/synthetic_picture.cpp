// The stand-in camera's picture, drawn row by row from flat spans.
#include "platform/synthetic_picture.h"

#include <cstring>

const PictureColour PictureQuadrant[4] = {
    {200, 40, 40},    // top left: red
    {40, 160, 60},    // top right: green
    {40, 70, 190},    // bottom left: blue
    {220, 190, 40},   // bottom right: yellow
};
const PictureColour PictureMarker = {255, 255, 255};

namespace {

const PictureColour kBlack = {0, 0, 0};
const PictureColour kWhite = {255, 255, 255};

int BarLeft(uint32_t frame) { return static_cast<int>((frame * BarStep) % (PictureWidth - BarWidth)); }

}  // namespace

PictureColour PicturePixel(uint32_t frame, int x, int y) {
    if (x >= MarkerLeft && x < MarkerLeft + MarkerSize && y >= MarkerTop && y < MarkerTop + MarkerSize)
        return PictureMarker;
    if (y >= CounterTop && y < CounterTop + CounterCell) {
        int i = (x - CounterLeft) / CounterPitch;
        int inCell = (x - CounterLeft) % CounterPitch;
        if (x >= CounterLeft && i < PictureCounterCells && inCell < CounterCell) {
            bool one = (frame >> (PictureCounterCells - 1 - i)) & 1u;
            return one ? kWhite : kBlack;
        }
    }
    if (y >= BarTop) {
        int left = BarLeft(frame);
        if (x >= left && x < left + BarWidth) return kBlack;
    }
    int quadrant = (y < PictureHeight / 2 ? 0 : 2) + (x < PictureWidth / 2 ? 0 : 1);
    return PictureQuadrant[quadrant];
}

void DrawPicture(uint32_t frame, uint8_t* bgrBottomUp) {
    // Every row is a few flat spans; draw one row per kind and copy it down the picture.
    for (int y = 0; y < PictureHeight; ++y) {
        uint8_t* row = bgrBottomUp + static_cast<size_t>(PictureHeight - 1 - y) * PictureStride;
        bool sameAsAbove = y > 0 && y != MarkerTop && y != MarkerTop + MarkerSize && y != PictureHeight / 2 &&
                           y != CounterTop && y != CounterTop + CounterCell && y != BarTop;
        if (sameAsAbove) {
            memcpy(row, row + PictureStride, PictureStride);
            continue;
        }
        for (int x = 0; x < PictureWidth; ++x) {
            PictureColour c = PicturePixel(frame, x, y);
            row[3 * x] = c.B;
            row[3 * x + 1] = c.G;
            row[3 * x + 2] = c.R;
        }
    }
}
