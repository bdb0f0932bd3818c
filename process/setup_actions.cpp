// What the Setup pages do on the station: the teach-height prompt, coarse and fine motion, the
// vacuum initialisation of the first page and the profile start of the profile pages.
#include "process/setup_wizard_core.h"

using namespace SetupWizard;

namespace {

// The profile of this page visit has been started; events after that must not start it again.
u32 ProfileStarted = 0;

struct ProfileButtons {
    SetupControl Start, CycleAdvance;
    u32 PreheatBlowersError;
};

u32 StartProfile(ProcessStep* step, const ProfileButtons& buttons, u32 setPrompt) {
    SetupWizardHost* host = Host();
    const u32 running = SetupWizardState.ProfileRunning;
    host->StoreZones(step);
    if (setPrompt) host->SetRawText(SetupControl::PromptText, running ? step->BackPrompt : step->Prompt);
    host->ShowControl(buttons.Start, running ? 118 : 102, 1);
    host->ShowControl(buttons.CycleAdvance, 0, running);
    host->EnableControl(SetupControl::BackButton, !running);
    host->EnableControl(SetupControl::NextButton, !running);
    host->EnableControl(SetupControl::CancelButton, !running);
    host->FocusNextButton();
    if (!running) {
        // A run that has ended, stopped or not, must not open the air valve when its bypass
        // delay passes: the valve would stay open into the next run's heating.
        host->KillAirValveTimer();
        ProfileStarted = 0;
        AbandonLift();
        return 1;
    }
    if (ProfileStarted) return 1;
    ProfileStarted = 1;
    const u32 firstZone = step->ZoneMode[0];
    if (!host->SetPreheatBlowers(firstZone)) {
        host->ReportError(3, buttons.PreheatBlowersError);
        return 0;
    }
    if (!host->SetAirFlowLevel(firstZone)) {
        host->ReportError(3, 6);
        return 0;
    }
    host->SetBlowersOn();
    // The blowers spin up before the heaters are given work.
    host->Wait(2000);
    host->StartProfileRun(step);
    return 1;
}

}  // namespace

// A new page visit may start its profile once.
void SetupProfileVisitStarts() { ProfileStarted = 0; }

u32 StartSetupProfile(ProcessStep* step) {
    return StartProfile(step, {SetupControl::StartButton, SetupControl::CycleAdvanceButton, 5}, 1);
}

u32 StartManualProfile(ProcessStep* step) {
    return StartProfile(step, {SetupControl::ManualStartButton, SetupControl::ManualCycleAdvanceButton, 17}, 0);
}

u32 TeachHeightPrompt(ProcessStep* step, u32 forward) {
    SetupWizardHost* host = Host();
    if (SetupWizardState.TeachPending) {
        SetupWizardState.TeachPending = 0;
        return 0;
    }
    const f32 height = step->TaughtHeight;
    // A height from a file that no request can carry (16 bits of mils) is not taught.
    if (!FiniteInRange(height, 0.0f, 65.535f) || host->IsReflowHeadAt(height)) return 0;
    const u32 target = static_cast<u32>(height * 1000.0f) & 0xFFFF;
    if (forward) {
        if (height == 0.0f) return 0;
        host->MotionRequest(1, target);
        host->SetText(SetupControl::PromptText, step->Kind == PickupComponent         ? 161
                                                : step->Kind == SecondPickupComponent ? 162
                                                                                      : 145);
    } else {
        host->MotionRequest(1, height == 0.0f ? 0 : target);
        host->SetText(SetupControl::PromptText, height == 0.0f ? 43 : 145);
    }
    host->SetText(SetupControl::Prompt2Text, 157);
    host->ShowControl(SetupControl::Prompt2Text, 0, 1);
    host->ShowControl(SetupControl::PromptText, 0, 1);
    host->ShowControl(SetupControl::BackButton, 0, 0);
    host->ShowControl(SetupControl::CancelButton, 0, 1);
    host->ShowControl(SetupControl::NextButton, 0, 1);
    return 1;
}

void ShowCoarseFineForSetup(u32 checkHigh, u32 shortCoarse) {
    SetupWizardHost* host = Host();
    host->ShowControl(SetupControl::Radio1, 78, 1);
    host->ShowControl(SetupControl::Radio2, 79, 1);
    host->SetChecked(SetupControl::Radio1, 1);
    host->SetChecked(SetupControl::Radio2, 0);
    for (SetupControl c : {SetupControl::JogTrackbar, SetupControl::JogLabel, SetupControl::UpButton, SetupControl::DownButton})
        host->ShowControl(c, 0, 0);
    if (checkHigh && host->HeadPosition() < 6.5f) host->MotionRequest(12, 6500);
    else host->MotionRequest(shortCoarse ? 3 : 4, 0);
}

u32 SetupInitSystem() {
    SetupWizardHost* host = Host();
    host->SetBusy(1);
    host->EnableControl(SetupControl::NextButton, 0);
    u32 mains = 0, headSwitch = 0;
    u32 ok = SwitchOutputs({{VP1, 1}, {AV1, 1}});
    if (ok) {
        // A short pulse clears the vacuum tube before the first page.
        host->Wait(1000);
        ok = SwitchOutputs({{AV1, 0}, {VP1, 0}}) && host->ReadDigitalInput(6, &mains);
    }
    if (ok) {
        host->SetMainsSelectInput(mains);
        ok = host->ReadDigitalInput(1, &headSwitch);
    }
    if (ok) {
        if (headSwitch) {
            host->SetText(SetupControl::PromptText, 43);
            host->MotionRequest(1, 0);
        } else {
            PressPageButton(1);
        }
    }
    host->SetBusy(0);
    return ok;
}

namespace {
// The removal profile whose lift waits for its step up before the vacuum check.
ProcessStep* LiftingStep = nullptr;
}  // namespace

void StartLiftMethod() {
    SetupWizardHost* host = Host();
    LiftingStep = nullptr;
    if (host->RunControl() == 3) return;
    ProcessStep* step = host->RunningStep();
    if (step && step->Kind == RemovalProfile) {
        switch (step->LiftMethod) {
        case 0:
            if (!SwitchOutputs({{S1, 0}, {VP1, 1}, {AV4, 1}})) return;
            break;
        case 1:
        case 3:
            // The vacuum tells whether the component came up with the head, so it is read
            // once the step up has been made, not when it is asked for.
            host->MotionRequest(5, step->LiftMethod == 1 ? 250 : 4000);
            LiftingStep = step;
            host->WatchLift();
            return;
        case 2:
            host->MotionRequest(5, 250);
            break;
        default:
            break;
        }
    }
    host->ArmAirValveTimer();
}

void AbandonLift() {
    LiftingStep = nullptr;
    Host()->KillAirValveTimer();
}

void LiftMade() {
    SetupWizardHost* host = Host();
    ProcessStep* step = LiftingStep;
    LiftingStep = nullptr;
    if (!step) return;
    u32 enough = 0;
    if (!host->CheckVacuumLevel(step->VacuumThreshold, &enough)) return;
    if (!enough) {
        host->ReportError(4, 2);
        return;
    }
    host->ArmAirValveTimer();
}
