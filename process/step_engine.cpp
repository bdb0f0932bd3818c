// Process Run's step engine: the step thread, the move from step to step, the page of each
// step, the heights stored when a step is left and the jog-mode controls of the height steps.
#include "process/step_engine.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "base/users.h"
#include "link/devices.h"
#include "link/link.h"
#include "process/run_window.h"
#include "process/step_engine_core.h"
#include "process/wizard_frame.h"
#include "resources/run_ids.h"

namespace {

// A text field of a record, terminated within its size.
template <size_t N>
void FieldText(const char (&field)[N], char* out) {
    // Copies all N bytes whatever they hold and adds the terminator behind them, so out must have
    // room for N + 1. A 255-byte prompt filled to its last byte with no terminator still ends, at
    // text[255].
    memcpy(out, field, N);
    out[N] = '\0';
}

bool RightsToEdit() { return UserSession.EditRights != 0; }

void SetPrompt(HWND line, const char* text) { SetWindowTextA(line, text); }

void SetPromptFromField(const char (&field)[255]) {
    char text[256];
    FieldText(field, text);
    SetPrompt(RunControls.PromptLine, text);
}

// Kinds 8, 61, 63 (passed over only by operators when unused) and 25 (by everybody).
u32 PromptStep(ProcessStep* record, u32 direction, bool engineerStop) {
    // An unused page passes itself by issuing the command of the direction it was entered in, and
    // still returns 1, because 0 would make DoStep cancel the run. With engineerStop set, a user
    // with edit rights gets the page although Use is 0, so its height can still be set.
    if (record->Use == 0 && (!engineerStop || !RightsToEdit())) {
        SendRunCommand(direction == 1 ? CmdNext : CmdBack);
        return 1;
    }
    EnableWindow(RunControls.Back, TRUE);
    EnableWindow(RunControls.Next, TRUE);
    // Direction 2 runs the page again without a move, so the Coarse or Fine choice already made is
    // kept. An entry with Next or Back goes through ShowMotionModeRadios, which sets the choice
    // back to Fine.
    if (direction == 2) ShowMotionModeControls(0);
    else ShowMotionModeRadios(0);
    return 1;
}

// Runs the page of the record's kind. The result is 1 to go on and 0 to have DoStep cancel the
// run; skipRest is set when the page has already sent the run elsewhere, so that DoStep leaves
// focus and EnteredDirection alone.
u32 Dispatch(ProcessStep* record, u32 direction, bool* skipRest) {
    switch (RouteOfStep(record->Kind)) {
    case StepRoute::InitSystem: return StepInitSystem(direction);
    case StepRoute::CupAndNozzle: return StepCupAndNozzle(direction);
    case StepRoute::CameraOut: return StepCameraOut(direction);
    case StepRoute::InitCamera: return StepInitCamera(direction);
    case StepRoute::CameraSettings: return StepCameraSettings(direction);
    case StepRoute::CameraHome: return StepCameraHome(direction);
    // The second half of the move runs when the first half succeeded; a 0 from either one cancels
    // the run. The kinds routed to MoveNozzle2 enter at the second half directly.
    case StepRoute::MoveNozzle: return StepMoveNozzle(direction) ? StepMoveNozzle2(direction) : 0;
    case StepRoute::MoveNozzle2: return StepMoveNozzle2(direction);
    case StepRoute::NozzleBackstep: return StepNozzleBackstep(direction);
    case StepRoute::EngineerHeight: return PromptStep(record, direction, true);
    case StepRoute::ComponentHeight: return PromptStep(record, direction, false);
    case StepRoute::ReleaseHeadLock: return StepReleaseHeadLock(direction);
    case StepRoute::Profile:
        AppState.CalProfileMode = 0;
        return StepProfile(direction);
    case StepRoute::ReflowHome: return StepReflowHome(direction);
    case StepRoute::PreRelease: return StepPreReleaseComponent(direction);
    case StepRoute::Release: return StepReleaseComponent(direction);
    case StepRoute::Finish:
        EnableWindow(RunControls.Next, TRUE);
        if (RightsToEdit()) ShowWindow(RunControls.Save, SW_SHOW);
        return 1;
    case StepRoute::PlaceFixture: return StepPlaceFixture(direction);
    case StepRoute::Pickup: return StepPickupComponent(direction);
    case StepRoute::Pickup2: return StepPickupComponent2(direction);
    case StepRoute::MoveComponent: return StepMoveComponent(direction);
    case StepRoute::SecondPreRelease:
        // Going back, this page has nothing to confirm and passes itself to the step before it. In
        // the other directions it is a plain page with Back and Next, shared with Confirm.
        if (direction == 0) {
            SendRunCommand(CmdBack);
            *skipRest = true;
            return 1;
        }
        [[fallthrough]];
    case StepRoute::Confirm:
        EnableWindow(RunControls.Back, TRUE);
        EnableWindow(RunControls.Next, TRUE);
        return 1;
    case StepRoute::Release2: return StepReleaseComponent2(direction);
    case StepRoute::VacuumTubeNeutral: return StepVacuumTubeNeutral(direction);
    case StepRoute::Unknown: break;
    }
    char line[64];
    snprintf(line, sizeof line, "Step %d not accounted for in DoStep().\n", static_cast<int>(record->Kind));
    OutputDebugStringA(line);
    return 0;
}

}  // namespace

