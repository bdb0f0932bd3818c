// The profile run engine's tick: zones, safety inputs, samples, reached tests and the
// calibration loop around TC3. Platform-free; the station is behind ProfileRunHost.
#include "profile/run_core.h"

#include <cmath>

#include "link/ticks.h"
#include "link/correctors.h"

// Never run: the readers see a run that is over.
static ProfileRunStateRecord MakeIdleRunState() {
    ProfileRunStateRecord state{};
    state.CurrentZone = ClosingZone;
    return state;
}
ProfileRunStateRecord ProfileRunState = MakeIdleRunState();

namespace {

ProfileRunHost* Host = nullptr;


ProfileRunStateRecord& S = ProfileRunState;

// Faults of category 3 (hardware) that stop a run.
enum : u32 {
    FaultOverheat = 13,
    FaultCameraOffHome = 14,
    FaultHeadTooHot = 15,
};
enum : u32 { InputCameraHome = 4, InputOverheat = 13 };
enum : u32 { RunGo = 0, RunCancel = 2, RunStop = 3, RunCycleAdvance = 4 };
enum : u32 { CalNone = 0, CalHead = 1, CalPreheat = 2 };
const u32 CalSettleMs = 120000;
const f32 RoomTemperature = 25.0f;

i32 Clamp(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }

// Every way a run can end leaves the heaters off and the blowers at rest, also when no window
// that started it is left to do so.
void SwitchOffStation() {
    Host->TurnHeatersOff();
    Host->TurnBlowersOff();
}

void EndRun() {
    S.CurrentZone = ClosingZone;
    Host->SendToNotifyWindow(RunMessage::Phase);
    Host->SendToProfileWindow(RunMessage::Phase);
}

u32 Fault(u32 code) {
    SwitchOffStation();
    S.CurrentZone = ClosingZone;
    Host->SendToNotifyWindow(RunMessage::CancelRun);
    Host->SendToProfileWindow(RunMessage::Phase);
    Host->ReportError(3, code);
    Host->SendToNotifyWindow(RunMessage::Phase);
    return 0;
}

// The range that CalCorrection may take in zone z: the sent set point never implies a learnt
// correction outside the limits the bookkeeping keeps, whatever TC3 reads.
void CalRange(u32 z, f32* low, f32* high) {
    if (Host->CalProfileMode() == CalPreheat) {
        i32 c = Host->PreheatCorrection(z);
        *low = static_cast<f32>(PreheatCorrectionMin - c);
        *high = static_cast<f32>(PreheatCorrectionMax - c);
    } else {
        i32 c = Host->ReflowCorrection(z);
        *low = static_cast<f32>(ReflowCorrectionMin - c);
        *high = static_cast<f32>(ReflowCorrectionMax - c);
    }
}

// Keeps CalCorrection within its range. Returns 1 when it had to be limited.
u32 BoundCalCorrection(u32 z) {
    f32 low, high;
    CalRange(z, &low, &high);
    if (S.CalCorrection > high) {
        S.CalCorrection = high;
        return 1;
    }
    if (!(S.CalCorrection >= low)) {
        S.CalCorrection = low;
        return 1;
    }
    return 0;
}

// The loop's proportional and integral terms; at the bound the integral is held where it
// gives the bound, so it cannot wind up while the correction is limited. An error that is no
// number (TC3 unreadable) says nothing about the board: the loop keeps what it has learnt and
// the set point stays as last sent. 1 when the correction was updated.
u32 CalLoop(u32 z, f32 error, f32 integralGain, f32 proportionalGain) {
    if (std::isnan(error)) return 0;
    S.CalIntegral = S.CalIntegral + integralGain * error;
    S.CalCorrection = proportionalGain * error + S.CalIntegral;
    if (BoundCalCorrection(z)) S.CalIntegral = S.CalCorrection - proportionalGain * error;
    return 1;
}

// The learnt correction of the zone just left: CalCorrection truncated toward zero, added in a
// signed type, then kept within the limits.
void CalBookkeeping(u32 z) {
    u32 mode = Host->CalProfileMode();
    if (mode != CalHead && mode != CalPreheat) return;
    f32 c = S.CalCorrection;
    i32 step = std::isfinite(c) ? static_cast<i32>(std::trunc(c)) : 0;
    if (mode == CalPreheat)
        Host->SetPreheatCorrection(z - 1, Clamp(Host->PreheatCorrection(z - 1) + step, PreheatCorrectionMin,
                                                PreheatCorrectionMax));
    else
        Host->SetReflowCorrection(z - 1, Clamp(Host->ReflowCorrection(z - 1) + step, ReflowCorrectionMin,
                                               ReflowCorrectionMax));
}

f32 CalPreheatSetpoint(u32 z) {
    BoundCalCorrection(z);
    return static_cast<f32>(Host->PreheatCorrection(z)) + S.CurrentStep->ZoneSetpoint[z].PreheatSetpoint +
           S.CalCorrection;
}

f32 CalHeadSetpoint(u32 z) {
    BoundCalCorrection(z);
    return static_cast<f32>(Host->ReflowCorrection(z)) + S.CurrentStep->ZoneSetpoint[z].HeadSetpoint +
           S.CalCorrection;
}

u32 Reached(f32 value, f32 target, f32 start) {
    if (start < target) return value > target - 3.0f;
    if (start == target) return std::fabs(value - target) < 6.0f;
    return value < target + 3.0f;
}

void UpdateReachedFlags(const ProfileSample& row) {
    const ProcessStep* step = S.CurrentStep;
    i32 z = S.CurrentZone;
    f32 vh = row.Value[0], vp = row.Value[1];
    f32 th = step->ZoneSetpoint[z].HeadSetpoint, tp = step->ZoneSetpoint[z].PreheatSetpoint;
    u32 head, preheat;
    if (z == 0) {
        head = vh > th - 3.0f;
        preheat = vp > tp - 3.0f;
    } else if (z == 4) {
        head = vh < th;
        preheat = vp < RoomTemperature;
    } else {
        head = Reached(vh, th, S.HeadStartTemp);
        preheat = Reached(vp, tp, S.PreheatStartTemp);
    }
    if (head) S.HeadReached = 1;
    if (preheat) S.PreheatReached = 1;
}

// The nominal temperatures of the new row, through the correctors.
void CorrectRow(ProfileSample& row, u32 zoneMode) {
    if (Host->RawDataMirror()) {
        row.Value[2] = LargePreheatCorrector.MapActualToNominal(row.Value[2]);
        row.Value[3] = SmallPreheatCorrector.MapActualToNominalLimited(row.Value[3]);
    }
    row.Value[0] = ReflowCorrector.MapActualToNominal(row.Value[0]);
    if (ZonePreheater(zoneMode) == PreheaterLarge) row.Value[1] = LargePreheatCorrector.MapActualToNominal(row.Value[1]);
    else row.Value[1] = SmallPreheatCorrector.MapActualToNominalLimited(row.Value[1]);
}

u32 SendZoneAir(u32 zoneMode) { return Host->SetAirFlowLevel(zoneMode) && Host->SetPreheatBlowers(zoneMode); }

// Zone z begins (1 to 5). 0: stop the tick with this result; 1: go on to the safety inputs
// and the sample; 2: the run has ended normally.
u32 BeginZone(u32 z, u32* result) {
    ProcessStep* step = S.CurrentStep;
    u32 mode = step->ZoneMode[z];
    if (z == 4) {
        if (!Host->TurnHeatersOff()) {
            *result = 0;
            return 0;
        }
        if (!SendZoneAir(mode)) {
            *result = AbortProfileRun();
            return 0;
        }
        Host->SendToNotifyWindow(RunMessage::Phase);
        S.ZoneStartTick = S.SampleTick;
        CalBookkeeping(z);
        return 1;
    }
    if (z == ClosingZone) {
        S.ZoneStartTick = 0;
        if (!Host->TurnBlowersOff()) {
            *result = 0;
            return 0;
        }
        Host->SendToNotifyWindow(RunMessage::Phase);
        Host->SendToProfileWindow(RunMessage::Phase);
        *result = 1;
        return 0;
    }
    if (!SendZoneAir(mode)) {
        *result = AbortProfileRun();
        return 0;
    }
    const ZoneSetpointPair& sp = step->ZoneSetpoint[z];
    u32 cal = Host->CalProfileMode();
    u32 ok;
    if (cal == CalPreheat) {
        CalBookkeeping(z);
        ok = Host->SendPreheatSetpoint(CalPreheatSetpoint(z), mode, 0);
    } else {
        ok = Host->SendPreheatSetpoint(sp.PreheatSetpoint, mode, 1);
    }
    if (ok) {
        if (cal == CalHead) {
            CalBookkeeping(z);
            ok = Host->SendHeadSetpoint(CalHeadSetpoint(z), 0);
        } else {
            ok = Host->SendHeadSetpoint(sp.HeadSetpoint, 1);
        }
    }
    if (!ok) {
        *result = AbortProfileRun();
        return 0;
    }
    S.ZoneStartTick = S.SampleTick;
    return 1;
}

u32 FirstTick() {
    ProcessStep* step = S.CurrentStep;
    S.CalCorrection = 0.0f;
    S.CalIntegral = 0.0f;
    S.CurrentZone = 0;
    S.ZoneStartTick = S.SampleTick;
    S.HeadReached = S.PreheatReached = 0;
    S.HeadOffset = S.HeadStartOffset = 0.0f;
    S.PreheatOffset = S.PreheatStartOffset = 0.0f;
    S.HeadStartTemp = S.PreheatStartTemp = RoomTemperature;
    u32 mode = step->ZoneMode[0];
    Host->MarkBlowersOn();
    if (!Host->SetAirFlowLevel(mode) || !Host->SetPreheatBlowers(mode) ||
        !Host->SendPreheatSetpoint(step->ZoneSetpoint[0].PreheatSetpoint, mode, 1) ||
        !Host->SendHeadSetpoint(step->ZoneSetpoint[0].HeadSetpoint, 1))
        return AbortProfileRun();
    S.SampleIndex = 0;
    return 1;
}

u32 Tick() {
    if (S.CurrentZone == ClosingZone) return 1;
    u32 control = Host->RunControl();
    if (control == RunCancel || control == RunStop) {
        SwitchOffStation();
        EndRun();
        return 1;
    }
    S.SampleTick = Host->TickCount();
    ProcessStep* step = S.CurrentStep;
    if (S.CurrentZone < 0) {
        if (!FirstTick()) return 0;
    } else {
        u32 z = static_cast<u32>(S.CurrentZone);
        if (control == RunCycleAdvance) {
            step->ZoneDurationMs[z] = TickDiff(S.SampleTick, S.ZoneStartTick);
            if (z == 4) SwitchOffStation();
            Host->SetRunControl(RunGo);
            Host->SendToProfileWindow(RunMessage::LoadZones);
        }
        if (TickDiff(S.SampleTick, S.ZoneStartTick) >= step->ZoneDurationMs[z]) {
            S.CurrentZone = static_cast<i32>(z + 1);
            ZoneChangeCurveHandOver(z + 1);
            S.HeadReached = S.PreheatReached = 0;
            u32 result;
            if (!BeginZone(z + 1, &result)) return result;
        }
    }
    const u32 z = static_cast<u32>(S.CurrentZone);

    u32 inputs[13];
    if (Host->ReadInputs(inputs)) {
        if (inputs[InputOverheat - 1] == 0) return Fault(FaultOverheat);
        if (inputs[InputCameraHome - 1] != 0) return Fault(FaultCameraOffHome);
    }

    // The table is full only past the editors' limits: end the run rather than overwrite it,
    // since the head's temperature test needs every tick's sample.
    if (S.SampleIndex >= ProfileSampleRows) {
        SwitchOffStation();
        EndRun();
        return 1;
    }
    const u32 rowIndex = S.SampleIndex;
    if (!TakeProfileSample(rowIndex, step->ZoneMode[z])) return AbortProfileRun();
    ProfileSample& row = S.MainSampleTable[rowIndex];
    // A head reading that is no number may hide any temperature: it stops the run as one
    // above the limit does.
    if (!(row.Value[0] <= HeadFaultTemperature)) return Fault(FaultHeadTooHot);

    const ZoneSetpointPair& sp = step->ZoneSetpoint[z];
    switch (Host->CalProfileMode()) {
    case CalNone:
        if (z == 4 && row.Value[0] <= sp.HeadSetpoint) step->ZoneDurationMs[4] = TickDiff(S.SampleTick, S.ZoneStartTick);
        break;
    case CalHead:
        if (TickDiff(S.SampleTick, S.ZoneStartTick) > CalSettleMs && z < 4) {
            Host->Pause(200);
            if (CalLoop(z, sp.HeadSetpoint - row.Value[4], 0.1f, 0.5f) && !Host->SendHeadSetpoint(CalHeadSetpoint(z), 0))
                return AbortProfileRun();
        }
        break;
    case CalPreheat:
        if (TickDiff(S.SampleTick, S.ZoneStartTick) > CalSettleMs && z < 4) {
            Host->Pause(200);
            if (CalLoop(z, sp.PreheatSetpoint - row.Value[4], 0.2f, Host->PreheaterType() == 0 ? 1.4f : 0.5f) &&
                !Host->SendPreheatSetpoint(CalPreheatSetpoint(z), step->ZoneMode[z], 0))
                return AbortProfileRun();
        }
        break;
    default: break;
    }

    CorrectRow(row, step->ZoneMode[z]);
    UpdateReachedFlags(row);
    AdjustZoneChangeSample(0, S.HeadReached, row.TickMs, rowIndex);
    AdjustZoneChangeSample(1, S.PreheatReached, row.TickMs, rowIndex);
    S.SampleIndex = rowIndex + 1;
    return 1;
}

}  // namespace

