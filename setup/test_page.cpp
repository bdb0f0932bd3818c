// The Test page of System Setup: a live panel of every input and analog channel, and manual
// control of the valves, pumps, nitrogen, blowers, lamps, camera power and heaters. It polls
// the controller from a window timer and leaves the station safe when it closes.
#include <cstdio>
#include <cstring>

#include "base/texts.h"
#include "link/link.h"
#include "link/station.h"
#include "profile/setpoint_senders.h"
#include "resources/setup_ids.h"
#include "setup/setup_pages.h"

TestPollStateRecord TestPollState;

namespace {

constexpr UINT_PTR kPollTimer = 9;
constexpr UINT kFirstPollMs = 100;
constexpr UINT kPollMs = 10;
// The analog channels are read on every 21st tick, then the poll rests.
constexpr u32 kAnalogDivider = 20;
constexpr DWORD kAnalogRestMs = 200;
// A heater needs air: with a set point the head and large-preheater blowers stay at 80 % or more.
constexpr f32 kMinHeatingFlow = 0.80f;
constexpr f32 kHeadMaxC = 400.0f;
constexpr f32 kPreheaterMaxC = 350.0f;
constexpr f32 kLoopOff = -300.0f;

const int kTrackbars[8] = {IDC_TEST_HEAD_AIRFLOW, IDC_TEST_HEAD_TEMP, IDC_TEST_LARGE_AIRFLOW,
                           IDC_TEST_LARGE_TEMP, IDC_TEST_LAMP_UP, IDC_TEST_LAMP_DOWN,
                           IDC_TEST_SMALL_AIRFLOW, IDC_TEST_SMALL_TEMP};

// Digital inputs shown: the box, the input (1-13) and the raw value that checks it (-1: any
// value but 0).
struct InputShown {
    int Box;
    int Input;
    int CheckedWhen;
};
const InputShown kInputs[] = {
    {IDC_TEST_IN_UP, 9, 1},           {IDC_TEST_IN_DOWN, 10, 1},
    {IDC_TEST_IN_NEXT, 12, -1},       {IDC_TEST_IN_HEAD_HOME, 1, 0},
    {IDC_TEST_IN_HEAD_EOT, 2, 0},     {IDC_TEST_IN_SAFETY, 5, -1},
    {IDC_TEST_IN_SOLENOID, 8, 0},     {IDC_TEST_IN_CAMERA_HOME, 4, 0},
    {IDC_TEST_IN_CAMERA_EOT, 3, 0},   {IDC_TEST_IN_OVERHEAT, 13, 0},
    {IDC_TEST_IN_MAINS, 6, 0},
};

// Analog channels shown; the RTD channels show "Error" from 1000 on.
struct ChannelShown {
    int Edit;
    int Channel;
    int ErrorAtThousand;
};
const ChannelShown kChannels[] = {
    {IDC_TEST_AN_CJ, 0, 0},     {IDC_TEST_AN_TC1, 1, 0},    {IDC_TEST_AN_TC2, 2, 0},
    {IDC_TEST_AN_TC3, 3, 0},    {IDC_TEST_AN_TC4, 4, 0},    {IDC_TEST_AN_TC5, 5, 0},
    {IDC_TEST_AN_PRTD1, 6, 1},  {IDC_TEST_AN_HRTD, 7, 1},   {IDC_TEST_AN_SRTD, 8, 1},
    {IDC_TEST_AN_VACC, 9, 0},   {IDC_TEST_AN_VFL, 10, 0},   {IDC_TEST_AN_PRTD4, 11, 1},
    {IDC_TEST_AN_PRTD5, 12, 1}, {IDC_TEST_AN_PRTD6, 13, 1}, {IDC_TEST_AN_PRTD2, 14, 1},
    {IDC_TEST_AN_PRTD3, 15, 1},
};

// The panel sets the loops without the temperature correctors (what the engineer asks for is
// what the loop gets), and names one preheater by the heater byte of a zone-mode word.
constexpr u32 kLargePreheater = 0x200;
constexpr u32 kSmallPreheater = 0x100;

i32 RangeMax(HWND page, int id) {
    HWND bar = GetDlgItem(page, id);
    return bar ? static_cast<i32>(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0)) : 0;
}

