// Process Run's step functions: what each kind of step does on the station and on the page,
// called by the step engine on the step thread.
#include <cstdio>
#include <cstring>

#include "base/texts.h"
#include "base/users.h"
#include "link/devices.h"
#include "link/link.h"
#include "link/station.h"
#include "process/instruction_viewer.h"
#include "process/profile_link.h"
#include "process/run_window.h"
#include "process/step_engine.h"
#include "process/wizard_frame.h"
#include "resources/run_ids.h"

namespace {

// The value is the number passed to SetOutputChecked and does not follow the digits in the names:
// VP2 is 3 and AV3 is 4, for example. Keep the values when reordering the list.
enum Output : i32 { VP1 = 0, AV1 = 1, AV2 = 2, VP2 = 3, AV3 = 4, AV4 = 5, AV5 = 6, S1 = 7 };

// One entry of a switching sequence; the order of the entries in the array is the order on the
// station.
struct Switch {
    Output Which;
    u32 On;
};

// Switches in order; 0 at the first that fails (its own message has been shown).
template <size_t N>
u32 Outputs(const Switch (&sequence)[N]) {
    // Outputs switched before a failure stay as they are: when AV1 fails in {VP1 on, AV1 on}, VP1
    // remains on. The step function then returns 0 and the run is cancelled.
    for (const Switch& s : sequence)
        if (!SetOutputChecked(s.Which, s.On)) return 0;
    return 1;
}

void Next() { SendRunCommand(CmdNext); }
void Back() { SendRunCommand(CmdBack); }
// The direction asked for last. It can differ from the step function's parameter after a long
// wait, because the user may have pressed Back meanwhile.
u32 Direction() { return RunWizardState.StepDirection.load(); }
bool RightsToEdit() { return UserSession.EditRights != 0; }

void SetPromptText(const char* text) { SetWindowTextA(RunControls.PromptLine, text); }

void SetPromptField(const char (&field)[255]) {
    char text[256];
    memcpy(text, field, 255);
    text[255] = '\0';
    SetPromptText(text);
}

void SetPromptString(UINT id) { ShowControl(RunControls.PromptLine, id, 1); }

// A height at or below zero stands for Home.
bool HeadAtHeight(f32 height) { return height > 0.0f ? IsReflowHeadAt(height) != 0 : IsReflowHeadAt(0.0f) != 0; }

// Needs a current record, which DoStep has checked before it calls a step function. A failed
// reading returns 0 without a report from here; a reading below the record's threshold is reported
// with leakageCode, which tells the places of the check apart.
u32 VacuumGood(u32 leakageCode) {
    ProcessStep* record = CurrentStepRecord();
    u32 ok = 0;
    if (CheckVacuumLevel(record->VacuumThreshold, &ok) != LinkOk) return 0;
    if (!ok) {
        ReportError(4, leakageCode);
        return 0;
    }
    return 1;
}

// The six hold-to-run steps: the operator brings the head to the record's height with the
// Action buttons; the step then does its own work and moves on.
u32 HoldToRun(u32 direction, u32 stopSensorFlag, u32 (*after)()) {
    // Back needs no movement here and goes straight on to the step before. A repeat call with
    // direction 2 has nothing to do, as the movement belongs to the call that entered the step.
    if (direction == 0) {
        Back();
        return 1;
    }
    if (direction == 2) return 1;
    ProcessStep* record = CurrentStepRecord();
    if (HeadAtHeight(record->TaughtHeight)) {
        Next();
        return 1;
    }
    // Back is enabled before the wait so that the operator can leave while the head is still on
    // its way.
    EnableWindow(RunControls.Back, TRUE);
    if (!WaitActionComplete(record->TaughtHeight, stopSensorFlag)) return 0;
    if (after) {
        // The wait may have ended because Back was pressed; the step's own work must not be done
        // then.
        if (Direction() == 0) return 1;
        if (!after()) return 0;
    }
    // Moves on only if forward is still the direction and no motion request is pending, so a Back
    // or a new movement during the wait is not overrun by a Next.
    if (Direction() == 1 && RunWizardState.MotionRequestCode.load() == 0) Next();
    return 1;
}

u32 AfterPickup2() { return Outputs({Switch{AV1, 0}, Switch{VP1, 0}}); }

// VP2 is switched on and the vacuum is proved before AV1 and VP1 go off. PickupMethod 2 leaves
// those two as they are.
u32 AfterPickup() {
    if (!SetOutputChecked(VP2, 1)) return 0;
    if (!VacuumGood(1)) return 0;
    if (CurrentStepRecord()->PickupMethod != 2) return Outputs({Switch{AV1, 0}, Switch{VP1, 0}});
    return 1;
}

constexpr u32 kCancelLookMs = 20;

// A step's pause: 1 when it has run its time, 0 as soon as the run is cancelled or the Run
// window goes away, so that no wait of a step, however long a file or a setting makes it,
// holds the run past a Cancel.
u32 Pause(u32 ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (AppState.RunControl.load() == 2 || !RunWizardState.ThreadsRunning.load()) return 0;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return 1;
        const DWORD left = ms - elapsed;
        Sleep(left < kCancelLookMs ? left : kCancelLookMs);
    }
}

