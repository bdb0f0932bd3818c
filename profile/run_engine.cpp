// The profile run engine's Win32 side: the controller commands, the program-wide state and
// the window messages the platform-free engine asks for.
#include "profile/run_engine.h"

#include <cstring>

#include "base/messages.h"
#include "base/settings_store.h"
#include "link/link.h"
#include "link/station.h"
#include "profile/run_clock.h"
#include "profile/setpoint_senders.h"

namespace {

// SendMessageA returns after the window's procedure has handled the message, so the run waits here
// for the receiver. A null window drops the message silently, which lets a run go on with no
// window to tell.
void Send(HWND window, RunMessage message) {
    if (!window) return;
    switch (message) {
    case RunMessage::Phase: SendMessageA(window, MsgProfilePhase, 0, 0); break;
    case RunMessage::CancelRun: SendMessageA(window, WM_COMMAND, CmdCancelRun, 0); break;
    case RunMessage::LoadZones:
        // The step travels as a raw pointer in wParam, read from ProfileRunState at the moment of
        // sending.
        SendMessageA(window, MsgLoadZones, reinterpret_cast<WPARAM>(ProfileRunState.CurrentStep), 0);
        break;
    }
}

// The count goes in as the room in the mirror, in bytes: 4 for a u32.
u32 ReadMirror(const char* name, u32* mirror) {
    u32 count = sizeof *mirror;
    return ReadRegistryValue(name, mirror, &count);
}

// Several methods share their name with a free function. The leading :: picks the free one;
// without it the method would call itself without end.
class StationRunHost : public ProfileRunHost {
public:
    // The zone bars read the same ProfileClock, so their ticks can be compared with ZoneStartTick.
    u32 TickCount() override { return ProfileClock().TickCount(); }
    void Pause(u32 ms) override { ProfileClock().Pause(ms); }
    u32 ReadInputs(u32* inputs) override { return ReadDigitalInput(0, inputs) == LinkOk ? 1 : 0; }
    u32 ReadReadings(f32* readings) override {
        // The station fills the program's own readings first and the caller gets a copy, so both
        // hold the same values. On failure the caller's buffer stays as it was; it must have room
        // for the whole of CurrentReadings.
        if (ReadTemperatures(0, TemperatureState.CurrentReadings) != LinkOk) return 0;
        std::memcpy(readings, TemperatureState.CurrentReadings, sizeof TemperatureState.CurrentReadings);
        return 1;
    }
    u32 SetAirFlowLevel(u32 zoneMode) override { return ::SetAirFlowLevel(zoneMode); }
    u32 SetPreheatBlowers(u32 zoneMode) override { return ::SetPreheatBlowers(zoneMode); }
    u32 SendPreheatSetpoint(f32 setpoint, u32 zoneMode, u32 useCorrector) override {
        return ::SendPreheatSetpoint(setpoint, zoneMode, useCorrector);
    }
    u32 SendHeadSetpoint(f32 setpoint, u32 useCorrector) override { return ::SendHeadSetpoint(setpoint, useCorrector); }
    u32 TurnHeatersOff() override { return ::TurnHeatersOff(); }
    u32 TurnBlowersOff() override { return ::TurnBlowersOff(); }
    void MarkBlowersOn() override { AppState.BlowersOn = 1; }
    void ReportError(u32 category, u32 code) override { ::ReportError(category, code); }
    void SendToNotifyWindow(RunMessage message) override { Send(ProfileRunState.RunNotifyWindow, message); }
    void SendToProfileWindow(RunMessage message) override { Send(AppWindows.ProfileWindowHandle, message); }
    u32 RunControl() override { return AppState.RunControl.load(); }
    void SetRunControl(u32 value) override { AppState.RunControl.store(value); }
    u32 CalProfileMode() override { return AppState.CalProfileMode; }
    u32 PreheaterType() override { return AppState.PreheaterType; }
    // The zone indexes the array directly here and in the three methods below, so the caller must
    // keep it in range.
    i32 PreheatCorrection(u32 zone) override { return TemperatureState.PreheatCorrections[zone]; }
    void SetPreheatCorrection(u32 zone, i32 value) override { TemperatureState.PreheatCorrections[zone] = value; }
    i32 ReflowCorrection(u32 zone) override { return TemperatureState.ReflowCorrections[zone]; }
    void SetReflowCorrection(u32 zone, i32 value) override { TemperatureState.ReflowCorrections[zone] = value; }
    u32 HardwareSamples() override { return GetHardwareSettings()->GetSamples(); }
    f32 HardwareLimitFactor() override { return GetHardwareSettings()->GetLimitFactor(); }
    void ClearRawDataMirrors() override {
        ReadMirror("RawData", &AppSettings.RawData);
        ReadMirror("TCCorrection", &AppSettings.TCCorrection);
        AppSettings.RawData = 0;
        AppSettings.TCCorrection = 0;
    }
    u32 RawDataMirror() override { return AppSettings.RawData; }
};

// The engine is given a pointer to this object, which therefore has to last as long as the
// program.
StationRunHost Station;

}  // namespace

// A run needs its host, so this has to come before the first run starts. Calling it again installs
// the same object.
void UseStationForProfileRuns() { SetProfileRunHost(&Station); }