// A temperature trackbar as degrees: position / range maximum x full scale; 0 without it.
f32 SetPointOf(HWND page, int id, f32 fullScale) {
    const i32 max = RangeMax(page, id);
    return max > 0 ? TrackbarPosition(page, id) * fullScale / max : 0.0f;
}
f32 HeadSetPoint(HWND page) { return SetPointOf(page, IDC_TEST_HEAD_TEMP, kHeadMaxC); }

void ShowValue(HWND page, int id, double value) {
    char text[32];
    FormatPanelValue(value, text, sizeof text);
    SetDlgItemTextA(page, id, text);
}

void MoveTrackbar(HWND page, int id, i32 position) {
    SendDlgItemMessageA(page, id, TBM_SETPOS, TRUE, position);
}

void CheckOnly(HWND page, const int* radios, int count, int checked) {
    for (int i = 0; i < count; ++i) CheckRadio(page, radios[i], radios[i] == checked);
}

const int kNitrogenRadios[4] = {IDC_TEST_N2_OFF, IDC_TEST_N2_L, IDC_TEST_N2_M, IDC_TEST_N2_H};
const int kAirRadios[2] = {IDC_TEST_HEATER, IDC_TEST_BYPASS};

// Blower of a heater at level, raised to the heating minimum when asked; the trackbar and its
// label follow the level sent.
void SendFlow(HWND page, int bar, int label, i32 channel, f32 level, bool heating) {
    if (heating && level < kMinHeatingFlow) {
        level = kMinHeatingFlow;
        MoveTrackbar(page, bar, 80);
    }
    SetAnalogOutput(channel, level);
    ShowValue(page, label, level * 100.0);
}

f32 FlowOf(HWND page, int bar) { return TrackbarPosition(page, bar) / 100.0f; }

// Outputs in order; the first that fails ends the sequence.
struct OutputStep {
    i8 Output;   // -1: a pause
    u8 On;       // or the pause in milliseconds / 100
};
u32 RunOutputs(const OutputStep* steps, int count) {
    for (int i = 0; i < count; ++i) {
        if (steps[i].Output < 0) {
            Sleep(steps[i].On * 100u);
            continue;
        }
        if (!SetOutputChecked(steps[i].Output, steps[i].On)) return 0;
    }
    return 1;
}
#define RUN(...)                                                                               \
    do {                                                                                       \
        static const OutputStep steps_[] = {__VA_ARGS__};                                      \
        RunOutputs(steps_, static_cast<int>(sizeof steps_ / sizeof steps_[0]));                \
    } while (0)

u32 NitrogenOff() {
    static const OutputStep steps[] = {{9, 0}, {10, 0}, {11, 0}};
    return RunOutputs(steps, 3);
}

// With the head heating, the head's air goes through the heater and no nitrogen flows.
bool HeadAirToHeater(HWND page) {
    if (!NitrogenOff()) return false;
    CheckOnly(page, kNitrogenRadios, 4, IDC_TEST_N2_OFF);
    if (FlowOf(page, IDC_TEST_HEAD_AIRFLOW) < kMinHeatingFlow)
        SendFlow(page, IDC_TEST_HEAD_AIRFLOW, IDC_TEST_HEAD_AIRFLOW_LABEL, 2, FlowOf(page, IDC_TEST_HEAD_AIRFLOW), true);
    if (!SetOutputChecked(4, 0)) return false;
    CheckOnly(page, kAirRadios, 2, IDC_TEST_HEATER);
    return true;
}

// A preheater about to heat gets at least the least heating air first.
void AirToPreheater(HWND page, int bar, int label, i32 channel) {
    if (FlowOf(page, bar) < kMinHeatingFlow) SendFlow(page, bar, label, channel, FlowOf(page, bar), true);
}

