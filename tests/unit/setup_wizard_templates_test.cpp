// Setup templates and step defaults: every template's records and tabs, the defaults that
// decide how a step runs, the pickup-arrangement rewrite, and the first page's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "setup_wizard_host.h"

namespace {

// Reads the global CurrentProcess, so it shows whatever the last build or rewrite left there.
// Kinds are cast to i32 to compare directly with the i32 arrangement lists. The count must not
// exceed ProcessStepCount, as nothing here bounds it.
std::vector<i32> Kinds(u32 count) {
    std::vector<i32> kinds;
    for (u32 i = 0; i < count; i++) kinds.push_back(static_cast<i32>(CurrentProcess.StepTable[i].Kind));
    return kinds;
}

// Recovers the record indexes from the host's log: "appendtab 12" loses its first 10 characters
// and gives 12. Log order is kept, so a comparison with a list checks the order of the tabs as
// well as which records have one.
std::vector<int> TabRecords(const FakeSetupHost& host) {
    std::vector<int> records;
    for (const std::string& line : host.Log)
        if (line.rfind("appendtab ", 0) == 0) records.push_back(std::stoi(line.substr(10)));
    return records;
}

// The host is not touched in here. Taking it as a parameter makes the caller hold one before the
// build runs, and the build's calls then appear in its log.
void NewProcess(FakeSetupHost& host, u32 type) {
    std::memset(&CurrentProcess, 0x5A, sizeof CurrentProcess);  // stale memory must not show
    SetupWizard::BuildStepTable(type, 1);
    (void)host;
}

// Kinds has one entry per record, so its size is also the template's length. Tabs holds record
// indexes, not tab positions: {0, 2} would mean that record 1 has no tab.
struct TemplateCase {
    u32 Type;
    std::vector<i32> Kinds;
    std::vector<int> Tabs;
};

}  // namespace

TEST(SetupTemplates, EveryTemplateGivesItsRecordsAndTabs) {
    // Types 1 and 12 share these 19 records. Records 4, 8, 10, 11, 16 and 18 are missing from the
    // tab list, which leaves 13 tabs; RadiosChooseTheTemplate counts on the same 13.
    const std::vector<i32> removal = {0, 1, 2, 3, 4, 5, 6, 7, 63, 62, 9, 10, 11, 12, 13, 14, 15, 16, 31};
    const std::vector<int> removalTabs = {0, 1, 2, 3, 5, 6, 7, 9, 12, 13, 14, 15, 17};
    const TemplateCase cases[] = {
        {1, removal, removalTabs},
        {2, {0, 1, 2, 69, 17, 72, 68, 68, 19, 13, 20, 21, 61, 22, 23, 4, 5, 6, 24, 25, 26, 27, 28, 8, 29, 13, 30, 16, 31},
         {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 16, 17, 18, 22, 24, 25, 27}},
        {10, {0, 65, 13, 66, 31}, {0, 1, 2, 3}},
        {11, {0, 1, 2, 17, 4, 5, 6, 75, 74, 8, 29, 13, 30, 16, 31}, {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 13}},
        {12, removal, removalTabs},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.Type);
        // A new host per case starts with an empty log, so the first entry checked below belongs
        // to this build and not to the case before.
        FakeSetupHost host;
        NewProcess(host, c.Type);
        const u32 n = static_cast<u32>(c.Kinds.size());
        EXPECT_EQ(Kinds(n), c.Kinds);
        EXPECT_EQ(TabRecords(host), c.Tabs);
        // The old tabs have to go before the first append, or the new process would add its tabs
        // behind those of the previous one.
        EXPECT_EQ(host.Log.front(), "deletetabs");
        EXPECT_EQ(CurrentProcess.Header.Type, c.Type);
        EXPECT_EQ(CurrentProcess.Header.Version, 2);
        EXPECT_EQ(CurrentProcess.Header.VersionMinor, 1);
        // Records past the template stay zeroed, so a saved file carries nothing stale.
        for (u32 i = n; i < ProcessStepCount; i++) {
            const ProcessStep& s = CurrentProcess.StepTable[i];
            // A record the build skipped would still hold the 0x5A bytes from NewProcess and fail
            // here. Kind 0 is also the first step of the templates listed above, so a zero Kind
            // alone does not tell an empty record; the tab flag and the prompt are checked with
            // it.
            EXPECT_EQ(s.Kind, 0u);
            EXPECT_EQ(s.HasTab, 0u);
            EXPECT_EQ(s.Prompt[0], '\0');
        }
        // InitStep traces a kind it has no defaults for, so an empty trace list shows that the
        // template names no such kind.
        EXPECT_TRUE(host.Traces.empty());
    }
}

