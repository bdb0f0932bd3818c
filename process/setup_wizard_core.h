// The Process Setup wizard without Win32: the templates, the step defaults, the building of a
// process from a template and the storing of a page into the steps it feeds. The window, its
// controls, the station and the other windows are reached through a SetupWizardHost, so the
// same code runs in the program and against a test's fake window.
#pragma once

#include <initializer_list>

#include "process/page_walk.h"
#include "base/process_model.h"

// The wizard's state, program-wide: the page walk's fields (OnFirstPage is 1 while the choice of
// action is shown) and the Setup pages' own.
struct SetupWizardStateRecord : PageWalkState {
    u32 LastCommand;            // wParam of the last page-control command or MsgProfilePhase
    u32 KeepVisionDefaults;     // 1 until the first camera page sent its settings
    f32 VacuumLevel;            // vacuum reading x 16, 0..100, shown by the gauge
};
extern SetupWizardStateRecord SetupWizardState;

// The controls of the Setup window that the page logic reads or writes.
enum class SetupControl : u32 {
    StepTabs, BackButton, NextButton, CancelButton, InstructionButton,
    PromptText, Prompt2Text,
    ChipLabel, ChipEdit, ComponentLabel, ComponentEdit, PcbLabel, PcbEdit,
    UserPromptLabel, UserPromptEdit, SelectNextText, CupLabel, CupEdit, NozzleLabel, NozzleEdit,
    Radio12, Radio1, Radio2, Radio3, Radio6,
    JogTrackbar, JogLabel, ThresholdEdit, ThresholdUpDown,
    UpButton, DownButton, StartButton, CycleAdvanceButton, ManualStartButton, ManualCycleAdvanceButton,
    OperatorControlCheck, UseStepCheck,
    TubeGroup, TubeLockRadio, TubeUpRadio, TubeFreeRadio, FreeButton,
    VacGroup, VacOffRadio, VacOnRadio, DropButton,
    VacuumLabel, VacuumValue, VacuumGauge,
    LplTrackbar, LplLabel, LplValue, PuffTrackbar, PuffLabel, PotLabel, PuffValue,
    Count
};

// The station's digital outputs that the Setup pages switch.
enum SetupOutput : i32 { VP1 = 0, AV1 = 1, AV2 = 2, VP2 = 3, AV3 = 4, AV4 = 5, AV5 = 6, S1 = 7 };

// Everything the wizard needs from the program: texts, the other windows, the Setup window's
// controls and the station.
class SetupWizardHost {
public:
    virtual ~SetupWizardHost() = default;
    // Text id of the string table into buffer (at most size - 1 characters, always ended).
    virtual void LoadText(u32 id, char* buffer, u32 size) = 0;
    virtual void Trace(const char* line) = 0;
    // Program state.
    virtual void SetExistingProcessOpen(u32 open) = 0;
    virtual f32 HeadPosition() = 0;
    virtual u32 PuffTime() = 0;
    // Other windows.
    virtual void LoadZones(ProcessStep* step) = 0;            // profile window shows the step
    virtual void StoreZones(ProcessStep* step) = 0;           // profile window's zones into it
    virtual void StoreVisionSettings(ProcessStep* step) = 0;  // lamps, focus and zoom into it
    virtual void HideVisionWindow() = 0;
    virtual void CancelMotion() = 0;
    virtual void StopProcessAndHomeHead() = 0;
    // The Setup window: its first page, its tabs and its page controls.
    virtual void ShowSetupFirstPage() = 0;
    virtual void DeleteStepTabs() = 0;
    virtual void AppendStepTab(ProcessStep* step) = 0;
    virtual void ReplaceStepTab(i32 position, ProcessStep* step) = 0;
    // A tab for the step inserted before the tab at position.
    virtual void InsertStepTab(i32 position, ProcessStep* step) = 0;
    // Shows the control, sets its text to string id when id is not 0, enables or disables it.
    virtual void ShowControl(SetupControl control, u32 id, u32 enable) = 0;
    virtual u32 IsChecked(SetupControl control) = 0;
    virtual void GetText(SetupControl control, char* buffer, u32 size) = 0;
    virtual u32 UpDownPosition() = 0;
    // A process file chosen by the user into CurrentProcess; 1 when one was read.
    virtual u32 OpenProcessFile() = 0;
    // A new process has no instruction document yet: the one of the process before it must not
    // be saved beside it.
    virtual void ForgetInstructionDocument() = 0;
    // An opened file is of a type Setup has no pages for (a calibration run): tell the user.
    virtual void ReportNoTemplate(u32 type) = 0;
    // The station; SetOutput and SetLamps report their own failures and return 0 then.
    virtual u32 SetOutput(i32 output, u32 on) = 0;
    virtual u32 SetLamps(u32 on, f32 top, f32 bottom) = 0;
    virtual void Wait(u32 ms) = 0;