void OnTrackbar(HWND page, int id) {
    switch (id) {
    case IDC_TEST_HEAD_AIRFLOW:
        SendFlow(page, id, IDC_TEST_HEAD_AIRFLOW_LABEL, 2, FlowOf(page, id), HeadSetPoint(page) > 0);
        break;
    case IDC_TEST_HEAD_TEMP: {
        const f32 h = HeadSetPoint(page);
        ShowValue(page, IDC_TEST_HEAD_TEMP_LABEL, h);
        if (h > 0 && !HeadAirToHeater(page)) break;
        SendHeadSetpoint(h, 0);
        break;
    }
    case IDC_TEST_LARGE_AIRFLOW:
        SendFlow(page, id, IDC_TEST_LARGE_AIRFLOW_LABEL, 3, FlowOf(page, id),
                 TrackbarPosition(page, IDC_TEST_LARGE_TEMP) > 0);
        break;
    case IDC_TEST_LARGE_TEMP: {
        const f32 pl = SetPointOf(page, id, kPreheaterMaxC);
        // The air first: the heater is never on, not even for one exchange, without it.
        if (pl > 0) AirToPreheater(page, IDC_TEST_LARGE_AIRFLOW, IDC_TEST_LARGE_AIRFLOW_LABEL, 3);
        SendPreheatSetpoint(pl, kLargePreheater, 0);
        ShowValue(page, IDC_TEST_LARGE_TEMP_LABEL, pl);
        if (pl > 0) {
            MoveTrackbar(page, IDC_TEST_SMALL_TEMP, 0);
            ShowValue(page, IDC_TEST_SMALL_TEMP_LABEL, 0);
        }
        break;
    }
    case IDC_TEST_SMALL_TEMP: {
        const f32 ps = SetPointOf(page, id, kPreheaterMaxC);
        // The small preheater is held to the same least air as the large one and the head.
        if (ps > 0) AirToPreheater(page, IDC_TEST_SMALL_AIRFLOW, IDC_TEST_SMALL_AIRFLOW_LABEL, 4);
        SendPreheatSetpoint(ps, kSmallPreheater, 0);
        ShowValue(page, IDC_TEST_SMALL_TEMP_LABEL, ps);
        MoveTrackbar(page, IDC_TEST_LARGE_TEMP, 0);
        ShowValue(page, IDC_TEST_LARGE_TEMP_LABEL, 0);
        break;
    }
    case IDC_TEST_SMALL_AIRFLOW:
        SendFlow(page, id, IDC_TEST_SMALL_AIRFLOW_LABEL, 4, FlowOf(page, id),
                 TrackbarPosition(page, IDC_TEST_SMALL_TEMP) > 0);
        break;
    case IDC_TEST_LAMP_UP:
    case IDC_TEST_LAMP_DOWN: {
        const i32 max = RangeMax(page, id);
        SetAnalogOutput(id == IDC_TEST_LAMP_UP ? 0 : 1, max > 0 ? static_cast<f32>(TrackbarPosition(page, id)) / max : 0.0f);
        break;
    }
    default: break;
    }
}

void OnNitrogen(HWND page, int id) {
    if (HeadSetPoint(page) > 0) {
        if (NitrogenOff()) CheckOnly(page, kNitrogenRadios, 4, IDC_TEST_N2_OFF);
        return;
    }
    const OutputStep steps[] = {{9, 1}, {10, id != IDC_TEST_N2_L}, {11, id == IDC_TEST_N2_H}, {-1, 2}};
    RunOutputs(steps, 4);
}

