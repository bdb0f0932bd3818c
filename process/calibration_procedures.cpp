// The seven calibration procedures: step lists, intro pages, page defaults and the building of
// the calibration process.
#include "process/calibration_procedures.h"

#include <cstdio>
#include <cstring>

#include "process/setup_wizard_core.h"

namespace {

// Keeps each calibration procedure as a table of step kinds and builds the current process from
// it. BuildCalibrationSteps is the way in: it readies the host, has BuildCalibrationTable fill
// CurrentProcess, then starts the wizard. For each kind in the list InitStep fills one record,
// from Process Setup's defaults for shared kinds and from the tables here for the rest. Screen,
// text and heater work goes through TheHost, so SetHost has to be called before anything is built.
CalWizardHost* TheHost = nullptr;

// Step kinds in the order they are walked, ended by -1, without which the reader would run past
// the array. A kind may occur more than once, as 3 and 6 do here; each occurrence gets a record of
// its own. A kind must be in SharedKinds or have a row in DefaultsTable.
const i32 OpticalSteps[] = {0, 32, 39, 34, 33, 41, 42, 3, 36, 35, 37, 6, 24, 45, 3, 67, 6, 46, 47, 31, -1};
const i32 FlowReflowHeadSteps[] = {0, 6, 58, 54, 55, 56, 46, 47, 31, -1};
const i32 FlowPreheaterSteps[] = {0, 6, 57, 53, 46, 47, 31, -1};
const i32 TempReflowHeadSteps[] = {0, 6, 50, 3, 4, 38, 6, 28, 51, 59, 45, 46, 47, 31, -1};
const i32 TempPreheaterSteps[] = {0, 6, 49, 52, 60, 46, 47, 31, -1};
const i32 ThermoCouplesSteps[] = {0, 32, 45, 46, 47, 31, -1};
const i32 HeadAlignmentSteps[] = {0, 32, 40, 33, 44, 45, 14, 46, 47, 31, -1};

const CalibrationIntro Intros[CalibrationProcedureCount] = {
    {CalibrationOptical, 320, 0, 0},
    {CalibrationFlowReflowHead, 328, 0, 0},
    {CalibrationFlowPreheater, 328, 0, 1},
    {CalibrationTempReflowHead, 329, 1, 1},
    {CalibrationTempPreheater, 329, 1, 1},
    {CalibrationThermoCouples, 329, 1, 0},
    {CalibrationHeadAlignment, 359, 0, 0},
};

// Camera and lamp defaults of the vision pages.
enum Vision : u32 { NoVision, PlateView, CupView };
struct VisionDefaults {
    f32 TopLamp, BottomLamp, Zoom, Focus;
};
// Indexed by Vision, so the rows must keep the enum's order. The first row only holds the place of
// NoVision, which InitStep skips.
const VisionDefaults VisionTable[] = {{0, 0, 0, 0}, {0.5f, 0.5f, 8192, 22528}, {0.0f, 1.0f, 16384, 4096}};

// The calibration profiles: zones 0 to 3 at the correctors' nominal points, then Cooling and
// the closing slot. -300 keeps a heater off.
enum Profile : u32 { NoProfile, HeadCalibration, PreheaterCalibration, HeadCheck, PreheaterCheck };
struct ZoneRow {
    u32 Mode;
    f32 Preheat, Head;
    u32 Ms;
};
// Indexed by Profile, then by zone, so the blocks must follow the enum; the empty first one stands
// for NoProfile. Zone 1 of HeadCalibration, for example, has mode 0x202, preheater off, head at
// 200 and 350000 ms, which is 350 seconds.
const ZoneRow ProfileTable[][ProcessZoneSlots] = {
    {},
    {{0x202, -300, 150, 350000}, {0x202, -300, 200, 350000}, {0x202, -300, 250, 350000},
     {0x202, -300, 300, 350000}, {0x202, -300, 100, 499999}, {0x201, -300, 400, 350000}},
    {{0x200, 100, -300, 500000}, {0x200, 150, -300, 500000}, {0x200, 200, -300, 500000},
     {0x200, 250, -300, 500000}, {0x200, -300, 100, 499999}, {0x201, 350, -300, 500000}},
    {{0x202, 0, 150, 350000}, {0x202, 0, 200, 350000}, {0x202, 0, 250, 350000},
     {0x202, 0, 300, 350000}, {0x202, 25, 100, 499999}, {0x202, 0, 400, 350000}},
    {{0x202, 100, -300, 500000}, {0x202, 150, -300, 500000}, {0x202, 200, -300, 500000},
     {0x202, 250, -300, 500000}, {0x202, 25, 100, 499999}, {0x202, 350, -300, 500000}},
};

// A kind's defaults after the common ones, for the kinds only the calibration has.
struct CalStepDefaults {
    u32 Kind;
    u32 TabLabel;
    u32 HasTab;
    u32 Home;          // TaughtHeight 0.0
    u32 ShowPrompt;
    // Text ids; 0 loads nothing.
    u32 Prompt, BackPrompt, ActionPrompt;
    Vision Camera;
    Profile Zones;
};

// Searched by Kind, so the order of rows is free. Kind 51, for example, gets tab label 338,
// prompts 39 and 131 and the HeadCalibration zones; its Home is 0, so TaughtHeight stays at
// CalNoTaughtHeight.
const CalStepDefaults DefaultsTable[] = {
    {32, 312, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {33, 25, 1, 0, 1, 0, 0, 0, NoVision, NoProfile},
    {34, 313, 1, 0, 1, 0, 0, 0, PlateView, NoProfile},
    {35, 314, 1, 0, 1, 0, 0, 0, PlateView, NoProfile},
    {36, 40, 1, 0, 1, 0, 0, 0, PlateView, NoProfile},
    {37, 315, 1, 0, 1, 0, 0, 0, PlateView, NoProfile},
    {38, 314, 1, 0, 1, 0, 0, 0, PlateView, NoProfile},
    {39, 350, 1, 0, 1, 0, 0, 0, CupView, NoProfile},
    {40, 361, 1, 0, 1, 0, 0, 0, PlateView, NoProfile},
    {41, 305, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {42, 306, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {44, 363, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {45, 59, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {46, 67, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {47, 67, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {49, 334, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {50, 355, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {51, 338, 1, 0, 1, 39, 131, 0, NoVision, HeadCalibration},
    {52, 340, 1, 0, 1, 39, 131, 0, NoVision, PreheaterCalibration},
    {53, 341, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {54, 346, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {55, 347, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {56, 348, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {57, 351, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {58, 353, 1, 1, 1, 0, 0, 0, NoVision, NoProfile},
    {59, 20, 1, 0, 1, 39, 131, 0, NoVision, HeadCheck},
    {60, 20, 1, 0, 1, 39, 131, 0, NoVision, PreheaterCheck},
    {67, 40, 1, 0, 1, 0, 0, 0, PlateView, NoProfile},
};

// The kinds that Process Setup shares get its defaults, so a record is the same whichever
// wizard built it.
const u32 SharedKinds[] = {InitializeSystem, CameraOut,   InitializeCamera, CameraHome,
                           PreReleaseComponent, MoveComponent, SecondMoveNozzle, EndProcess};

// InitStep asks this first, so a row in DefaultsTable for a shared kind would have no effect.
bool IsSharedKind(u32 kind) {
    for (u32 shared : SharedKinds)
        if (shared == kind) return true;
    return false;
}

const CalStepDefaults* FindDefaults(u32 kind) {
    for (const CalStepDefaults& row : DefaultsTable)
        if (row.Kind == kind) return &row;
    return nullptr;
}

// An id of 0 leaves the field as it was, which is empty in a record that BuildCalibrationTable has
// just cleared. The size of Prompt is used for all three prompt fields, so none of them may be
// smaller than that.
void LoadInto(char* field, u32 id) {
    if (id) TheHost->LoadText(id, field, sizeof(ProcessStep::Prompt));
}

}  // namespace

const CalibrationStepList CalibrationStepLists[CalibrationProcedureCount] = {
    {CalibrationOptical, OpticalSteps},
    {CalibrationFlowReflowHead, FlowReflowHeadSteps},
    {CalibrationFlowPreheater, FlowPreheaterSteps},
    {CalibrationTempReflowHead, TempReflowHeadSteps},
    {CalibrationTempPreheater, TempPreheaterSteps},
    {CalibrationThermoCouples, ThermoCouplesSteps},
    {CalibrationHeadAlignment, HeadAlignmentSteps},
};

// Null for a type that has no list; callers must test for it.
const i32* FindCalibrationStepList(u32 type) {
    for (const CalibrationStepList& list : CalibrationStepLists)
        if (list.Type == type) return list.Kinds;
    return nullptr;
}

// Matches by type, not by position; null when the type is unknown.
const CalibrationIntro* FindCalibrationIntro(u32 type) {
    for (const CalibrationIntro& intro : Intros)
        if (intro.Type == type) return &intro;
    return nullptr;
}

namespace CalWizard {

// Only the pointer is kept, so the host must live as long as the wizard uses it.
void SetHost(CalWizardHost* host) { TheHost = host; }
CalWizardHost* Host() { return TheHost; }

// Kind must be set before the call. Fields without a default are not touched, so the record should
// be zeroed beforehand.
void InitStep(ProcessStep* step) {
    if (IsSharedKind(step->Kind)) {
        SetupWizard::InitStep(step);
        return;
    }
    step->Use = 1;
    step->ShowPrompt = 1;
    step->HasTab = 0;
    step->TaughtHeight = CalNoTaughtHeight;
    const CalStepDefaults* row = FindDefaults(step->Kind);
    // An unknown kind is traced but keeps the common defaults: it is in use and has no tab, so it
    // stays in the process without a page of its own.
    if (!row) {
        char line[64];
        std::snprintf(line, sizeof line, "InitStep: Bad step, ID=%d", static_cast<int>(step->Kind));
        TheHost->Trace(line);
        return;
    }
    step->TabLabelId = row->TabLabel;
    step->HasTab = row->HasTab;
    step->ShowPrompt = row->ShowPrompt;
    // 0.0 is a real height, the head's home, while CalNoTaughtHeight set above stands for none.
    if (row->Home) step->TaughtHeight = 0.0f;
    LoadInto(step->Prompt, row->Prompt);
    LoadInto(step->BackPrompt, row->BackPrompt);
    LoadInto(step->ActionPrompt, row->ActionPrompt);
    if (row->Camera != NoVision) {
        const VisionDefaults& v = VisionTable[row->Camera];
        step->TopLampLevel = v.TopLamp;
        step->BottomLampLevel = v.BottomLamp;
        step->CameraZoom = v.Zoom;
        step->CameraFocus = v.Focus;
    }
    if (row->Zones != NoProfile) {
        for (u32 z = 0; z < ProcessZoneSlots; z++) {
            const ZoneRow& zone = ProfileTable[row->Zones][z];
            step->ZoneMode[z] = zone.Mode;
            step->ZoneSetpoint[z] = {zone.Preheat, zone.Head};
            step->ZoneDurationMs[z] = zone.Ms;
        }
        // The head calibration page shows its zones only when it is loaded.
        if (row->Zones != HeadCalibration) TheHost->LoadZones(step);
        TheHost->RepaintProfileWindow();
    }
}

// Returns the number of tabs added. For an unknown type that is 0, but the old process and its
// tabs are already gone by then and the header carries the new type.
u32 BuildCalibrationTable(u32 type) {
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    CurrentProcess.Header.Type = type;
    CurrentProcess.Header.Version = ProcessFileVersion;
    CurrentProcess.Header.VersionMinor = 1;
    TheHost->DeleteCalStepTabs();
    const i32* kinds = FindCalibrationStepList(type);
    if (!kinds) return 0;
    u32 tabs = 0;
    // The count is tested before the list is read, and a list longer than the table would be cut
    // off. Records past the end stay zeroed; since 0 is also the kind that starts every list, Kind
    // alone does not tell an empty record.
    for (u32 i = 0; i < ProcessStepCount && kinds[i] >= 0; i++) {
        ProcessStep* step = &CurrentProcess.StepTable[i];
        // InitStep chooses the defaults by Kind, so this has to come first.
        step->Kind = static_cast<u32>(kinds[i]);
        InitStep(step);
        if (step->HasTab) {
            // The host gets the address of the record inside CurrentProcess, so the tab is added
            // once the record is filled.
            TheHost->AppendCalStepTab(step);
            tabs++;
        }
    }
    return tabs;
}

// The order matters: the preheater type is set before its corrections are selected, and the table
// is built before the wizard is started on it.
void BuildCalibrationSteps() {
    CalWizardHost* host = TheHost;
    host->TurnHeatersOff();
    // On intro pages without the preheater radios the radio keeps whatever state it has; those
    // procedures use no preheater.
    host->SetPreheaterType(host->IsChecked(CalControl::Radio1) ? 0 : 1);
    host->SelectPreheatCorrections();
    host->TurnHeatersOff();
    host->ShowControl(CalControl::NextButton, 65, 1);
    host->ShowControl(CalControl::BackButton, 0, 0);
    host->ShowControl(CalControl::CancelButton, 0, 1);
    HoldHardwareRecord();
    BuildCalibrationTable(host->CalibrationType());
    host->ShowControl(CalControl::StepTabs, 0, 1);
    Wizard(0, CalNavigation);
}

}  // namespace CalWizard