    // Page walk: the tabs, the page's controls and focus.
    virtual u32 TabCount() = 0;
    virtual ProcessStep* TabStep(i32 position) = 0;   // the record of the tab
    virtual void SelectTab(i32 position) = 0;
    virtual void HideSetupPageControls() = 0;
    virtual void EnableControl(SetupControl control, u32 enable) = 0;
    virtual void SetText(SetupControl control, u32 id) = 0;
    virtual void SetRawText(SetupControl control, const char* text) = 0;
    virtual void SetChecked(SetupControl control, u32 checked) = 0;
    virtual void SetPosition(SetupControl control, u32 position) = 0;
    virtual void ShowLength(SetupControl control, u32 mils) = 0;
    virtual void RepaintNow() = 0;                     // tabs, prompt and buttons at once
    virtual void SetInitialFocus() = 0;
    virtual void FocusNextButton() = 0;
    virtual void Beep() = 0;
    // WM_COMMAND 3026 (next) or 3025 to the Setup window, outside a page walk.
    virtual void PressButton(u32 next) = 0;
    virtual void CloseProcessSetup() = 0;
    // Other windows and program state.
    virtual void MotionRequest(u32 code, u32 target) = 0;
    virtual void LoadVisionSettings(u32 keepDefaults, ProcessStep* step) = 0;
    virtual void SetBusy(u32 on) = 0;
    virtual void StartProfileRun(ProcessStep* step) = 0;
    virtual u32 CameraSlideState() = 0;
    virtual void SetCalProfileMode(u32 mode) = 0;
    virtual void SetMainsSelectInput(u32 value) = 0;
    virtual void SetBlowersOn() = 0;
    virtual void ReportError(u32 category, u32 code) = 0;
    virtual void ChooseInstructionPdf() = 0;
    virtual u32 SaveProcessFile() = 0;                 // 1 when saved
    // Station: 1 when read; the head within 0.002 inch of a height.
    virtual u32 ReadDigitalInput(u32 input, u32* value) = 0;
    virtual u32 IsReflowHeadAt(f32 height) = 0;
    virtual u32 RehomeReflowHead() = 0;
    virtual u32 SetPreheatBlowers(u32 zoneMode) = 0;
    virtual u32 SetAirFlowLevel(u32 zoneMode) = 0;
    // The lift at the start of Cooling.
    virtual u32 RunControl() = 0;
    virtual ProcessStep* RunningStep() = 0;            // ProfileRunState.CurrentStep
    // 1 when the vacuum was read; *enough 1 when it holds the threshold.
    virtual u32 CheckVacuumLevel(f32 threshold, u32* enough) = 0;
    // Timer 3 with the bypass delay; when it fires the reflow-head air valve opens.
    virtual void ArmAirValveTimer() = 0;
    virtual void KillAirValveTimer() = 0;
    // Watch the lift request until the head has made its step, then call LiftMade.
    virtual void WatchLift() = 0;
};

// SetupWizard::Wizard's modes.
enum : u32 { SetupNavigation = WalkNavigation, SetupControlEvent = WalkControlEvent, SetupMotionEvent = WalkMotionEvent };

// A step list of a process type, ended by -1.
struct ProcessTemplate {
    u32 Type;
    const i32* Kinds;
};
extern const ProcessTemplate ProcessTemplates[5];
// The list of the type, or null when Setup has no template for it.
const i32* FindProcessTemplate(u32 type);

