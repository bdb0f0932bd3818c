// The vision window's layout arithmetic: integer divisions throughout, as the panel is drawn.
#include "vision/panel_layout.h"

// The picture gets four thirds of the height and the panel what is left, so the two widths add up
// to the window's. 1280 x 720 gives 960 for the picture and a panel of 320; at 800 x 720 the
// remainder is -160, held to 0, and the picture takes all 800.
VisionSplit SplitVisionWindow(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    int panel = width - (4 * height) / 3;
    if (panel < 0) panel = 0;
    return {panel, panel, width - panel};
}

bool InGroupBox(PanelControl control) {
    switch (control) {
    case PanelTopLampText: case PanelBottomLampText: case PanelModulationText:
    case PanelFocusText: case PanelZoomText:
        return true;
    default: return false;
    }
}

PanelRect PanelOuterRect(PanelControl control, int w, int h, int c) {
    const int gx = w / 16;
    const int gy = h / 16 + c;
    // Button height. With c = 16 it is 26, and the rows start 13 above and 13 below 7h/8, so the
    // second begins where the first ends.
    const int b = 5 * c / 3;
    switch (control) {
    case PanelTitle: return {w / 8, h / 32, 3 * w / 4, c};
    case PanelLightingGroup: return {gx, gy, 14 * w / 16, 6 * h / 16};
    case PanelCameraGroup: return {gx, h / 2, 14 * w / 16, 5 * h / 16};
    case PanelRestoreDefaults: return {w / 8, 7 * h / 8 - b / 2, 3 * w / 4, b};
    case PanelSaveImage: return {w / 8, 7 * h / 8 + b / 2, 3 * w / 8, b};
    case PanelCopyImage: return {w / 8 + 3 * w / 8, 7 * h / 8 + b / 2, 3 * w / 8, b};
    default: return {0, 0, 0, 0};
    }
}

// Texts are relative to their group box, but the trackbars and modulation boxes belong to the
// panel, so the group's origin is added: gx and gy for lighting, gx and h / 2 for camera. With h =
// 720, c = 16 and gh = 270 the top lamp's text is at 33 in its group, and its trackbar at 33 + 61
// + 24 = 118 in the panel.
PanelRect PanelInnerRect(PanelControl control, int w, int h, int c, int gw, int gh, int kw, int kh) {
    const int gx = w / 16;
    const int gy = h / 16 + c;
    const int lift = 3 * c / 2;
    switch (control) {
    case PanelTopLampText: return {gw / 16, 2 * gh / 16, 3 * gw / 4, c};
    case PanelTopLamp: return {gw / 16 + gx, 2 * gh / 16 + gy + lift, 14 * gw / 16, gh / 8};
    case PanelBottomLampText: return {gw / 16, 6 * gh / 16, 3 * gw / 4, c};
    case PanelBottomLamp: return {gw / 16 + gx, 6 * gh / 16 + gy + lift, 14 * gw / 16, gh / 8};
    case PanelTopModulation: return {gw / 16 + gx, 9 * gh / 16 + gy, 3 * gw / 4, gh / 8};
    case PanelBottomModulation: return {gw / 16 + gx, 21 * gh / 32 + gy, 3 * gw / 4, gh / 8};
    case PanelModulationText: return {gw / 16, 25 * gh / 32, 3 * gw / 4, c};
    case PanelModulationFrequency: return {gw / 16 + gx, 25 * gh / 32 + gy + lift, 14 * gw / 16, gh / 10};
    case PanelFocusText: return {kw / 16, 3 * kh / 16, 3 * kw / 4, c};
    case PanelFocus: return {kw / 16 + gx, 3 * kh / 16 + h / 2 + lift, 14 * gw / 16, kh / 6};
    case PanelZoomText: return {kw / 16, 9 * kh / 16, 3 * kw / 4, c};
    case PanelZoom: return {kw / 16 + gx, 9 * kh / 16 + h / 2 + lift, 14 * gw / 16, gh / 6};
    default: return PanelOuterRect(control, w, h, c);
    }
}

PanelRect WidenToText(PanelRect r, int need, int limit, int* lines) {
    *lines = 1;
    if (need <= r.Width) return r;
    const int room = limit - r.X;
    // With X = 10, Width = 100 and limit = 150 there is room for 140: a need of 120 gives 120 on
    // one line, a need of 200 gives 140 and two lines. A room smaller than Width never shrinks the
    // rectangle.
    r.Width = need <= room ? need : (room > r.Width ? room : r.Width);
    if (need > r.Width) *lines = 2;
    return r;
}

PanelRect CentreOnText(PanelRect r, int need, int w) {
    if (need <= r.Width) return r;
    r.Width = need < w ? need : w;
    r.X = (w - r.Width) / 2;
    return r;
}

int FitButtonPair(PanelRect* left, PanelRect* right, int needLeft, int needRight, int w) {
    if (needLeft <= left->Width && needRight <= right->Width) return 1;
    const int wl = needLeft > left->Width ? needLeft : left->Width;
    const int wr = needRight > right->Width ? needRight : right->Width;
    // Nothing has been written yet, so on 2 both rectangles keep their layout. In a panel of 320
    // with buttons of 120, needs of 150 and 100 give widths 150 and 120, placed at 25 and 175.
    if (wl + wr > w) return 2;
    left->X = (w - wl - wr) / 2;
    left->Width = wl;
    right->X = left->X + wl;
    right->Width = wr;
    return 1;
}

int LampPosition(f32 level) {
    if (!(level > 0.0f)) return 0;   // also a value that is no number
    if (level >= 1.0f) return LampRangeMax;
    // Truncates, so 0.5 gives 127. The checks above come first because converting a float that int
    // cannot hold is undefined.
    return static_cast<int>(level * LampRangeMax);
}

int CameraPosition(f32 value, int low, int high) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at low.
    if (!(value >= static_cast<f32>(low))) return low;
    if (value >= static_cast<f32>(high)) return high;
    return static_cast<int>(value);
}
