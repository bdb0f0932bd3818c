// The Setup wizard's process templates, pickup arrangements and step defaults, and the building
// of a process from a template.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "process/setup_wizard_core.h"

// Turns the choice on the wizard's first page into a filled CurrentProcess and a strip of step
// tabs. CreateProcessFromTemplate gets a process type from the radios, BuildStepTable finds that
// type's list of step kinds, and InitStep fills a new record from DefaultsTable.
// RewritePickupSteps swaps seven records when the feeder choice no longer matches them, going
// through InitStep again. The functions share CurrentProcess, SetupWizardState and the host
// pointer. SetHost has to come first, since the others call straight into the host.
SetupWizardStateRecord SetupWizardState;

namespace {

SetupWizardHost* TheHost = nullptr;

// The lists hold step kinds in record order and end with -1, where BuildStepTable stops; without
// it a list could be read past its end. Order matters too, because InitStep also writes into
// records one or two places ahead.
const i32 RemovalSteps[] = {0, 1, 2, 3, 4, 5, 6, 7, 63, 62, 9, 10, 11, 12, 13, 14, 15, 16, 31, -1};
// Records 4 to 10 (17, 72, 68, 68, 19, 13, 20) are the stretch RewritePickupSteps swaps, and
// records 11 to 14 (21, 61, 22, 23) are those it switches off and on. It counts them from its
// page, which fits when the page is record 3, so a kind inserted among them breaks its offsets.
const i32 PlacementSteps[] = {0, 1, 2, 69, 17, 72, 68, 68, 19, 13, 20, 21, 61, 22, 23,
                              4, 5, 6, 24, 25, 26, 27, 28, 8, 29, 13, 30, 16, 31, -1};
const i32 ManualSteps[] = {0, 65, 13, 66, 31, -1};
const i32 PlacementVariantSteps[] = {0, 1, 2, 17, 4, 5, 6, 75, 74, 8, 29, 13, 30, 16, 31, -1};

// What InitStep applies to a kind after the common defaults. Tab -1 and text ids 0 leave the
// field as it was.
enum : u32 {
    Home = 1u << 0,          // TaughtHeight 0.0
    ClearHeader = 1u << 1,   // the header's file name and identification texts emptied
    ClearParts = 1u << 2,    // the step's part numbers emptied
    CameraLamps = 1u << 3,   // lamps 0.5, focus 22528 (zoom in Zoom)
    ThresholdAhead = 1u << 4,
    LiftAhead = 1u << 5,
    PickupAhead = 1u << 6,
    ProfileZones = 1u << 7,
    ManualZones = 1u << 8,
    ProcessPrompt = 1u << 9, // Prompt by the process type: removal or placement
    FullThreshold = 1u << 10,
};

// Use, ShowPrompt and HasTab replace InitStep's common defaults as they stand, so a 0 there
// switches off, unlike a 0 in a text id. Zoom is read only together with CameraLamps.
struct StepDefaults {
    i32 Kind;
    i32 TabLabel;
    u32 Use, ShowPrompt, HasTab;
    u32 Prompt, BackPrompt, ActionPrompt;
    u32 Other;
    f32 Zoom;
};

// Rows are found by Kind, so their order is free, and of two rows with one kind the first would
// win. A kind named by a template or pickup arrangement needs a row here, or its record gets no
// tab and no texts.
const StepDefaults DefaultsTable[] = {
    {0, 33, 1, 1, 1, 43, 0, 0, Home, 0},
    {1, 153, 0, 1, 1, 0, 0, 0, Home | ClearHeader, 0},
    {2, 22, 0, 1, 1, 52, 0, 0, Home | ClearParts, 0},
    {3, 25, 1, 1, 1, 18, 108, 0, Home, 0},
    {17, 25, 1, 1, 1, 18, 108, 0, Home, 0},
    {4, 25, 1, 1, 0, 127, 0, 0, 0, 0},
    {5, 19, 1, 1, 1, 0, 0, 0, ProcessPrompt | CameraLamps, 8192},
    {6, 25, 1, 1, 1, 29, 109, 165, 0, 0},
    {7, 94, 1, 1, 1, 32, 0, 0, 0, 0},
    {28, 94, 1, 1, 1, 32, 0, 0, 0, 0},
    {74, 94, 1, 1, 1, 32, 0, 0, 0, 0},
    {8, 94, 0, 1, 0, 34, 0, 166, 0, 0},
    {63, 94, 0, 1, 0, 34, 0, 166, 0, 0},
    {9, -1, 1, 0, 0, 0, 0, 0, 0, 0},
    {30, -1, 1, 0, 0, 0, 0, 0, 0, 0},
    {10, 28, 0, 1, 0, 0, 0, 0, ThresholdAhead, 0},
    {11, 77, 0, 1, 1, 0, 0, 0, LiftAhead, 0},
    {12, 20, 1, 1, 1, 39, 131, 166, ProfileZones, 0},
    {29, 20, 1, 1, 1, 39, 131, 166, ProfileZones, 0},
    {13, 59, 1, 1, 1, 43, 0, 0, Home, 0},
    {14, 27, 1, 1, 1, 44, 0, 17, 0, 0},
    {15, -1, 1, 0, 0, 0, 0, 0, 0, 0},
    {27, -1, 1, 0, 0, 0, 0, 0, 0, 0},
    {16, 67, 1, 1, 1, 47, 0, 0, Home, 0},
    {66, 67, 1, 1, 1, 47, 0, 0, Home, 0},
    {18, 95, 1, 1, 1, 55, 0, 0, Home | FullThreshold | PickupAhead, 0},
    {19, 27, 1, 1, 1, 57, 0, 57, 0, 0},
    {71, 27, 1, 1, 1, 57, 0, 57, 0, 0},
    {20, 133, 1, 1, 1, 26, 158, 0, Home, 0},
    {21, 27, 0, 1, 1, 119, 0, 119, 0, 0},
    {22, 59, 0, 1, 1, 43, 0, 0, Home, 0},
    {23, 133, 0, 1, 1, 26, 158, 0, Home, 0},
    {24, 27, 1, 1, 1, 75, 0, 0, 0, 0},
    {25, 27, 1, 1, 0, 72, 0, 0, 0, 0},
    {26, 27, 1, 1, 0, 44, 0, 17, 0, 0},
    {31, 0, 1, 0, 0, 0, 0, 0, Home, 0},
    {61, 364, 0, 1, 0, 365, 0, 366, 0, 0},
    {62, 374, 0, 1, 1, 376, 0, 377, 0, 0},
    {64, 379, 0, 0, 1, 379, 0, 379, 0, 0},
    {65, 379, 1, 1, 1, 379, 0, 379, ManualZones, 0},
    {68, 19, 0, 1, 1, 0, 0, 0, 0, 0},
    {69, 95, 0, 1, 1, 0, 0, 0, Home, 0},
    {70, 19, 1, 1, 1, 398, 0, 0, CameraLamps, 16384},
    {72, 401, 0, 1, 0, 0, 0, 0, 0, 0},
    {75, 27, 1, 0, 1, 0, 0, 0, 0, 0},
};

const StepDefaults* FindDefaults(u32 kind) {
    for (const StepDefaults& row : DefaultsTable)
        if (static_cast<u32>(row.Kind) == kind) return &row;
    return nullptr;
}

// The profile of a new removal or placement profile step.
struct ZoneDefault {
    u32 Mode;
    f32 Preheat, Head;
};
const ZoneDefault ProfileZoneDefaults[ProcessZoneSlots] = {
    {0x0201, 317, 150}, {0x0202, 317, 200}, {0x0102, 280, 240},
    {0x0102, 250, 265}, {0x0302, 20, 50},   {0x0302, 20, 500},
};
// Has to stay above zero: a non-zero duration of zone 0 is how FirstProfileBeforeFinish recognises
// a profile record.
constexpr u32 DefaultZoneMs = 100000;

void SetProfileZones(ProcessStep* step) {
    for (u32 z = 0; z < ProcessZoneSlots; z++) {
        step->ZoneMode[z] = ProfileZoneDefaults[z].Mode;
        step->ZoneSetpoint[z] = {ProfileZoneDefaults[z].Preheat, ProfileZoneDefaults[z].Head};
        step->ZoneDurationMs[z] = DefaultZoneMs;
    }
}

// Setpoints climb by 50 a zone: zone 0 gets 100 and 150, zone 3 gets 250 and 300. Zone 4 would get
// 300 and 350, so its own values must be written after the loop.
void SetManualZones(ProcessStep* step) {
    for (u32 z = 0; z < ProcessZoneSlots; z++) {
        step->ZoneMode[z] = 0x0201;
        step->ZoneSetpoint[z] = {100.0f + 50.0f * z, 150.0f + 50.0f * z};
        step->ZoneDurationMs[z] = DefaultZoneMs;
    }
    // Cooling of a manual run ends near room temperature.
    step->ZoneSetpoint[4] = {25.0f, 100.0f};
}

// The size of Prompt is used for BackPrompt and ActionPrompt as well, so neither may be shorter
// than Prompt.
void LoadInto(char* field, u32 id) {
    if (id) TheHost->LoadText(id, field, sizeof(ProcessStep::Prompt));
}

}  // namespace