// The two arrangements of records 4 to 10 of a placement process.
enum : u32 { PickupArrangementSteps = 7, PickupArrangementFirst = 4 };
extern const i32 NoFeederPickupSteps[PickupArrangementSteps];
extern const i32 FeederPickupSteps[PickupArrangementSteps];

// "no taught height"
constexpr f32 NoTaughtHeight = -0.0001f;

namespace SetupWizard {
void SetHost(SetupWizardHost* host);
SetupWizardHost* Host();
// The page engine that walks the Setup pages.
PageWalk& Walk();

// Outputs switched in order, stopping at the first failure (already reported); 1 when all did.
using OutputSwitch = WalkOutputSwitch;
u32 SwitchOutputs(std::initializer_list<OutputSwitch> sequence);

// The debug line "<who>: Bad step, ID=<kind>" of a kind a wizard function has no case for.
void TraceBadStep(const char* who, const ProcessStep* step);

// The defaults of the step's Kind; also writes the records it feeds and the header.
void InitStep(ProcessStep* step);
// The record offset places from step in CurrentProcess, or null outside the table, so a
// relation from a step near the end of an opened file writes nowhere.
ProcessStep* StepAt(ProcessStep* step, i32 offset);

// Fills CurrentProcess from the type's template (a new process) or keeps the records read from
// a file, and rebuilds the step tabs: one per record with HasTab, for the template's length.
void BuildStepTable(u32 type, u32 isNew);
// The zones of the profile window for an opened file: its first step with a profile before
// Finish; null when there is none.
ProcessStep* FirstProfileBeforeFinish();

// Writes what the page taught into its step and the steps it feeds, and runs the page's
// leaving sequence. 1 when the navigation may go on; 0 when a device action failed (already
// reported) or the page went back to the first page.
u32 StoreStep(ProcessStep* step, u32 forward);

// Moves delta tabs and loads the page (navigation), or tells the current page of a control or
// of a finished motion. 1 when the wizard is to close or a store or load failed.
u32 Wizard(i32 delta, u32 mode);
// Shows and fills the page of the step; 0 when a device action or input read failed.
u32 LoadStep(ProcessStep* step, u32 forward);

// A page presses Next (1) or Back (0) itself. Inside a page walk the press is taken by the
// walk's own loop after the page, so pages that pass by themselves do not nest.
void PressPageButton(u32 next);

// The PICKUP METHOD page's rewrite, left forward: the pickup arrangement, the flux-dip steps.
void RewritePickupSteps(ProcessStep* page, u32 useFeeder);
// A flux-dip step a pickup choice switches on: Use set, and its page, when it lost its tab by
// being passed before the process was saved, gets the tab back so that the walk teaches it.
void SwitchFluxDipStepOn(ProcessStep* step);
// 1 for a flux-dip page (second pickup, second Home, flux plate removal) of a process whose
// pickup does not dip: the page passes itself without showing anything.
u32 FluxDipPagePasses(ProcessStep* step);
}  // namespace SetupWizard

// Releases the component with a puff of air (PuffTime ms, none when 0); 1 when all outputs
// switched.
u32 DropComponent();
// The pick-up vacuum on, the vacuum tube released.
u32 PickupVacuumOn();

// Actions of the pages.
u32 TeachHeightPrompt(ProcessStep* step, u32 forward);
void ShowCoarseFineForSetup(u32 checkHigh, u32 shortCoarse);
u32 SetupInitSystem();
u32 StartSetupProfile(ProcessStep* step);
u32 StartManualProfile(ProcessStep* step);
// Cooling has started: the lift of a removal profile, then the reflow-head air valve.
void StartLiftMethod();
// The lift's step up has been made: the vacuum check (does the component still hang on the
// pick-up?) and then the air valve.
void LiftMade();
// A stopped or ended run, or its page left: the air valve must not open after it, neither by
// its bypass delay nor by a lift still waiting for its step up.
void AbandonLift();
// A page is loaded: its profile has not been started in this visit.
void SetupProfileVisitStarts();

// Next on the first page: builds the chosen new process or opens one and shows its tabs.
// Returns 1 when a process was set up, 0 when the first page stays.
u32 CreateProcessFromTemplate();
