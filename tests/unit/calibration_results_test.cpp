// Calibration results: the flow pages' levels in the record and on the label, the zone
// adjustments of the temperature calibrations and the correctors made from them, and the
// Optical procedure's camera settings.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "process/calibration_procedures.h"
#include "process/calibration_results.h"
#include "tests/unit/calibration_wizard_host.h"
#include "tests/unit/setup_wizard_host.h"

namespace {
// The tests here do not touch this object; those that need a record build their own and pass it
// in. The namespace closes after it because the getter below needs external linkage to be found by
// the code under test.
HardwareSettingsObject ProgramRecord;
}

// The correctors' Load takes the program's record; here it is this test's own.
HardwareSettingsObject* GetHardwareSettings() { return &ProgramRecord; }

namespace {

// Returned by value, so a test may change its record freely without affecting the next one.
HardwareSettingsObject DefaultRecord() {
    HardwareSettingsObject hw;
    hw.ApplyHardwareDefaults();
    return hw;
}

// Byte offsets of the record that differ.
std::vector<u32> ChangedBytes(const HardwareSettingsObject& before, const HardwareSettingsObject& after) {
    // Works on the raw bytes rather than on named fields, so a store that also writes a
    // neighbouring field is caught. The offsets expected in this file therefore depend on the
    // layout of HardwareSettings.
    std::vector<u32> changed;
    const u8* a = reinterpret_cast<const u8*>(&before.Record);
    const u8* b = reinterpret_cast<const u8*>(&after.Record);
    for (u32 i = 0; i < sizeof(HardwareSettings); i++)
        if (a[i] != b[i]) changed.push_back(i);
    return changed;
}

// The first three members are the arguments of FindCalFlowSetting; output is the analog output it
// must name, and byte the offset in the record where the level must land.
struct FlowCase {
    u32 kind, preheater, mains;
    u32 output;
    u32 byte;
};
// For the preheater, mains makes no difference: both rows with preheater 0 give output 3 and byte
// 18. For the reflow pages it chooses the set of bytes: Low goes to 6 with mains 1 and to 9 with
// mains 0.
const FlowCase FlowPages[] = {
    {CalFlowPreheater, 0, 0, 3, 18},    {CalFlowPreheater, 1, 0, 4, 6},
    {CalFlowPreheater, 0, 1, 3, 18},    {CalFlowReflowLow, 0, 1, 2, 6},
    {CalFlowReflowMedium, 1, 1, 2, 7},  {CalFlowReflowHigh, 0, 1, 2, 8},
    {CalFlowReflowLow, 1, 0, 2, 9},     {CalFlowReflowMedium, 0, 0, 2, 10},
    {CalFlowReflowHigh, 0, 0, 2, 11},
};

TEST(CalibrationResults, EachFlowPageDrivesItsBlowerAndWritesOnlyItsByte) {
    for (const FlowCase& c : FlowPages) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " preheater " << c.preheater << " mains " << c.mains);
        CalFlowSetting setting;
        // Fatal on failure, because the rest of the loop uses the setting that this call fills in.
        ASSERT_EQ(1u, FindCalFlowSetting(c.kind, c.preheater, c.mains, &setting));
        EXPECT_EQ(c.output, setting.AnalogOutput);
        HardwareSettingsObject hw = DefaultRecord();
        const HardwareSettingsObject before = hw;
        // Position 37 comes back as the level 0.37, is stored as byte 37 and is read again as 37.
        // The defaults must not already hold 37 at any of these offsets, or ChangedBytes would
        // report no change.
        EXPECT_FLOAT_EQ(0.37f, StoreFlowPosition(hw, setting, 37));
        EXPECT_EQ(std::vector<u32>{c.byte}, ChangedBytes(before, hw));
        EXPECT_EQ(37, reinterpret_cast<const u8*>(&hw.Record)[c.byte]);
        EXPECT_EQ(37u, LoadFlowPosition(hw, setting));
    }
    CalFlowSetting setting;
    // For a page that sets no flow the result must be 0.
    for (u32 kind : {CalTempReflowHead, CalFixtureFlowReflow, CalFinish})
        EXPECT_EQ(0u, FindCalFlowSetting(kind, 0, 0, &setting));
}