void SetProfileRunHost(ProfileRunHost* host) { Host = host; }
ProfileRunHost* GetProfileRunHost() { return Host; }

void StartProfileRun(ProcessStep* step, RunWindowHandle notifyWindow) {
    S.CurrentStep = step;
    S.RunNotifyWindow = notifyWindow;
    for (ProfileSample& row : S.MainSampleTable) {
        row.TickMs = 0;
        for (int c = 0; c <= 6; ++c) row.Value[c] = 0.0f;
    }
    S.Samples = Host->HardwareSamples();
    S.LimitFactor = Host->HardwareLimitFactor();
    Host->ClearRawDataMirrors();
    S.CurrentZone = -1;
}

u32 ProfileRunTick() {
    if (S.TickRunning || !Host || !S.CurrentStep) return 1;
    S.TickRunning = 1;
    u32 result = Tick();
    S.TickRunning = 0;
    return result;
}

u32 TakeProfileSample(u32 row, u32 zoneMode) {
    f32 r[15];
    if (!Host->ReadReadings(r)) return 0;
    ProfileSample& s = S.MainSampleTable[row];
    // The time of the reading, not of the tick's start: a box shown earlier in the tick (a
    // wizard's answer to a zone change) holds the tick, and the row must not put what the
    // station reads after it at the time before it.
    s.TickMs = Host->TickCount();
    u32 preheater = ZonePreheater(zoneMode);
    if (preheater == PreheaterSmall || preheater == PreheaterBoth) s.Value[1] = r[10];
    else if (preheater == PreheaterLarge) s.Value[1] = r[5];
    s.Value[0] = r[6];
    S.SmallPreheatTemp = r[10];
    S.LargePreheatTemp = r[5];
    u32 raw = Host->RawDataMirror();
    s.Value[2] = raw ? r[5] : r[0];
    s.Value[3] = raw ? r[10] : r[1];
    s.Value[4] = r[2];
    s.Value[5] = r[3];
    s.Value[6] = r[4];
    return 1;
}

u32 AbortProfileRun() {
    SwitchOffStation();
    S.CurrentZone = ClosingZone;
    Host->SendToNotifyWindow(RunMessage::CancelRun);
    Host->SendToNotifyWindow(RunMessage::Phase);
    return 0;
}
