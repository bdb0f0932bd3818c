// The hardware record between registry and controller, the loop download, the migration file
// and the start-up temperature check, against the simulator and the prefix's registry.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "link/station.h"
#include "profile/setpoint_senders.h"
#include "tests/win/link_fixture.h"
#include "tests/win/station_frames.h"
#include "tests/tools/win/migration_file.h"
#include "tests/tools/win/settings_registry.h"

namespace {

// Follows the 32-byte hardware record through its three copies: the registry value, the simulated
// controller's copy and the one in memory behind hw. The fixture gives the controller a known
// record, loads it and then moves the transcript mark, so that Requests() holds just the test's
// own traffic. The tests change the record, a temperature or the migration file, run one station
// action, and compare record bytes, frames on the wire and the boxes shown. State outlives a test
// in the simulator, the registry and the settings object, so SetUp must put it back in that order.
typedef std::vector<unsigned char> Bytes;

// Takes the record as raw bytes, so that it compares directly with the registry value and the
// controller's reply.
Bytes RecordBytes(const HardwareSettingsObject& hw) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&hw.Record);
    return Bytes(b, b + 32);
}

Bytes ParseHexBytes(const std::string& text) {
    Bytes out;
    unsigned v;
    int used;
    const char* p = text.c_str();
    // %2x takes at most two digits and %n tells how far to move on, the leading space included.
    // The loop ends at the first text that is not hex or at the end of the string.
    while (std::sscanf(p, " %2x%n", &v, &used) == 1) {
        out.push_back(static_cast<unsigned char>(v));
        p += used;
    }
    return out;
}

// The controller's copy of the record.
Bytes SimRecord() {
    std::string reply = SimCommand("get hw");
    // A reply without "ok " gives an empty vector, which no 32-byte record equals, so the caller's
    // comparison fails.
    return reply.rfind("ok ", 0) == 0 ? ParseHexBytes(reply.substr(3)) : Bytes();
}

// A failed ASSERT in here leaves only this helper; the calling test records the failure and goes
// on.
void SetSimRecord(const Bytes& b) {
    std::string hex = Hex(b);
    // The command gets its digits without spaces: "00 64" becomes "0064".
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    ASSERT_TRUE(SimOk(SimCommand("set hw " + hex)));
}

// The simulator's default record, with the two delays at 0.
const Bytes SimDefault = {0, 0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 100, 0, 0, 0, 0,
                          0, 0, 100, 0, 0, 0, 0, 0xE2, 0xE2, 0xE2, 0xE2, 0xE2, 0, 0, 0, 0};

class Loops : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        ResetOutputShadowsForTest();
        DeleteFileA(kMigrationFilePath);
        // The controller's copy wins on loading, so it has to be set before the load for hw to
        // start from SimDefault.
        SetSimRecord(SimDefault);
        hw = GetHardwareSettings();
        ASSERT_EQ(1u, hw->LoadHardwareSettings());
        ClearRecordedBoxes();
        // The test's own requests start here, after the record was loaded.
        mark_ += ".test";
        ASSERT_TRUE(SimOk(SimCommand("mark " + mark_)));
    }
    // A test may leave the migration file in place on purpose, so it is removed here for whatever
    // runs next.
    void TearDown() override { DeleteFileA(kMigrationFilePath); }
    // Expects exactly one box, not fatal, with this text and the default caption.
    void ExpectOneBox(const std::string& text) {
        ASSERT_TRUE(WaitForBoxes(1, 5000));
        // The condition is never met, so messages are pumped for the whole 200 ms and a second box
        // that comes late is still counted.
        PumpUntil([] { return false; }, 200);
        std::vector<BoxRecord> boxes = RecordedBoxes();
        ASSERT_EQ(1u, boxes.size()) << DescribeBoxes(boxes);
        EXPECT_EQ(text, boxes[0].Text);
        EXPECT_EQ("Error", boxes[0].Caption);
        EXPECT_EQ(0u, AppState.FatalError.load());
    }
    // Belongs to the program, not to the fixture, and keeps its values from test to test until
    // SetUp loads it again.
    HardwareSettingsObject* hw = nullptr;
};

