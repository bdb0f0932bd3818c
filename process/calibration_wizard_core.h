// The Calibration wizard without Win32: its state, the controls of its window that the pages
// use, and everything the pages need of the program, reached through a CalWizardHost so the
// same page logic runs in the program and against a test's fake window.
#pragma once

#include <initializer_list>

#include "link/hardware_record.h"
#include "process/page_walk.h"
#include "base/process_model.h"

// The wizard's state, program-wide: the page walk's fields (OnFirstPage is 1 while the intro
// page is shown) and the calibration pages' own.
struct CalWizardStateRecord : PageWalkState {
    u32 KeepVisionDefaults;     // 1 until a head-alignment page has loaded its vision settings
};
extern CalWizardStateRecord CalWizardState;

// The controls of the calibration window that the pages read or write.
enum class CalControl : u32 {
    StepTabs, BackButton, RepeatButton, NextButton, CancelButton,
    PromptText, Prompt2Text, Prompt3Text, Radio1, Radio2,
    JogTrackbar, JogLabel, UpButton, DownButton, StartButton, CycleAdvanceButton,
    FlowTrackbar, FlowValue,
    Count
};

// CalWizard::Wizard's modes.
enum : u32 { CalNavigation = WalkNavigation, CalControlEvent = WalkControlEvent, CalMotionEvent = WalkMotionEvent };

// The station's digital outputs that the calibration pages switch.
enum CalOutput : i32 { CalVP1 = 0, CalAV1 = 1, CalAV2 = 2, CalVP2 = 3, CalAV3 = 4, CalAV4 = 5, CalAV5 = 6, CalS1 = 7 };

// Everything the calibration wizard needs from the program.
class CalWizardHost {
public:
    virtual ~CalWizardHost() = default;
    // Text id of the string table into buffer (at most size - 1 characters, always ended).
    virtual void LoadText(u32 id, char* buffer, u32 size) = 0;
    virtual void Trace(const char* line) = 0;

    // The profile window.
    virtual void LoadZones(ProcessStep* step) = 0;     // MsgLoadZones to the profile window
    virtual void RepaintProfileWindow() = 0;
    virtual void StoreZones(ProcessStep* step) = 0;    // its zones, as edited, into the step
    // One u32 per curve (Top Heat, Bottom Heat, TC1 to TC5, User1 to User3); 1 shows it.
    virtual void SetCurveVisibility(const u32 curves[10]) = 0;
    virtual void StartProfileRun(ProcessStep* step) = 0;

    // The vision window and its panel.
    virtual void LoadVisionSettings(u32 keepDefaults, ProcessStep* step) = 0;
    virtual void StoreVisionSettings(ProcessStep* step) = 0;
    virtual void HideVisionWindow() = 0;
    virtual void ShowPanelControls(u32 show) = 0;

    // The Run window's motion service and cancel path.
    virtual void MotionRequest(u32 code, u32 target) = 0;
    virtual void CancelMotion() = 0;
    virtual void StopProcessAndHomeHead() = 0;   // without the Home prompt

    // The calibration window: its intro page, its tabs and its page controls.
    virtual void ShowCalFirstPage() = 0;
    virtual void DeleteCalStepTabs() = 0;
    // A tab at the end of the calibration window's tab control for the record.
    virtual void AppendCalStepTab(ProcessStep* step) = 0;
    virtual u32 TabCount() = 0;
    virtual ProcessStep* TabStep(i32 position) = 0;
    virtual void SelectTab(i32 position) = 0;
    virtual void HideCalPageControls() = 0;
    // Shows the control, sets its text to string id when id is not 0, enables or disables it.
    virtual void ShowControl(CalControl control, u32 id, u32 enable) = 0;
    virtual void HideControl(CalControl control) = 0;
    virtual void EnableControl(CalControl control, u32 enable) = 0;
    virtual void SetText(CalControl control, u32 id) = 0;
    virtual void SetRawText(CalControl control, const char* text) = 0;
    virtual void SetChecked(CalControl control, u32 checked) = 0;
    virtual u32 IsChecked(CalControl control) = 0;
    virtual void SetPosition(CalControl control, u32 position) = 0;
    virtual u32 Position(CalControl control) = 0;
    virtual void ShowLength(CalControl control, u32 mils) = 0;
    virtual void RepaintNow() = 0;                     // tabs, prompt and buttons at once
    virtual void SetInitialFocus() = 0;
    virtual void Beep() = 0;
    // WM_COMMAND 3026 (next) or 3025 to the calibration window.
    virtual void PressButton(u32 next) = 0;
    // The calibration ends where it stands, as after a Next that failed.
    virtual void CloseCalibration() = 0;
    virtual void SetBusy(u32 on) = 0;
    // Timer 3: the reflow-head air valve opens when the bypass delay has passed.
    virtual void ArmAirValveTimer() = 0;
    virtual void KillAirValveTimer() = 0;