void OnTestCommand(HWND page, int id, int code) {
    if (code != BN_CLICKED) return;
    switch (id) {
    case IDC_TEST_HEATER: SetOutputChecked(4, 0); break;
    case IDC_TEST_BYPASS:
        if (HeadSetPoint(page) > 0) {
            if (SetOutputChecked(4, 0)) CheckOnly(page, kAirRadios, 2, IDC_TEST_HEATER);
        } else {
            SetOutputChecked(4, 1);
        }
        break;
    case IDC_TEST_N2_OFF: RUN({9, 0}, {10, 0}, {11, 0}, {-1, 2}); break;
    case IDC_TEST_N2_L: case IDC_TEST_N2_M: case IDC_TEST_N2_H: OnNitrogen(page, id); break;
    case IDC_TEST_CUP_OFF: RUN({6, 0}, {2, 0}, {3, 0}, {-1, 2}); break;
    case IDC_TEST_CUP_VAC: RUN({6, 0}, {2, 0}, {3, 1}, {-1, 2}); break;
    case IDC_TEST_CUP_BLOW: RUN({6, 1}, {2, 1}, {3, 1}, {-1, 2}); break;
    case IDC_TEST_PIPE_OFF: RUN({7, 0}, {0, 0}, {5, 0}, {1, 0}, {-1, 2}); break;
    case IDC_TEST_PIPE_UP:
        RUN({7, 1}, {0, 1}, {5, 0}, {1, 1}, {-1, 8}, {7, 0}, {0, 1}, {5, 1}, {1, 0}, {-1, 2});
        break;
    case IDC_TEST_PIPE_DOWN: RUN({7, 1}, {0, 1}, {5, 0}, {1, 1}, {-1, 8}, {0, 0}, {5, 0}, {1, 0}); break;
    case IDC_TEST_PIPE_FREE: RUN({7, 1}, {0, 1}, {5, 0}, {1, 1}, {-1, 2}); break;
    case IDC_TEST_CAMERA_POWER: SetOutputChecked(8, IsChecked(page, IDC_TEST_CAMERA_POWER)); break;
    case IDC_TEST_START: SetTimer(page, kPollTimer, kPollMs, nullptr); break;
    case IDC_TEST_STOP: KillTimer(page, kPollTimer); break;
    default: break;
    }
}

void ShowTextIfChanged(HWND page, int id, const char* text) {
    char shown[64];
    ReadControlText(page, id, shown, sizeof shown);
    if (strcmp(shown, text) != 0) SetDlgItemTextA(page, id, text);
}

void ShowNumber(HWND page, int id, u32 value) {
    char text[16];
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
    ShowTextIfChanged(page, id, text);
}

void OnPollTick(HWND page) {
    KillTimer(page, kPollTimer);
    ++TestPollState.TickCount;
    TestPollState.TickStart = GetTickCount();
    u32 inputs[13] = {};
    ReadDigitalInput(0, inputs);
    // Controls are touched only when what they show changes: the tick's time is the
    // controller's, not the redrawing's.
    bool analogRead = TestPollState.TickCount == 1;
    if (++TestPollState.TemperatureDivider > kAnalogDivider) {
        ReadRawTemperatures(0, TestPollState.RawAnalog);
        Sleep(kAnalogRestMs);
        TestPollState.TemperatureDivider = 0;
        analogRead = true;
    }
    for (const InputShown& in : kInputs) {
        const u32 value = inputs[in.Input - 1];
        const bool on = in.CheckedWhen < 0 ? value != 0 : value == static_cast<u32>(in.CheckedWhen);
        if (IsChecked(page, in.Box) != on) CheckRadio(page, in.Box, on);
    }
    if (analogRead) {
        for (const ChannelShown& ch : kChannels) {
            if (!GetDlgItem(page, ch.Edit)) continue;
            char text[64];
            FormatPanelChannel(TestPollState.RawAnalog[ch.Channel], ch.ErrorAtThousand, TestPollState.ErrorText,
                               text, sizeof text);
            ShowTextIfChanged(page, ch.Edit, text);
        }
    }
    TestPollState.TickEnd = GetTickCount();
    const u32 took = TestPollState.TickEnd - TestPollState.TickStart;
    if (took > TestPollState.LongestTick) TestPollState.LongestTick = took;
    ShowNumber(page, IDC_TEST_DELAY, took);
    ShowNumber(page, IDC_TEST_MAXD, TestPollState.LongestTick);
    ShowNumber(page, IDC_TEST_COUNT, TestPollState.TickCount);
    // After a fatal report every command is refused at once: the panel stops polling.
    if (!AppState.FatalError.load()) SetTimer(page, kPollTimer, kPollMs, nullptr);
}