TEST_F(Loops, TheControllersCopyReplacesTheRegistrysAndSavingWritesBoth) {
    Bytes registry(32, 7), controller(32, 0);
    WriteSetting("Hardware", registry.data(), 32);
    // (Every byte at least 20, the least air flow a copy may hold.)
    for (int i = 0; i < 32; ++i) controller[i] = static_cast<unsigned char>(20 + i);
    SetSimRecord(controller);
    ASSERT_EQ(1u, hw->LoadHardwareSettings());
    EXPECT_EQ(controller, RecordBytes(*hw));

    // Each accessor's scale and limit, as stored in both copies and read back from the
    // controller.
    struct Case {
        std::function<void()> set;
        int offset;
        unsigned char stored;
        std::function<double()> get;
        double reads;
    };
    const Case cases[] = {
        {[&] { hw->SetTopGain(25.6f); }, 4, 100, [&] { return hw->GetTopGain(); }, 10.0},
        {[&] { hw->SetTopIntegration(0.35f); }, 5, 35, [&] { return hw->GetTopIntegration(); }, 0.35},
        {[&] { hw->SetBlowerDelay(300000); }, 2, 60, [&] { return hw->GetBlowerDelay(); }, 60000},
        {[&] { hw->SetBypassDelay(3000); }, 3, 3, [&] { return hw->GetBypassDelay(); }, 3000},
        {[&] { hw->SetTopAirflowLow(1.5f); }, 9, 100, [&] { return hw->GetTopAirflowLow(); }, 1.0},
        {[&] { hw->SetSmallBottomAirflow(0.4f); }, 6, 40, [&] { return hw->GetTopAirflowLowAlt(); }, 0.4},
        {[&] { hw->SetTopZoneAdjustSoak(250); }, 13, 200, [&] { return hw->GetTopZoneAdjustSoak(); }, 200},
        {[&] { hw->SetBottomIntegration(0.2f); }, 17, 20, [&] { return hw->GetBottomIntegration(); }, 0.2},
        {[&] { hw->SetLargeBottomZoneAdjustRamp(-130); }, 21, 0x83, [&] { return hw->GetLargeBottomZoneAdjustRamp(); },
         -125},
        {[&] { hw->SetTcShift2(12.56f); }, 24, 125, [&] { return hw->GetTcShift2(); }, 12.5},
        {[&] { hw->SetCjShift(-0.25f); }, 0, 0xFE, [&] { return hw->GetCjShift(); }, -0.2},
        {[&] { hw->SetSmallBottomZoneAdjustReflow(-7); }, 31, 0xF9, [&] { return hw->GetSmallBottomZoneAdjustReflow(); },
         -7},
    };
    for (const auto& c : cases) c.set();
    ASSERT_EQ(1u, hw->SaveHardwareSettings());
    Bytes saved = RecordBytes(*hw);
    EXPECT_EQ(saved, RawRead("Hardware").Bytes);
    EXPECT_EQ(saved, SimRecord());
    std::memset(&hw->Record, 0, 32);
    ASSERT_EQ(1u, hw->LoadHardwareSettings());
    for (const auto& c : cases) {
        EXPECT_EQ(c.stored, RecordBytes(*hw)[c.offset]) << "byte " << c.offset;
        EXPECT_NEAR(c.reads, c.get(), 1e-6) << "byte " << c.offset;
    }
    ExpectNoBox();
}

TEST_F(Loops, WithoutARegistryCopyTheDefaultsAreWrittenAndTheControllerStillWins) {
    DeleteSetting("Hardware");
    Bytes controller = SimDefault;
    // Differs from the default 0 at this byte, as the delays at bytes 2 and 3 do, which tells the
    // two copies apart.
    controller[4] = 33;
    SetSimRecord(controller);
    ASSERT_EQ(1u, hw->LoadHardwareSettings());
    const Bytes defaults = {0, 0, 10, 5, 0, 0, 100, 100, 100, 100, 100, 100, 0, 0, 0, 0,
                            0, 0, 100, 0, 0, 0, 0, 0xE2, 0xE2, 0xE2, 0xE2, 0xE2, 0, 0, 0, 0};
    // Loading writes the defaults to the registry but does not copy the controller's record there,
    // so the two stay different until a save.
    EXPECT_EQ(defaults, RawRead("Hardware").Bytes);
    EXPECT_EQ(controller, RecordBytes(*hw));
}

