// The calibration placeholder ("ProfileClWindowClass"): one centred line naming the
// calibration in process, shown in the profile window's place during calibrations that do
// not use the graph.
#include <windows.h>

#include "base/app_state.h"
#include "profile/calibration_banner.h"
#include "base/texts.h"
#include "resources/app_ids.h"

namespace {
// Keeps the banner in step with the calibration type while it is shown.
const UINT_PTR kBannerTimer = 4;
}

void PaintCalibrationBanner(HDC dc, HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    UINT id = IDS_CAL_FLOW_BANNER;
    if (AppState.CalibrationType == 3) id = IDS_CAL_OPTICAL_BANNER;
    else if (AppState.CalibrationType == 9) id = IDS_CAL_ALIGNMENT_BANNER;
    char text[128];
    int length = LoadText(id, text, sizeof text);
    TextOutA(dc, rc.left + rc.right / 2, static_cast<int>(rc.bottom * 0.35), text, length);
}

LRESULT CALLBACK ProfileClWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: SetTimer(hwnd, kBannerTimer, 2200, nullptr); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintCalibrationBanner(dc, hwnd);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kBannerTimer) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_CLOSE: KillTimer(hwnd, kBannerTimer); return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}
