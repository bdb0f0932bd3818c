// Calibration procedures: each type's step list, tabs and header as built, the page defaults of
// every kind, the calibration profiles and the intro pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "process/calibration_procedures.h"
#include "tests/unit/calibration_wizard_host.h"
#include "tests/unit/setup_wizard_host.h"

namespace {

// Records what the defaults ask of the program; a text loads as "#<id>". The kinds shared with
// Process Setup take its defaults, through its own (fake) window.
struct FakeHost : FakeCalHost {
    // The base class constructor has already registered this host with the wizard before this
    // member exists, so nothing in the base may call through to the Process Setup fake while it is
    // being built.
    FakeSetupHost setup;
    // These two names refer to the base's own vectors, so tabs the wizard appends through the base
    // show up here at once. Because they are references, a copied FakeHost would still refer to
    // the original's vectors; keep it in place and pass it by reference.
    std::vector<ProcessStep*>& tabs = Tabs;
    std::vector<std::string>& traces = Traces;
    std::vector<u32> loadedZones;   // kinds
    u32 repaints = 0, deletes = 0;
    // Replaces the base's version, which logs the record number. The kind is kept instead because
    // InitKind works on a step outside CurrentProcess, where a record number would mean nothing.
    void LoadZones(ProcessStep* step) override { loadedZones.push_back(step->Kind); }
    void RepaintProfileWindow() override { repaints++; }
    // Clearing the list is the base's job, but this override replaces the base's version and so
    // has to do it too. Without it a second build on the same host would append to the old tabs.
    void DeleteCalStepTabs() override {
        deletes++;
        Tabs.clear();
    }
};

// Building happens in the constructor, so a test only has to name a type and look at the result.
// The table itself is the global CurrentProcess and outlives this object, while the tabs and
// counters go with the host. The host's destructor also unregisters it from the wizard.
struct Built {
    FakeHost host;
    u32 tabCount = 0;
    explicit Built(u32 type) {
        // A table left by an earlier process must not show through.
        std::memset(&CurrentProcess, 0xA5, sizeof CurrentProcess);
        CalWizard::SetHost(&host);
        tabCount = CalWizard::BuildCalibrationTable(type);
    }
};

// The two lists differ in length because a record without a page has no label here. Type 6 has 14
// kinds but 12 labels, since kinds 4 and 31 get no tab.
struct ProcedureCase {
    u32 type;
    std::vector<u32> kinds;
    std::vector<u32> tabLabels;   // of the pages, in tab order
};

// The order of kinds is the order of records in the table, so changing a step list in the program
// means changing both columns here. Repeated kinds are meant: type 3 has kind 3 at records 7 and
// 14, and each gets its own tab.
const ProcedureCase Procedures[] = {
    {3,
     {0, 32, 39, 34, 33, 41, 42, 3, 36, 35, 37, 6, 24, 45, 3, 67, 6, 46, 47, 31},
     {33, 312, 350, 313, 25, 305, 306, 25, 40, 314, 315, 25, 27, 59, 25, 40, 25, 67, 67}},
    {4, {0, 6, 58, 54, 55, 56, 46, 47, 31}, {33, 25, 353, 346, 347, 348, 67, 67}},
    {5, {0, 6, 57, 53, 46, 47, 31}, {33, 25, 351, 341, 67, 67}},
    {6,
     {0, 6, 50, 3, 4, 38, 6, 28, 51, 59, 45, 46, 47, 31},
     {33, 25, 355, 25, 314, 25, 94, 338, 20, 59, 67, 67}},
    {7, {0, 6, 49, 52, 60, 46, 47, 31}, {33, 25, 334, 340, 20, 67, 67}},
    {8, {0, 32, 45, 46, 47, 31}, {33, 312, 59, 67, 67}},
    {9, {0, 32, 40, 33, 44, 45, 14, 46, 47, 31}, {33, 312, 361, 25, 363, 59, 27, 67, 67}},
};

TEST(CalibrationProcedures, EachTypeBuildsItsListTabsAndHeader) {
    // Cleared with memset rather than an initializer because it is compared with memcmp below,
    // which also looks at any padding between the fields.
    ProcessStep zero;
    std::memset(&zero, 0, sizeof zero);
    for (const ProcedureCase& c : Procedures) {
        SCOPED_TRACE(c.type);
        Built b(c.type);
        // The old tabs are deleted once for each build, before the new ones are appended; a later
        // deletion would leave the tab list empty.
        EXPECT_EQ(1u, b.host.deletes);
        EXPECT_EQ(c.type, CurrentProcess.Header.Type);
        EXPECT_EQ(2, CurrentProcess.Header.Version);
        EXPECT_EQ(1, CurrentProcess.Header.VersionMinor);
        EXPECT_EQ('\0', CurrentProcess.Header.FileName[0]);
        EXPECT_EQ('\0', CurrentProcess.Header.PcbDescription[0]);
        for (u32 i = 0; i < c.kinds.size(); i++) EXPECT_EQ(c.kinds[i], CurrentProcess.StepTable[i].Kind) << i;
        // Built fills the table with 0xA5 first, so a zero record here proves that the builder
        // cleared it. For type 5, with 7 kinds, this checks record 7 and everything after it.
        for (u32 i = c.kinds.size(); i < ProcessStepCount; i++)
            EXPECT_EQ(0, std::memcmp(&zero, &CurrentProcess.StepTable[i], sizeof zero)) << "record " << i;

        // These two stop the test on a mismatch, because the loops below index the labels by tab
        // number and the last check reads the tab before the last.
        ASSERT_EQ(c.tabLabels.size(), b.tabCount);
        ASSERT_EQ(c.tabLabels.size(), b.host.tabs.size());
        for (u32 t = 0; t < b.host.tabs.size(); t++) {
            EXPECT_EQ(c.tabLabels[t], b.host.tabs[t]->TabLabelId) << "tab " << t;
            EXPECT_EQ(1u, b.host.tabs[t]->HasTab);
        }
        // Tabs in record order, skipping only the records without one; the last is the end page.
        for (u32 t = 1; t < b.host.tabs.size(); t++) EXPECT_LT(b.host.tabs[t - 1], b.host.tabs[t]);
        // The closing record, kind 31, comes after this page in the table but has no tab, so the
        // last tab is the record before it.
        EXPECT_EQ(CalEnd, b.host.tabs.back()->Kind);
        EXPECT_EQ(CalFinish, b.host.tabs[b.host.tabs.size() - 2]->Kind);
        // InitStep writes a trace for a kind it has no defaults for, so an empty list shows that
        // the kinds used by this type are all known to it.
        EXPECT_TRUE(b.host.traces.empty());
    }
}

TEST(CalibrationProcedures, OpticalAndHeadTemperatureTabCounts) {
    // Only InitializeCamera and EndProcess are records without a page.
    EXPECT_EQ(19u, Built(CalibrationOptical).tabCount);
    // Kept in a variable because its table is read below. The temporary used for the optical count
    // has been destroyed by now and took its host registration with it, so this one registers
    // afresh.
    Built head(CalibrationTempReflowHead);
    EXPECT_EQ(12u, head.tabCount);
    EXPECT_EQ(0u, CurrentProcess.StepTable[4].HasTab);
    EXPECT_EQ(0u, CurrentProcess.StepTable[13].HasTab);
}

TEST(CalibrationProcedures, NoListForOtherTypes) {
    for (u32 type : {0u, 1u, 2u, 10u, 11u}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(nullptr, FindCalibrationStepList(type));
        EXPECT_EQ(nullptr, FindCalibrationIntro(type));
        // Building an unknown type must be harmless: it reports no tabs instead of failing.
        Built b(type);
        EXPECT_EQ(0u, b.tabCount);
        EXPECT_TRUE(b.host.tabs.empty());
    }
    // A list ends at its first negative kind. Its length without that end mark must fit the
    // declared maximum; the optical list, with 20 records, is the longest of those checked above.
    for (const CalibrationStepList& list : CalibrationStepLists) {
        u32 n = 0;
        while (list.Kinds[n] >= 0) n++;
        EXPECT_LE(n, static_cast<u32>(CalibrationLongestList));
    }
}

TEST(CalibrationProcedures, IntroPages) {
    struct Row { u32 type, prompt, profileWindow, radios; };
    const Row rows[] = {{3, 320, 0, 0}, {4, 328, 0, 0}, {5, 328, 0, 1}, {6, 329, 1, 1},
                        {7, 329, 1, 1}, {8, 329, 1, 0}, {9, 359, 0, 0}};
    // The two flags are independent: type 5 has the radio buttons without the profile window, and
    // type 8 the window without the buttons.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const CalibrationIntro* intro = FindCalibrationIntro(r.type);
        ASSERT_NE(nullptr, intro);
        EXPECT_EQ(r.prompt, intro->PromptId);
        EXPECT_EQ(r.profileWindow, intro->ShowsProfileWindow);
        EXPECT_EQ(r.radios, intro->PreheaterRadios);
    }
}

