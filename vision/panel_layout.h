// Where the vision window's panel, picture and panel controls go, and how the panel's values
// become trackbar positions. Platform-free.
#pragma once

#include "base/types.h"

struct PanelRect {
    int X, Y, Width, Height;
};

// The panel on the left, the 4:3 picture at full height on the right.
struct VisionSplit {
    int PanelWidth;
    int VideoX;
    int VideoWidth;
};
// Never a negative width: a window too narrow for a 4:3 picture gives it all to the picture.
VisionSplit SplitVisionWindow(int width, int height);

// The panel's 18 controls, in the order they are created.
enum PanelControl : int {
    PanelTitle,
    PanelLightingGroup,
    PanelTopLampText,
    PanelTopLamp,
    PanelBottomLampText,
    PanelBottomLamp,
    PanelTopModulation,
    PanelBottomModulation,
    PanelModulationText,
    PanelModulationFrequency,
    PanelCameraGroup,
    PanelFocusText,
    PanelFocus,
    PanelZoomText,
    PanelZoom,
    PanelRestoreDefaults,
    PanelSaveImage,
    PanelCopyImage,
    PanelControlCount
};

// Control ids. The two modulation boxes have ids of their own, so the panel's commands can
// tell them apart.
enum : int {
    IdFocus = 2101,
    IdZoom = 2102,
    IdBottomLamp = 2103,
    IdTopLamp = 2104,
    IdRestoreDefaults = 2105,
    IdSaveImage = 2106,
    IdCopyImage = 2107,
    IdTopModulation = 2108,
    IdModulationFrequency = 2109,
    IdBottomModulation = 2110,
};

// True for the texts that are children of their group box rather than of the panel.
bool InGroupBox(PanelControl control);

// Positions in the panel's client area of size w x h, with the GUI character height c, for the
// controls that do not depend on a group box's size: the title, both groups and the buttons.
PanelRect PanelOuterRect(PanelControl control, int w, int h, int c);
// The other controls, from the client sizes of the two group boxes (gw x gh lighting,
// kw x kh camera). Texts in a group box are placed in its client area.
PanelRect PanelInnerRect(PanelControl control, int w, int h, int c, int gw, int gh, int kw, int kh);

// The least room that shows a text the layout's rectangle clips in a narrow panel. A text that
// needs need pixels in r may widen r to the right up to limit (r.X + width <= limit); *lines
// becomes 2 when even that is too narrow and the text must wrap onto a second line, else 1.
PanelRect WidenToText(PanelRect r, int need, int limit, int* lines);
// The title: as wide as its text (never narrower than r), centred in a panel w wide.
PanelRect CentreOnText(PanelRect r, int need, int w);
// Two buttons side by side: each widened to its text while both fit in the panel, the pair then
// centred; else both stay as they are and their texts take two lines (the result is the number
// of lines).
int FitButtonPair(PanelRect* left, PanelRect* right, int needLeft, int needRight, int w);

// Trackbar ranges.
constexpr int LampRangeMax = 255;
constexpr int FocusRangeMin = 4096, FocusRangeMax = 49152;
constexpr int ZoomRangeMin = 5120, ZoomRangeMax = 16384;
constexpr int ModulationDefault = 136;
constexpr u32 ModulationDefaultPeriodMs = 800;
// The modulation period the frequency trackbar's position gives: 500 to 2030 ms.
constexpr u32 ModulationPeriodMs(int position) { return static_cast<u32>(position) * 6 + 500; }

// A lamp level (0..1) as a trackbar position: truncated, and a value from a file that is no
// number or out of range is held to the range.
int LampPosition(f32 level);
// A focus or zoom value as a position within [low, high], with the same care.
int CameraPosition(f32 value, int low, int high);