TEST(SetupTemplates, TypesWithoutTemplateGetNoTabs) {
    // One type below the first template, two in the gap between 2 and 10, and one above the last,
    // 12.
    for (u32 type : {0u, 3u, 9u, 13u}) {
        FakeSetupHost host;
        NewProcess(host, type);
        EXPECT_TRUE(TabRecords(host).empty()) << type;
        EXPECT_EQ(FindProcessTemplate(type), nullptr);
    }
}

TEST(SetupTemplates, PlacementRecordsCarryTheirLabelsUseAndTabs) {
    // The row's position is the record index. Use and HasTab are independent: record 15 (kind 4)
    // is used without a tab, while record 13 (kind 22) has a tab but is not used.
    struct Row {
        u32 Kind, Label, Use, HasTab;
    };
    // The rows with HasTab 1 are the 20 records in the tab list for type 2 in
    // EveryTemplateGivesItsRecordsAndTabs, so a change to the placement template has to be made in
    // both tables. Records 11 to 14 start with Use 0; the pickup rewrite switches three of them on
    // for its third method.
    const Row rows[29] = {
        {0, 33, 1, 1},   {1, 153, 0, 1},  {2, 22, 0, 1},   {69, 95, 0, 1},  {17, 25, 1, 1},  {72, 401, 0, 0},
        {68, 19, 0, 1},  {68, 19, 0, 1},  {19, 27, 1, 1},  {13, 59, 1, 1},  {20, 133, 1, 1}, {21, 27, 0, 1},
        {61, 364, 0, 0}, {22, 59, 0, 1},  {23, 133, 0, 1}, {4, 25, 1, 0},   {5, 19, 1, 1},   {6, 25, 1, 1},
        {24, 27, 1, 1},  {25, 27, 1, 0},  {26, 27, 1, 0},  {27, 0, 1, 0},   {28, 94, 1, 1},  {8, 94, 0, 0},
        {29, 20, 1, 1},  {13, 59, 1, 1},  {30, 0, 1, 0},   {16, 67, 1, 1},  {31, 0, 1, 0},
    };
    FakeSetupHost host;
    NewProcess(host, ProcessPlacement);
    for (u32 i = 0; i < 29; i++) {
        const ProcessStep& s = CurrentProcess.StepTable[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.Kind, rows[i].Kind);
        EXPECT_EQ(s.TabLabelId, rows[i].Label);
        EXPECT_EQ(s.Use, rows[i].Use);
        EXPECT_EQ(s.HasTab, rows[i].HasTab);
    }
}

