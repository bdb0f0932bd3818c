// The step engine's decisions: step search, routes by kind, heights kept on leaving a step.
#include "process/step_engine_core.h"

#include "link/device_codec.h"

namespace {

// Whether the search of the next step stops at index i.
bool StopsAt(const ProcessStep* steps, i32 i, bool rightsToEdit) {
    if (steps[i].Use != 0) return true;
    const u32 kind = steps[i].Kind;
    // An unused height step still stops a user with edit rights when the step before it is in use.
    // If step 6 is used and step 7 is an unused NozzleHeight, an engineer stops at 7 and an
    // operator goes past it. The test i > 0 keeps the look back inside the table.
    return (kind == NozzleHeight || kind == DippingHeight) && rightsToEdit && i > 0 && steps[i - 1].Use != 0;
}

bool IsCameraSlideKind(u32 kind) {
    return kind == CameraOut || kind == CameraHome || kind == SecondCameraOut || kind == CameraOutAlt;
}

}  // namespace

i32 FindNextStep(const ProcessStep* steps, i32 from, u32 direction, bool rightsToEdit) {
    // An index outside the table (none before the first step) starts the search at its end.
    if (from < -1) from = -1;
    if (from > static_cast<i32>(ProcessStepCount)) from = ProcessStepCount;
    i32 i = from;
    // Forward from -1 looks at step 0 first; running off the end gives -1. Backward the index is
    // held at 0, so Back from step 0 returns 0 again when that step is in use and -1 when it is
    // not. Back from 5 with 4 unused and 3 used gives 3.
    for (;;) {
        i += direction == 1 ? 1 : -1;
        if (i < 0) i = 0;
        if (i >= static_cast<i32>(ProcessStepCount)) return -1;
        if (StopsAt(steps, i, rightsToEdit)) return i;
        if (i == 0 && direction != 1) return -1;
    }
}

// Several kinds may share one route. A kind without a case here becomes Unknown, for which
// Dispatch returns 0 and the run is cancelled, so a new kind needs a route before a process can
// use it.
StepRoute RouteOfStep(u32 kind) {
    switch (kind) {
    case InitializeSystem: return StepRoute::InitSystem;
    case AttachCupNozzle: return StepRoute::CupAndNozzle;
    case CameraOut: case SecondCameraOut: case CameraOutAlt: return StepRoute::CameraOut;
    case InitializeCamera: return StepRoute::InitCamera;
    case CameraSettings: case FeederCameraSettings: return StepRoute::CameraSettings;
    case CameraHome: return StepRoute::CameraHome;
    case MoveNozzle: return StepRoute::MoveNozzle;
    case SecondMoveNozzle: case MoveNozzleAlt: return StepRoute::MoveNozzle2;
    case NozzleBackstepHeight: return StepRoute::NozzleBackstep;
    case NozzleHeight: case DippingHeight: case SecondNozzleHeight: return StepRoute::EngineerHeight;
    case ComponentHeight: return StepRoute::ComponentHeight;
    case ReleaseHeadLock: return StepRoute::ReleaseHeadLock;
    case RemovalProfile: case PlacementProfile: return StepRoute::Profile;
    case ReflowHome: case SecondReflowHome: return StepRoute::ReflowHome;
    case PreReleaseComponent: return StepRoute::PreRelease;
    case ReleaseComponent: return StepRoute::Release;
    case Finish: return StepRoute::Finish;
    case PlaceFixture: return StepRoute::PlaceFixture;
    case PickupComponent: case FeederPickupComponent: return StepRoute::Pickup;
    case SecondPickupComponent: return StepRoute::Pickup2;
    case MoveComponent: return StepRoute::MoveComponent;
    case SecondPreReleaseComponent: return StepRoute::SecondPreRelease;
    case ReplaceComponent: case RemoveFluxPlate: return StepRoute::Confirm;
    case SecondReleaseComponent: case ReleaseComponentAlt: return StepRoute::Release2;
    case VacuumTubeNeutral: return StepRoute::VacuumTubeNeutral;
    default: return StepRoute::Unknown;
    }
}

// Uses the same list as LeaveStep, so each kind that starts the slide watch on loading also stops
// it on leaving.
bool WatchesCameraSlide(u32 kind) { return IsCameraSlideKind(kind); }

StepLeaving LeaveStep(ProcessStep* steps, i32 index, u32 direction, u32 enteredDirection, f32 head,
                      bool rightsToEdit) {
    ProcessStep* record = &steps[index];
    ProcessStep* previous = index >= 1 ? &steps[index - 1] : nullptr;
    ProcessStep* next = index + 1 < static_cast<i32>(ProcessStepCount) ? &steps[index + 1] : nullptr;
    // True for a step both entered and left with Next. Paging back, or forward again out of a step
    // reached with Back, does not overwrite its height.
    const bool forward = enteredDirection == 1 && direction == 1;
    StepLeaving leaving = {};
    const u32 kind = record->Kind;
    if (IsCameraSlideKind(kind)) {
        leaving.StopSlideWatch = true;
        if (forward) record->TaughtHeight = head;
        return leaving;
    }
    switch (kind) {
    case CameraSettings: case FeederCameraSettings:
        leaving.StoreVision = true;
        [[fallthrough]];
    case NozzleHeight: case ComponentHeight: case DippingHeight:
        // Height pages store the head position in either direction, but for users with edit rights
        // only; an operator's jogging stays out of the process. The step before gets the same
        // height.
        if (rightsToEdit) {
            record->TaughtHeight = head;
            if (previous) previous->TaughtHeight = head;
        }
        leaving.CancelMotion = true;
        break;
    case NozzleBackstepHeight: leaving.CancelMotion = true; break;
    case SecondNozzleHeight:
        if (rightsToEdit) {
            // The next height moves by the same amount as this one, so the difference must be
            // taken before this height is overwritten. Taught 2.0, head now 2.1 and next 3.0 gives
            // a next height of 3.1.
            if (next) next->TaughtHeight += head - record->TaughtHeight;
            record->TaughtHeight = head;
            if (previous) previous->TaughtHeight = head;
        }
        leaving.CancelMotion = true;
        break;
    default:
        if (forward) record->TaughtHeight = head;
        break;
    }
    return leaving;
}

BackStepMove PlanBackStepMove(const ProcessStep& record, u32 nextFlag, bool headAtTaught, bool headAtHome) {
    // The head is moved only when going back to a step with a prompt whose height it is not at.
    // With a taught height of 1.5 and the head elsewhere the answer is ToHeight; with 0 and the
    // head lowered it is Home.
    if (nextFlag == 1 || record.ShowPrompt == 0 || headAtTaught) return BackStepMove::None;
    // A height at or below zero is Home: with the head at home there is nothing to bring back.
    const bool below = record.TaughtHeight > 0.0f;
    if (!below && headAtHome) return BackStepMove::None;
    return below ? BackStepMove::ToHeight : BackStepMove::Home;
}

// A height equal to the travel is not past it, in agreement with the limit in HoldToRunTargetMils.
bool HeightPastTravel(f32 height) { return height > kHeadTravel; }

u32 HoldToRunTargetMils(f32 height) {
    // Also a NaN goes home: only a height that is plainly below Home moves the head down.
    if (height > 0.0f && height <= kHeadTravel) return static_cast<u32>(height * 1000.0f) & 0xFFFF;
    return 0;
}

u32 JogRequestCode(bool fine, bool camera) { return fine ? (camera ? 11 : 10) : (camera ? 3 : 4); }
