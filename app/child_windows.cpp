// The long-lived child windows of the home screen that are still bare (instruction, profile,
// vision), and the calibration banner that stands in for the profile window during
// calibrations that do not use the graph.
#include "app/child_windows.h"

#include "app/app_state.h"
#include "app/creation.h"
#include "app/main_window.h"
#include "process/run_window.h"
#include "resources/app_ids.h"

namespace {
const UINT_PTR kBannerTimer = 4;
}

LRESULT CALLBACK ProfileWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The wizard windows live inside the instruction window for the whole run. The Run window
// comes first: its tick thread serves every stepper line, the start-up homing included.
u32 CreateWizardWindows(HWND instruction) {
    if (!RegisterRunWindowClass(AppWindows.ResourceModule)) return 0;
    RECT rc;
    GetClientRect(instruction, &rc);
    AppWindows.RunWindowHandle = CheckWindow(
        CreateWindowExA(0, "RunWindowClass", "", WS_CHILD | WS_DLGFRAME, 0, 0, rc.right, rc.bottom, instruction,
                        nullptr, AppWindows.ResourceModule, nullptr),
        "Run window");
    return AppWindows.RunWindowHandle ? 1 : 0;
}

LRESULT CALLBACK InstructionWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) return CreateWizardWindows(hwnd) ? 0 : -1;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK VisionWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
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