const ProcessTemplate ProcessTemplates[5] = {
    {ProcessRemoval, RemovalSteps},
    {ProcessPlacement, PlacementSteps},
    {ProcessManual, ManualSteps},
    {PlacementVariant, PlacementVariantSteps},
    {RemovalCopy, RemovalSteps},
};

// Entry 4 lands on the record five after the page, whose kind RewritePickupSteps tests to tell
// which arrangement is in place. Both arrangements contain six kinds with a tab (72 and 4 have
// none), so one can replace the other tab for tab, with nothing inserted or deleted.
const i32 NoFeederPickupSteps[PickupArrangementSteps] = {17, 72, 68, 68, 19, 13, 20};
const i32 FeederPickupSteps[PickupArrangementSteps] = {17, 4, 70, 6, 71, 13, 17};

const i32* FindProcessTemplate(u32 type) {
    for (const ProcessTemplate& t : ProcessTemplates)
        if (t.Type == type) return t.Kinds;
    return nullptr;
}

namespace SetupWizard {

void SetHost(SetupWizardHost* host) { TheHost = host; }

void TraceBadStep(const char* who, const ProcessStep* step) {
    char line[96];
    std::snprintf(line, sizeof line, "%s: Bad step, ID=%d", who, static_cast<int>(step->Kind));
    TheHost->Trace(line);
}
SetupWizardHost* Host() { return TheHost; }

// Gives null when step lies outside the step table or the offset leads out of it, for example
// offset -4 from record 3. Callers use that to skip work at the table's ends.
ProcessStep* StepAt(ProcessStep* step, i32 offset) {
    ProcessStep* table = CurrentProcess.StepTable;
    // Compared as integers, because ordering two pointers is only defined within one array and
    // step may point elsewhere.
    const uintptr_t at = reinterpret_cast<uintptr_t>(step), first = reinterpret_cast<uintptr_t>(table);
    if (at < first || at >= first + sizeof CurrentProcess.StepTable) return nullptr;
    i64 index = static_cast<i64>((at - first) / sizeof(ProcessStep)) + offset;
    if (index < 0 || index >= ProcessStepCount) return nullptr;
    return table + index;
}

// Kind must be set beforehand. The common defaults come first, so a kind without a row still ends
// up defined: used, prompt shown, no tab, no taught height. Fields that neither the defaults nor
// the row touch keep their content, so a value an earlier record wrote ahead survives this call.
void InitStep(ProcessStep* step) {
    step->Use = 1;
    step->ShowPrompt = 1;
    step->HasTab = 0;
    step->TaughtHeight = NoTaughtHeight;
    const StepDefaults* row = FindDefaults(step->Kind);
    if (!row) {
        TraceBadStep("InitStep", step);
        return;
    }
    if (row->TabLabel >= 0) step->TabLabelId = static_cast<u32>(row->TabLabel);
    step->Use = row->Use;
    step->ShowPrompt = row->ShowPrompt;
    step->HasTab = row->HasTab;
    LoadInto(step->Prompt, row->Prompt);
    LoadInto(step->BackPrompt, row->BackPrompt);
    LoadInto(step->ActionPrompt, row->ActionPrompt);
    const u32 other = row->Other;
    if (other & Home) step->TaughtHeight = 0.0f;
    // Reads the header, so BuildStepTable sets the type before it initialises records.
    if (other & ProcessPrompt) LoadInto(step->Prompt, CurrentProcess.Header.Type == ProcessRemoval ? 24 : 101);
    if (other & ClearHeader) {
        ProcessHeader& h = CurrentProcess.Header;
        h.FileName[0] = h.ChipPackage[0] = h.ComponentRef[0] = h.PcbDescription[0] = '\0';
    }
    if (other & ClearParts) step->CupPartNumber[0] = step->NozzlePartNumber[0] = '\0';
    if (other & CameraLamps) {
        step->TopLampLevel = 0.5f;
        step->BottomLampLevel = 0.5f;
        step->CameraZoom = row->Zoom;
        step->CameraFocus = 22528.0f;
    }
    if (other & FullThreshold) step->VacuumThreshold = 1.0f;
    // In the removal list kind 10 is record 11 and sets the threshold of record 13; kind 11,
    // record 12, sets the lift method of that same record, which is of kind 12.
    if (other & ThresholdAhead)
        if (ProcessStep* ahead = StepAt(step, 2)) ahead->VacuumThreshold = 0.5f;
    if (other & LiftAhead)
        if (ProcessStep* next = StepAt(step, 1)) next->LiftMethod = 0;
    if (other & PickupAhead)
        if (ProcessStep* next = StepAt(step, 1)) next->PickupMethod = 0;
    if (other & (ProfileZones | ManualZones)) {
        if (other & ProfileZones) SetProfileZones(step);
        else SetManualZones(step);
        TheHost->LoadZones(step);
    }
}

// With isNew the whole process is wiped and its records are made from the template. Otherwise the
// records stay as loaded: the template's length says how many are looked at, and the record's own
// HasTab decides whether it gets a tab.
void BuildStepTable(u32 type, u32 isNew) {
    if (isNew) {
        std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
        CurrentProcess.Header.Type = type;
        CurrentProcess.Header.Version = ProcessFileVersion;
        CurrentProcess.Header.VersionMinor = 1;
    }
    // Done before the lookup, so a type without a template leaves no tabs of the former process
    // behind.
    TheHost->DeleteStepTabs();
    const i32* kinds = FindProcessTemplate(type);
    if (!kinds) return;
    for (u32 i = 0; i < ProcessStepCount && kinds[i] >= 0; i++) {
        ProcessStep* step = &CurrentProcess.StepTable[i];
        if (isNew) {
            step->Kind = static_cast<u32>(kinds[i]);
            InitStep(step);
        }
        if (step->HasTab) TheHost->AppendStepTab(step);
    }
}

ProcessStep* FirstProfileBeforeFinish() {
    for (u32 i = 0; i < ProcessStepCount; i++) {
        ProcessStep* step = &CurrentProcess.StepTable[i];
        if (step->Kind == Finish) return nullptr;
        if (step->ZoneDurationMs[0] != 0) return step;
    }
    return nullptr;
}

// Changes the records only when the pickup kind does not fit the feeder choice; a fitting
// arrangement keeps its taught values. Prompts and pickup method are set in both cases.
void RewritePickupSteps(ProcessStep* page, u32 useFeeder) {
    ProcessStep* pickup = StepAt(page, 5);
    // With the page and the record 11 after it inside the table, those between are too, so the
    // later StepAt results are used without a test.
    if (!pickup || !StepAt(page, 11)) return;
    const i32* arrangement = nullptr;
    if (!useFeeder && pickup->Kind != PickupComponent) arrangement = NoFeederPickupSteps;
    if (useFeeder && pickup->Kind != FeederPickupComponent) arrangement = FeederPickupSteps;
    if (arrangement) {
        // Replacement starts at the tab after the current one, so the page's own tab has to be
        // current here.
        i32 position = SetupWizardState.CurrentTab;
        for (u32 i = 0; i < PickupArrangementSteps; i++) {
            ProcessStep* step = StepAt(page, 1 + static_cast<i32>(i));
            step->Kind = static_cast<u32>(arrangement[i]);
            InitStep(step);
            if (step->HasTab) TheHost->ReplaceStepTab(++position, step);
        }
    }
    // Switched off for all methods first; method 2 then turns 8, 10 and 11 back on, while 9 stays
    // off.
    for (i32 n = 8; n <= 11; n++) StepAt(page, n)->Use = 0;
    ProcessStep* camera = StepAt(page, 1);
    ProcessStep* flux = StepAt(page, 7);
    const u32 method = TheHost->IsChecked(SetupControl::Radio1)   ? 0
                       : TheHost->IsChecked(SetupControl::Radio2) ? 1
                                                                  : 2;
    if (pickup->Kind == PickupComponent) {
        LoadInto(camera->Prompt, method == 1 ? 403 : 402);
        LoadInto(camera->BackPrompt, method == 1 ? 405 : 404);
        if (method == 2) {
            LoadInto(flux->Prompt, 54);
            LoadInto(flux->BackPrompt, 160);
        }
    } else if (method == 2) {
        LoadInto(flux->Prompt, 406);
        LoadInto(flux->BackPrompt, 407);
    }
    pickup->PickupMethod = method;
    if (method == 2)
        for (i32 n : {8, 10, 11}) SwitchFluxDipStepOn(StepAt(page, n));
}

// HasTab guards against a second tab for the same record, so repeated calls do no harm.
void SwitchFluxDipStepOn(ProcessStep* step) {
    step->Use = 1;
    const u32 kind = step->Kind;
    if (step->HasTab || (kind != SecondPickupComponent && kind != SecondReflowHome && kind != RemoveFluxPlate)) return;
    step->HasTab = 1;
    // Tabs run in record order: the page's tab goes before the first tab of a later record.
    const i32 tabs = static_cast<i32>(TheHost->TabCount());
    // With tabs for records 0, 2, 5 and 9, record 7 goes to position 3. Comparing addresses works
    // because the records share one table.
    i32 position = 0;
    while (position < tabs && TheHost->TabStep(position) < step) position++;
    TheHost->InsertStepTab(position, step);
}

}  // namespace SetupWizard