// Both settings lie at byte 6 of the record, as the table above shows, so 42 stored through one
// must be read through the other. Moving either of them alone breaks this.
TEST(CalibrationResults, ReflowLowOnTheAltSetIsTheSmallPreheaterFlow) {
    HardwareSettingsObject hw = DefaultRecord();
    CalFlowSetting low, small;
    FindCalFlowSetting(CalFlowReflowLow, 0, 1, &low);
    FindCalFlowSetting(CalFlowPreheater, 1, 0, &small);
    StoreFlowPosition(hw, low, 42);
    EXPECT_EQ(42u, LoadFlowPosition(hw, small));
}

TEST(CalibrationResults, ShownAndStoredFlowAgreeAtEveryPosition) {
    // 53 and 59 are positions whose level, a float of position / 100, lies just below the
    // percentage: a truncated read-back showed them one low.
    EXPECT_EQ(53u, FlowPercent(0.53f));
    // Level times 100 has to be rounded: the float nearest 0.59 may give slightly less than 59,
    // which a plain cast would turn into 58.
    EXPECT_EQ(59u, FlowPercent(0.59f));
    for (const FlowCase& c : FlowPages) {
        CalFlowSetting setting;
        FindCalFlowSetting(c.kind, c.preheater, c.mains, &setting);
        HardwareSettingsObject hw = DefaultRecord();
        // Below the least heating air a position stores that least.
        StoreFlowPosition(hw, setting, 5);
        // Holds only while the least heating air is not below 5; a lower limit would need a
        // smaller position in the store above.
        ASSERT_EQ(kMinHeatingAirflowPercent, reinterpret_cast<const u8*>(&hw.Record)[c.byte]);
        // Starts at the least heating air, since below it the stored byte differs from the
        // position on purpose.
        for (u32 position = kMinHeatingAirflowPercent; position <= 100; position++) {
            StoreFlowPosition(hw, setting, position);
            ASSERT_EQ(position, reinterpret_cast<const u8*>(&hw.Record)[c.byte]) << position;
            ASSERT_EQ(position, LoadFlowPosition(hw, setting)) << position;
            // Showing the page again and leaving it unmoved stores the same byte.
            StoreFlowPosition(hw, setting, LoadFlowPosition(hw, setting));
            // Loading and storing in turn must be stable; a loss of one percent in each round
            // would let the setting creep down every time the page is opened.
            ASSERT_EQ(position, reinterpret_cast<const u8*>(&hw.Record)[c.byte]) << position;
        }
    }
}

TEST(CalibrationResults, FlowPercentOfLevelsOutsideTheRange) {
    EXPECT_EQ(0u, FlowPercent(-0.2f));
    EXPECT_EQ(100u, FlowPercent(1.5f));
    // NaN compares false with everything, so it can slip through a clamp made of simple
    // comparisons, and converting it to an integer is undefined.
    EXPECT_EQ(0u, FlowPercent(std::numeric_limits<f32>::quiet_NaN()));
    // A byte above 100 reads as a full level.
    HardwareSettingsObject hw = DefaultRecord();
    // Written straight into the record, because StoreFlowPosition is not the way under test here.
    // It is the field that the Reflow High page with mains 0 reads.
    hw.Record.TopAirflowHigh = 150;
    CalFlowSetting high;
    FindCalFlowSetting(CalFlowReflowHigh, 0, 0, &high);
    EXPECT_EQ(100u, LoadFlowPosition(hw, high));
    // The level is capped as well: 250 gives 1.0, not 2.5.
    EXPECT_FLOAT_EQ(1.0f, FlowLevel(250));
}