// The copy of the instruction document shown at the cup-and-nozzle step: a name of its own in
// the temporary folder, so that two runs or two programs never show or remove each other's.
char gDocumentCopy[MAX_PATH];
// The file GetTempFileNameA creates to reserve a unique name. The copy needs the ending .pdf and
// so is a second file beside it; both names are kept because both files have to be deleted.
char gDocumentReserve[MAX_PATH];

void ShowStepDocument() {
    // The earlier files go first, since their names are about to be overwritten.
    RemoveStepDocument();
    const char* source = AppState.InstructionPdfPath;
    // With no document set, or none at that path, the page simply appears without one.
    if (!source[0] || GetFileAttributesA(source) == INVALID_FILE_ATTRIBUTES) return;
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(sizeof folder, folder);
    // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small; in
    // both cases folder holds no usable path.
    if (n == 0 || n >= sizeof folder) return;
    if (!GetTempFileNameA(folder, "tvk", 0, gDocumentReserve)) {
        gDocumentReserve[0] = '\0';
        return;
    }
    int written = snprintf(gDocumentCopy, sizeof gDocumentCopy, "%s.pdf", gDocumentReserve);
    // snprintf returns the full length even when it had to cut, so a result of MAX_PATH or more
    // means a shortened name. CopyFileA with TRUE refuses to overwrite an existing file. Clearing
    // the name on failure keeps RemoveStepDocument from deleting a file that was not made here;
    // the reserved file stays noted for removal.
    if (written <= 0 || written >= static_cast<int>(sizeof gDocumentCopy) ||
        !CopyFileA(source, gDocumentCopy, TRUE)) {
        gDocumentCopy[0] = '\0';
        return;
    }
    StartInstructionViewer(gDocumentCopy);
}

}  // namespace

void RemoveStepDocument() {
    // A viewer that still holds the copy keeps it until the next removal.
    if (gDocumentCopy[0] && DeleteFileA(gDocumentCopy)) gDocumentCopy[0] = '\0';
    // The name is cleared only once the file is gone, so a failed deletion is tried again at the
    // next call.
    if (gDocumentReserve[0] && DeleteFileA(gDocumentReserve)) gDocumentReserve[0] = '\0';
}

u32 StepInitSystem(u32 direction) {
    LogStepDirection("StepInitSystem", direction);
    SetPromptString(IDS_SYSTEM_INITIALIZES);
    u32 home = 0;
    if (ReadDigitalInput(1, &home) != LinkOk) return 0;
    // Despite the variable's name, a 1 is the case in which the operator still has to bring the
    // head to height 0 before the outputs are switched.
    if (home == 1) {
        SetPromptField(CurrentStepRecord()->Prompt);
        if (!WaitActionComplete(0.0f, 0)) return 0;
        SetPromptString(IDS_SYSTEM_INITIALIZES);
    }
    HWND main = AppWindows.MainWindowHandle;
    // The busy state is cleared on success and on failure alike, which is why the result is
    // carried in ok instead of returning at the first error.
    SendMessageA(main, MsgBusy, 1, 0);
    // The chain stops at the first failure, so the 500 ms pause and the switching off run only
    // after both outputs went on, and the head is homed only after the whole sequence.
    u32 ok = Outputs({Switch{VP1, 1}, Switch{AV1, 1}}) && Pause(500) && Outputs({Switch{AV1, 0}, Switch{VP1, 0}});
    if (ok) RehomeReflowHead();
    SendMessageA(main, MsgBusy, 0, 0);
    if (!ok) return 0;
    Next();
    return 1;
}

