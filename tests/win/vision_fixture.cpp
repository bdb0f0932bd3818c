// Setting up the vision tests.
#include "tests/win/vision_fixture.h"

#include <commctrl.h>

#include <cstring>

#include "base/settings_store.h"
#include "link/devices.h"
#include "link/io_codec.h"
#include "tests/win/vision_images.h"

// Stages the vision tests on one host window and, inside it, one vision window, both kept for the
// whole suite. The suite set-up first prepares what the vision window's creation depends on, then
// makes the windows and starts the simulated camera. Tests act through the message helpers and
// judge by the controls and the station's transcript. Trackbar positions carry over from test to
// test, while the calibration flag, the modulation boxes and the window's visibility are reset
// around each one.
HWND VisionTest::Host;
HWND VisionTest::Vision;

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeChild(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExA(0, cls, text, WS_CHILD | style, x, y, w, h, parent, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

}  // namespace

void VisionTest::SetUpTestSuite() {
    StationTest::SetUpTestSuite();
    // A second suite built on this class finds the window standing and reuses it; registering
    // VisionWindowClass again would return 0 and fail the assertion below.
    if (Vision) return;
    // Set, with the log emptied, before the vision window is created: its opening calls go to that
    // log, and the kinds 3 and 2 decide which input it selects.
    SetEnvironmentVariableA("TORVIK_TVWND_LOG", TvLogPath().c_str());
    SetEnvironmentVariableA("TORVIK_TVWND_INPUTS", "3,2");
    ClearTvLog();
    SetBoxWatcherSkipsFileDialogs(true);   // the tests drive the file dialogs themselves
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    AppWindows.GuiCharHeight = 16;
    AppWindows.GuiCharWidth = 7;

    WNDCLASSA host = {};
    host.lpfnWndProc = HostProc;
    host.hInstance = GetModuleHandleA(nullptr);
    host.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    host.lpszClassName = "VisionTestHost";
    RegisterClassA(&host);
    // As the main window registers it.
    WNDCLASSA vision = {};
    vision.style = CS_HREDRAW | CS_VREDRAW;
    vision.lpfnWndProc = VisionWindowProc;
    vision.hInstance = AppWindows.ResourceModule;
    vision.hCursor = LoadCursor(nullptr, IDC_ARROW);
    vision.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    vision.lpszClassName = "VisionWindowClass";
    ASSERT_NE(RegisterClassA(&vision), 0);

    // The children end at 5 + 1000 = 1005 across and 115 + 600 = 715 down, so this client area
    // shows them whole; AdjustWindowRect adds the frame and caption around it.
    RECT frame = {0, 0, 1010, 720};
    AdjustWindowRect(&frame, WS_OVERLAPPED | WS_CAPTION, FALSE);
    Host = CreateWindowExA(0, "VisionTestHost", "Vision test", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(Host, (HWND)nullptr);
    AppWindows.ProfileRadioHandle = MakeChild(Host, "BUTTON", "Profile", WS_VISIBLE | BS_AUTORADIOBUTTON, 5, 5, 80, 30);
    AppWindows.VisionRadioHandle = MakeChild(Host, "BUTTON", "Vision", WS_VISIBLE | BS_AUTORADIOBUTTON, 90, 5, 80, 30);
    SendMessageA(AppWindows.ProfileRadioHandle, BM_SETCHECK, BST_CHECKED, 0);
    AppWindows.ProfileWindowHandle = MakeChild(Host, "STATIC", "profile", WS_VISIBLE, 5, 115, 1000, 600);
    AppWindows.ProfileClWindowHandle = MakeChild(Host, "STATIC", "placeholder", 0, 5, 115, 1000, 600);
    Vision = MakeChild(Host, "VisionWindowClass", "", 0, 5, 115, 1000, 600);
    ASSERT_NE(Vision, (HWND)nullptr);
    AppWindows.VisionWindowHandle = Vision;

    // The camera answers focus and zoom once it has started with its settings.
    u8 whiteBalance = 2, aperture = 17;
    ASSERT_TRUE(WriteRegistryValue("WhiteBalance", &whiteBalance, 1));
    ASSERT_TRUE(WriteRegistryValue("Aperature", &aperture, 1));
    LastCameraPowerOn = 0;
    ASSERT_EQ(CameraPowerOn(), 1u);
    ASSERT_TRUE(PumpUntil([] { return SimCommand("get camera").find("started=1") != std::string::npos; }, 5000));
    LastCameraPowerOn = 0;
    ASSERT_EQ(InitCamera(), 1u);
}

void VisionTest::SetUp() {
    StationTest::SetUp();
    AppState.CalViewActive = 0;
}

// Modulation goes off before the window hides, so no blinking carries over into the next test. The
// condition that stays false makes PumpUntil simply run messages for 20 ms.
void VisionTest::TearDown() {
    UncheckModulation();
    ShowVision(false);
    PumpUntil([] { return false; }, 20);
}

std::vector<std::string> VisionTest::CameraPackets() {
    std::vector<std::string> out;
    const std::string prefix = "camera: ";
    for (const TranscriptLine& l : Requests())
        if (l.Op == 13 && l.Meaning.rfind(prefix, 0) == 0) out.push_back(l.Meaning.substr(prefix.size()));
    return out;
}

std::vector<TranscriptLine> VisionTest::AnalogWrites() {
    std::vector<TranscriptLine> out;
    for (const TranscriptLine& l : Requests())
        if (l.Op == 8) out.push_back(l);
    return out;
}

std::string VisionTest::LampBytes(float top, float bottom) {
    char text[8];
    snprintf(text, sizeof text, "%02X %02X", AnalogLevelByte(top), AnalogLevelByte(bottom));
    return text;
}

std::string VisionTest::LampOutputs() {
    std::string reply = SimCommand("get analog");   // "ok 7F 3F 00 00 00"
    // Skips the three characters of "ok " and takes the next five, "7F 3F"; a reply shorter than 3
    // + 5 comes back whole, so a failed comparison prints it.
    return reply.size() >= 8 ? reply.substr(3, 5) : reply;
}

void VisionTest::ShowVision(bool shown) { ShowWindow(Vision, shown ? SW_SHOW : SW_HIDE); }

// TBM_SETPOS moves the thumb without telling the parent, so the scroll messages of a real drag are
// sent by hand. The position has to fit a 16-bit word, as the focus maximum 49152 does.
void VisionTest::MoveTrackbar(PanelControl c, int position, bool letGo) {
    SendMessageA(Control(c), TBM_SETPOS, TRUE, position);
    SendMessageA(Panel(), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(Control(c)));
    if (letGo) SendMessageA(Panel(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(Control(c)));
}

// Returns once the panel's handler has finished, so a handler that opens a dialog holds the caller
// until the dialog closes. The button's own check state does not change, which is why check boxes
// get BM_CLICK or BM_SETCHECK instead.
void VisionTest::Press(int id) {
    SendMessageA(Panel(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(Panel(), id)));
}

int VisionTest::Position(PanelControl c) { return static_cast<int>(SendMessageA(Control(c), TBM_GETPOS, 0, 0)); }

ProcessStep CameraStep(float top, float bottom, float focus, float zoom) {
    ProcessStep step;
    memset(&step, 0, sizeof step);
    step.Kind = CameraSettings;
    step.TopLampLevel = top;
    step.BottomLampLevel = bottom;
    step.CameraFocus = focus;
    step.CameraZoom = zoom;
    return step;
}