TEST(SetupDefaults, TextsAndShowPromptByKind) {
    // The three prompt columns are text ids, compared through Id. Kind 5 has no row because its
    // prompt depends on the process type; CameraSettingsByProcessType covers it.
    struct Row {
        u32 Kind, ShowPrompt, Prompt, BackPrompt, ActionPrompt;
    };
    // Prompt 0: left as the zeroed table had it.
    const Row rows[] = {
        {0, 1, 43, 0, 0},     {2, 1, 52, 0, 0},     {3, 1, 18, 108, 0},    {17, 1, 18, 108, 0},
        {4, 1, 127, 0, 0},    {6, 1, 29, 109, 165}, {7, 1, 32, 0, 0},      {8, 1, 34, 0, 166},
        {9, 0, 0, 0, 0},      {12, 1, 39, 131, 166}, {13, 1, 43, 0, 0},    {14, 1, 44, 0, 17},
        {15, 0, 0, 0, 0},     {16, 1, 47, 0, 0},    {18, 1, 55, 0, 0},     {19, 1, 57, 0, 57},
        {20, 1, 26, 158, 0},  {21, 1, 119, 0, 119}, {23, 1, 26, 158, 0},   {24, 1, 75, 0, 0},
        {25, 1, 72, 0, 0},    {26, 1, 44, 0, 17},   {31, 0, 0, 0, 0},      {61, 1, 365, 0, 366},
        {62, 1, 376, 0, 377}, {64, 0, 379, 0, 379}, {65, 1, 379, 0, 379},  {70, 1, 398, 0, 0},
        {75, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Kind);
        FakeSetupHost host;
        // Clearing the whole record for each row keeps the texts of the row before from passing as
        // defaults of this one.
        std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
        // The step has to be an element of CurrentProcess.StepTable and not a local copy, because
        // InitStep of some kinds also writes to the header or to other records of the table.
        ProcessStep& s = CurrentProcess.StepTable[3];
        s.Kind = r.Kind;
        SetupWizard::InitStep(&s);
        EXPECT_EQ(s.ShowPrompt, r.ShowPrompt);
        EXPECT_EQ(std::string(s.Prompt), r.Prompt ? Id(r.Prompt) : "");
        EXPECT_EQ(std::string(s.BackPrompt), r.BackPrompt ? Id(r.BackPrompt) : "");
        EXPECT_EQ(std::string(s.ActionPrompt), r.ActionPrompt ? Id(r.ActionPrompt) : "");
        EXPECT_TRUE(host.Traces.empty());
    }
}

TEST(SetupDefaults, HomeStepsTeachZeroAndTheOthersNoHeight) {
    const u32 home[] = {0, 1, 2, 3, 13, 16, 17, 18, 20, 22, 23, 31, 66, 69};
    // One host serves all kinds. The range includes kinds without defaults, such as 32, whose
    // traces pile up here and are not checked.
    FakeSetupHost host;
    for (u32 kind = 0; kind <= 75; kind++) {
        std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
        ProcessStep& s = CurrentProcess.StepTable[2];
        s.Kind = kind;
        // Starting from 3.0 forces InitStep to write the height: a home kind that left it alone
        // would not read 0.0.
        s.TaughtHeight = 3.0f;
        SetupWizard::InitStep(&s);
        const bool isHome = std::find(std::begin(home), std::end(home), kind) != std::end(home);
        EXPECT_EQ(s.TaughtHeight, isHome ? 0.0f : NoTaughtHeight) << kind;
    }
}

TEST(SetupDefaults, KindsWithoutDefaultsTraceAndKeepTheCommonOnes) {
    for (u32 kind : {32u, 46u, 60u, 67u, 73u, 76u}) {
        FakeSetupHost host;
        std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
        ProcessStep& s = CurrentProcess.StepTable[0];
        s.Kind = kind;
        // The label and the tab flag are preset to tell two outcomes apart: InitStep keeps the
        // label 7 but clears HasTab, so a step of an unknown kind gets no tab.
        s.TabLabelId = 7;
        s.HasTab = 1;
        SetupWizard::InitStep(&s);
        // This has to be an ASSERT, since the next line reads element 0 and must not run on an
        // empty list.
        ASSERT_EQ(host.Traces.size(), 1u);
        EXPECT_EQ(host.Traces[0], "InitStep: Bad step, ID=" + std::to_string(kind));
        EXPECT_EQ(s.Use, 1u);
        EXPECT_EQ(s.ShowPrompt, 1u);
        EXPECT_EQ(s.HasTab, 0u);
        EXPECT_EQ(s.TabLabelId, 7u);
        EXPECT_EQ(s.TaughtHeight, NoTaughtHeight);
    }
}