// An air flow below the least a heater may heat in, from either copy, is refused: it reads as
// full air, with the hardware error of a bad air-flow level; the least itself is kept.
TEST_F(Loops, AnAirFlowTooLowToHeatInIsRefusedFromEitherCopy) {
    const int flows[] = {6, 7, 8, 9, 10, 11, 18};
    for (bool fromController : {true, false}) {
        SCOPED_TRACE(fromController ? "controller" : "registry");
        Bytes starved = SimDefault;
        for (int b : flows) starved[b] = 0;
        starved[10] = 20;
        starved[11] = 19;
        WriteSetting("Hardware", starved.data(), 32);
        hw->ControllerCopySize = fromController ? 32 : 0;
        SetSimRecord(fromController ? starved : SimDefault);
        ClearRecordedBoxes();
        hw->LoadHardwareSettings();
        hw->ControllerCopySize = 32;
        Bytes expected = starved;
        for (int b : flows) expected[b] = 100;
        expected[10] = 20;
        EXPECT_EQ(expected, RecordBytes(*hw));
        ExpectOneBox("Tvk Hardware Error (16) - Please see the Troubleshooting Section of the Operator's Manual.");
    }
}

// Whatever the record in memory says, a heating zone's blower gets at least the least air.
TEST_F(Loops, TheSendersNeverGiveAHeaterLessThanTheLeastAir) {
    hw->SetTopAirflowLow(0.05f);
    hw->SetLargeBottomAirflow(0.0f);
    hw->SetSmallBottomAirflow(0.1f);
    ASSERT_EQ(1u, SetAirFlowLevel(0x100));          // La
    ASSERT_EQ(1u, SetPreheatBlowers(0x300));        // both preheaters
    // 0.2 of 255, truncated: 51 (0x33) on the head's, the large and the small blower.
    EXPECT_EQ(SimCommand("get analog").substr(9), "33 33 33");
    hw->SetTopAirflowLow(0.5f);
    ASSERT_EQ(1u, SetAirFlowLevel(0x100));
    EXPECT_EQ(SimCommand("get analog").substr(9, 2), "7F");
    ExpectNoBox();
}

// The head's blower level (analog 2) and the nitrogen valves (outputs 9-11) as the station has
// them, e.g. "7F 00": the blower byte and the valve bits of output byte 1.
std::string HeadAir() {
    const std::string analog = SimCommand("get analog"), outputs = SimCommand("get outputs");
    if (analog.size() < 11 || outputs.size() < 8) return "unread: " + analog + " / " + outputs;
    char valves[8];
    std::snprintf(valves, sizeof valves, "%02X", std::stoi(outputs.substr(6, 2), nullptr, 16) & 0x38);
    return analog.substr(9, 2) + " " + valves;
}

// Each air flow of a zone: the record's level for the mains that input 6 reports, full air for
// Fa, and nitrogen through its valves, or on a station without nitrogen the matching air level
// and a hardware error.
TEST_F(Loops, TheHeadsAirFollowsTheZoneTheMainsAndTheNitrogen) {
    hw->SetTopAirflowLow(0.5f);       // 7F
    hw->SetTopAirflowMedium(0.6f);    // 99
    hw->SetTopAirflowHigh(0.7f);      // B2
    hw->SetTopAirflowLowAlt(0.3f);    // 4C
    hw->SetTopAirflowMediumAlt(0.4f); // 66
    hw->SetTopAirflowHighAlt(0.9f);   // E5
    const u32 nitrogen = AppSettings.Nitrogen;
    struct Case {
        u32 air, mains, nitrogen;
        const char* expected;
        int box;
    } cases[] = {
        {0, 0, 0, "7F 00", 0}, {1, 0, 0, "99 00", 0}, {2, 0, 0, "B2 00", 0},
        {0, 1, 0, "4C 00", 0}, {1, 1, 0, "66 00", 0}, {2, 1, 0, "E5 00", 0},
        {6, 0, 0, "FF 00", 0}, {6, 1, 0, "FF 00", 0},
        {3, 0, 1, "00 08", 0}, {4, 0, 1, "00 18", 0}, {5, 0, 1, "00 38", 0},
        {6, 0, 1, "FF 00", 0},   // full air shuts the nitrogen again
        {3, 0, 0, "7F 00", 1}, {4, 1, 0, "66 00", 1}, {5, 0, 0, "B2 00", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "air " << c.air << " mains " << c.mains << " nitrogen " << c.nitrogen);
        ClearRecordedBoxes();
        ASSERT_TRUE(SimOk(SimCommand(std::string("input 6 ") + (c.mains ? "1" : "0"))));
        AppSettings.Nitrogen = c.nitrogen;
        ASSERT_EQ(1u, SetAirFlowLevel(0x100 | c.air));
        EXPECT_EQ(HeadAir(), c.expected);
        if (c.box)
            ExpectOneBox("Tvk Hardware Error (16) - Please see the Troubleshooting Section of the Operator's Manual.");
        else
            ExpectNoBox();
    }
    AppSettings.Nitrogen = nitrogen;
    SimCommand("input 6 auto");
}

