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
    return Walk().StartProfileRun(step);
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

u32 TeachHeightPrompt(ProcessStep* step, u32 forward) { return Walk().TeachHeightPrompt(step, forward); }

void ShowCoarseFineForSetup(u32 checkHigh, u32 shortCoarse) { Walk().ShowCoarseFine(checkHigh, shortCoarse); }

// The mains select input is read before the head's Home check.
u32 SetupInitSystem() { return Walk().InitializeStation(1); }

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