u32 StepCupAndNozzle(u32 direction) {
    LogStepDirection("StepCupAndNozzle", direction);
    ProcessStep* record = CurrentStepRecord();
    char prompt[512], back[256], part[17], label[64], text[128];
    // This page shows Prompt and BackPrompt as one text, replacing the one LoadStep has set. Two
    // fields of at most 255 characters and the end mark take 511 bytes, which fits the 512.
    memcpy(prompt, record->Prompt, 255);
    prompt[255] = '\0';
    memcpy(back, record->BackPrompt, 255);
    back[255] = '\0';
    strncat(prompt, back, sizeof prompt - strlen(prompt) - 1);
    SetPromptText(prompt);
    // The part number may fill all 16 bytes without an end mark, so the 17th byte supplies it.
    memcpy(part, record->CupPartNumber, 16);
    part[16] = '\0';
    LoadText(IDS_CUP_PART_NUMBER, label, sizeof label);
    snprintf(text, sizeof text, "%s  %s", label, part);
    SetWindowTextA(RunControls.CupLine, text);
    ShowWindow(RunControls.CupLine, SW_SHOW);
    memcpy(part, record->NozzlePartNumber, 16);
    part[16] = '\0';
    LoadText(IDS_NOZZLE_PART_NUMBER, label, sizeof label);
    snprintf(text, sizeof text, "%s  %s", label, part);
    SetWindowTextA(RunControls.NozzleLine, text);
    ShowWindow(RunControls.NozzleLine, SW_SHOW);
    EnableWindow(RunControls.Next, TRUE);
    ShowStepDocument();
    return 1;
}

namespace {

// The camera-slide steps: the slide out (outGoesOn 1) or Home (0) lets the operator on, the
// other end back; entered in the direction whose end already holds, the step passes on at once.
// The way back from the slide-out step is open only when the step before it was used. Passing
// the Home step spends its entry (EnteredDirection 2), so leaving it stores no height.
void CameraSlideStep(u32 direction, u32 outGoesOn, bool backOpen) {
    const u32 entered = RunWizardState.EnteredDirection.load();
    const u32 slide = RunWizardState.StepSlideState.load();
    if (slide == 1) {
        EnableWindow(RunControls.Back, FALSE);
        EnableWindow(RunControls.Next, FALSE);
        return;
    }
    if (slide != 0 && slide != 2) return;
    const bool onward = (slide == 2) == (outGoesOn == 1);
    EnableWindow(RunControls.Back, !onward && backOpen ? TRUE : FALSE);
    EnableWindow(RunControls.Next, onward ? TRUE : FALSE);
    const bool passes = onward ? entered == 1 && direction != 0 : entered == 0 && backOpen && direction != 1;
    if (!passes) return;
    if (!outGoesOn) RunWizardState.EnteredDirection.store(2);
    RunWizardState.WatchCameraSlide.store(0);
    if (onward) Next();
    else Back();
}

}  // namespace

u32 StepCameraOut(u32 direction) {
    LogStepDirection("StepCameraOut", direction);
    ProcessStep* previous = PreviousStepRecord();
    bool previousUsed = previous && previous->Use != 0;
    if (!previousUsed && direction == 0) SetPromptField(CurrentStepRecord()->Prompt);
    CameraSlideStep(direction, 1, previousUsed);
    return 1;
}

u32 StepCameraHome(u32 direction) {
    LogStepDirection("StepCameraHome", direction);
    CameraSlideStep(direction, 0, true);
    return 1;
}

