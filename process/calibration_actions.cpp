// What the calibration pages do on the station: the calibration profile's start and its air
// valve, the teach-height prompt, coarse and fine motion, the Initialize page, the pick-up's
// vacuum sequences and the copy of the Optical procedure's camera settings.
#include <cstdio>
#include <vector>

#include "process/calibration_procedures.h"
#include "process/calibration_results.h"

using namespace CalWizard;

// Switches the outputs in the order listed and stops at the first refusal. Outputs already
// switched stay as they are, so a caller that gets 0 has a half-finished sequence on the station.
u32 CalSwitchOutputs(std::initializer_list<CalOutputSwitch> sequence) {
    for (const CalOutputSwitch& s : sequence)
        if (!Host()->SetOutput(s.Output, s.On)) return 0;
    return 1;
}

// ProfileRunning selects the direction and must be set before the call, as this function only
// reads it. Nonzero sets the page to its running state and starts the run; zero restores the
// buttons and ends at the timer. When a start fails with 0, the page has already been switched to
// its running state.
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
    // Preheater type 0 is the large one and every other value the small one, as in
    // FindCalFlowSetting.
    const u32 small = host->PreheaterType() != 0;
    const HardwareSettingsObject& hw = host->Hardware();
    if (!host->SetAnalogChecked(small ? SmallPreheatBlower : LargePreheatBlower,
                                small ? hw.GetSmallBottomAirflow() : hw.GetLargeBottomAirflow()))
        return 0;
    // Only zone 0's mode sets the air flow level here, before the blowers are switched on.
    if (!host->SetAirFlowLevel(step->ZoneMode[0])) {
        host->ReportError(3, 6);
        return 0;
    }
    host->SetBlowersOn();
    // The blowers spin up before the heaters are given work.
    host->Wait(2000);
    host->StartProfileRun(step);
    return 1;
}

void StartCalLiftMethod() {
    if (Host()->RunControl() == 3) return;
    Host()->ArmAirValveTimer();
}

// Returns 1 when a move was requested and the page now shows the prompt, 0 when there is nothing
// to wait for. A set TeachPending is used up by one call, which clears it and asks for no second
// move.
u32 CalTeachHeightPrompt(ProcessStep* step, u32 forward) {
    CalWizardHost* host = Host();
    if (CalWizardState.TeachPending) {
        CalWizardState.TeachPending = 0;
        return 0;
    }
    // CalNoTaughtHeight is -0.0001, so the range check below rejects it, while 0.0 passes as a
    // real height.
    const f32 h = step->TaughtHeight;
    // Below 0 (and a height no request can carry) is no taught height.
    if (!FiniteInRange(h, 0.0f, 65.535f) || host->IsReflowHeadAt(h)) return 0;
    // Height 0 is prompted for only when paging backward; going forward, such a page opens without
    // a move.
    if (forward && h == 0.0f) return 0;
    // The height travels in thousandths within 16 bits: 6.5 is sent as 6500, and the limit of
    // 65.535 above becomes 65535, the largest value that the mask leaves intact.
    host->MotionRequest(1, static_cast<u32>(h * 1000.0f) & 0xFFFF);
    host->ShowControl(CalControl::PromptText, h == 0.0f ? 43 : 145, 1);
    host->ShowControl(CalControl::Prompt2Text, 157, 1);
    host->ShowControl(CalControl::BackButton, 0, 0);
    host->ShowControl(CalControl::CancelButton, 0, 1);
    host->ShowControl(CalControl::NextButton, 0, 1);
    return 1;
}

void ShowCoarseFineForCal(u32 checkHigh, u32 coarseCode3) {
    CalWizardHost* host = Host();
    host->ShowControl(CalControl::Radio1, 78, 1);
    host->ShowControl(CalControl::Radio2, 79, 1);
    host->SetChecked(CalControl::Radio1, 1);
    host->SetChecked(CalControl::Radio2, 0);
    for (CalControl c : {CalControl::JogTrackbar, CalControl::JogLabel, CalControl::UpButton, CalControl::DownButton})
        host->ShowControl(c, 0, 0);
    // One request is sent, never both. With checkHigh set and the head at 5.0, it is sent to 6.5
    // (6500 thousandths) and coarseCode3 has no effect; at 6.5 or above, request 3 or 4 goes out
    // instead.
    if (checkHigh && host->HeadPosition() < 6.5f) host->MotionRequest(12, 6500);
    else host->MotionRequest(coarseCode3 ? 3 : 4, 0);
}

// Each stage runs only while ok holds, yet every path reaches the end, where the busy state is
// cleared. Next is disabled here and not enabled again by this function, whatever the result.
u32 CalInitSystem() {
    CalWizardHost* host = Host();
    host->SetBusy(1);
    host->EnableControl(CalControl::NextButton, 0);
    u32 headSwitch = 0, mains = 0;
    u32 ok = CalSwitchOutputs({{CalVP1, 1}, {CalAV1, 1}});
    if (ok) {
        // A short pulse clears the vacuum tube before the first page.
        host->Wait(1000);
        // The && chain reads the head switch only after both outputs have gone off.
        ok = CalSwitchOutputs({{CalAV1, 0}, {CalVP1, 0}}) && host->ReadDigitalInput(1, &headSwitch);
    }
    if (ok) {
        // A set switch asks for a move to 0 under the same prompt as CalTeachHeightPrompt's move
        // to 0. Otherwise no move is needed and the page button is pressed from code.
        if (headSwitch) {
            host->ShowControl(CalControl::PromptText, 43, 1);
            host->MotionRequest(1, 0);
        } else {
            PressPageButton(1);
        }
        ok = host->ReadDigitalInput(6, &mains);
        if (ok) host->SetMainsSelectInput(mains);
    }
    host->SetBusy(0);
    return ok;
}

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