TEST(SetupDefaults, CameraSettingsByProcessType) {
    FakeSetupHost host;
    NewProcess(host, ProcessRemoval);
    // This is a reference into the global table, not a copy. After the placement build below it
    // would show record 5 of that process, so its checks have to come first.
    const ProcessStep& removal = CurrentProcess.StepTable[5];
    EXPECT_EQ(std::string(removal.Prompt), Id(24));
    EXPECT_EQ(removal.TopLampLevel, 0.5f);
    EXPECT_EQ(removal.BottomLampLevel, 0.5f);
    EXPECT_EQ(removal.CameraZoom, 8192.0f);
    EXPECT_EQ(removal.CameraFocus, 22528.0f);
    NewProcess(host, ProcessPlacement);
    // Record 16 of the placement template has kind 5, the same as record 5 of the removal
    // template, yet it gets text 101 instead of 24.
    EXPECT_EQ(std::string(CurrentProcess.StepTable[16].Prompt), Id(101));

    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    ProcessStep& feeder = CurrentProcess.StepTable[6];
    // The templates tested above do not hold this step at record 6, so it is set up by hand. Its
    // zoom is twice that of the removal camera step, with the same focus and top lamp level.
    feeder.Kind = FeederCameraSettings;
    SetupWizard::InitStep(&feeder);
    EXPECT_EQ(feeder.CameraZoom, 16384.0f);
    EXPECT_EQ(feeder.CameraFocus, 22528.0f);
    EXPECT_EQ(feeder.TopLampLevel, 0.5f);
}

TEST(SetupDefaults, RemovalStepsFeedTheProfileStep) {
    FakeSetupHost host;
    NewProcess(host, ProcessRemoval);
    // Record 13 is the profile step (kind 12) of the removal template. Values that earlier steps
    // put into it must survive its own defaults.
    const ProcessStep& profile = CurrentProcess.StepTable[13];
    // The vacuum-leakage step has no tab; its default still reaches the profile step.
    EXPECT_EQ(profile.VacuumThreshold, 0.5f);
    EXPECT_EQ(profile.LiftMethod, 0u);
    EXPECT_EQ(CurrentProcess.StepTable[11].HasTab, 0u);
    EXPECT_EQ(CurrentProcess.StepTable[11].Use, 0u);
    EXPECT_EQ(CurrentProcess.StepTable[8].HasTab, 0u);
    EXPECT_EQ(CurrentProcess.StepTable[8].Use, 0u);
    // Exactly one load per build, and for the profile record: a second one would mean that another
    // step also took itself for the profile.
    EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), "loadzones 13"), 1);
}

TEST(SetupDefaults, ProfileAndManualZones) {
    struct Zone {
        u32 Mode;
        f32 Preheat, Head;
    };
    const Zone profile[6] = {{0x0201, 317, 150}, {0x0202, 317, 200}, {0x0102, 280, 240},
                             {0x0102, 250, 265}, {0x0302, 20, 50},   {0x0302, 20, 500}};
    const Zone manual[6] = {{0x0201, 100, 150}, {0x0201, 150, 200}, {0x0201, 200, 250},
                            {0x0201, 250, 300}, {0x0201, 25, 100},  {0x0201, 350, 400}};
    // Record is the index of the profile step in that type's template: 13, 24 and 1. Adding or
    // removing a record ahead of it moves the index and this table with it.
    struct Case {
        u32 Type, Record;
        const Zone* Zones;
    };
    for (Case c : {Case{ProcessRemoval, 13, profile}, Case{ProcessPlacement, 24, profile}, Case{ProcessManual, 1, manual}}) {
        SCOPED_TRACE(c.Type);
        FakeSetupHost host;
        NewProcess(host, c.Type);
        const ProcessStep& s = CurrentProcess.StepTable[c.Record];
        for (u32 z = 0; z < 6; z++) {
            EXPECT_EQ(s.ZoneMode[z], c.Zones[z].Mode) << z;
            EXPECT_EQ(s.ZoneSetpoint[z].PreheatSetpoint, c.Zones[z].Preheat) << z;
            EXPECT_EQ(s.ZoneSetpoint[z].HeadSetpoint, c.Zones[z].Head) << z;
            EXPECT_EQ(s.ZoneDurationMs[z], 100000u) << z;
        }
        EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), "loadzones " + std::to_string(c.Record)), 1);
        // The new process's profile step is the one the run finds.
        EXPECT_EQ(FindProfileStep(CurrentProcess.StepTable), static_cast<i32>(c.Record));
    }
}