u32 StepInitCamera(u32 direction) {
    LogStepDirection("StepInitCamera", direction);
    return HoldToRun(direction, 0, nullptr);
}

u32 StepCameraSettings(u32 direction) {
    LogStepDirection("StepCameraSettings", direction);
    EnableWindow(RunControls.Back, TRUE);
    EnableWindow(RunControls.Next, TRUE);
    // The argument 1 selects the camera page's motion codes, 11 for fine and 3 for coarse.
    if (direction == 2) ShowMotionModeControls(1);
    else ShowMotionModeRadios(1);
    ProcessStep* record = CurrentStepRecord();
    if (!SetLamps(1, record->TopLampLevel, record->BottomLampLevel)) return 0;
    if (AppWindows.VisionWindowHandle)
        SendMessageA(AppWindows.VisionWindowHandle, MsgLoadVisionSettings, RunWizardState.FirstCameraSettings.load(),
                     reinterpret_cast<LPARAM>(record));
    // The flag goes to the vision window with the first camera settings of the run; later camera
    // pages send 0.
    RunWizardState.FirstCameraSettings.store(0);
    return 1;
}

u32 StepMoveNozzle(u32 direction) {
    LogStepDirection("StepMoveNozzle", direction);
    // Dispatch runs this before StepMoveNozzle2 for the kind MoveNozzle. Forward switches both
    // outputs on, back switches them off, and a repeat call leaves them alone.
    if (direction == 1) return Outputs({Switch{VP1, 1}, Switch{AV1, 1}});
    if (direction == 0) return Outputs({Switch{VP1, 0}, Switch{AV1, 0}});
    return 1;
}

u32 StepMoveNozzle2(u32 direction) {
    LogStepDirection("StepMoveNozzle2", direction);
    return HoldToRun(direction, 1, nullptr);
}

u32 StepMoveComponent(u32 direction) {
    LogStepDirection("StepMoveComponent", direction);
    return HoldToRun(direction, 1, nullptr);
}

u32 StepPickupComponent2(u32 direction) {
    LogStepDirection("StepPickupComponent2", direction);
    return HoldToRun(direction, 0, AfterPickup2);
}

u32 StepNozzleBackstep(u32 direction) {
    LogStepDirection("StepNozzleBackstep", direction);
    // Forward hands over from AV1 and VP1 to VP2. Going back restores the earlier state before
    // HoldToRun sends the Back command, so the previous step finds the outputs as it left them.
    if (direction == 1 && !Outputs({Switch{AV1, 0}, Switch{VP1, 0}, Switch{VP2, 1}})) return 0;
    if (direction == 0 && !Outputs({Switch{AV1, 1}, Switch{VP1, 1}, Switch{VP2, 0}})) return 0;
    return HoldToRun(direction, 1, nullptr);
}

u32 StepPickupComponent(u32 direction) {
    LogStepDirection("StepPickupComponent", direction);
    // VP2 is off while the head travels; AfterPickup switches it on at the height and then checks
    // the vacuum.
    if (!Outputs({Switch{VP1, 1}, Switch{AV1, 1}, Switch{VP2, 0}})) return 0;
    return HoldToRun(direction, 0, AfterPickup);
}

u32 StepReleaseHeadLock(u32 direction) {
    LogStepDirection("StepReleaseHeadLock", direction);
    // The step needs no input from the user and passes by itself in both directions, undoing on
    // the way back what it did forward. A repeat call does nothing.
    if (direction == 1) {
        if (!Outputs({Switch{AV1, 0}, Switch{VP1, 0}})) return 0;
        Next();
    } else if (direction == 0) {
        if (!Outputs({Switch{VP1, 1}, Switch{AV1, 1}})) return 0;
        Back();
    }
    return 1;
}

u32 StepPreReleaseComponent(u32 direction) {
    LogStepDirection("StepPreReleaseComponent", direction);
    if (!Outputs({Switch{AV4, 0}, Switch{AV1, 1}})) return 0;
    // The page waits here for the user, who decides when the release itself begins.
    EnableWindow(RunControls.Next, TRUE);
    return 1;
}

