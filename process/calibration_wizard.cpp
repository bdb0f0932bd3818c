// The calibration wizard's page walk: moving between tabs, loading a page, what each page keeps
// when it is left, and each page's answer to its controls and to finished motions.
#include <cstdio>
#include <cstring>

#include "process/calibration_procedures.h"
#include "process/calibration_results.h"

// Supplies what the page engine needs to run the calibration: it calls CalPages, which passes the
// work to LoadStep, HandlePage and StoreStep, and these reach the rest of the program through the
// host. A page is loaded, then told of its controls and finished motions, then stored with the
// direction in which it is left. Two snapshots allow an unfinished measurement to be undone: Held
// covers the page in progress, CalibrationRecord the whole calibration since its last save.
// HoldHardwareRecord has to run before the first flow level changes, and AbandonPage when the
// calibration stops part way; otherwise unsaved levels stay in the hardware record.
CalWizardStateRecord CalWizardState;

using namespace CalWizard;

namespace {

// What a measuring page found when it was loaded, so that leaving it without completing it
// gives the measurement back: the hardware record of a flow page (its trackbar writes the
// record as it moves) and the run engine's corrections of a temperature page (its calibration
// run adjusts them).
struct HeldMeasurement {
    // Null means that nothing is held. Otherwise Flow tells which fields are filled: Record when
    // it is 1, the two correction arrays when it is 0.
    const ProcessStep* Page = nullptr;
    u32 Flow = 0;
    HardwareSettings Record{};
    i32 Reflow[4] = {}, Preheat[4] = {};
};
HeldMeasurement Held;

CalWizardHost* H() { return Host(); }

// The hardware record as the calibration found it, then as each of its saves left it. Flow
// pages write the record as their trackbars move, and only the last flow page of a procedure
// saves it: a calibration that ends before that gives the levels back, or the next save of the
// record (System Setup, another calibration) would carry them to the registry and the
// controller.
struct HeldRecord {
    // 1 from HoldHardwareRecord until GiveRecordBack; while it is 0, Record means nothing and
    // saves leave it alone.
    u32 Held = 0;
    HardwareSettings Record{};
};
HeldRecord CalibrationRecord;

// The snapshot moves up to each save, so giving the record back undoes only what changed since. If
// the preheater level is saved at 40 and a reflow level is then changed but not saved, cancelling
// keeps the 40 and drops the reflow change.
void SaveRecord() {
    H()->SaveHardwareSettings();
    if (CalibrationRecord.Held) CalibrationRecord.Record = H()->Hardware().Record;
}

// Restores the record in memory only and writes nothing to storage. Clearing the mark makes a
// second call do nothing.
void GiveRecordBack() {
    if (!CalibrationRecord.Held) return;
    H()->Hardware().Record = CalibrationRecord.Record;
    CalibrationRecord.Held = 0;
}

void TraceBadStep(const char* who, const ProcessStep* step) {
    char line[96];
    std::snprintf(line, sizeof line, "%s: Bad step, ID=%d", who, static_cast<int>(step->Kind));
    H()->Trace(line);
}

// There is one slot, so holding a page replaces whatever was held before.
void HoldMeasurement(const ProcessStep* step, u32 flow) {
    Held.Page = step;
    Held.Flow = flow;
    if (flow) Held.Record = H()->Hardware().Record;
    else H()->GetZoneCorrections(Held.Reflow, Held.Preheat);
}

// The page's measurement is given back unless the page is the one completed.
void ReleaseMeasurement(const ProcessStep* step, u32 completed) {
    // A step that holds nothing, such as a flow page whose setting was not found at load, must not
    // disturb another page's snapshot.
    if (!Held.Page || Held.Page != step) return;
    if (!completed) {
        // The whole record goes back to its state when this page was loaded, so levels set on
        // earlier pages survive. With Low left at 40 and Medium then moved from 50 to 60, Back on
        // Medium returns it to 50 and Low stays 40.
        if (Held.Flow) H()->Hardware().Record = Held.Record;
        else H()->SetZoneCorrections(Held.Reflow, Held.Preheat);
    }
    Held.Page = nullptr;
}

// Coarse motion below 6.5 in goes up to 6.5 in first.
void HighCoarse() {
    // Heights grow downward from home, and targets are in thousandths of an inch. A head at 2.0 in
    // gets code 9, the held move to 6.5 in; one at 6.5 in or lower gets code 4, slow coarse moves
    // either way.
    if (H()->HeadPosition() < 6.5f) H()->MotionRequest(9, 6500);
    else H()->MotionRequest(4, 0);
}

void JogModes(u32 fineCode, u32 coarseCode, u32 mode) { Walk().JogModes(fineCode, coarseCode, mode); }

void FlowPage(ProcessStep* step) {
    CalFlowSetting setting;
    // Which setting a page adjusts depends on the preheater type and the mains input as well as on
    // its kind; without a match neither the record nor the output is touched.
    if (!FindCalFlowSetting(step->Kind, H()->PreheaterType(), H()->MainsSelectInput(), &setting)) return;
    const f32 level = StoreFlowPosition(H()->Hardware(), setting, H()->Position(CalControl::FlowTrackbar));
    // The run's end and the cancel path switch the blowers off only when they are marked on.
    if (level > 0.0f) H()->SetBlowersOn();
    H()->SetAnalogOutput(setting.AnalogOutput, level);
}

// 0: the call ends without the focus step (result 0); 1: go on; 2: the calibration ends.
u32 HandlePage(ProcessStep* step, u32 mode) {
    switch (step->Kind) {
    case InitializeSystem:
        CalInitSystem();
        return 1;
    case CameraOut:
    case CalSetup:
        Walk().CameraSlidePage(1);
        return 1;
    case CameraHome:
    case CalCameraHome:
        Walk().CameraSlidePage(0);
        return 1;
    case MoveComponent:
    case SecondMoveNozzle:
        // Code 10 jogs in slow fine steps, and code 4 moves coarsely down to 7.06 in.
        JogModes(10, 4, mode);
        return 1;
    case CalPlace:
    case CalAlignment:
        // CalPages::CoarseMotion turns code 9 into HighCoarse, so the request that goes out may be
        // code 4 instead.
        JogModes(10, 9, mode);
        return 1;
    case CalPickUp: {
        if (!CalWizardState.LastDirectionForward) {
            HighCoarse();
            return 1;
        }
        const f32 h = step->TaughtHeight;
        // The height becomes a 16-bit target in thousandths of an inch: 6.25 in gives 6250. A
        // height of zero or less gives 0, which is home.
        H()->MotionRequest(1, h > 0.0f ? static_cast<u32>(h * 1000.0f) & 0xFFFF : 0);
        return 1;
    }
    case CalHome:
        Walk().HomePage(mode);
        return 1;
    case CalFixtureCenter:
    case CalFocus:
    case CalHeadAlign:
    case CalCameraCenter:
    case CalMirrorCenter:
    case CalFocusFinal:
        // These two codes keep the head in the upper part of its travel: coarse code 3 goes down
        // no further than 2.25 in, and code 11 makes a step down only if it ends above that
        // height.
        JogModes(11, 3, mode);
        return 1;
    case CalAlign:
    case CalRealign:
    case CalPreset:
    case CalFixtureTempReflow:
    case CalFixtureFlowPreheater:
    case CalFixtureFlowReflow:
    case CalFinish:
        // Nothing on these pages needs an answer here, but 1 still lets the call go on to the
        // focus step.
        return 1;
    case CalFlowPreheater:
    case CalFlowReflowLow:
    case CalFlowReflowMedium:
    case CalFlowReflowHigh:
        FlowPage(step);
        return 1;
    case CalTempReflowHead:
    case CalTempPreheater:
    case CalProfileReflowHead:
    case CalProfilePreheater:
        StartCalProfile(step);
        return 1;
    case CalEnd:
        return 2;
    default:
        TraceBadStep("Wizard", step);
        return 0;
    }
}

struct VisionPage {
    u32 Kind;
    // String ids; a 0 in Prompt2 or Prompt3 means the load does not show that text.
    u32 Prompt, Prompt2, Prompt3;
    u32 CoarseFine;   // the Coarse/Fine radios at load
    // 1 when leaving the page also passes its optical settings on to the other steps.
    u32 CopyToAll;
};
// LoadStep and StoreStep look here before their own switches, so a kind listed here never reaches
// a case there.
const VisionPage VisionPages[] = {
    {CalFixtureCenter, 300, 0, 0, 1, 1}, {CalAlign, 301, 316, 0, 0, 1},   {CalFocus, 391, 0, 0, 1, 1},
    {CalRealign, 303, 304, 0, 0, 1},     {CalHeadAlign, 336, 0, 0, 1, 0}, {CalCameraCenter, 388, 0, 389, 1, 0},
    {CalMirrorCenter, 360, 0, 0, 1, 1},  {CalFocusFinal, 387, 0, 0, 0, 1},
};

const VisionPage* FindVisionPage(u32 kind) {
    for (const VisionPage& page : VisionPages)
        if (page.Kind == kind) return &page;
    return nullptr;
}

u32 LoadVisionPage(ProcessStep* step, const VisionPage& page) {
    CalWizardHost* host = H();
    host->ShowControl(CalControl::PromptText, page.Prompt, 1);
    if (page.Prompt2) host->ShowControl(CalControl::Prompt2Text, page.Prompt2, 1);
    if (page.Prompt3) host->ShowControl(CalControl::Prompt3Text, page.Prompt3, 1);
    if (page.CoarseFine) ShowCoarseFineForCal(0, 1);
    if (!host->SetLamps(1, step->TopLampLevel, step->BottomLampLevel)) return 0;
    host->LoadVisionSettings(CalWizardState.KeepVisionDefaults, step);
    if (step->Kind == CalAlign) host->ShowPanelControls(0);
    // Cleared only after LoadVisionSettings has been given the old value, so the head-alignment
    // page itself still loads with it and the change counts from the next vision page on.
    if (step->Kind == CalHeadAlign) CalWizardState.KeepVisionDefaults = 0;
    return 1;
}

u32 StoreVisionPage(ProcessStep* step, const VisionPage& page) {
    CalWizardHost* host = H();
    // The step must hold the page's current settings before CopyOpticalSettingsToAllSteps hands
    // them on. The direction plays no part: Back stores and copies just as Next does.
    host->StoreVisionSettings(step);
    if (!host->SetLamps(0, 0.0f, 0.0f)) return 0;
    StoreCalTaughtHeights(step, host->HeadPosition());
    if (page.CopyToAll) CopyOpticalSettingsToAllSteps(step);
    host->CancelMotion();
    if (step->Kind == CalAlign) host->ShowPanelControls(1);
    host->HideVisionWindow();
    return 1;
}

// Every curve but one.
void ShowCurvesBut(u32 hidden) {
    u32 curves[10];
    for (u32& c : curves) c = 1;
    // hidden is an index into the ten curves and must be below 10.
    curves[hidden] = 0;
    H()->SetCurveVisibility(curves);
}
enum : u32 { TopHeatCurve = 0, BottomHeatCurve = 1 };

// The preheater pages heat only the preheater chosen on the intro page.
void UseChosenPreheater(ProcessStep* step) {
    const u32 mode = H()->PreheaterType() == 0 ? 0x200 : 0x100;
    for (u32& zoneMode : step->ZoneMode) zoneMode = mode;
}

void ShowStartButtons() {
    H()->ShowControl(CalControl::StartButton, 102, 1);
    // Shown but disabled; id 0 leaves its text as it was.
    H()->ShowControl(CalControl::CycleAdvanceButton, 0, 0);
}

void LoadProfilePage(ProcessStep* step) {
    CalWizardHost* host = H();
    const bool preheater = step->Kind == CalTempPreheater || step->Kind == CalProfilePreheater;
    // Comes before LoadZones so that the profile window receives the zones with their modes
    // already changed.
    if (preheater) UseChosenPreheater(step);
    ShowCurvesBut(preheater ? TopHeatCurve : BottomHeatCurve);
    host->LoadZones(step);
    if (step->Kind == CalTempReflowHead || step->Kind == CalTempPreheater) {
        // Gives 337 for the reflow head and 339 for the preheater.
        host->ShowControl(CalControl::PromptText, 337 + 2 * (step->Kind == CalTempPreheater), 1);
        ShowStartButtons();
        host->SetCalProfileMode(step->Kind == CalTempReflowHead ? 1 : 2);
        // The corrections are taken before a run can adjust them. Profile pages hold nothing,
        // which is why StoreStep returns for them before ReleaseMeasurement.
        HoldMeasurement(step, 0);
        return;
    }
    host->SetCalProfileMode(0);
    host->LoadZones(step);
    host->ShowControl(CalControl::PromptText, 70, 1);
    ShowStartButtons();
}

u32 LoadFlowPage(ProcessStep* step, u32 prompt) {
    CalWizardHost* host = H();
    CalFlowSetting setting;
    // Without a matching setting the page still counts as loaded, but shows no trackbar and holds
    // no measurement.
    if (!FindCalFlowSetting(step->Kind, host->PreheaterType(), host->MainsSelectInput(), &setting)) return 1;
    const u32 position = LoadFlowPosition(host->Hardware(), setting);
    host->SetPosition(CalControl::FlowTrackbar, position);
    ShowPercentValue(CalControl::FlowValue, position);
    host->ShowControl(CalControl::PromptText, prompt, 1);
    host->ShowControl(CalControl::FlowTrackbar, 0, 1);
    host->ShowControl(CalControl::FlowValue, 0, 1);
    HoldMeasurement(step, 1);
    return 1;
}

void LoadFinishPage() {
    H()->ShowControl(CalControl::PromptText, 318, 1);
    H()->HideControl(CalControl::BackButton);
    H()->ShowControl(CalControl::NextButton, 67, 1);
    H()->ShowControl(CalControl::RepeatButton, 311, 1);
}

// The page goes back to the intro page; the navigation then stops.
u32 BackToIntroPage() {
    H()->StopProcessAndHomeHead();
    H()->ShowCalFirstPage();
    return 0;
}

// The calibration pages as the page engine walks them.
class CalPages : public WizardPageHost<CalWizardHost, CalControl> {
public:
    // The address of Host is passed, not its result: Pages is a global, constructed before the
    // program's own code can have set a host.
    CalPages() : WizardPageHost(&CalWizard::Host) {}
    PageWalkState& State() override { return CalWizardState; }
    void HidePageControls() override { H()->HideCalPageControls(); }
    // The qualifiers here and in the next two overrides are needed: inside the class the bare name
    // would find the override itself, which would call itself without end.
    u32 StoreStep(ProcessStep* step, u32 forward) override { return CalWizard::StoreStep(step, forward); }
    u32 LoadStep(ProcessStep* step, u32 forward) override { return CalWizard::LoadStep(step, forward); }
    u32 HandlePage(ProcessStep* step, u32 mode) override { return ::HandlePage(step, mode); }
    // The calibration ends where it stands, as after a Next that failed.
    void CloseAfterFailedWalk() override { H()->CloseCalibration(); }
    void ShowTeachPrompts(ProcessStep*, u32, u32 prompt) override {
        H()->ShowControl(CalControl::PromptText, prompt, 1);
        H()->ShowControl(CalControl::Prompt2Text, 157, 1);
    }
    void SetPrompt(u32 id) override { H()->ShowControl(CalControl::PromptText, id, 1); }
    // Code 9 is the high coarse motion of the placing and alignment pages.
    void CoarseMotion(u32 code) override {
        if (code == 9) HighCoarse();
        else H()->MotionRequest(code, 0);
    }
};

CalPages Pages;
// Defined after Pages, whose reference it takes; globals of one source file are constructed in the
// order they are written.
PageWalk CalWalk(Pages);

}  // namespace