    // Program state.
    virtual u32 CalibrationType() = 0;
    virtual void SetCalibrationType(u32 type) = 0;
    virtual u32 PreheaterType() = 0;
    virtual void SetPreheaterType(u32 type) = 0;
    virtual u32 MainsSelectInput() = 0;
    virtual void SetMainsSelectInput(u32 value) = 0;
    virtual void SetBlowersOn() = 0;
    virtual u32 RunControl() = 0;
    virtual void SetCalProfileMode(u32 mode) = 0;
    virtual u32 CameraSlideState() = 0;
    virtual f32 HeadPosition() = 0;
    virtual u32 PuffTime() = 0;

    // The station. SetOutput, SetLamps and SetAnalogChecked report their own failures and
    // return 0 then; SetAnalogOutput's result is the link's (0 ok).
    virtual u32 SetOutput(i32 output, u32 on) = 0;
    virtual u32 SetLamps(u32 on, f32 top, f32 bottom) = 0;
    virtual u32 SetAnalogChecked(u32 channel, f32 level) = 0;
    virtual u32 SetAnalogOutput(u32 channel, f32 level) = 0;
    virtual u32 SetAirFlowLevel(u32 zoneMode) = 0;     // 1 ok
    virtual u32 ReadDigitalInput(u32 input, u32* value) = 0;   // 1 when read
    virtual u32 IsReflowHeadAt(f32 height) = 0;
    virtual void TurnHeatersOff() = 0;
    virtual void SelectPreheatCorrections() = 0;
    virtual void Wait(u32 ms) = 0;
    virtual void ReportError(u32 category, u32 code) = 0;

    // The hardware settings record, the run engine's zone corrections and the correctors.
    virtual HardwareSettingsObject& Hardware() = 0;
    virtual void SaveHardwareSettings() = 0;
    virtual void ReloadCorrectors() = 0;
    virtual void GetZoneCorrections(i32 reflow[4], i32 preheat[4]) = 0;
    virtual void SetZoneCorrections(const i32 reflow[4], const i32 preheat[4]) = 0;
};

namespace CalWizard {
void SetHost(CalWizardHost* host);
CalWizardHost* Host();
// The page engine that walks the calibration pages.
PageWalk& Walk();

// Moves delta tabs and loads the page (navigation), or tells the current page of a control or
// of a finished motion. 1 when a store or load failed or the last page has been reached.
u32 Wizard(i32 delta, u32 mode);
// Shows the page of the step; 0 when a device action failed (already reported).
u32 LoadStep(ProcessStep* step, u32 forward);
// What a page keeps and its leaving sequence; 0 when a device action failed or the page went
// back to the intro page.
u32 StoreStep(ProcessStep* step, u32 forward);
// A page presses Next (1) or Back (0) itself. Inside a page walk the press is taken by the
// walk's own loop after the page, so pages that pass by themselves do not nest.
void PressPageButton(u32 next);
// The calibration ends on the current page without completing it: what the page measured and
// has not stored is given back (the flow level, the temperature corrections), and the hardware
// record is again as the calibration found it or as its last save left it.
void AbandonPage();
// The calibration begins: the hardware record as it is now is what an unfinished calibration
// leaves.
void HoldHardwareRecord();
}  // namespace CalWizard

// Actions of the pages.
u32 StartCalProfile(ProcessStep* step);
void StartCalLiftMethod();
u32 CalTeachHeightPrompt(ProcessStep* step, u32 forward);
void ShowCoarseFineForCal(u32 checkHigh, u32 coarseCode3);
u32 CalInitSystem();
u32 CalDropComponent();
u32 CalPickupVacuumOn();
void ShowPercentValue(CalControl label, u32 value);
void CopyOpticalSettingsToAllSteps(ProcessStep* step);
// Outputs switched in order, stopping at the first failure (already reported); 1 when all did.
using CalOutputSwitch = WalkOutputSwitch;
u32 CalSwitchOutputs(std::initializer_list<CalOutputSwitch> sequence);