u32 StepReleaseComponent(u32 direction) {
    LogStepDirection("StepReleaseComponent", direction);
    if (!Outputs({Switch{AV2, 1}, Switch{AV5, 1}})) return 0;
    if (!Pause(500)) return 0;
    if (!Outputs({Switch{AV5, 0}, Switch{AV2, 0}, Switch{VP2, 0}, Switch{AV1, 0}, Switch{VP1, 0}})) return 0;
    Next();
    return 1;
}

u32 StepReleaseComponent2(u32 direction) {
    LogStepDirection("StepReleaseComponent2", direction);
    if (direction == 0) {
        Back();
        return 1;
    }
    if (!Outputs({Switch{AV1, 0}, Switch{VP2, 0}, Switch{AV2, 1}, Switch{AV5, 1}})) return 0;
    if (AppSettings.PuffTime != 0) {
        if (!SetOutputChecked(VP2, 1)) return 0;
        if (!Pause(AppSettings.PuffTime)) return 0;
    }
    if (!Outputs({Switch{S1, 0}, Switch{VP1, 1}, Switch{AV4, 1}})) return 0;
    if (!Pause(500)) return 0;
    if (!Outputs({Switch{AV5, 0}, Switch{AV2, 0}, Switch{VP2, 0}})) return 0;
    Next();
    return 1;
}

u32 StepVacuumTubeNeutral(u32 direction) {
    LogStepDirection("StepVacuumTubeNeutral", direction);
    if (!Outputs({Switch{AV4, 0}, Switch{S1, 1}, Switch{AV1, 1}})) return 0;
    if (!Pause(3000)) return 0;
    if (!Outputs({Switch{AV1, 0}, Switch{VP1, 0}})) return 0;
    Next();
    return 1;
}

u32 StepPlaceFixture(u32 direction) {
    LogStepDirection("StepPlaceFixture", direction);
    EnableWindow(RunControls.Back, TRUE);
    EnableWindow(RunControls.Next, TRUE);
    return 1;
}

u32 StepReflowHome(u32 direction) {
    LogStepDirection("StepReflowHome", direction);
    if (direction == 0) {
        Back();
        return 1;
    }
    ProcessStep* previous = PreviousStepRecord();
    u32 kind = previous ? previous->Kind : 0xFFFFFFFFu;
    bool afterPickup = kind == PickupComponent || kind == SecondPickupComponent || kind == FeederPickupComponent;
    EnableWindow(RunControls.Back, afterPickup ? TRUE : FALSE);
    if (!WaitActionComplete(0.0f, 0)) return 0;
    if (Direction() == 0) return 1;
    if (!Pause(500)) return 0;
    if (WaitForDigitalInput(1, 0, 0) != LinkOk) {
        ReportError(5, 3);
        return 0;
    }
    if (!SetOutputChecked(S1, 1)) return 0;
    Next();
    return 1;
}

namespace {

// Waits for the run to reach a phase: cooling started (zone 4 or later) or the run over (5).
// A signal that shows neither, and the end of the run before cooling, end the wait too: a run
// that stops another way (a fault, a cancel, an abort) always ends with zone 5.
void WaitProfilePhase(i32 zoneAtLeast) {
    // A signal alone proves nothing, so the zone is read after each one and a lower zone leads
    // back to the wait. A call with 4 also returns when the run is already at 5, which is why the
    // caller asks ProfileRunOver afterwards.
    for (;;) {
        WaitForSingleObject(RunWizardState.ProfilePhaseEvent, INFINITE);
        if (!RunWizardState.ThreadsRunning.load()) return;
        if (ProfileRunZone() >= zoneAtLeast) return;
        if (AppState.RunControl.load() == 2 || RunWizardState.MotionErrorFlag.load() == 1) return;
    }
}

bool ProfileRunOver() { return ProfileRunZone() >= 5; }

// The same two conditions that break off WaitProfilePhase, so that the caller can tell an abort
// from a phase that was reached.
u32 RunAborted() { return RunWizardState.MotionErrorFlag.load() == 1 || AppState.RunControl.load() == 2; }

u32 LiftMove(ProcessStep* record) {
    // The lift height comes from the file or the head's position: never past the travel.
    f32 h = record->TaughtHeight;
    if (!(h > 0.0f)) h = 0.0f;
    if (h > kHeadTravel) h = kHeadTravel;
    const f32 from = LinkState.HeadPosition;
    u32 r = MoveReflowHead(3, h);
    // The vacuum check after the lift tells whether the component came up with the head, so
    // the lift must have ended first: the drive answers as soon as it takes the move.
    if (r == LinkOk) r = WaitForHeadAt(h, h - from);
    if (r != LinkOk) SendMessageA(AppWindows.RunWindowHandle, MsgMotionDone, r, 0);
    RunWizardState.MotionRequestCode.store(0);
    return 1;
}

}  // namespace