// Runs InitStep on a single cleared step, outside the table. Since the step starts as zeros, a
// field that InitStep leaves alone reads as 0 or as an empty text. The step comes back by value,
// so it stays valid after the host is gone.
ProcessStep InitKind(FakeHost& host, u32 kind) {
    ProcessStep step;
    std::memset(&step, 0, sizeof step);
    step.Kind = kind;
    CalWizard::SetHost(&host);
    CalWizard::InitStep(&step);
    return step;
}

TEST(CalibrationProcedures, PageDefaultsOfEveryKind) {
    // The height of a page that starts with no height of its own. It is slightly below zero so
    // that it can be told from a real 0.0, and it must be the same float constant as the program's
    // because the comparison is exact.
    constexpr f32 None = -0.0001f;
    struct Row {
        u32 kind, tab, hasTab;
        f32 height;
        f32 top, bottom, zoom, focus;   // all 0 where the kind sets no camera
    };
    // Label and tab flag are checked separately because one doesn't imply the other: kind 4 has
    // label 25 and still no tab.
    const Row rows[] = {
        {0, 33, 1, 0.0f, 0, 0, 0, 0},       {3, 25, 1, 0.0f, 0, 0, 0, 0},
        {4, 25, 0, None, 0, 0, 0, 0},       {6, 25, 1, None, 0, 0, 0, 0},
        {33, 25, 1, None, 0, 0, 0, 0},      {14, 27, 1, None, 0, 0, 0, 0},
        {24, 27, 1, None, 0, 0, 0, 0},      {28, 94, 1, None, 0, 0, 0, 0},
        {31, 0, 0, 0.0f, 0, 0, 0, 0},       {32, 312, 1, 0.0f, 0, 0, 0, 0},
        {34, 313, 1, None, 0.5f, 0.5f, 8192, 22528}, {35, 314, 1, None, 0.5f, 0.5f, 8192, 22528},
        {38, 314, 1, None, 0.5f, 0.5f, 8192, 22528}, {36, 40, 1, None, 0.5f, 0.5f, 8192, 22528},
        {67, 40, 1, None, 0.5f, 0.5f, 8192, 22528},  {37, 315, 1, None, 0.5f, 0.5f, 8192, 22528},
        {39, 350, 1, None, 0.0f, 1.0f, 16384, 4096}, {40, 361, 1, None, 0.5f, 0.5f, 8192, 22528},
        {41, 305, 1, 0.0f, 0, 0, 0, 0},     {42, 306, 1, 0.0f, 0, 0, 0, 0},
        {44, 363, 1, 0.0f, 0, 0, 0, 0},     {45, 59, 1, 0.0f, 0, 0, 0, 0},
        {46, 67, 1, 0.0f, 0, 0, 0, 0},      {47, 67, 1, 0.0f, 0, 0, 0, 0},
        {49, 334, 1, 0.0f, 0, 0, 0, 0},     {50, 355, 1, 0.0f, 0, 0, 0, 0},
        {51, 338, 1, None, 0, 0, 0, 0},     {52, 340, 1, None, 0, 0, 0, 0},
        {53, 341, 1, 0.0f, 0, 0, 0, 0},     {54, 346, 1, 0.0f, 0, 0, 0, 0},
        {55, 347, 1, 0.0f, 0, 0, 0, 0},     {56, 348, 1, 0.0f, 0, 0, 0, 0},
        {57, 351, 1, 0.0f, 0, 0, 0, 0},     {58, 353, 1, 0.0f, 0, 0, 0, 0},
        {59, 20, 1, None, 0, 0, 0, 0},      {60, 20, 1, None, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        FakeHost host;
        ProcessStep s = InitKind(host, r.kind);
        EXPECT_EQ(r.tab, s.TabLabelId);
        EXPECT_EQ(r.hasTab, s.HasTab);
        EXPECT_EQ(r.height, s.TaughtHeight);
        EXPECT_EQ(1u, s.Use);
        EXPECT_EQ(r.top, s.TopLampLevel);
        EXPECT_EQ(r.bottom, s.BottomLampLevel);
        EXPECT_EQ(r.zoom, s.CameraZoom);
        EXPECT_EQ(r.focus, s.CameraFocus);
        EXPECT_TRUE(host.traces.empty());
    }
}

TEST(CalibrationProcedures, SharedKindsKeepTheProcessSetupTexts) {
    struct Row { u32 kind, showPrompt; const char *prompt, *back, *action; };
    // The number in a text is the id that was asked for, so "#43" means text 43 was loaded. An
    // empty string means that no text was loaded into that field.
    const Row rows[] = {{0, 1, "#43", "", ""},   {3, 1, "#18", "#108", ""}, {4, 1, "#127", "", ""},
                        {6, 1, "#29", "#109", "#165"}, {14, 1, "#44", "", "#17"}, {24, 1, "#75", "", ""},
                        {28, 1, "#32", "", ""},  {31, 0, "", "", ""},       {45, 1, "", "", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        FakeHost host;
        ProcessStep s = InitKind(host, r.kind);
        EXPECT_EQ(r.showPrompt, s.ShowPrompt);
        EXPECT_STREQ(r.prompt, s.Prompt);
        EXPECT_STREQ(r.back, s.BackPrompt);
        EXPECT_STREQ(r.action, s.ActionPrompt);
    }
}

TEST(CalibrationProcedures, KindsWithoutDefaultsKeepTheCommonOnesAndTrace) {
    // InitStep first sets the values common to all kinds and only then looks at the kind, so an
    // unknown one still comes out usable, but without a tab or label.
    for (u32 kind : {43u, 48u, 73u}) {
        FakeHost host;
        ProcessStep s = InitKind(host, kind);
        EXPECT_EQ(1u, s.Use);
        EXPECT_EQ(1u, s.ShowPrompt);
        EXPECT_EQ(0u, s.HasTab);
        EXPECT_EQ(-0.0001f, s.TaughtHeight);
        EXPECT_EQ(0u, s.TabLabelId);
        ASSERT_EQ(1u, host.traces.size());
        EXPECT_EQ("InitStep: Bad step, ID=" + std::to_string(kind), host.traces[0]);
    }
}

TEST(CalibrationProcedures, CalibrationProfiles) {
    struct Zone { u32 mode; f32 preheat, head; u32 ms; };
    struct Row { u32 kind; u32 sendsZones; Zone zones[6]; };
    // The fifth zone is the odd one out in each profile: it drops the head to 100 and lasts 499999
    // ms, while the sixth goes on to the highest set point.
    const Row rows[] = {
        {51, 0, {{0x202, -300, 150, 350000}, {0x202, -300, 200, 350000}, {0x202, -300, 250, 350000},
                 {0x202, -300, 300, 350000}, {0x202, -300, 100, 499999}, {0x201, -300, 400, 350000}}},
        {52, 1, {{0x200, 100, -300, 500000}, {0x200, 150, -300, 500000}, {0x200, 200, -300, 500000},
                 {0x200, 250, -300, 500000}, {0x200, -300, 100, 499999}, {0x201, 350, -300, 500000}}},
        {59, 1, {{0x202, 0, 150, 350000}, {0x202, 0, 200, 350000}, {0x202, 0, 250, 350000},
                 {0x202, 0, 300, 350000}, {0x202, 25, 100, 499999}, {0x202, 0, 400, 350000}}},
        {60, 1, {{0x202, 100, -300, 500000}, {0x202, 150, -300, 500000}, {0x202, 200, -300, 500000},
                 {0x202, 250, -300, 500000}, {0x202, 25, 100, 499999}, {0x202, 350, -300, 500000}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        FakeHost host;
        ProcessStep s = InitKind(host, r.kind);
        for (u32 z = 0; z < 6; z++) {
            EXPECT_EQ(r.zones[z].mode, s.ZoneMode[z]) << z;
            EXPECT_EQ(r.zones[z].preheat, s.ZoneSetpoint[z].PreheatSetpoint) << z;
            EXPECT_EQ(r.zones[z].head, s.ZoneSetpoint[z].HeadSetpoint) << z;
            EXPECT_EQ(r.zones[z].ms, s.ZoneDurationMs[z]) << z;
        }
        EXPECT_STREQ("#39", s.Prompt);
        EXPECT_STREQ("#131", s.BackPrompt);
        // Kind 51 is the exception: it fills in its zones and repaints, but doesn't send them, so
        // its list of loads must be empty.
        EXPECT_EQ(r.sendsZones ? std::vector<u32>{r.kind} : std::vector<u32>{}, host.loadedZones);
        EXPECT_EQ(1u, host.repaints);
    }
    // No other page touches the profile window.
    FakeHost host;
    // A fresh host is needed, since the counters of the ones above already hold their own loads
    // and repaints.
    InitKind(host, CalFlowReflowHigh);
    EXPECT_TRUE(host.loadedZones.empty());
    EXPECT_EQ(0u, host.repaints);
}

}  // namespace