TEST(SetupDefaults, IdentificationTextsAreEmptiedAndPickupMethodReset) {
    FakeSetupHost host;
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    std::strcpy(CurrentProcess.Header.FileName, "old.torvik");
    std::strcpy(CurrentProcess.Header.ChipPackage, "BGA");
    // The same cup number is stored in the header and in step 1, so the checks below can show that
    // only the step's copy is emptied.
    std::strcpy(CurrentProcess.Header.CupPartNumber, "C1");
    ProcessStep* s = CurrentProcess.StepTable;
    s[0].Kind = ProcessInformation;
    s[1].Kind = AttachCupNozzle;
    std::strcpy(s[1].CupPartNumber, "C1");
    std::strcpy(s[1].NozzlePartNumber, "N1");
    s[2].Kind = PlaceFixture;
    s[3].PickupMethod = 2;
    // Only records 0 to 2 are initialised. The pickup method checked at the end is in record 3, so
    // it can be reset only by one of these calls reaching beyond its own record.
    for (int i = 0; i < 3; i++) SetupWizard::InitStep(&s[i]);
    EXPECT_STREQ(CurrentProcess.Header.FileName, "");
    EXPECT_STREQ(CurrentProcess.Header.ChipPackage, "");
    EXPECT_STREQ(CurrentProcess.Header.CupPartNumber, "C1");  // the cup page stores it again
    EXPECT_STREQ(s[1].CupPartNumber, "");
    EXPECT_STREQ(s[1].NozzlePartNumber, "");
    EXPECT_EQ(s[2].VacuumThreshold, 1.0f);
    EXPECT_EQ(s[3].PickupMethod, 0u);
}

TEST(SetupDefaults, StepsNearTheEndWriteNothingPastTheTable) {
    FakeSetupHost host;
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    ProcessRecord before;
    for (u32 kind : {10u, 11u, 18u}) {
        // Defaults meant for a later record have nowhere to go when the step is the last one,
        // index ProcessStepCount - 1.
        ProcessStep& last = CurrentProcess.StepTable[ProcessStepCount - 1];
        last.Kind = kind;
        // The snapshot is taken after Kind is set and again for each kind, so the changes from the
        // round before do not count as differences.
        std::memcpy(&before, &CurrentProcess, sizeof before);
        SetupWizard::InitStep(&last);
        // Only the last record itself changed.
        EXPECT_EQ(std::memcmp(&before, &CurrentProcess, sizeof before - sizeof(ProcessStep)), 0) << kind;
    }
}

// ---- The PICKUP METHOD rewrite ----------------------------------------------------------------

namespace {

// Keeps only the calls that change tabs and drops others, such as zone loads. Appends and
// "deletetabs" are kept so that a rewrite that rebuilt the tabs instead of relabelling them would
// show up in the comparison.
std::vector<std::string> Replaced(const FakeSetupHost& host) {
    std::vector<std::string> lines;
    for (const std::string& line : host.Log)
        if (line.rfind("replacetab ", 0) == 0 || line.rfind("appendtab ", 0) == 0 || line == "deletetabs")
            lines.push_back(line);
    return lines;
}

// A new placement process standing on its pickup page. The host is declared first, so it exists
// before the constructor body builds the table, and the log is then cleared so that only the
// rewrite's calls are seen.
struct PlacementPage {
    FakeSetupHost host;
    ProcessStep* page;
    PlacementPage() {
        std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
        SetupWizard::BuildStepTable(ProcessPlacement, 1);
        host.Log.clear();
        page = &CurrentProcess.StepTable[3];
        // Tab 3 belongs to record 3 because records 0 to 3 all have tabs. The two numberings part
        // only at record 5, which has none.
        SetupWizardState.CurrentTab = 3;
    }
    // Leaves the page with the given feeder flag and one radio. The earlier checks are cleared
    // first, or two radios would be on at once; the log is cleared so that Replaced reports this
    // call alone.
    void Leave(u32 feeder, SetupControl radio) {
        host.Log.clear();
        host.Checked.clear();
        host.Check(radio);
        SetupWizard::RewritePickupSteps(page, feeder);
    }
    // The seven records that the two arrangements exchange; the last index is 4 + 7 - 1 = 10.
    std::vector<i32> Records4To10() {
        std::vector<i32> kinds;
        for (u32 i = 4; i <= 10; i++) kinds.push_back(static_cast<i32>(CurrentProcess.StepTable[i].Kind));
        return kinds;
    }
    std::vector<u32> Use11To14() {
        std::vector<u32> use;
        for (u32 i = 11; i <= 14; i++) use.push_back(CurrentProcess.StepTable[i].Use);
        return use;
    }
};

}  // namespace