// CalFlowPageSaves sees only the kind of a page, not its place in a list. The loop over all lists
// checks that the two agree: a list with a saving kind ahead of its last flow page, or ending its
// flow pages with another kind, fails.
TEST(CalibrationResults, OnlyTheLastFlowPageOfAListSaves) {
    EXPECT_EQ(1u, CalFlowPageSaves(CalFlowPreheater));
    EXPECT_EQ(1u, CalFlowPageSaves(CalFlowReflowHigh));
    EXPECT_EQ(0u, CalFlowPageSaves(CalFlowReflowLow));
    EXPECT_EQ(0u, CalFlowPageSaves(CalFlowReflowMedium));
    for (const CalibrationStepList& list : CalibrationStepLists) {
        // Stays -1 for a list without flow pages; no index equals it, so every page of such a list
        // is expected not to save.
        i32 lastFlow = -1;
        for (i32 i = 0; list.Kinds[i] >= 0; i++) {
            CalFlowSetting setting;
            // Preheater and mains are 0 because only whether a setting exists matters here, not
            // which one.
            if (FindCalFlowSetting(static_cast<u32>(list.Kinds[i]), 0, 0, &setting)) lastFlow = i;
        }
        for (i32 i = 0; list.Kinds[i] >= 0; i++)
            EXPECT_EQ(i == lastFlow ? 1u : 0u, CalFlowPageSaves(static_cast<u32>(list.Kinds[i])))
                << "type " << list.Type << " record " << i;
    }
}

TEST(CalibrationResults, PercentLabel) {
    struct Row { u32 value; const char* text; };
    // The number is padded to three places, so the label keeps its width of five characters from 0
    // to 100.
    const Row rows[] = {{5, "  5 %"}, {53, " 53 %"}, {100, "100 %"}, {0, "  0 %"}};
    for (const Row& r : rows) {
        char text[16];
        FormatPercentValue(text, sizeof text, r.value);
        EXPECT_STREQ(r.text, text);
    }
}

TEST(CalibrationResults, TemperatureResultsGoToTheHeadAndTheChosenPreheater) {
    // One value in this row and two in the next lie outside the limits on purpose: 250 must be
    // stored as 200, -130 as -125 and 126 as 125.
    const i32 reflow[4] = {12, 0, 250, 7};
    const i32 preheat[4] = {-130, 4, -9, 126};
    struct Row { u32 preheaterType; u32 firstByte; };
    // The type picks the preheater's four bytes: 19 to 22 for type 0, 28 to 31 for type 1. The
    // head's bytes 12 to 15 are the same for both.
    for (const Row r : {Row{0, 19}, Row{1, 28}}) {
        SCOPED_TRACE(r.preheaterType);
        HardwareSettingsObject hw = DefaultRecord();
        // Opposite signs for the two preheaters, so that a result written to the wrong one, or a
        // reset to 0, shows in the last check.
        hw.SetLargeBottomZoneAdjustSoak(33);
        hw.SetSmallBottomZoneAdjustSoak(-33);
        hw.SetTopZoneAdjustSoak(50);
        const HardwareSettingsObject before = hw;
        StoreCalTemperatureResults(hw, reflow, preheat, r.preheaterType);
        const u8* bytes = reinterpret_cast<const u8*>(&hw.Record);
        // The head's adjustments are read as unsigned bytes, since 200 does not fit a signed one;
        // the preheater's below are signed.
        const u8 head[4] = {12, 0, 200, 7};
        for (u32 z = 0; z < 4; z++) EXPECT_EQ(head[z], bytes[12 + z]) << z;
        const int8_t pre[4] = {-125, 4, -9, 125};
        for (u32 z = 0; z < 4; z++) EXPECT_EQ(pre[z], static_cast<int8_t>(bytes[r.firstByte + z])) << z;
        // The other preheater's adjustments stay.
        for (u32 i : ChangedBytes(before, hw))
            EXPECT_TRUE((i >= 12 && i < 16) || (i >= r.firstByte && i < r.firstByte + 4)) << "byte " << i;
        // Type 0 calibrates the large preheater, so the small one must still have its -33; with
        // type 1 the large one must keep 33.
        EXPECT_EQ(r.preheaterType == 0 ? -33 : 33,
                  r.preheaterType == 0 ? hw.GetSmallBottomZoneAdjustSoak() : hw.GetLargeBottomZoneAdjustSoak());
    }
}

