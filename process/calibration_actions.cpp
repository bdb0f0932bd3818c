// What the calibration pages do on the station: the calibration profile's start and its air
// valve, the teach-height prompt, coarse and fine motion, the Initialize page, the pick-up's
// vacuum sequences and the copy of the Optical procedure's camera settings.
#include <cstdio>
#include <vector>

#include "process/calibration_procedures.h"
#include "process/calibration_results.h"

using namespace CalWizard;

u32 CalSwitchOutputs(std::initializer_list<CalOutputSwitch> sequence) { return Walk().SwitchOutputs(sequence); }

u32 StartCalProfile(ProcessStep* step) {
    CalWizardHost* host = Host();
    const u32 running = CalWizardState.ProfileRunning;
    host->StoreZones(step);
    host->SetRawText(CalControl::PromptText, running ? step->BackPrompt : step->Prompt);
    host->ShowControl(CalControl::StartButton, running ? 118 : 102, 1);
    host->ShowControl(CalControl::CycleAdvanceButton, 0, running);
    host->EnableControl(CalControl::BackButton, !running);
    host->EnableControl(CalControl::NextButton, !running);
    host->EnableControl(CalControl::CancelButton, !running);
    if (!running) {
        // A stopped run must not open the air valve when its bypass delay passes.
        host->KillAirValveTimer();
        return 1;
    }
    const u32 small = host->PreheaterType() != 0;
    const HardwareSettingsObject& hw = host->Hardware();
    if (!host->SetAnalogChecked(small ? SmallPreheatBlower : LargePreheatBlower,
                                small ? hw.GetSmallBottomAirflow() : hw.GetLargeBottomAirflow()))
        return 0;
    return Walk().StartProfileRun(step);
}

void StartCalLiftMethod() {
    if (Host()->RunControl() == 3) return;
    Host()->ArmAirValveTimer();
}

u32 CalTeachHeightPrompt(ProcessStep* step, u32 forward) { return Walk().TeachHeightPrompt(step, forward); }

void ShowCoarseFineForCal(u32 checkHigh, u32 coarseCode3) { Walk().ShowCoarseFine(checkHigh, coarseCode3); }

// The head's Home check comes before the mains select input is read.
u32 CalInitSystem() { return Walk().InitializeStation(0); }

// Works in three stages, and a refusal in one leaves the outputs as that stage had them. At the
// end CalVP1 and CalAV4 are on, and the other outputs named here are off.
u32 CalDropComponent() {
    CalWizardHost* host = Host();
    if (!CalSwitchOutputs({{CalAV2, 1}, {CalAV5, 1}})) return 0;
    const u32 puff = host->PuffTime();
    // A puff time of 0 skips the wait, but the outputs are still switched.
    if (puff) host->Wait(puff);
    if (!CalSwitchOutputs({{CalS1, 0}, {CalVP1, 1}, {CalAV4, 1}, {CalAV1, 0}})) return 0;
    host->Wait(500);
    return CalSwitchOutputs({{CalAV5, 0}, {CalAV2, 0}, {CalVP2, 0}});
}

// Puts CalVP2, CalAV4, CalVP1 and CalS1 each into the opposite of the state in which
// CalDropComponent leaves them.
u32 CalPickupVacuumOn() { return CalSwitchOutputs({{CalVP2, 1}, {CalAV4, 0}, {CalVP1, 0}, {CalS1, 1}}); }

void ShowPercentValue(CalControl label, u32 value) {
    // The longest u32 has 10 digits, so with the blank, the percent sign and the terminator 13
    // characters are enough.
    char text[16];
    FormatPercentValue(text, sizeof text, value);
    Host()->SetRawText(label, text);
}

void CopyOpticalSettingsToAllSteps(ProcessStep* step) {
    CalWizardHost* host = Host();
    std::vector<ProcessStep*> pages;
    const u32 tabs = host->TabCount();
    // Tabs without a step are left out because CopyOpticalSettings dereferences every pointer it
    // is given.
    for (u32 i = 0; i < tabs; i++)
        if (ProcessStep* page = host->TabStep(static_cast<i32>(i))) pages.push_back(page);
    CopyOpticalSettings(step, pages.data(), static_cast<u32>(pages.size()), host->CalibrationType());
}