u32 StepProfile(u32 direction) {
    LogStepDirection("StepProfile", direction);
    ProcessStep* record = CurrentStepRecord();
    bool engineer = RightsToEdit();
    HWND profile = AppWindows.ProfileWindowHandle;
    if (engineer) EnableWindow(RunControls.Back, TRUE);
    if (profile) SendMessageA(profile, MsgStoreZones, reinterpret_cast<WPARAM>(record), 0);
    u32 running = RunWizardState.ProfileRunning.load();
    if (running == 0) {
        if (!engineer && direction == 2) return 0;
        SetPromptField(record->Prompt);
        ShowControl(RunControls.Start, IDS_WIZARD_START, 1);
    } else {
        ShowControl(RunControls.Start, IDS_WIZARD_STOP, 1);
        SetPromptField(record->BackPrompt);
    }
    if (engineer) {
        ShowControl(RunControls.CycleAdvance, 0, running);
        EnableWindow(RunControls.Back, running ? FALSE : TRUE);
    }
    EnableWindow(RunControls.Cancel, running ? FALSE : TRUE);
    if (running == 0) return 1;

    if (!SetPreheatBlowers(record->ZoneMode[0])) return 0;
    if (!SetAirFlowLevel(record->ZoneMode[0])) {
        ReportError(3, 6);
        return 0;
    }
    AppState.BlowersOn = 1;
    if (!Pause(2000)) return 0;
    bool removal = record->Kind == RemovalProfile;
    if (removal && record->LiftMethod != 2) {
        if (!SetOutputChecked(VP2, 1)) return 0;
        if (!Pause(1000)) return 0;
        if (!VacuumGood(1)) return 0;
    }
    // Only the phases of this run count.
    ResetEvent(RunWizardState.ProfilePhaseEvent);
    if (profile)
        SendMessageA(profile, MsgStartProfileRun, reinterpret_cast<WPARAM>(record),
                     reinterpret_cast<LPARAM>(AppWindows.RunWindowHandle));
    WaitProfilePhase(4);
    if (RunAborted()) return 0;
    if (!engineer) EnableWindow(RunControls.Start, FALSE);
    if (AppState.RunControl.load() == 3) return 1;
    if (!ProfileRunOver()) {
        if (removal) {
            switch (record->LiftMethod) {
            case 0:
                if (!Outputs({Switch{S1, 0}, Switch{VP1, 1}, Switch{AV4, 1}})) return 0;
                break;
            case 1:
            case 2:
            case 3:
                record->TaughtHeight = record->LiftMethod == 3 ? 3.8f : LinkState.HeadPosition - 0.25f;
                LiftMove(record);
                if (record->LiftMethod != 2 && !VacuumGood(2)) return 0;
                break;
            default: break;
            }
        }
        if (!Pause(GetHardwareSettings()->GetBypassDelay())) return 0;
        if (!SetOutputChecked(AV3, 1)) return 0;
        WaitProfilePhase(5);
        if (RunAborted()) return 0;
    }
    if (!SetOutputChecked(AV3, 0)) return 0;
    if (profile) SendMessageA(profile, MsgStoreZones, reinterpret_cast<WPARAM>(record), 0);
    if (AppState.RunControl.load() == 3) return 1;
    Next();
    return 1;
}