// With both preheaters the small one takes the set point and the large one at most the
// surroundings' set point.
TEST_F(Loops, BothPreheatersLimitTheLargeOneToTheSurroundings) {
    const u32 surround = AppSettings.PrehSurrSetPoint;
    AppSettings.PrehSurrSetPoint = 150;
    struct Case {
        f32 setpoint;
        const char* small;
        const char* large;
    } cases[] = {{300.0f, "4:sp=300.0", "2:sp=150.0"}, {120.0f, "4:sp=120.0", "2:sp=120.0"}};
    for (const Case& c : cases) {
        ASSERT_EQ(1u, SendPreheatSetpoint(c.setpoint, 0x300, 0));
        const std::string loops = SimCommand("get loops");
        EXPECT_NE(loops.find(c.small), std::string::npos) << loops;
        EXPECT_NE(loops.find(c.large), std::string::npos) << loops;
    }
    AppSettings.PrehSurrSetPoint = surround;
}

// Loops 2, 4 and 3 in that order, the heaters off, then the blowers and nitrogen valves off.
TEST_F(Loops, TheLoopDownloadSendsItsTuningInOrderThenSwitchesOff) {
    hw->SetBottomGain(0.5f);
    hw->SetBottomIntegration(0.2f);
    hw->SetTopGain(2.5f);
    hw->SetTopIntegration(0.35f);
    hw->SetTopZoneAdjustPreheat(20);
    hw->SetLargeBottomZoneAdjustSoak(-10);
    hw->SetTcShift3(-1.5f);
    // With no delay, switching the blowers off has nothing to wait for.
    hw->SetBlowerDelay(0);
    ASSERT_EQ(1u, DownloadLoopParameters());
    ExpectNoBox();
    // Loop 4 has no settings of its own here: it gets the bottom gain and integration less 0.1
    // each, so 0.5 and 0.2 go out as 0.4 and 0.1.
    const std::vector<std::string> expected = {
        FrameHex(5, {}),
        TuningHex(2, 0.5f, 0.2f),
        TuningHex(4, 0.5f - 0.1f, 0.2f - 0.1f),
        TuningHex(3, 2.5f, 0.35f),
        SetPointHex(3, -300.0f),
        SetPointHex(2, -300.0f),
        SetPointHex(4, -300.0f),
        FrameHex(8, {0, 0, 0, 0, 0}),
        FrameHex(8, {0, 0, 0, 0, 0}),
        FrameHex(8, {0, 0, 0, 0, 0}),
        FrameHex(7, {0, 0, 0}),
        FrameHex(7, {0, 0, 0}),
        FrameHex(7, {0, 0, 0}),
    };
    EXPECT_EQ(expected, HexOf(Requests()));
    EXPECT_EQ(20, TemperatureState.ReflowCorrections[0]);
    EXPECT_EQ(-10, TemperatureState.PreheatCorrections[1]);
    EXPECT_EQ(0, TemperatureState.PreheatCorrections[4]);
    EXPECT_FLOAT_EQ(-1.5f, TemperatureState.TcShifts[2]);
    EXPECT_EQ(5, ReflowCorrector.count);
    // The map adds the correction that applies at 150: 150 + 20 = 170 for reflow, 150 - 10 = 140
    // for the large preheater.
    EXPECT_FLOAT_EQ(170.0f, ReflowCorrector.MapNominalToActual(150.0f));
    EXPECT_FLOAT_EQ(140.0f, LargePreheatCorrector.MapNominalToActual(150.0f));
    EXPECT_EQ(0u, AppState.PreheaterType);
    EXPECT_EQ(0u, AppState.BlowersOn);
}