TEST(CalibrationResults, CorrectorsReloadedFromTheStoredResults) {
    HardwareSettingsObject hw = DefaultRecord();
    const i32 reflow[4] = {20, 10, 5, 0};
    const i32 preheat[4] = {-10, 0, 6, 8};
    // Type 1 puts the preheat values into the small preheater's bytes, which is why only small and
    // refl are expected to correct anything below.
    StoreCalTemperatureResults(hw, reflow, preheat, 1);
    CLPrehCorr large;
    CSPrehCorr small;
    CReflCorr refl;
    ReloadCalCorrectors(hw, large, small, refl);
    EXPECT_EQ(5, refl.count);
    // The next profile asks the loops for the corrected set points.
    EXPECT_FLOAT_EQ(170.0f, refl.MapNominalToActual(150.0f));
    // Each adjustment is added at its own nominal temperature: 150 + 20 = 170 above and 200 + 10 =
    // 210 here. For the small preheater, 100 - 10 = 90 and 250 + 8 = 258. The order of the values
    // in the arrays therefore matters.
    EXPECT_FLOAT_EQ(210.0f, refl.MapNominalToActual(200.0f));
    EXPECT_FLOAT_EQ(90.0f, small.MapNominalToActualLimited(100.0f));
    EXPECT_FLOAT_EQ(258.0f, small.MapNominalToActualLimited(250.0f));
    // The large preheater was not calibrated: still the identity.
    EXPECT_FLOAT_EQ(150.0f, large.MapNominalToActual(150.0f));
}

TEST(CalibrationResults, OpticalSettingsReachEveryPageOfAnOpticalCalibrationOnly) {
    for (u32 type : {CalibrationOptical, CalibrationHeadAlignment, CalibrationTempReflowHead}) {
        SCOPED_TRACE(type);
        struct Host : FakeCalHost {
            FakeSetupHost setup;
            std::vector<ProcessStep*>& tabs = Tabs;
        } host;
        // Set again in every round, before the table is built, because the host of the previous
        // round has gone out of scope.
        CalWizard::SetHost(&host);
        CalWizard::BuildCalibrationTable(type);
        const ProcessRecord built = CurrentProcess;
        ProcessStep* page = host.tabs[2];
        page->TopLampLevel = 0.25f;
        page->BottomLampLevel = 0.75f;
        page->CameraZoom = 1234;
        page->CameraFocus = 5678;
        // Taken after the page was edited and before the copy, so that the comparison below sees
        // only what CopyOpticalSettings itself changes. For the types other than Optical that must
        // be nothing in the whole record.
        const ProcessRecord edited = CurrentProcess;
        CopyOpticalSettings(page, host.tabs.data(), static_cast<u32>(host.tabs.size()), type);
        if (type != CalibrationOptical) {
            EXPECT_EQ(0, std::memcmp(&edited, &CurrentProcess, sizeof CurrentProcess));
            continue;
        }
        // The loop includes the page the settings came from, which must keep its own values.
        for (ProcessStep* s : host.tabs) {
            EXPECT_EQ(0.25f, s->TopLampLevel);
            EXPECT_EQ(0.75f, s->BottomLampLevel);
            EXPECT_EQ(1234.0f, s->CameraZoom);
            EXPECT_EQ(5678.0f, s->CameraFocus);
        }
        // Records without a page keep theirs.
        EXPECT_EQ(built.StepTable[19].CameraZoom, CurrentProcess.StepTable[19].CameraZoom);
    }
}

