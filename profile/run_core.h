// The profile run engine without Win32: zone sequencing, safety tests, sampling, the reached
// tests, the curve adjustment and the calibration loop. The station, the clock, the program's
// flags and the windows to tell are reached through a ProfileRunHost, so the engine runs the
// same against the controller and against a test's fake station.
#pragma once

#include "base/process_model.h"
#include "profile/profile_model.h"

// A window handle, kept opaque here; it is the HWND of windows.h on Windows.
struct HWND__;
typedef HWND__* RunWindowHandle;

// The run's state, program-wide; the Setup, Run and Calibration windows read CurrentZone
// (4: cooling has started, 5: the run is over) and CurrentStep.
struct ProfileRunStateRecord {
    i32 CurrentZone;            // -1 before the first tick, 0-4 running, 5 ended
    ProcessStep* CurrentStep;   // the step whose zones run; the run shortens its durations
    RunWindowHandle RunNotifyWindow;
    ProfileSample MainSampleTable[ProfileSampleRows];
    u32 SampleTick;             // tick count at the start of the current tick
    u32 ZoneStartTick;          // 0 after the run ended
    u32 SampleIndex;            // next row to fill
    u32 HeadReached, PreheatReached;
    f32 CalIntegral, CalCorrection;
    f32 LimitFactor;            // "Limit Factor" at run start
    u32 Samples;                // "# Samples" at run start
    f32 SmallPreheatTemp, LargePreheatTemp;
    // Curve adjustment of Top Heat and Bottom Heat.
    f32 HeadOffset, HeadStartOffset, HeadStartTemp, LastTopHeat;
    f32 PreheatOffset, PreheatStartOffset, PreheatStartTemp, LastBottomHeat;
    // 1 while a tick runs: a box shown inside it lets the window's timer fire again.
    u32 TickRunning;
};
extern ProfileRunStateRecord ProfileRunState;

// The messages the run sends; the host turns them into window messages.
enum class RunMessage : u32 {
    Phase,       // MsgProfilePhase / MsgProfileStopped (1029)
    CancelRun,   // WM_COMMAND CmdCancelRun (2504)
    LoadZones,   // MsgLoadZones (1031) with the running step
};

// Everything the engine needs from the program and the station.
class ProfileRunHost {
public:
    virtual ~ProfileRunHost() = default;
    virtual u32 TickCount() = 0;
    virtual void Pause(u32 ms) = 0;
    // All thirteen digital inputs, input n at inputs[n - 1]; 1 when read.
    virtual u32 ReadInputs(u32* inputs) = 0;
    // All fifteen readings into readings (and the program's current readings); 1 when read.
    virtual u32 ReadReadings(f32* readings) = 0;
    // The setpoint senders; 1 on success.
    virtual u32 SetAirFlowLevel(u32 zoneMode) = 0;
    virtual u32 SetPreheatBlowers(u32 zoneMode) = 0;
    virtual u32 SendPreheatSetpoint(f32 setpoint, u32 zoneMode, u32 useCorrector) = 0;
    virtual u32 SendHeadSetpoint(f32 setpoint, u32 useCorrector) = 0;
    virtual u32 TurnHeatersOff() = 0;
    virtual u32 TurnBlowersOff() = 0;
    // The blowers are about to run: a later TurnBlowersOff must really switch them off.
    virtual void MarkBlowersOn() = 0;
    virtual void ReportError(u32 category, u32 code) = 0;
    virtual void SendToNotifyWindow(RunMessage message) = 0;
    virtual void SendToProfileWindow(RunMessage message) = 0;
    // Program state.
    virtual u32 RunControl() = 0;
    virtual void SetRunControl(u32 value) = 0;
    virtual u32 CalProfileMode() = 0;
    virtual u32 PreheaterType() = 0;
    virtual i32 PreheatCorrection(u32 zone) = 0;
    virtual void SetPreheatCorrection(u32 zone, i32 value) = 0;
    virtual i32 ReflowCorrection(u32 zone) = 0;
    virtual void SetReflowCorrection(u32 zone, i32 value) = 0;
    // Run start: "# Samples", "Limit Factor"; the "RawData" and "TCCorrection" mirrors are
    // read and then cleared, so a run always samples the normal way.
    virtual u32 HardwareSamples() = 0;
    virtual f32 HardwareLimitFactor() = 0;
    virtual void ClearRawDataMirrors() = 0;
    virtual u32 RawDataMirror() = 0;
};

// The host the engine uses; the Win32 side installs the station's at start.
void SetProfileRunHost(ProfileRunHost* host);
ProfileRunHost* GetProfileRunHost();

void StartProfileRun(ProcessStep* step, RunWindowHandle notifyWindow);
// One 2200 ms tick: 1 while the run goes on or ended normally, 0 when it ended on a failure.
u32 ProfileRunTick();
u32 TakeProfileSample(u32 row, u32 zoneMode);
u32 AbortProfileRun();

// Curve adjustment.
void AdjustZoneChangeSample(u32 curve, u32 reached, u32 tickMs, u32 row);
void ZoneChangeCurveHandOver(u32 zone);
void ResetHeadCurveAdjustment();
void ResetPreheatCurveAdjustment();

// Limits of the per-zone corrections the calibration modes learn.
enum : i32 {
    ReflowCorrectionMin = 0,
    ReflowCorrectionMax = 200,
    PreheatCorrectionMin = -125,
    PreheatCorrectionMax = 125,
};
constexpr f32 HeadFaultTemperature = 650.0f;
