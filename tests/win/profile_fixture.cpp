// Setting up the main profile window, its station and a notify window for the run tests.
#include "tests/win/profile_fixture.h"

#include <cstdio>

#include "link/devices.h"
#include "link/station.h"

HWND ProfileTest::notify_ = nullptr;

namespace {

// File scope, because the window procedure has no test object to write to. SetUp empties it before
// each run.
std::vector<NotifyEvent> gNotified;

LRESULT CALLBACK NotifyProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MsgProfilePhase) {
        // The zone is read from the run state as the message arrives, so each entry records where
        // the run stood at that moment.
        gNotified.push_back({msg, ProfileRunState.CurrentZone});
        return 0;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == CmdCancelRun) {
        // A wizard that does not switch anything off on its own: the run must still leave the
        // station off.
        gNotified.push_back({msg, CancelEvent});
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

}  // namespace

// The condition is never true, so the wait lasts the full time.
void PumpFor(DWORD ms) { PumpUntil([] { return false; }, ms); }

void ProfileTest::SetUpTestSuite() {
    StationTest::SetUpTestSuite();
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ProfileWindowProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = AppWindows.ResourceModule;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ProfileWindowClass";
    RegisterClassA(&wc);
    WNDCLASSA nc = {};
    nc.lpfnWndProc = NotifyProc;
    nc.hInstance = GetModuleHandleA(nullptr);
    nc.lpszClassName = "ProfileTestNotify";
    RegisterClassA(&nc);
    notify_ = CreateWindowExA(0, "ProfileTestNotify", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
}

void ProfileTest::SetUp() {
    // A fresh station: no forced temperatures, slide home, loops and outputs at rest.
    ASSERT_TRUE(SimOk(SimCommand("restart")));
    ResetOutputShadowsForTest();
    StationTest::SetUp();
    AppState.RunControl.store(0);
    AppState.CalProfileMode = 0;
    AppState.PreheaterType = 0;
    AppState.BlowersOn = 0;
    AppSettings.Nitrogen = 0;
    AppSettings.PrehSurrSetPoint = 300;
    // Runs learn into these arrays: the calibration test starts zone 0 at 12 and expects it to
    // grow. Without the reset, one case would start from another's corrections.
    for (int z = 0; z < 5; ++z) TemperatureState.PreheatCorrections[z] = TemperatureState.ReflowCorrections[z] = 0;
    HardwareSettingsObject* hw = GetHardwareSettings();
    hw->ApplyHardwareDefaults();
    // Comes after the defaults, so that they cannot put their own delay back.
    hw->SetBlowerDelay(0);
    // The thermocouple shifts as the loop download takes them from the record at start-up.
    for (int tc = 1; tc <= 5; ++tc) TemperatureState.TcShifts[tc - 1] = hw->GetTcShift(tc);
    TemperatureState.CjOffset = hw->GetCjShift();
    ReflowCorrector.Load();
    SmallPreheatCorrector.Load();
    LargePreheatCorrector.Load();
    gNotified.clear();
    AppWindows.ProfileWindowHandle = nullptr;
    // Windows finds a class by name and module, so the module here must be the one the class was
    // registered with.
    profile_ = CreateWindowExA(WS_EX_CLIENTEDGE, "ProfileWindowClass", "", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE,
                               0, 0, 800, 500, nullptr, nullptr, AppWindows.ResourceModule, nullptr);
    ASSERT_NE(profile_, nullptr);
    AppWindows.ProfileWindowHandle = profile_;
}

void ProfileTest::TearDown() {
    // A test may have lost the window already, as the fatal report test does.
    if (IsWindow(profile_)) DestroyWindow(profile_);
    AppWindows.ProfileWindowHandle = nullptr;
    // The calibration test moves the clock on by 121000 ms, which would otherwise carry over into
    // the next test.
    SetTickOffsetForTest(0);
}

// The mode's high byte picks the preheater and its low byte the air flow. Zone 0, 0x201 with {35,
// 40}, sends loop 2 to 35, loop 4 to -300 and loop 3 to 40. In cooling all three loops get -300;
// the head's 40 is only the temperature that ends the zone.
ProcessStep ProfileTest::ShortStep() {
    ProcessStep step{};
    const f32 preheat[6] = {35, 40, 45, 45, 20, -300};
    const f32 head[6] = {40, 45, 50, 50, 40, -300};
    const u32 mode[6] = {0x201, 0x202, 0x102, 0x102, 0x302, 0x302};
    for (int z = 0; z < 6; ++z) {
        step.ZoneSetpoint[z] = {preheat[z], head[z]};
        step.ZoneMode[z] = mode[z];
        step.ZoneDurationMs[z] = 6600;
    }
    step.ZoneDurationMs[4] = 30000;   // cooling ends by its target, long before this
    return step;
}

// The run keeps using the caller's step and writes shortened durations into it, so the step must
// outlive the run.
void ProfileTest::StartRun(ProcessStep* step) {
    AppState.BlowersOn = 1;   // as the wizards mark them before a run
    SendMessageA(profile_, MsgStartProfileRun, reinterpret_cast<WPARAM>(step), reinterpret_cast<LPARAM>(notify_));
}

// Searches everything recorded so far, so an end that came before the call still counts.
bool ProfileTest::WaitForEnd(DWORD timeoutMs) {
    return PumpUntil(
        [] {
            for (const NotifyEvent& e : gNotified)
                if (e.Msg == MsgProfilePhase && e.Zone == ClosingZone) return true;
            return false;
        },
        timeoutMs);
}

// A later zone also satisfies this: waiting for 2 succeeds at 5, so success does not prove the run
// is still going.
bool ProfileTest::WaitForZone(i32 zone, DWORD timeoutMs) {
    return PumpUntil([zone] { return ProfileRunState.CurrentZone >= zone; }, timeoutMs);
}

void ProfileTest::ExpectStationLeftOff() {
    std::string detail;
    bool off = PumpUntil([&] { return StationHeatersAndBlowersOff(&detail); }, ProfileTickMs);
    EXPECT_TRUE(off) << detail;
}

// The prefix is 11 characters long: "set point: loop 2 35.0" becomes "loop 2 35.0".
std::vector<std::string> ProfileTest::SetPoints() {
    std::vector<std::string> out;
    for (const TranscriptLine& l : Requests())
        if (l.Op == 10 && l.Meaning.rfind("set point: ", 0) == 0) out.push_back(l.Meaning.substr(11));
    return out;
}

std::vector<std::string> ProfileTest::AnalogWrites() {
    std::vector<std::string> out;
    const std::string prefix = "write analog outputs ";
    for (const TranscriptLine& l : Requests())
        if (l.Op == 8 && l.Meaning.rfind(prefix, 0) == 0) out.push_back(l.Meaning.substr(prefix.size()));
    return out;
}

// Returns a copy, which later messages do not change.
std::vector<NotifyEvent> ProfileTest::Notified() { return gNotified; }
