// Device actions: outputs, lamps, heaters and blowers switched with the operator's message for
// a failure, and the safe-off of the camera and lamp supplies.
#include <cstdio>

#include "link/link.h"
#include "base/error_report.h"
#include "link/station.h"

namespace {

const char* const OutputFailureText[14] = {
    "(VP1) Vacuum pump power error.",
    "(AV1) Vacuum tube air valve 1 error.",
    "(AV2) Component pick up air valve 1 error.",
    "(VP2) Component pick up vacuum pump power error.",
    "(AV3) Reflow head air valve problem.",
    "(AV4) Vacuum tube air valve 2 problem.",
    "(AV5) Component pick up air valve 2 error.",
    "(S1) Vacuum pump solenoid error.",
    "Camera power error.",
    "(N2_VALVE_1) Error setting Nitrogen valve 1.",
    "(N2_VALVE_2) Error setting  Nitrogen valve 2.",
    "(N2_VALVE_3) Error setting  Nitrogen valve 3.",
    "Top lamp power error.",
    "Bottom lamp power error.",
};

const char* const AnalogFailureText[5] = {
    "Lamp 1 adjustment error.",
    "Lamp 2 adjustment error.",
    "Could not set reflow air flow rate.",
    "Could not set preheater air flow rate.",
    "Could not set preheater air flow rate.",
};

// The supplies a camera or lamp failure switches off, in this order, up to the failed one.
struct SafeOffItem {
    bool analog;
    i32 number;
};
const SafeOffItem SafeOffOrder[5] = {{false, 8}, {false, 12}, {false, 13}, {true, 0}, {true, 1}};

void ShowDeviceFailure(const char* text, u32 result) {
    char caption[64];
    LinkErrorText(result, caption, sizeof caption);
    MessageBoxA(AppWindows.MainWindowHandle, text, caption, MB_OK);
}

void DebugLine(const char* format, u32 a, u32 b = 0, u32 c = 0) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c);
    OutputDebugStringA(line);
}

}  // namespace

void SafeOffAfterFailure(i32 failedOutput, i32 failedChannel) {
    for (const SafeOffItem& item : SafeOffOrder) {
        if (item.analog ? item.number == failedChannel : item.number == failedOutput) return;
        if (item.analog) SetAnalogOutput(item.number, 0.0f);
        else SetDigitalOutput(item.number, 0);
    }
}

u32 SetOutputChecked(i32 output, u32 on) {
    u32 r = SetDigitalOutput(output, on);
    if (r == LinkOk) return 1;
    const char* text = (output >= 0 && output < 14) ? OutputFailureText[output] : "";
    // Once the link is lost there is nothing left to switch off.
    if ((output == 8 || output == 12 || output == 13) && r != LinkLostController) SafeOffAfterFailure(output, -1);
    ShowDeviceFailure(text, r);
    return 0;
}

u32 SetAnalogChecked(u32 channel, f32 level) {
    u32 r = SetAnalogOutput(static_cast<i32>(channel), level);
    if (r == LinkOk) return 1;
    const char* text = channel < 5 ? AnalogFailureText[channel] : "";
    if (channel <= 1 && r != LinkLostController) SafeOffAfterFailure(-1, static_cast<i32>(channel));
    ShowDeviceFailure(text, r);
    return 0;
}

u32 SetLamps(u32 on, f32 top, f32 bottom) {
    if (!SetOutputChecked(12, on)) return 0;
    if (!SetOutputChecked(13, on)) return 0;
    if (!SetAnalogChecked(0, on ? top : 0.0f)) return 0;
    if (!SetAnalogChecked(1, on ? bottom : 0.0f)) return 0;
    return 1;
}

// Every heater is tried before a failure is reported: the report of a refused set point is
// fatal, and once shown every later command would return at once, leaving the other heaters on.
u32 TurnHeatersOff() {
    AppState.m_HeatersOffTime = TickNow();
    DebugLine("TurnHeatersOff: m_HeatersOffTime=%u\n", AppState.m_HeatersOffTime.load());
    static const u8 loops[3] = {3, 2, 4};
    u32 ok = 1;
    HoldReports();
    for (u8 loop : loops)
        if (SetLoopSetPoint(loop, -300.0f) != LinkOk) ok = 0;
    ReleaseHeldReports();
    return ok;
}

u32 TurnBlowersOff() {
    if (!AppState.BlowersOn) {
        OutputDebugStringA("TurnBlowersOff: blowers already off.\n");
        return 1;
    }
    u32 delay = GetHardwareSettings()->GetBlowerDelay();
    u32 offTime = AppState.m_HeatersOffTime;
    DebugLine("TurnBlowersOff: m_HeatersOffTime=%u, BlowerDelay=%u, GetTickCount()=%u\n", offTime, delay,
              TickNow());
    // The blowers keep running until the heaters have had the delay to cool in moving air.
    u32 elapsed = TickDiff(TickNow(), offTime);
    if (elapsed < delay) {
        DebugLine("TurnBlowersOff: Sleeping=%u milliseconds\n", delay - elapsed);
        SendMessageA(AppWindows.MainWindowHandle, MsgBusy, 1, 0);
        elapsed = TickDiff(TickNow(), offTime);
        if (elapsed < delay) Sleep(delay - elapsed);
        SendMessageA(AppWindows.MainWindowHandle, MsgBusy, 0, 0);
    }
    u32 ok = 1;
    static const i32 blowers[3] = {3, 4, 2};
    for (i32 channel : blowers)
        if (SetAnalogOutput(channel, 0.0f) != LinkOk) ok = 0;
    for (i32 valve = 9; valve <= 11; ++valve) SetOutputChecked(valve, 0);
    AppState.BlowersOn = 0;
    return ok;
}

namespace {

// The drive takes SSTP at once; its echo is left to wait, since nothing reads replies any more.
u32 StopHead() {
    static const u8 line[] = {'S', 'S', 'T', 'P', 13};
    if (!LinkBegin()) return 0;
    u8 ack[kReplyBufferSize];
    u32 result = ExchangeOnce(11, line, sizeof line, ack);
    LinkEnd();
    return result == 0 ? 1 : 0;
}

}  // namespace

u32 StationSafeOff() {
    SafeOffLink link;
    OutputDebugStringA("StationSafeOff: switching the station off\n");
    if (!StopHead()) return 0;
    if (!TurnHeatersOff()) return 0;
    // Whatever heated last, its air runs on for the delay from now.
    AppState.BlowersOn = 1;
    return TurnBlowersOff();
}

