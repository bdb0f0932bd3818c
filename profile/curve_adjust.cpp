// Curve adjustment of Top Heat and Bottom Heat: a plateau once a setpoint is reached, and the
// offset of a zone change blended out on the way to the new setpoint. Platform-free.
#include <cmath>

#include "link/correctors.h"
#include "profile/run_core.h"

namespace {
// Each sample passes through AdjustZoneChangeSample, which flattens the curve once the setpoint is
// reached and otherwise fades out the offset left from the zone before. The start offset and start
// temperature in the shared run state link the two phases. ZoneChangeCurveHandOver reads the
// reached flags that the reset functions clear, so it must come first when both run.
ProfileRunStateRecord& S = ProfileRunState;
const f32 RoomTemperature = 25.0f;
}

void AdjustZoneChangeSample(u32 curve, u32 reached, u32 tickMs, u32 row) {
    const i32 z = S.CurrentZone;
    ProfileSample& sample = S.MainSampleTable[row];
    f32 v = sample.Value[curve];
    const ZoneSetpointPair& sp = S.CurrentStep->ZoneSetpoint[z];
    const bool head = curve == 0;
    const f32 own = head ? sp.HeadSetpoint : sp.PreheatSetpoint;
    const f32 target = (!head && z == 4) ? RoomTemperature : own;
    // Counts samples from 1: 0 to 2199 ms into the zone gives 1, 2200 ms gives 2.
    const u32 n = (tickMs - S.ZoneStartTick) / 2200 + 1;
    f32& offset = head ? S.HeadOffset : S.PreheatOffset;
    f32& startOffset = head ? S.HeadStartOffset : S.PreheatStartOffset;
    f32& startTemp = head ? S.HeadStartTemp : S.PreheatStartTemp;
    (head ? S.LastTopHeat : S.LastBottomHeat) = v;

    if (z >= 1 && z <= 4 && !reached) {
        const f32 r = startTemp;
        const u32 samples = S.Samples;
        if (std::fabs(r - own) > 10.0f) {
            // Fades with the distance left: from 100 to 200 with a start offset of 8, a reading of
            // 150 loses 4. The 10 degree test keeps the divisor away from zero.
            offset = (own - v) * startOffset / (own - r);
            v = v - offset;
        } else if (samples > 0 && samples >= n) {
            // Too close for that, so it fades by time: sample 5 of 10 keeps half the offset.
            offset = static_cast<f32>(samples - n) * startOffset / static_cast<f32>(samples);
            v = v - offset;
        }
    } else if (z == 0 && !reached) {
        offset = 0.0f;
        startOffset = 0.0f;
    } else {
        startTemp = v;
        // With a factor of 0.2 and target 200, 205 becomes 201 and the removed 4 is kept as start
        // offset.
        f32 adjusted = (v - target) * S.LimitFactor + target;
        startOffset = v - adjusted;
        v = adjusted;
    }
    if (v < 0.0f) v = 0.1f;
    sample.Value[curve] = v;
}

// Needs z of at least 1, as it compares with the zone before.
void ZoneChangeCurveHandOver(u32 z) {
    if (!S.HeadReached) S.HeadStartOffset = S.HeadOffset;
    else S.HeadOffset = S.HeadStartOffset;
    S.HeadStartTemp = S.LastTopHeat;

    const u32 now = ZonePreheater(S.CurrentStep->ZoneMode[z]);
    const u32 before = ZonePreheater(S.CurrentStep->ZoneMode[z - 1]);
    if (now == before || (now == PreheaterBoth && before == PreheaterSmall)) {
        if (!S.PreheatReached) S.PreheatStartOffset = S.PreheatOffset;
        else S.PreheatOffset = S.PreheatStartOffset;
        S.PreheatStartTemp = S.LastBottomHeat;
        return;
    }
    // Bottom Heat now reads the other preheater: its start moves by the two sensors' difference.
    S.SmallPreheatTemp = SmallPreheatCorrector.MapActualToNominalLimited(S.SmallPreheatTemp);
    S.LargePreheatTemp = LargePreheatCorrector.MapActualToNominal(S.LargePreheatTemp);
    const f32 d = S.SmallPreheatTemp - S.LargePreheatTemp;
    f32 shift;
    // With small at 150 and large at 140, changing to small raises the start values by 10;
    // changing to large lowers them.
    if (now == PreheaterSmall || now == PreheaterBoth) shift = d;
    else if (now == PreheaterLarge) shift = -d;
    else return;
    if (!S.PreheatReached) {
        S.PreheatStartOffset = S.PreheatOffset + shift;
    } else {
        S.PreheatStartOffset = S.PreheatStartOffset + shift;
        S.PreheatOffset = S.PreheatStartOffset;
    }
    S.PreheatStartTemp = S.LastBottomHeat + shift;
}

void ResetHeadCurveAdjustment() {
    // Once reached, the plateau has already stored both start values.
    if (!S.HeadReached) {
        S.HeadStartOffset = S.HeadOffset;
        S.HeadStartTemp = S.LastTopHeat;
    }
    S.HeadReached = 0;
}

void ResetPreheatCurveAdjustment() {
    if (!S.PreheatReached) {
        S.PreheatStartOffset = S.PreheatOffset;
        S.PreheatStartTemp = S.LastBottomHeat;
    }
    S.PreheatReached = 0;
}
