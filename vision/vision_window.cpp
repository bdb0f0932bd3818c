// The vision window: the panel on the left, the live picture on the right, the lamps switched
// as the picture comes and goes, and the wizards' settings messages passed to the panel.
#include "vision/vision.h"

#include "base/app_state.h"
#include "base/creation.h"
#include "base/messages.h"
#include "base/window_snapshots.h"
#include "link/station.h"
#include "platform/tvwnd.h"
#include "vision/vision_panel.h"

// The defaults are 0 until a step's settings are kept as them: "Restore Defaults" then darkens
// the lamps and sends the camera the focus and zoom nearest 0 that its range allows, the
// trackbars' minimum (a 0 itself is outside it).
VisionStateRecord VisionState = {0, nullptr, {}, {0.0f, 0.0f, 0.0f, 0.0f}, 0};

namespace {

LRESULT CALLBACK VideoWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // WM_DESTROY reaches a parent before its children are destroyed, so the library is closed
    // while its picture window still exists.
    if (msg == WM_DESTROY) TvWindowClose(VisionState.TvWindow);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

u32 RegisterVisionClass(const char* name, WNDPROC proc, UINT style, HBRUSH background) {
    WNDCLASSA wc = {};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = AppWindows.ResourceModule;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return CheckClass(RegisterClassA(&wc), name);
}

// Input selection: the first input of kind 2 wins, else the last of kind 3.
void SelectVideoInput() {
    TvInputCountQuery all = {static_cast<TvWord>(-1), 0};
    u32 count = TvWindowQuery(VisionState.TvWindow, TvInputCount, &all);
    // A kind 3 input is selected at once but the search goes on: for kinds 3, 2, 3 input 0 is
    // selected, then input 1, and the loop stops. With neither kind present nothing is selected
    // here.
    for (u32 i = 0; i < count; ++i) {
        u32 index = i;
        u32 kind = TvWindowQuery(VisionState.TvWindow, TvInputKind, &index);
        if (kind == TvKindSvideo) {
            TvWindowSet(VisionState.TvWindow, TvSelectInput, &index);
            break;
        }
        if (kind == TvKindComposite) {
            u32 zero = 0;
            TvWindowSet(VisionState.TvWindow, TvSelectInput, &index);
            TvWindowSet(VisionState.TvWindow, TvInputStandard, &zero);
        }
    }
}

void OnShowWindow(BOOL shown) {
    if (AppWindows.ProfileRadioHandle)
        SendMessageA(AppWindows.ProfileRadioHandle, BM_SETCHECK, shown ? BST_UNCHECKED : BST_CHECKED, 0);
    if (AppWindows.VisionRadioHandle)
        SendMessageA(AppWindows.VisionRadioHandle, BM_SETCHECK, shown ? BST_CHECKED : BST_UNCHECKED, 0);
    if (AppState.CalViewActive) {
        // The placeholder stands where the graph would; the calibration keeps its own lamps.
        if (AppWindows.ProfileClWindowHandle) ShowWindow(AppWindows.ProfileClWindowHandle, shown ? SW_HIDE : SW_SHOW);
        // Leaves before the lamp calls below and before the modulation boxes are cleared.
        return;
    }
    if (AppWindows.ProfileWindowHandle) ShowWindow(AppWindows.ProfileWindowHandle, shown ? SW_HIDE : SW_SHOW);
    // The panel's timer also ticks while the window is hidden, so a box left checked would light
    // its lamp again after the lamps are switched off.
    UncheckModulation();
    if (shown) {
        // Hiding does not move the trackbars, so showing the window again brings back the same
        // levels.
        SetLamps(1, PanelLampLevel(PanelTopLamp), PanelLampLevel(PanelBottomLamp));
    } else {
        SetLamps(0, 0.0f, 0.0f);
    }
}

}  // namespace

u32 CreateVisionChildren(HWND vision) {
    WindowSnapshotCalls = {CaptureWindowDib, HandDibToClipboard, SaveWindowImageAsJpeg};
    RECT rc;
    GetClientRect(vision, &rc);
    VisionSplit split = SplitVisionWindow(rc.right, rc.bottom);

    // A system colour used as a class background is passed as its index plus one, so that index 0
    // differs from no brush.
    if (!RegisterVisionClass("CameraClass", VisionPanelProc, CS_HREDRAW | CS_VREDRAW,
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)))
        return 0;
    // The panel's WM_CREATE runs inside this call, so its controls and timer exist when it
    // returns, and a control that failed shows up here as a null window.
    AppWindows.VisionPanelHandle = CheckWindow(
        CreateWindowExA(0, "CameraClass", "", WS_CHILD | WS_VISIBLE | WS_DLGFRAME, 0, 0, split.PanelWidth, rc.bottom,
                        vision, nullptr, AppWindows.ResourceModule, nullptr),
        "Vision Control Panel");
    if (!AppWindows.VisionPanelHandle) return 0;

    if (!RegisterVisionClass("VideoWindowClass", VideoWindowProc, CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW,
                             static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))))
        return 0;
    // WS_CLIPCHILDREN keeps the white background from being painted over the picture.
    VisionState.VideoWindowHandle = CheckWindow(
        CreateWindowExA(0, "VideoWindowClass", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, split.VideoX, 0,
                        split.VideoWidth, rc.bottom, vision, nullptr, AppWindows.ResourceModule, nullptr),
        "video window");
    if (!VisionState.VideoWindowHandle) return 0;

    // The library's own results are not looked at: without a picture the window stays white.
    VisionState.TvWindow = TvWindowOpen(32769, 0, 33536, 0);
    RECT video;
    GetClientRect(VisionState.VideoWindowHandle, &video);
    TvWindowCreate(VisionState.TvWindow, "Hauppauge", WS_CHILD | WS_VISIBLE, 0, 0, video.right, video.bottom,
                   VisionState.VideoWindowHandle, 0);
    SelectVideoInput();
    return 1;
}

LRESULT CALLBACK VisionWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Runs before the creating call has returned the handle, so the children are built from hwnd.
    case WM_CREATE: return CreateVisionChildren(hwnd) ? 0 : -1;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam)); break;
    case MsgStoreVisionSettings:
    case MsgLoadVisionSettings:
        // Sent, not posted: the step behind lParam is read or filled before the sender continues.
        if (AppWindows.VisionPanelHandle) SendMessageA(AppWindows.VisionPanelHandle, msg, wParam, lParam);
        return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