TEST_F(Loops, AnImpossibleHeadReadingResetsTheControllerAndStopsTheDownload) {
    // The simulator counts its sensors from 1, so sensor 7 is readings[6] in CheckTemperatures.
    ASSERT_TRUE(SimOk(SimCommand("temp 7 800.1")));
    EXPECT_EQ(0u, DownloadLoopParameters());
    // Put back before the first ASSERT that could end the test, so the impossible reading does not
    // reach later tests.
    SimCommand("temp 7 auto");
    ASSERT_TRUE(WaitForBoxes(2, 5000));
    std::vector<BoxRecord> boxes = RecordedBoxes();
    ASSERT_EQ(2u, boxes.size()) << DescribeBoxes(boxes);
    EXPECT_EQ(std::string("Tvk Hardware Error (8) - ") + kAdviceTroubleshooting, boxes[0].Text);
    // 800.1 has no exact 32-bit float, hence 800.099976 with six decimals. Only the start of the
    // text is compared, as the readings after it are not set by this test.
    EXPECT_EQ(0u, boxes[1].Text.find("Current Temperature measurement is: Reflow Head  800.099976  Preheater  "))
        << boxes[1].Text;
    EXPECT_EQ("Error", boxes[1].Caption);
    EXPECT_EQ(BoxIcon::Exclamation, boxes[1].Icon);
    std::vector<TranscriptLine> requests = Requests();
    EXPECT_EQ(1u, OfOp(requests, 12).size());
    EXPECT_TRUE(OfOp(requests, 9).empty()) << "no loop may be tuned after a failed check";
}

// The limits are strict; a reading that is no number fails like one above the range.
TEST_F(Loops, TheTemperatureCheckLimits) {
    // Codes by limit: head below 0 is 7 and above 800 is 8, preheater below 0 is 9 and above 800
    // is 10. Both sensors are checked even when the first fails, so -3 with 900 gives 7 and then
    // 10.
    const struct {
        float head, preheat;
        std::vector<unsigned> codes;
    } cases[] = {
        {800.0f, 800.0f, {}},      {0.0f, 0.0f, {}},           {800.1f, 20.0f, {8}},
        {-0.5f, 20.0f, {7}},       {20.0f, -1.0f, {9}},        {20.0f, 800.1f, {10}},
        {NAN, 20.0f, {8}},         {20.0f, NAN, {10}},         {-3.0f, 900.0f, {7, 10}},
    };
    int n = 0;
    for (const auto& c : cases) {
        LinkTest::SetUp();
        // Each case has its own mark, so its resets are counted apart from those of earlier cases.
        std::string mark = mark_ + ".case" + std::to_string(++n);
        ASSERT_TRUE(SimOk(SimCommand("mark " + mark)));
        f32 readings[15] = {};
        readings[6] = c.head;
        readings[5] = c.preheat;
        readings[7] = 30.0f;
        EXPECT_EQ(c.codes.empty() ? 1u : 0u, CheckTemperatures(readings)) << n;
        // One box for each failed limit and one more after them: {8} makes 2 boxes, {7, 10} makes
        // 3, a good reading none.
        size_t boxes = c.codes.empty() ? 0 : c.codes.size() + 1;
        if (boxes) {
            ASSERT_TRUE(WaitForBoxes(boxes, 5000)) << n;
        }
        PumpUntil([] { return false; }, 100);
        std::vector<BoxRecord> shown = RecordedBoxes();
        ASSERT_EQ(boxes, shown.size()) << n << DescribeBoxes(shown);
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ("Tvk Hardware Error (" + std::to_string(c.codes[i]) + ") - " + kAdviceTroubleshooting,
                      shown[i].Text);
        // One reset for each failed limit.
        EXPECT_EQ(c.codes.size(), OfOp(FramesOf(TranscriptSince(mark), "in"), 12).size()) << n;
    }
}