namespace CalWizard {

PageWalk& Walk() { return CalWalk; }

void PressPageButton(u32 next) { CalWalk.PressPageButton(next); }

u32 Wizard(i32 delta, u32 mode) { return CalWalk.Walk(delta, mode); }

u32 LoadStep(ProcessStep* step, u32 forward) {
    CalWizardHost* host = H();
    // Comes first because some pages below then disable or hide a button, such as Next on CalHome
    // or Back on the finish page, and this call could undo that.
    Walk().ShowPageButtons();
    if (const VisionPage* page = FindVisionPage(step->Kind)) return LoadVisionPage(step, *page);
    switch (step->Kind) {
    case InitializeSystem:
        Walk().LoadInitializePage();
        return 1;
    case CameraOut:
        Walk().WatchSlide(forward ? 18 : 108);
        return 1;
    case CalSetup:
        Walk().WatchSlide(forward ? 18 : 163);
        return 1;
    case CameraHome:
    case CalCameraHome:
        Walk().WatchSlide(forward ? 29 : 109);
        return 1;
    case MoveComponent:
        host->ShowControl(CalControl::PromptText, 49, 1);
        ShowCoarseFineForCal(1, 0);
        // Back from the drop: the component is held again.
        if (!forward) CalPickupVacuumOn();
        return 1;
    case SecondMoveNozzle:
        host->ShowControl(CalControl::PromptText, 41, 1);
        ShowCoarseFineForCal(1, 0);
        return 1;
    case CalPlace:
        host->ShowControl(CalControl::PromptText, 390, 1);
        host->ShowControl(CalControl::Prompt3Text, 308, 1);
        ShowCoarseFineForCal(1, 0);
        // Coming back, nothing is switched: leaving CalPickUp backward has already put VP1 and AV1
        // on again.
        return !forward || CalSwitchOutputs({{CalVP1, 1}, {CalAV1, 1}});
    case CalPickUp:
        host->ShowControl(CalControl::PromptText, forward ? 309 : 308, 1);
        return !forward || CalSwitchOutputs({{CalVP2, 1}, {CalAV4, 1}});
    case CalAlignment: {
        host->ShowControl(CalControl::PromptText, 362, 1);
        ShowCoarseFineForCal(1, 0);
        const u32 on = forward ? 1 : 0;
        // The same three outputs go on when the page is entered forward and off when it is entered
        // from the page after it.
        return CalSwitchOutputs({{CalVP2, on}, {CalVP1, on}, {CalAV1, on}});
    }
    case CalHome:
        host->EnableControl(CalControl::NextButton, 0);
        host->ShowControl(CalControl::PromptText, 43, 1);
        return 1;
    case PreReleaseComponent:
        host->ShowControl(CalControl::PromptText, 44, 1);
        host->EnableControl(CalControl::BackButton, 0);
        return 1;
    case CalPreset:
        host->ShowControl(CalControl::PromptText, 335, 1);
        return 1;
    case CalFixtureTempReflow:
        host->ShowControl(CalControl::PromptText, 356, 1);
        host->ShowControl(CalControl::Prompt2Text, 367, 1);
        return 1;
    case CalFixtureFlowPreheater:
        host->ShowControl(CalControl::PromptText, 352, 1);
        return 1;
    case CalFixtureFlowReflow:
        host->ShowControl(CalControl::PromptText, 354, 1);
        return 1;
    case CalFlowPreheater:
        return LoadFlowPage(step, 342);
    case CalFlowReflowLow:
        return LoadFlowPage(step, 343);
    case CalFlowReflowMedium:
        return LoadFlowPage(step, 344);
    case CalFlowReflowHigh:
        return LoadFlowPage(step, 345);
    case CalTempReflowHead:
    case CalTempPreheater:
    case CalProfileReflowHead:
    case CalProfilePreheater:
        LoadProfilePage(step);
        return 1;
    case CalFinish:
        LoadFinishPage();
        return 1;
    case CalEnd:
        LoadFinishPage();
        host->SetCalibrationType(CalibrationNone);
        return 1;
    default:
        TraceBadStep("LoadStep", step);
        return 1;
    }
}

u32 StoreStep(ProcessStep* step, u32 forward) {
    CalWizardHost* host = H();
    if (const VisionPage* page = FindVisionPage(step->Kind)) return StoreVisionPage(step, *page);
    switch (step->Kind) {
    case InitializeSystem:
        return forward ? 1 : BackToIntroPage();
    case CameraOut:
    case CameraHome:
    case CalCameraHome:
        CalWizardState.SlideWatch = 0;
        return 1;
    case CalSetup:
        CalWizardState.SlideWatch = 0;
        return forward ? 1 : BackToIntroPage();
    case MoveComponent:
    case SecondMoveNozzle:
        if (step->Kind == MoveComponent) CalDropComponent();
        StoreCalTaughtHeights(step, host->HeadPosition());
        host->CancelMotion();
        return 1;
    case CalPlace:
        StoreCalTaughtHeights(step, host->HeadPosition());
        if (!forward) {
            host->CancelMotion();
            return 1;
        }
        // The sequence stops at the first failure, and the page then reports 0 without the
        // one-second wait.
        if (!CalSwitchOutputs({{CalVP2, 1}, {CalAV4, 0}, {CalAV1, 0}, {CalVP1, 0}})) return 0;
        host->Wait(1000);
        return 1;
    case CalPickUp:
        if (forward) {
            host->CancelMotion();
            return 1;
        }
        // Reverses what CalPlace switched when it was left forward, so that page finds its outputs
        // as its own forward load had set them.
        return CalSwitchOutputs({{CalVP2, 0}, {CalAV4, 0}, {CalAV1, 1}, {CalVP1, 1}});
    case CalAlignment:
        if (forward) return CalSwitchOutputs({{CalVP1, 1}, {CalVP2, 1}, {CalAV4, 1}});
        host->CancelMotion();
        return 1;
    case CalHome: {
        const u32 ok = forward ? CalSwitchOutputs({{CalVP1, 0}, {CalAV1, 0}, {CalAV4, 0}})
                               : CalSwitchOutputs({{CalVP1, 0}, {CalAV1, 0}});
        // If an output fails, the motion request is left as it is and the page reports the
        // failure.
        if (ok) host->CancelMotion();
        return ok;
    }
    case PreReleaseComponent: {
        if (!CalSwitchOutputs({{CalAV2, 1}, {CalAV5, 1}})) return 0;
        const u32 puff = host->PuffTime();
        // A puff time of 0 skips the wait, yet AV2 and AV5 are still switched on and off again.
        if (puff) host->Wait(puff);
        return CalSwitchOutputs({{CalAV5, 0}, {CalAV2, 0}, {CalVP2, 0}, {CalAV1, 0}, {CalVP1, 0}});
    }
    case CalFlowPreheater:
        // Both preheat blowers are set to 0, whichever preheater was chosen and whichever way the
        // page is left.
        host->SetAnalogOutput(LargePreheatBlower, 0.0f);
        host->SetAnalogOutput(SmallPreheatBlower, 0.0f);
        // Going forward, this only drops the hold, so the save below writes the new level; going
        // back, it restores the old one and nothing is saved.
        ReleaseMeasurement(step, forward);
        if (forward) SaveRecord();
        return 1;
    case CalFlowReflowLow:
    case CalFlowReflowMedium:
    case CalFlowReflowHigh:
        // The blower runs on while the walk stays among the three reflow flow pages. It goes off
        // only at the ends: back from Low or forward from High. Low to Medium, or High back to
        // Medium, leaves it on.
        if (step->Kind == CalFlowReflowLow ? !forward : step->Kind == CalFlowReflowHigh && forward)
            host->SetAnalogOutput(ReflowHeadBlower, 0.0f);
        ReleaseMeasurement(step, forward);
        if (forward && CalFlowPageSaves(step->Kind)) SaveRecord();
        return 1;
    case CalTempReflowHead:
    case CalTempPreheater:
    case CalProfileReflowHead:
    case CalProfilePreheater: {
        // The air valve of this page's run must not open after the page is left.
        host->KillAirValveTimer();
        host->SetCalProfileMode(0);
        host->StoreZones(step);
        const bool results = step->Kind == CalTempReflowHead || step->Kind == CalTempPreheater;
        if (!results) return 1;
        ReleaseMeasurement(step, forward);
        // Going back, the corrections from before the run are in place again, and no result
        // reaches the hardware record.
        if (!forward) return 1;
        i32 reflow[4], preheat[4];
        host->GetZoneCorrections(reflow, preheat);
        StoreCalTemperatureResults(host->Hardware(), reflow, preheat, host->PreheaterType());
        SaveRecord();
        // Comes last, when the new results are already in the record and saved.
        host->ReloadCorrectors();
        return 1;
    }
    default:
        return 1;
    }
}

void AbandonPage() {
    // The page goes first. Its snapshot may contain unsaved levels from earlier flow pages, so
    // restoring it after GiveRecordBack would bring them back. Temperature corrections are not
    // part of the calibration's snapshot and are returned only by this step.
    if (Held.Page) ReleaseMeasurement(Held.Page, 0);
    GiveRecordBack();
}

// A call while a record is already held replaces the snapshot, and changes made before that call
// can no longer be given back.
void HoldHardwareRecord() {
    CalibrationRecord.Held = 1;
    CalibrationRecord.Record = H()->Hardware().Record;
}

}  // namespace CalWizard