void LogStepDirection(const char* name, u32 direction) {
    char line[96];
    snprintf(line, sizeof line, "%s: direction=%u\n", name, direction);
    OutputDebugStringA(line);
}

// The index is read once, so the value that was range-checked is the one used even if another
// thread changes it meanwhile. The pointer leads into CurrentProcess itself: a write through it
// changes the process.
ProcessStep* CurrentStepRecord() {
    i32 i = RunWizardState.CurrentStepIndex.load();
    return i >= 0 && i < static_cast<i32>(ProcessStepCount) ? &CurrentProcess.StepTable[i] : nullptr;
}

ProcessStep* PreviousStepRecord() {
    i32 i = RunWizardState.CurrentStepIndex.load();
    // The lower bound is 1, not 0, since the first record has none before it.
    return i >= 1 && i < static_cast<i32>(ProcessStepCount) ? &CurrentProcess.StepTable[i - 1] : nullptr;
}

DWORD WINAPI StepThread(LPVOID) {
    while (RunWizardState.ThreadsRunning.load() == 1) {
        // The wait has no timeout, so ending the thread takes both a changed ThreadsRunning and a
        // signal on StepGoEvent. The flag is tested again after the wait, or that last signal
        // would run one more step.
        WaitForSingleObject(RunWizardState.StepGoEvent, INFINITE);
        if (RunWizardState.ThreadsRunning.load() != 1) break;
        DoStep(RunWizardState.StepDirection.load());
    }
    return 0;
}

// One wake-up of the step thread: 1 moves forward, 0 moves back, 2 runs the current step's
// function again without moving. A move leaves the old step, finds the next, brings the head to
// its height when going back, loads the page and then runs it. RunControl 2 takes precedence over
// all of this and ends the run.
void DoStep(u32 direction) {
    LogStepDirection("DoStep", direction);
    if (AppState.RunControl.load() == 2) {
        // A Setup or Calibration wizard that closes ends here too, with the step index of the
        // last Process Run still set: that index means nothing in the process the wizard built.
        if (AppState.ActiveWizard == 1) UnloadStep(1);
        EndProcessRun();
        if (!StopProcessAndHomeHead(1)) ReportError(3, 4);
        SendMessageA(AppWindows.MainWindowHandle, WM_COMMAND, CmdShowHomeScreen, 0);
        return;
    }
    // A wake-up left over after a run has ended moves nothing.
    if (AppState.ActiveWizard != 1) return;
    if (direction != 2) {
        // Leaving comes before the search because UnloadStep works on the index of the old step,
        // and before any motion because it stores the present head position as a taught height.
        UnloadStep(direction);
        i32 next = FindNextStep(CurrentProcess.StepTable, RunWizardState.CurrentStepIndex.load(), direction,
                                RightsToEdit());
        if (next < 0) {
            OutputDebugStringA("DoStep: no step in use in this direction.\n");
            SendRunCommand(CmdCancelRun);
            return;
        }
        // The new index must be in place before LoadStep and the dispatch, which both find their
        // record through it.
        RunWizardState.CurrentStepIndex.store(next);
        // The flag is inverted in sense to a back move: 1 for forward means no motion.
        // MotionErrorFlag is looked at below only when a motion was asked for, so a flag from an
        // earlier motion does not end a step that needed none.
        u32 asked = PrepareBackStepHeight(CurrentProcess.StepTable[next], direction == 1 ? 1 : 0);
        // A Cancel confirmed while the head came back ends the wait: the step is neither loaded
        // nor run (a release would fire its valves, a pickup let go of the component). The
        // wake-up the Cancel left takes the run down the cancel branch above.
        if (AppState.RunControl.load() == 2) return;
        // So does a way back that failed (the safety switch opened, the drive failed): its
        // report has been shown, and the run ends as after a failed step.
        if (asked && RunWizardState.MotionErrorFlag.load() == 1) {
            SendRunCommand(CmdCancelRun);
            return;
        }
        LoadStep(direction);
    }
    ProcessStep* record = CurrentStepRecord();
    if (!record) return;
    bool skipRest = false;
    u32 result = Dispatch(record, direction, &skipRest);
    if (skipRest) return;
    SendMessageA(AppWindows.RunWindowHandle, MsgFocusFirst, 0, 0);
    // LeaveStep compares this with the direction of leaving. Direction 2 is not an entry, and
    // storing it would keep a step that was entered forward from recording its height.
    if (direction != 2) RunWizardState.EnteredDirection.store(direction);
    if (result == 0) SendRunCommand(CmdCancelRun);
}