// The rewrite relabels existing tabs and adds or removes none, so both lists must give the same
// number of tabs, or the tabs behind record 10 would point at the wrong records.
TEST(SetupPickupRewrite, ArrangementsKeepTheTabCount) {
    for (const i32* list : {NoFeederPickupSteps, FeederPickupSteps}) {
        FakeSetupHost host;
        std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
        u32 tabs = 0;
        for (u32 i = 0; i < PickupArrangementSteps; i++) {
            ProcessStep& s = CurrentProcess.StepTable[4 + i];
            s.Kind = static_cast<u32>(list[i]);
            SetupWizard::InitStep(&s);
            tabs += s.HasTab;
        }
        EXPECT_EQ(tabs, 6u);
    }
    // A new placement process starts without feeder.
    PlacementPage p;
    // The list is a plain i32 array, so its length is given by hand; 7 has to agree with
    // PickupArrangementSteps.
    EXPECT_EQ(p.Records4To10(), std::vector<i32>(NoFeederPickupSteps, NoFeederPickupSteps + 7));
}

TEST(SetupPickupRewrite, FeederOnRewritesAndRelabelsThenStaysThenRestores) {
    PlacementPage p;
    p.Leave(1, SetupControl::Radio1);
    EXPECT_EQ(p.Records4To10(), (std::vector<i32>{17, 4, 70, 6, 71, 13, 17}));
    // The first number is the tab and the second the record it now shows. Record 5 (kind 4) has no
    // tab, so from tab 5 on the record is one ahead: tab 5 shows record 6 and tab 9 shows record
    // 10.
    const std::vector<std::string> relabel = {"replacetab 4 4",  "replacetab 5 6",  "replacetab 6 7",
                                              "replacetab 7 8",  "replacetab 8 9",  "replacetab 9 10"};
    EXPECT_EQ(Replaced(p.host), relabel);
    const u32 labels[] = {25, 19, 25, 27, 59, 25};
    const u32 records[] = {4, 6, 7, 8, 9, 10};
    for (int i = 0; i < 6; i++) EXPECT_EQ(CurrentProcess.StepTable[records[i]].TabLabelId, labels[i]);
    EXPECT_EQ(CurrentProcess.StepTable[6].CameraZoom, 16384.0f);

    // Left again with the same box: nothing is rewritten, the taught values stay.
    CurrentProcess.StepTable[8].TaughtHeight = 1.25f;
    // The rewrite must see that the arrangement already matches the box. Running InitStep again
    // would replace the taught 1.25 with NoTaughtHeight.
    p.Leave(1, SetupControl::Radio1);
    EXPECT_TRUE(Replaced(p.host).empty());
    EXPECT_EQ(CurrentProcess.StepTable[8].TaughtHeight, 1.25f);

    // Clearing the box restores the arrangement without feeder, with fresh defaults.
    p.Leave(0, SetupControl::Radio1);
    EXPECT_EQ(p.Records4To10(), (std::vector<i32>{17, 72, 68, 68, 19, 13, 20}));
    EXPECT_EQ(Replaced(p.host).size(), 6u);
    EXPECT_EQ(CurrentProcess.StepTable[8].TaughtHeight, NoTaughtHeight);
    EXPECT_EQ(CurrentProcess.StepTable[8].TabLabelId, 27u);
    // Record 5 has no tab in this arrangement either (kind 72), so the mapping of tabs to records
    // is the same both ways.
    EXPECT_EQ(CurrentProcess.StepTable[5].HasTab, 0u);
}