void InitTestPage(HWND page) {
    SystemSetupFlags.TestPageVisited = 1;
    SystemSetupFlags.TestPageOpen = 1;
    for (int id : {IDC_TEST_HEATER, IDC_TEST_CUP_OFF, IDC_TEST_PIPE_OFF, IDC_TEST_N2_OFF}) CheckRadio(page, id, true);
    for (int id : {IDC_TEST_BYPASS, IDC_TEST_CUP_VAC, IDC_TEST_CUP_BLOW, IDC_TEST_PIPE_UP, IDC_TEST_PIPE_DOWN,
                   IDC_TEST_PIPE_FREE, IDC_TEST_N2_L, IDC_TEST_N2_M, IDC_TEST_N2_H})
        CheckRadio(page, id, false);
    for (int id : {IDC_TEST_HEAD_AIRFLOW, IDC_TEST_LARGE_AIRFLOW, IDC_TEST_SMALL_AIRFLOW})
        SendDlgItemMessageA(page, id, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    for (int id : kTrackbars) {
        SendDlgItemMessageA(page, id, TBM_SETTICFREQ, 10, 0);
        SendDlgItemMessageA(page, id, TBM_SETPAGESIZE, 0, 1);
        SendDlgItemMessageA(page, id, TBM_SETPOS, TRUE, 0);
    }
    for (int id : {IDC_TEST_HEAD_AIRFLOW_LABEL, IDC_TEST_HEAD_TEMP_LABEL, IDC_TEST_LARGE_AIRFLOW_LABEL,
                   IDC_TEST_LARGE_TEMP_LABEL, IDC_TEST_SMALL_AIRFLOW_LABEL, IDC_TEST_SMALL_TEMP_LABEL})
        ShowValue(page, id, 0);
    TestPollState.TickCount = 0;
    TestPollState.LongestTick = 0;
    TestPollState.TemperatureDivider = 0;
    LoadTextOr(IDS_ERROR_TEXT, "Error", TestPollState.ErrorText, sizeof TestPollState.ErrorText);
    SetTimer(page, kPollTimer, kFirstPollMs, nullptr);
}

}  // namespace

u32 TestPageSafeOff() {
    // After a fatal report the link refuses every command; trying would only show a failure
    // box for each output while the program closes.
    if (AppState.FatalError.load()) return 0;
    // Every valve and pump closed, nitrogen first; the camera's supply back on, as the rest of
    // the program keeps it (its reset of the outputs leaves it on, the vision window needs it).
    static const OutputStep outputs[] = {{9, 0}, {10, 0}, {11, 0}, {7, 0}, {0, 0}, {5, 0},
                                         {1, 0}, {6, 0}, {2, 0}, {3, 0}, {4, 0}, {8, 1}};
    if (!RunOutputs(outputs, static_cast<int>(sizeof outputs / sizeof outputs[0]))) return 0;
    // The lamps the page may have lit go out: only a shown vision window or camera page lights them.
    for (i32 lamp : {0, 1})
        if (SetAnalogOutput(lamp, 0.0f) != LinkOk) return 0;
    // All three heaters, the small preheater's loop 4 among them.
    for (u8 loop : {3, 2, 4})
        if (SetLoopSetPoint(loop, kLoopOff) != LinkOk) return 0;
    // Full air through every heater while it cools; the loop download after the sheet switches
    // the blowers off after the blower delay.
    for (int round = 0; round < 2; ++round) {
        for (i32 channel : {2, 3, 4})
            if (SetAnalogOutput(channel, 1.0f) != LinkOk) return 0;
        Sleep(4000);
    }
    const HardwareSettingsObject* hw = GetHardwareSettings();
    if (SetLoopTuningMode(3, hw->GetTopGain(), hw->GetTopIntegration(), 0) != LinkOk) return 0;
    if (SetLoopTuningMode(2, hw->GetBottomGain(), hw->GetBottomIntegration(), 0) != LinkOk) return 0;
    if (SetLoopTuningMode(4, hw->GetBottomGain() - 0.1f, hw->GetBottomIntegration() - 0.1f, 0) != LinkOk) return 0;
    return 1;
}

INT_PTR CALLBACK TestPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: InitTestPage(page); return FALSE;
    case WM_TIMER:
        if (wParam == kPollTimer) OnPollTick(page);
        return TRUE;
    case WM_COMMAND: OnTestCommand(page, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_HSCROLL:
        if (IsTrackMove(wParam) && lParam) OnTrackbar(page, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        return TRUE;
    case WM_DESTROY:
        KillTimer(page, kPollTimer);
        TestPageSafeOff();
        SystemSetupFlags.TestPageOpen = 0;
        return TRUE;
    default: break;
    }
    return FALSE;
}