void LoadStep(u32 direction) {
    LogStepDirection("LoadStep", direction);
    ProcessStep* record = CurrentStepRecord();
    if (!record) return;
    // The page starts with Back and Next disabled and Cancel enabled; the step's own function
    // enables the others when it is ready. Until then the user can cancel but not move on.
    HideRunStepControls();
    EnableWindow(RunControls.Back, FALSE);
    bool finish = record->Kind == Finish;
    RunWizardState.FinishPage.store(finish ? 1 : 0);
    // On the Finish page the same two buttons get other texts: Next becomes Repeat and Cancel
    // becomes Finish.
    ShowControl(RunControls.Next, finish ? IDS_WIZARD_REPEAT : IDS_WIZARD_NEXT, 0);
    ShowControl(RunControls.Cancel, finish ? IDS_WIZARD_FINISH : IDS_WIZARD_CANCEL, 1);
    if (record->ShowPrompt) {
        // The back prompt is optional: when it is empty, going back shows the forward prompt.
        if (direction == 0 && record->BackPrompt[0]) SetPromptFromField(record->BackPrompt);
        else SetPromptFromField(record->Prompt);
    }
    if (WatchesCameraSlide(record->Kind)) {
        // The slide state is stored before the watch is switched on, so the watch starts with the
        // state this page was entered with and not that of an earlier page.
        RunWizardState.StepSlideState.store(AppState.CameraSlideState);
        RunWizardState.WatchCameraSlide.store(1);
    }
}

void UnloadStep(u32 direction) {
    LogStepDirection("UnloadStep", direction);
    ProcessStep* record = CurrentStepRecord();
    if (!record) return;
    // LeaveStep changes the heights in the table itself and returns what needs a window, which is
    // carried out here. The index is valid at this point because CurrentStepRecord returned a
    // record.
    const StepLeaving leaving =
        LeaveStep(CurrentProcess.StepTable, RunWizardState.CurrentStepIndex.load(), direction,
                  RunWizardState.EnteredDirection.load(), LinkState.HeadPosition, RightsToEdit());
    if (leaving.StopSlideWatch) RunWizardState.WatchCameraSlide.store(0);
    if (leaving.StoreVision && AppWindows.VisionWindowHandle)
        SendMessageA(AppWindows.VisionWindowHandle, MsgStoreVisionSettings, 0, reinterpret_cast<LPARAM>(record));
    if (leaving.CancelMotion) SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0);
}

// Returns 1 when the head had to be moved, after waiting for the motion, and 0 when nothing was
// done. A 1 does not mean the motion succeeded: the caller checks RunControl and MotionErrorFlag.
u32 PrepareBackStepHeight(ProcessStep record, u32 nextFlag) {
    const BackStepMove move =
        PlanBackStepMove(record, nextFlag, IsReflowHeadAt(record.TaughtHeight) != 0, IsReflowHeadAt(0.0f) != 0);
    if (move == BackStepMove::None) return 0;
    ShowControl(RunControls.SecondLine, IDS_RETAIN_HEIGHT, 1);
    EnableWindow(RunControls.Back, FALSE);
    EnableWindow(RunControls.Cancel, TRUE);
    EnableWindow(RunControls.Next, TRUE);
    if (move == BackStepMove::ToHeight) {
        if (record.ActionPrompt[0]) SetPromptFromField(record.ActionPrompt);
        else ShowControl(RunControls.PromptLine, IDS_PRESET_HEIGHT_PROMPT, 1);
        WaitActionComplete(record.TaughtHeight, 0);
    } else {
        ShowControl(RunControls.PromptLine, IDS_HOME_PROMPT, 1);
        WaitActionComplete(0.0f, 0);
    }
    return 1;
}

void ShowMotionModeRadios(u32 cameraFlag) {
    ShowControl(RunControls.Coarse, IDS_COARSE_MODE, 1);
    ShowControl(RunControls.Fine, IDS_FINE_MODE, 1);
    // Fine is checked before ShowMotionModeControls runs, since that function reads the radio to
    // choose the motion request.
    SendMessageA(RunControls.Coarse, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(RunControls.Fine, BM_SETCHECK, BST_CHECKED, 0);
    ShowWindow(RunControls.JogTrackbar, SW_SHOW);
    ShowWindow(RunControls.JogLabel, SW_SHOW);
    ShowWindow(RunControls.Up, SW_SHOW);
    ShowWindow(RunControls.Down, SW_SHOW);
    ShowMotionModeControls(cameraFlag);
}

void ShowMotionModeControls(u32 cameraFlag) {
    // The radio decides both the controls and the request: with Fine the trackbar and the Up and
    // Down buttons are enabled, with Coarse they are shown greyed. For cameraFlag 0 this sends
    // request 10 or 4.
    bool fine = SendMessageA(RunControls.Fine, BM_GETCHECK, 0, 0) == BST_CHECKED;
    HWND jog[] = {RunControls.JogTrackbar, RunControls.JogLabel, RunControls.Up, RunControls.Down};
    for (HWND h : jog) EnableWindow(h, fine ? TRUE : FALSE);
    MessageBeep(MB_OK);
    u32 code = JogRequestCode(fine, cameraFlag == 1);
    HWND run = AppWindows.RunWindowHandle;
    SendMessageA(run, MsgMotionRequest, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(run));
}