// Returns 1 when the first page can be left and 0 when it stays. The existing-process flag is
// cleared at the start and set again only once an opened file proves to have a template.
u32 CreateProcessFromTemplate() {
    SetupWizardHost* host = SetupWizard::Host();
    host->SetExistingProcessOpen(0);
    u32 type;
    u32 isNew = 1;
    if (host->IsChecked(SetupControl::Radio1)) {
        type = ProcessRemoval;
    } else if (host->IsChecked(SetupControl::Radio2)) {
        type = ProcessPlacement;
    } else if (host->IsChecked(SetupControl::Radio3)) {
        if (!host->OpenProcessFile()) {
            SetupWizardState.OnFirstPage = 1;
            return 0;
        }
        isNew = 0;
        type = CurrentProcess.Header.Type;
        // Without a template there would be no page to show: the first page stays.
        if (!FindProcessTemplate(type)) {
            host->ReportNoTemplate(type);
            SetupWizardState.OnFirstPage = 1;
            return 0;
        }
        host->SetExistingProcessOpen(1);
    } else if (host->IsChecked(SetupControl::Radio6)) {
        type = ProcessManual;
    } else {
        // No choice made: the first page stays.
        SetupWizardState.OnFirstPage = 1;
        return 0;
    }
    host->ShowControl(SetupControl::NextButton, 65, 1);
    host->ShowControl(SetupControl::BackButton, 0, 0);
    host->ShowControl(SetupControl::CancelButton, 0, 1);
    if (isNew) host->ForgetInstructionDocument();
    SetupWizard::BuildStepTable(type, isNew);
    // A new process had its zones loaded by InitStep, which an opened one skips.
    if (!isNew)
        if (ProcessStep* profile = SetupWizard::FirstProfileBeforeFinish()) host->LoadZones(profile);
    host->ShowControl(SetupControl::StepTabs, 0, 1);
    return 1;
}