TEST(SetupPickupRewrite, MethodsSetPromptsAndTheFluxDipSteps) {
    struct Case {
        u32 Feeder;
        SetupControl Radio;
        u32 Method;
        u32 CameraPrompt, CameraBack, FluxPrompt, FluxBack;   // 0: not written
        std::vector<u32> Use11To14;
    };
    // Radio 1, 2 and 3 give method 0, 1 and 2, stored in record 8. Only method 2 switches on
    // records 11, 13 and 14; record 12 stays off in all five cases. With the feeder, the prompt of
    // record 4 is left alone.
    const Case cases[] = {
        {0, SetupControl::Radio1, 0, 402, 404, 0, 0, {0, 0, 0, 0}},
        {0, SetupControl::Radio2, 1, 403, 405, 0, 0, {0, 0, 0, 0}},
        {0, SetupControl::Radio3, 2, 402, 404, 54, 160, {1, 0, 1, 1}},
        {1, SetupControl::Radio1, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
        {1, SetupControl::Radio3, 2, 0, 0, 406, 407, {1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        // Puts both choices into one number: feeder with method 2 shows as 12.
        SCOPED_TRACE(c.Method + 10 * c.Feeder);
        PlacementPage p;
        // Flux dip first, so that every other choice must switch the steps off again.
        p.Leave(c.Feeder, SetupControl::Radio3);
        // None of the choices switches record 12 on, so it is set by hand to show that the rewrite
        // clears it.
        CurrentProcess.StepTable[12].Use = 1;
        // The markers survive only because the next Leave has the same feeder value. A changed one
        // would run InitStep on records 4 and 10 and overwrite them, and "not written" could no
        // longer be told from "written".
        std::strcpy(CurrentProcess.StepTable[4].Prompt, "before");
        std::strcpy(CurrentProcess.StepTable[10].Prompt, "before");
        p.Leave(c.Feeder, c.Radio);
        EXPECT_EQ(CurrentProcess.StepTable[8].PickupMethod, c.Method);
        EXPECT_EQ(p.Use11To14(), c.Use11To14);
        EXPECT_EQ(std::string(CurrentProcess.StepTable[4].Prompt), c.CameraPrompt ? Id(c.CameraPrompt) : "before");
        // The back prompts carry no marker, so they are compared only where the case expects one
        // to be written.
        if (c.CameraBack) {
            EXPECT_EQ(std::string(CurrentProcess.StepTable[4].BackPrompt), Id(c.CameraBack));
        }
        EXPECT_EQ(std::string(CurrentProcess.StepTable[10].Prompt), c.FluxPrompt ? Id(c.FluxPrompt) : "before");
        if (c.FluxBack) {
            EXPECT_EQ(std::string(CurrentProcess.StepTable[10].BackPrompt), Id(c.FluxBack));
        }
    }
}

// ---- The first page's choice --------------------------------------------------------------

TEST(SetupCreateProcess, RadiosChooseTheTemplate) {
    // Tabs is the length of that type's tab list in EveryTemplateGivesItsRecordsAndTabs: 13, 20
    // and 4.
    struct Case {
        SetupControl Radio;
        u32 Type, Tabs;
    };
    for (Case c : {Case{SetupControl::Radio1, 1, 13}, Case{SetupControl::Radio2, 2, 20}, Case{SetupControl::Radio6, 10, 4}}) {
        FakeSetupHost host;
        host.Check(c.Radio);
        SetupWizardState.OnFirstPage = 0;
        EXPECT_EQ(CreateProcessFromTemplate(), 1u);
        EXPECT_EQ(CurrentProcess.Header.Type, c.Type);
        EXPECT_EQ(TabRecords(host).size(), c.Tabs);
        EXPECT_EQ(host.ExistingOpen, 0u);
        EXPECT_EQ(host.Log.back(), "show 0 0 1");  // the tabs are shown last
        EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), "openfile"), 0);
        // The document of the process before is not saved beside the new one.
        EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), "forgetpdf"), 1);
    }
}