TEST(CalibrationResults, ProceduresWithoutRecordResultsHaveNoResultPages) {
    // Thermo Couples, Optical and Head Alignment write nothing into the hardware settings.
    for (u32 type : {CalibrationThermoCouples, CalibrationOptical, CalibrationHeadAlignment}) {
        CalFlowSetting setting;
        // The list ends at a negative kind, so the sign is tested before the cast to u32.
        for (const i32* k = FindCalibrationStepList(type); *k >= 0; k++) {
            EXPECT_EQ(0u, FindCalFlowSetting(static_cast<u32>(*k), 0, 0, &setting)) << type;
            EXPECT_NE(CalTempReflowHead, static_cast<u32>(*k));
            EXPECT_NE(CalTempPreheater, static_cast<u32>(*k));
        }
    }
}

TEST(CalibrationResults, TaughtHeightsGoToThePageAndTheRecordsThatTakeThem) {
    struct Host : FakeCalHost {
        FakeSetupHost setup;
    } host;
    CalWizard::SetHost(&host);
    // Here, record is the index of the step where the height is taught, and written the complete
    // list of steps that must take it, the taught one only if it is named. An empty list means
    // that nothing may change.
    struct Row { u32 type, record; std::vector<u32> written; };
    const Row rows[] = {
        {CalibrationOptical, 2, {2, 3}},         // camera centre: itself and the fixture centre
        {CalibrationOptical, 3, {2, 3}},         // fixture centre: itself and the camera centre
        {CalibrationOptical, 5, {11}},           // place: the record six on
        {CalibrationOptical, 8, {8, 9}},         // focus
        {CalibrationOptical, 9, {8, 9, 10}},     // align
        {CalibrationOptical, 10, {9, 10, 11}},   // realign
        {CalibrationOptical, 12, {12, 13}},      // component
        {CalibrationOptical, 15, {15}},          // final focus
        {CalibrationOptical, 13, {}},            // Home teaches nothing
        {CalibrationTempReflowHead, 5, {5}},     // head alignment
        {CalibrationTempReflowHead, 7, {7, 8, 9}},  // nozzle height
        {CalibrationHeadAlignment, 2, {2}},      // mirror centre
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " record " << r.record);
        // Built anew for every row: a height left over from the row before would make a repeated
        // write invisible to the comparison.
        CalWizard::BuildCalibrationTable(r.type);
        const ProcessRecord before = CurrentProcess;
        // The result is the number of records written. 2.125 is exact as a float, so it can be
        // compared with plain equality below.
        EXPECT_EQ(r.written.size(), StoreCalTaughtHeights(&CurrentProcess.StepTable[r.record], 2.125f));
        std::vector<u32> changed;
        for (u32 i = 0; i < ProcessStepCount; i++) {
            // Whole steps are compared, so a write to any other field of a step also puts it on
            // the list. Indices are gathered in ascending order, and the lists in the rows must be
            // written that way too.
            if (std::memcmp(&before.StepTable[i], &CurrentProcess.StepTable[i], sizeof(ProcessStep)) == 0) continue;
            changed.push_back(i);
            EXPECT_EQ(2.125f, CurrentProcess.StepTable[i].TaughtHeight);
        }
        EXPECT_EQ(r.written, changed);
    }
    // A record near the end of the table writes no neighbour beyond it.
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    // Align at record 9 writes 8, 9 and 10. At 29, the last record, only 28 and 29 remain, hence
    // the count of 2.
    CurrentProcess.StepTable[29].Kind = CalAlign;
    EXPECT_EQ(2u, StoreCalTaughtHeights(&CurrentProcess.StepTable[29], 1.0f));
}

}  // namespace
