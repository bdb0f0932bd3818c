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
#include "process/wizard_frame.h"
#include "resources/run_ids.h"

namespace {

// A text field of a record, terminated within its size.
template <size_t N>
void FieldText(const char (&field)[N], char* out) {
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
    if (record->Use == 0 && (!engineerStop || !RightsToEdit())) {
        SendRunCommand(direction == 1 ? CmdNext : CmdBack);
        return 1;
    }
    EnableWindow(RunControls.Back, TRUE);
    EnableWindow(RunControls.Next, TRUE);
    if (direction == 2) ShowMotionModeControls(0);
    else ShowMotionModeRadios(0);
    return 1;
}

// Whether the search of the next step stops at index i.
bool StopsAt(const ProcessStep* steps, i32 i) {
    if (steps[i].Use != 0) return true;
    u32 kind = steps[i].Kind;
    return (kind == NozzleHeight || kind == DippingHeight) && RightsToEdit() && i > 0 && steps[i - 1].Use != 0;
}

// The next record in the direction of travel that the run stops at, or -1 when none lies that
// way: the search ends at the first and the last record.
i32 FindNextStep(i32 from, u32 direction) {
    const ProcessStep* steps = CurrentProcess.StepTable;
    i32 i = from;
    for (;;) {
        i += direction == 1 ? 1 : -1;
        if (i < 0) i = 0;
        if (i >= static_cast<i32>(ProcessStepCount)) return -1;
        if (StopsAt(steps, i)) return i;
        if (i == 0 && direction != 1) return -1;
    }
}

u32 Dispatch(ProcessStep* record, u32 direction, bool* skipRest) {
    switch (record->Kind) {
    case InitializeSystem: return StepInitSystem(direction);
    case AttachCupNozzle: return StepCupAndNozzle(direction);
    case CameraOut: case SecondCameraOut: case CameraOutAlt: return StepCameraOut(direction);
    case InitializeCamera: return StepInitCamera(direction);
    case CameraSettings: case FeederCameraSettings: return StepCameraSettings(direction);
    case CameraHome: return StepCameraHome(direction);
    case MoveNozzle: return StepMoveNozzle(direction) ? StepMoveNozzle2(direction) : 0;
    case SecondMoveNozzle: case MoveNozzleAlt: return StepMoveNozzle2(direction);
    case NozzleBackstepHeight: return StepNozzleBackstep(direction);
    case NozzleHeight: case DippingHeight: case SecondNozzleHeight: return PromptStep(record, direction, true);
    case ComponentHeight: return PromptStep(record, direction, false);
    case ReleaseHeadLock: return StepReleaseHeadLock(direction);
    case RemovalProfile: case PlacementProfile:
        AppState.CalProfileMode = 0;
        return StepProfile(direction);
    case ReflowHome: case SecondReflowHome: return StepReflowHome(direction);
    case PreReleaseComponent: return StepPreReleaseComponent(direction);
    case ReleaseComponent: return StepReleaseComponent(direction);
    case Finish:
        EnableWindow(RunControls.Next, TRUE);
        if (RightsToEdit()) ShowWindow(RunControls.Save, SW_SHOW);
        return 1;
    case PlaceFixture: return StepPlaceFixture(direction);
    case PickupComponent: case FeederPickupComponent: return StepPickupComponent(direction);
    case SecondPickupComponent: return StepPickupComponent2(direction);
    case MoveComponent: return StepMoveComponent(direction);
    case SecondPreReleaseComponent:
        if (direction == 0) {
            SendRunCommand(CmdBack);
            *skipRest = true;
            return 1;
        }
        [[fallthrough]];
    case ReplaceComponent: case RemoveFluxPlate:
        EnableWindow(RunControls.Back, TRUE);
        EnableWindow(RunControls.Next, TRUE);
        return 1;
    case SecondReleaseComponent: case ReleaseComponentAlt: return StepReleaseComponent2(direction);
    case VacuumTubeNeutral: return StepVacuumTubeNeutral(direction);
    default: {
        char line[64];
        snprintf(line, sizeof line, "Step %d not accounted for in DoStep().\n", static_cast<int>(record->Kind));
        OutputDebugStringA(line);
        return 0;
    }
    }
}

}  // namespace

void LogStepDirection(const char* name, u32 direction) {
    char line[96];
    snprintf(line, sizeof line, "%s: direction=%u\n", name, direction);
    OutputDebugStringA(line);
}

ProcessStep* CurrentStepRecord() {
    i32 i = RunWizardState.CurrentStepIndex.load();
    return i >= 0 && i < static_cast<i32>(ProcessStepCount) ? &CurrentProcess.StepTable[i] : nullptr;
}

ProcessStep* PreviousStepRecord() {
    i32 i = RunWizardState.CurrentStepIndex.load();
    return i >= 1 && i < static_cast<i32>(ProcessStepCount) ? &CurrentProcess.StepTable[i - 1] : nullptr;
}

DWORD WINAPI StepThread(LPVOID) {
    while (RunWizardState.ThreadsRunning.load() == 1) {
        WaitForSingleObject(RunWizardState.StepGoEvent, INFINITE);
        if (RunWizardState.ThreadsRunning.load() != 1) break;
        DoStep(RunWizardState.StepDirection.load());
    }
    return 0;
}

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
        UnloadStep(direction);
        i32 next = FindNextStep(RunWizardState.CurrentStepIndex.load(), direction);
        if (next < 0) {
            OutputDebugStringA("DoStep: no step in use in this direction.\n");
            SendRunCommand(CmdCancelRun);
            return;
        }
        RunWizardState.CurrentStepIndex.store(next);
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
    if (direction != 2) RunWizardState.EnteredDirection.store(direction);
    if (result == 0) SendRunCommand(CmdCancelRun);
}