TEST(SetupCreateProcess, AFailedOpenKeepsTheFirstPage) {
    FakeSetupHost host;
    host.Check(SetupControl::Radio3);
    host.OpenResult = 0;
    SetupWizardState.OnFirstPage = 0;
    EXPECT_EQ(CreateProcessFromTemplate(), 0u);
    EXPECT_EQ(SetupWizardState.OnFirstPage, 1u);
    // The whole log is compared, so a "deletetabs" or any other call after the failed open would
    // fail the test: the tabs stay as they were.
    EXPECT_EQ(host.Log, std::vector<std::string>{"openfile"});
    EXPECT_EQ(host.ExistingOpen, 0u);
}

TEST(SetupCreateProcess, AnOpenedFileKeepsItsRecordsAndShowsItsProfile) {
    FakeSetupHost host;
    // A manual file whose Finish step lost its tab: records are kept as read.
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    SetupWizard::BuildStepTable(ProcessManual, 1);
    // Record 3 has a tab in the manual template, so tabs for records 0, 1 and 2 alone prove that
    // the flags come from the file and not from the template.
    CurrentProcess.StepTable[3].HasTab = 0;
    std::strcpy(CurrentProcess.StepTable[1].Prompt, "taught");
    std::memcpy(&host.OpenedFile, &CurrentProcess, sizeof CurrentProcess);
    // With the process zeroed and the log cleared, the records and tabs found later can come only
    // from the open, not from the build above.
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    host.Log.clear();

    host.Check(SetupControl::Radio3);
    host.OpenResult = 1;
    EXPECT_EQ(CreateProcessFromTemplate(), 1u);
    EXPECT_EQ(host.ExistingOpen, 1u);
    EXPECT_EQ(TabRecords(host), (std::vector<int>{0, 1, 2}));
    EXPECT_STREQ(CurrentProcess.StepTable[1].Prompt, "taught");
    EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), "loadzones 1"), 1);
    // Compares the record byte for byte: showing the tabs and loading the zones must not write to
    // an opened process.
    EXPECT_EQ(std::memcmp(&CurrentProcess, &host.OpenedFile, sizeof CurrentProcess), 0);
    EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), "forgetpdf"), 0);
}

TEST(SetupCreateProcess, AFileOfACalibrationRunIsNotOpenedForSetup) {
    FakeSetupHost host;
    // Opening succeeds here, but the file's type 6 has no template. The result is the same as for
    // a failed open, with one more call that reports the type and still no change to the tabs.
    host.OpenedFile.Header.Type = 6;
    host.Check(SetupControl::Radio3);
    host.OpenResult = 1;
    SetupWizardState.OnFirstPage = 0;
    EXPECT_EQ(CreateProcessFromTemplate(), 0u);
    EXPECT_EQ(SetupWizardState.OnFirstPage, 1u);
    EXPECT_EQ(host.Log, (std::vector<std::string>{"openfile", "notemplate 6"}));
    EXPECT_EQ(host.ExistingOpen, 0u);
}

TEST(SetupCreateProcess, TheProfileSearchStopsAtFinish) {
    FakeSetupHost host;
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    CurrentProcess.StepTable[4].Kind = Finish;
    // A nonzero duration in the first zone is enough to mark a profile. Record 6 lies behind the
    // Finish at record 4, so it must not be found, while record 2 below lies ahead of it.
    CurrentProcess.StepTable[6].ZoneDurationMs[0] = 1000;
    EXPECT_EQ(SetupWizard::FirstProfileBeforeFinish(), nullptr);
    CurrentProcess.StepTable[2].ZoneDurationMs[0] = 1000;
    EXPECT_EQ(SetupWizard::FirstProfileBeforeFinish(), &CurrentProcess.StepTable[2]);
}