TEST_F(Loops, AFailedResetAsksForTheStationToBeSwitchedOff) {
    // Refuses the reset itself. The fatal report and its closing notice take the first two places,
    // so the switch-off box is the third.
    ASSERT_TRUE(SimOk(SimCommand("fault refuse E1 1 op=12")));
    EXPECT_EQ(0u, OverTemperatureStop());
    ASSERT_TRUE(WaitForBoxes(3, 5000));
    std::vector<BoxRecord> boxes = RecordedBoxes();
    EXPECT_EQ(CommsText(8), boxes[0].Text);
    EXPECT_EQ("IMMIDIATLY SWITCH OFF !!!", boxes[2].Text);
    EXPECT_EQ("Error", boxes[2].Caption);
    EXPECT_EQ(BoxIcon::Hand, boxes[2].Icon);
}

TEST_F(Loops, TheMigrationFileFeedsTheRecord) {
    ASSERT_TRUE(WriteMigrationFile(FullMigration()));
    // Both values are zeroed first, so 10 at byte 2 and 0xE2 at byte 23 can only have come from
    // the import.
    hw->SetBlowerDelay(0);
    hw->SetTcShift1(0);
    EXPECT_EQ(1u, ImportMigrationLoops());
    ExpectNoBox();
    Bytes r = RecordBytes(*hw);
    // Negative values appear as two's complement bytes: 0xFB is -5 and 0xF6 is -10.
    const struct {
        int offset;
        unsigned char value;
    } expected[] = {
        {2, 10},  {3, 5},   {4, 25},  {5, 35},  {6, 40},  {9, 40},  {7, 60},  {10, 60},  {8, 80},  {11, 80},
        {12, 10}, {13, 20}, {14, 30}, {15, 40}, {16, 5},  {17, 20}, {18, 75}, {19, 0xFB}, {20, 5}, {21, 0xF6},
        {22, 10}, {23, 0xE2},
    };
    for (const auto& e : expected) EXPECT_EQ(e.value, r[e.offset]) << "byte " << e.offset;
    // The vacuum pump solenoid goes on first.
    std::vector<TranscriptLine> requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(FrameHex(7, {0x00, 0x02, 0x00}), requests[0].Hex);
    // In memory only until saved.
    EXPECT_EQ(SimDefault, SimRecord());
}

// A missing key and "None" stop the import with the loop parameter box; the keys before stay
// applied, the rest keep their values. A value of too few numbers before it is left out, and
// the box is still shown once.
TEST_F(Loops, AMissingValueStopsTheImportWithItsBox) {
    const struct {
        const char* file;
        int appliedOffset;
        unsigned char applied;
        int keptOffset;
    } cases[] = {
        {"[Loops]\r\nRefHeat=2.5 0.35\r\nLowFlow=40\r\nMedFlow=60\r\nHighFlow=80\r\nReflowZoneK=10,20,30,40\r\n"
         "PreHeat=0.5,0.2\r\nPreheatZoneK=1,2,3,4\r\n",
         16, 5, 18},
        {"[Loops]\r\nRefHeat=2.5 0.35\r\nLowFlow=40\r\nMedFlow=None\r\nHighFlow=80\r\n", 9, 40, 10},
        {"[Loops]\r\nRefHeat=2.5 0.35\r\nLowFlow=40\r\nMedFlow=60\r\nHighFlow=80\r\nReflowZoneK=10,20\r\n", 11, 80, 12},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        LinkTest::SetUp();
        SetSimRecord(SimDefault);
        ASSERT_EQ(1u, hw->LoadHardwareSettings());
        hw->SetLargeBottomAirflow(0.33f);
        hw->SetTopZoneAdjustPreheat(7);
        hw->SetTopAirflowMedium(0.33f);
        Bytes before = RecordBytes(*hw);
        ASSERT_TRUE(WriteMigrationFile(c.file));
        EXPECT_EQ(4u, ImportMigrationLoops()) << n;
        ExpectOneBox(std::string("Bad or missing loop parameter in Torvik.INI (1) - ") + kAdviceSupport);
        Bytes after = RecordBytes(*hw);
        EXPECT_EQ(c.applied, after[c.appliedOffset]) << n;
        EXPECT_EQ(before[c.keptOffset], after[c.keptOffset]) << n;
    }
}