void LoadStep(u32 direction) {
    LogStepDirection("LoadStep", direction);
    ProcessStep* record = CurrentStepRecord();
    if (!record) return;
    HideRunStepControls();
    EnableWindow(RunControls.Back, FALSE);
    bool finish = record->Kind == Finish;
    RunWizardState.FinishPage.store(finish ? 1 : 0);
    ShowControl(RunControls.Next, finish ? IDS_WIZARD_REPEAT : IDS_WIZARD_NEXT, 0);
    ShowControl(RunControls.Cancel, finish ? IDS_WIZARD_FINISH : IDS_WIZARD_CANCEL, 1);
    if (record->ShowPrompt) {
        if (direction == 0 && record->BackPrompt[0]) SetPromptFromField(record->BackPrompt);
        else SetPromptFromField(record->Prompt);
    }
    u32 kind = record->Kind;
    if (kind == CameraOut || kind == CameraHome || kind == SecondCameraOut || kind == CameraOutAlt) {
        RunWizardState.StepSlideState.store(AppState.CameraSlideState);
        RunWizardState.WatchCameraSlide.store(1);
    }
}

void UnloadStep(u32 direction) {
    LogStepDirection("UnloadStep", direction);
    ProcessStep* record = CurrentStepRecord();
    if (!record) return;
    ProcessStep* previous = PreviousStepRecord();
    i32 index = RunWizardState.CurrentStepIndex.load();
    ProcessStep* next = index + 1 < static_cast<i32>(ProcessStepCount) ? &CurrentProcess.StepTable[index + 1] : nullptr;
    f32 head = LinkState.HeadPosition;
    HWND run = AppWindows.RunWindowHandle;
    switch (record->Kind) {
    case CameraOut: case CameraHome: case SecondCameraOut: case CameraOutAlt:
        RunWizardState.WatchCameraSlide.store(0);
        if (RunWizardState.EnteredDirection.load() == 1 && direction == 1) record->TaughtHeight = head;
        break;
    case CameraSettings: case FeederCameraSettings:
        if (AppWindows.VisionWindowHandle)
            SendMessageA(AppWindows.VisionWindowHandle, MsgStoreVisionSettings, 0, reinterpret_cast<LPARAM>(record));
        [[fallthrough]];
    case NozzleHeight: case ComponentHeight: case DippingHeight:
        if (RightsToEdit()) {
            record->TaughtHeight = head;
            if (previous) previous->TaughtHeight = head;
        }
        SendMessageA(run, MsgCancelMotion, 0, 0);
        break;
    case NozzleBackstepHeight: SendMessageA(run, MsgCancelMotion, 0, 0); break;
    case SecondNozzleHeight:
        if (RightsToEdit()) {
            if (next) next->TaughtHeight += head - record->TaughtHeight;
            record->TaughtHeight = head;
            if (previous) previous->TaughtHeight = head;
        }
        SendMessageA(run, MsgCancelMotion, 0, 0);
        break;
    default:
        if (RunWizardState.EnteredDirection.load() == 1 && direction == 1) record->TaughtHeight = head;
        break;
    }
}

u32 PrepareBackStepHeight(ProcessStep record, u32 nextFlag) {
    if (nextFlag == 1 || record.ShowPrompt == 0 || IsReflowHeadAt(record.TaughtHeight)) return 0;
    // A height at or below zero is Home: with the head at home there is nothing to bring back.
    if (!(record.TaughtHeight > 0.0f) && IsReflowHeadAt(0.0f)) return 0;
    ShowControl(RunControls.SecondLine, IDS_RETAIN_HEIGHT, 1);
    EnableWindow(RunControls.Back, FALSE);
    EnableWindow(RunControls.Cancel, TRUE);
    EnableWindow(RunControls.Next, TRUE);
    if (record.TaughtHeight > 0.0f) {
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
    SendMessageA(RunControls.Coarse, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(RunControls.Fine, BM_SETCHECK, BST_CHECKED, 0);
    ShowWindow(RunControls.JogTrackbar, SW_SHOW);
    ShowWindow(RunControls.JogLabel, SW_SHOW);
    ShowWindow(RunControls.Up, SW_SHOW);
    ShowWindow(RunControls.Down, SW_SHOW);
    ShowMotionModeControls(cameraFlag);
}

void ShowMotionModeControls(u32 cameraFlag) {
    bool fine = SendMessageA(RunControls.Fine, BM_GETCHECK, 0, 0) == BST_CHECKED;
    HWND jog[] = {RunControls.JogTrackbar, RunControls.JogLabel, RunControls.Up, RunControls.Down};
    for (HWND h : jog) EnableWindow(h, fine ? TRUE : FALSE);
    MessageBeep(MB_OK);
    u32 code = fine ? (cameraFlag == 1 ? 11 : 10) : (cameraFlag == 1 ? 3 : 4);
    HWND run = AppWindows.RunWindowHandle;
    SendMessageA(run, MsgMotionRequest, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(run));
}