// A planted file must not set the station beyond System Setup's ranges: each value outside
// them is left out with one box for the file, the good values of the other keys are applied,
// and what is saved to the registry and the controller holds none of the bad ones.
TEST_F(Loops, ValuesOutsideTheSetupRangesAreLeftOutAndNeverReachTheController) {
    hw->SetTopGain(1.5f);
    hw->SetTopAirflowMedium(0.33f);
    hw->SetTopAirflowMediumAlt(0.33f);
    hw->SetTopZoneAdjustRamp(7);
    hw->SetBottomIntegration(0.5f);
    Bytes before = RecordBytes(*hw);
    ASSERT_TRUE(WriteMigrationFile("[Loops]\r\nRefHeat=50 0.35\r\nLowFlow=40\r\nMedFlow=150\r\nHighFlow=80\r\n"
                                   "ReflowZoneK=10,20,300,40\r\nPreHeat=0.5,2.6\r\nPreFlow=0\r\n"
                                   "PreheatZoneK=-5,5,-10,10\r\n"));
    EXPECT_EQ(4u, ImportMigrationLoops());
    ExpectOneBox(std::string("Bad or missing loop parameter in Torvik.INI (1) - ") + kAdviceSupport);
    Bytes r = RecordBytes(*hw);
    // Left out, as they were: RefHeat (4, 5), MedFlow (7, 10), ReflowZoneK (12-15), PreHeat (16, 17),
    // PreFlow (18: 0 is below the least air a heater may heat in).
    for (int offset : {4, 5, 7, 10, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(before[offset], r[offset]) << "byte " << offset;
    // Applied: LowFlow, HighFlow, PreheatZoneK.
    const struct {
        int offset;
        unsigned char value;
    } applied[] = {{6, 40}, {9, 40}, {8, 80}, {11, 80}, {19, 0xFB}, {20, 5}, {21, 0xF6}, {22, 10}};
    for (const auto& a : applied) EXPECT_EQ(a.value, r[a.offset]) << "byte " << a.offset;

    ASSERT_EQ(1u, ApplyMigrationIni());
    EXPECT_FALSE(MigrationFileThere());
    EXPECT_EQ(r, RawRead("Hardware").Bytes);
    EXPECT_EQ(r, SimRecord());
}

TEST_F(Loops, ApplyingTheMigrationSavesBothCopiesThenDeletesTheFile) {
    ASSERT_TRUE(WriteMigrationFile(FullMigration()));
    ASSERT_EQ(1u, ImportMigrationLoops());
    // Taken before the save, so both stored copies are compared with what the import produced.
    Bytes imported = RecordBytes(*hw);
    ASSERT_EQ(1u, ApplyMigrationIni());
    ExpectNoBox();
    EXPECT_FALSE(MigrationFileThere());
    EXPECT_EQ(imported, RawRead("Hardware").Bytes);
    EXPECT_EQ(imported, SimRecord());
    // Without the file there is nothing more to apply.
    EXPECT_EQ(1u, ApplyMigrationIni());
}

// A save that fails must not lose the migration: the file stays for the next start.
TEST_F(Loops, AFailedSaveKeepsTheMigrationFile) {
    ASSERT_TRUE(WriteMigrationFile(FullMigration()));
    ASSERT_EQ(1u, ImportMigrationLoops());
    // Op 19 carries the record to the controller; refusing it lets the import succeed and the save
    // after it fail.
    ASSERT_TRUE(SimOk(SimCommand("fault refuse E1 1 op=19")));
    EXPECT_EQ(0u, ApplyMigrationIni());
    ExpectFatalClose(CommsText(38));
    EXPECT_TRUE(MigrationFileThere());
}

}  // namespace
