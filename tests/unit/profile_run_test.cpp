// The profile run engine on a fake clock and a fake station: zone sequencing, the safety
// faults, the ends of a run, the reached tests, the curve adjustment and the calibration loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "link/correctors.h"
#include "profile/run_core.h"

namespace {
HardwareSettingsObject TestRecord;
}
HardwareSettingsObject* GetHardwareSettings() { return &TestRecord; }
CReflCorr ReflowCorrector;
CSPrehCorr SmallPreheatCorrector;
CLPrehCorr LargePreheatCorrector;

namespace {

std::string Format(const char* format, double a = 0, double b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A station that answers at once: readings and inputs as the test sets them, every command
// written to a log, heaters and blowers tracked so a test can ask whether they were left on.
class FakeStation : public ProfileRunHost {
public:
    u32 now = 1000;
    f32 readings[15] = {};
    u32 inputs[13] = {};
    u32 inputsReadable = 1, readingsReadable = 1;
    u32 runControl = 0, calMode = 0, preheaterType = 0;
    i32 preheatCorr[5] = {}, reflowCorr[5] = {};
    std::vector<std::string> log;
    std::string failCommand;   // a sender whose log line starts with this fails
    bool heatersOn = false, blowersOn = false;
    std::function<void()> onReport;
    std::function<void(RunMessage)> onNotify;
    // Called before each temperature read, to let the test's physics move.
    std::function<void(FakeStation&)> physics;

    FakeStation() {
        inputs[12] = 1;   // Overheat reads 1 while all is well
        for (f32& r : readings) r = 25.0f;
    }

    u32 Sender(const std::string& line, bool heats, bool blows) {
        log.push_back(line);
        if (!failCommand.empty() && line.rfind(failCommand, 0) == 0) return 0;
        if (heats) heatersOn = true;
        if (blows) blowersOn = true;
        return 1;
    }

    u32 TickCount() override { return now; }
    void Pause(u32 ms) override { log.push_back(Format("pause %.0f", ms)); }
    u32 ReadInputs(u32* out) override {
        std::memcpy(out, inputs, sizeof inputs);
        return inputsReadable;
    }
    u32 ReadReadings(f32* out) override {
        if (physics) physics(*this);
        log.push_back("read temperatures");
        std::memcpy(out, readings, sizeof readings);
        return readingsReadable;
    }
    u32 SetAirFlowLevel(u32 mode) override { return Sender(Format("air %.0f", mode & 0xFF), false, true); }
    u32 SetPreheatBlowers(u32 mode) override { return Sender(Format("preheat blowers %.0f", mode >> 8), false, true); }
    u32 SendPreheatSetpoint(f32 sp, u32, u32 corrector) override {
        return Sender(Format("preheat %.2f c%.0f", sp, corrector), true, false);
    }
    u32 SendHeadSetpoint(f32 sp, u32 corrector) override {
        return Sender(Format("head %.2f c%.0f", sp, corrector), true, false);
    }
    u32 TurnHeatersOff() override {
        log.push_back("heaters off");
        heatersOn = false;
        return 1;
    }
    u32 TurnBlowersOff() override {
        log.push_back("blowers off");
        blowersOn = false;
        return 1;
    }
    void MarkBlowersOn() override {}
    void ReportError(u32 category, u32 code) override {
        log.push_back(Format("report %.0f %.0f", category, code));
        if (onReport) onReport();
    }
    void SendToNotifyWindow(RunMessage m) override {
        log.push_back(std::string("notify ") + Name(m));
        if (onNotify) onNotify(m);
    }
    void SendToProfileWindow(RunMessage m) override { log.push_back(std::string("profile ") + Name(m)); }
    u32 RunControl() override { return runControl; }
    void SetRunControl(u32 v) override { runControl = v; }
    u32 CalProfileMode() override { return calMode; }
    u32 PreheaterType() override { return preheaterType; }
    i32 PreheatCorrection(u32 z) override { return preheatCorr[z]; }
    void SetPreheatCorrection(u32 z, i32 v) override { preheatCorr[z] = v; }
    i32 ReflowCorrection(u32 z) override { return reflowCorr[z]; }
    void SetReflowCorrection(u32 z, i32 v) override { reflowCorr[z] = v; }
    u32 HardwareSamples() override { return 20; }
    f32 HardwareLimitFactor() override { return 0.1f; }
    void ClearRawDataMirrors() override {}
    u32 RawDataMirror() override { return 0; }

    static const char* Name(RunMessage m) {
        return m == RunMessage::Phase ? "phase" : m == RunMessage::CancelRun ? "cancel" : "load zones";
    }
};

class ProfileRun : public ::testing::Test {
public:
    FakeStation station;
    ProcessStep step{};

    void SetUp() override {
        station = FakeStation();
        step = ProcessStep{};
        ProfileRunState = ProfileRunStateRecord{};
        SetProfileRunHost(&station);
        const f32 head[6] = {150, 200, 240, 265, 50, -300};
        const f32 preheat[6] = {317, 317, 280, 250, 20, -300};
        const u32 mode[6] = {0x201, 0x202, 0x102, 0x102, 0x302, 0x302};
        for (int z = 0; z < 6; ++z) {
            step.ZoneSetpoint[z] = {preheat[z], head[z]};
            step.ZoneMode[z] = mode[z];
            step.ZoneDurationMs[z] = 100000;
        }
    }
    void TearDown() override { SetProfileRunHost(nullptr); }

    void Start() { StartProfileRun(&step, nullptr); }
    // The window's timer: one tick 2200 ms after the last.
    u32 Tick() {
        station.now += ProfileTickMs;
        return ProfileRunTick();
    }
    // Ticks until the run has ended; the number of ticks, or -1 when it did not end in limit.
    int RunToEnd(int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            Tick();
            if (ProfileRunState.CurrentZone == ClosingZone) return i;
        }
        return -1;
    }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : station.log) n += l == line;
        return n;
    }
    std::vector<std::string> LogSince(size_t from) const {
        return std::vector<std::string>(station.log.begin() + from, station.log.end());
    }
};

TEST_F(ProfileRun, ZonesRunInOrderWithTheirSettingsAndOneSamplePerTick) {
    for (int z = 0; z < 5; ++z) step.ZoneDurationMs[z] = 4400;   // two ticks a zone
    station.readings[6] = 60.0f;   // above the cooling target: Cooling runs its time
    Start();
    EXPECT_EQ(ProfileRunState.CurrentZone, -1);
    Tick();
    EXPECT_EQ(station.log, (std::vector<std::string>{"air 1", "preheat blowers 2", "preheat 317.00 c1",
                                                      "head 150.00 c1", "read temperatures"}));
    EXPECT_EQ(ProfileRunState.CurrentZone, 0);
    Tick();
    size_t before = station.log.size();
    Tick();   // 4400 ms into zone 0: Soak begins on this tick
    EXPECT_EQ(LogSince(before), (std::vector<std::string>{"air 2", "preheat blowers 2", "preheat 317.00 c1",
                                                          "head 200.00 c1", "read temperatures"}));
    Tick();
    Tick();   // Ramp
    EXPECT_EQ(station.log[station.log.size() - 3], "preheat 280.00 c1");
    Tick();
    Tick();   // Reflow
    Tick();
    before = station.log.size();
    Tick();   // Cooling: heaters off, cooling air, the notify window told
    EXPECT_EQ(LogSince(before), (std::vector<std::string>{"heaters off", "air 2", "preheat blowers 3",
                                                          "notify phase", "read temperatures"}));
    EXPECT_EQ(ProfileRunState.CurrentZone, 4);
    Tick();
    before = station.log.size();
    Tick();   // cooling time over: the run ends without a sample
    EXPECT_EQ(LogSince(before), (std::vector<std::string>{"blowers off", "notify phase", "profile phase"}));
    EXPECT_EQ(ProfileRunState.CurrentZone, ClosingZone);
    EXPECT_EQ(ProfileRunState.SampleIndex, 10u);
    EXPECT_EQ(ProfileRunState.MainSampleTable[9].TickMs, station.now - ProfileTickMs);
    EXPECT_EQ(ProfileRunState.MainSampleTable[10].TickMs, 0u);
    EXPECT_FALSE(station.heatersOn || station.blowersOn);
    // Later ticks do nothing.
    before = station.log.size();
    EXPECT_EQ(Tick(), 1u);
    EXPECT_EQ(station.log.size(), before);
}

TEST_F(ProfileRun, CoolingEndsOnTheTickAfterTheTargetIsReached) {
    Start();
    // The head reads its setpoint until 40 s into Cooling, then the cooling target.
    u32 coolingStart = 0;
    station.physics = [&](FakeStation& s) {
        if (ProfileRunState.CurrentZone == 4 && !coolingStart) coolingStart = s.now;
        s.readings[6] = (coolingStart && s.now - coolingStart >= 40000) ? 50.0f : 200.0f;
    };
    ASSERT_GT(RunToEnd(), 0);
    // 40 s is not a whole number of ticks: the sample at or below the target comes at 41.8 s.
    EXPECT_EQ(step.ZoneDurationMs[4], 41800u);
    EXPECT_EQ(station.log.back(), "profile phase");
}

TEST_F(ProfileRun, CycleAdvanceEndsTheZoneOnTheSameTick) {
    struct Case {
        int zone;
        std::vector<std::string> expected;   // the log of the advancing tick
    } cases[] = {
        {2, {"profile load zones", "air 2", "preheat blowers 1", "preheat 250.00 c1", "head 265.00 c1",
             "read temperatures"}},
        {4, {"heaters off", "blowers off", "profile load zones", "blowers off", "notify phase", "profile phase"}},
    };
    for (const Case& c : cases) {
        SetUp();
        station.readings[6] = 100.0f;   // above the cooling target
        Start();
        while (ProfileRunState.CurrentZone != c.zone) Tick();
        Tick();
        Tick();   // two ticks into the zone
        station.runControl = 4;
        size_t before = station.log.size();
        Tick();
        EXPECT_EQ(LogSince(before), c.expected) << "zone " << c.zone;
        EXPECT_EQ(step.ZoneDurationMs[c.zone], 3 * ProfileTickMs) << "zone " << c.zone;
        EXPECT_EQ(station.runControl, 0u);
        EXPECT_EQ(ProfileRunState.CurrentZone, c.zone + 1);
    }
}

TEST_F(ProfileRun, ZoneEndsAcrossTheTickCountWrap) {
    step.ZoneDurationMs[0] = 10000;
    station.now = 0xFFFFFFFFu - 6000;   // the tick count wraps during zone 0
    Start();
    Tick();
    for (int i = 0; i < 4; ++i) {
        Tick();
        EXPECT_EQ(ProfileRunState.CurrentZone, 0) << "tick " << i;   // a sum would have overflowed
    }
    Tick();   // 11 s into the zone
    EXPECT_EQ(ProfileRunState.CurrentZone, 1);
}

// The safety faults: the box, heaters and blowers off, and both windows told.
TEST_F(ProfileRun, SafetyFaultsStopTheRun) {
    struct Case {
        const char* name;
        std::function<void(FakeStation&)> make;
        const char* report;   // nullptr: no fault
    } cases[] = {
        {"overheat input (13th of the inputs)", [](FakeStation& s) { s.inputs[12] = 0; }, "report 3 13"},
        {"camera slide off home", [](FakeStation& s) { s.inputs[3] = 1; }, "report 3 14"},
        {"input 12 is not the overheat input", [](FakeStation& s) { s.inputs[11] = 0; }, nullptr},
        {"unreadable inputs skip both tests", [](FakeStation& s) {
             s.inputs[12] = 0;
             s.inputsReadable = 0;
         }, nullptr},
        {"head at exactly 650.0", [](FakeStation& s) { s.readings[6] = 650.0f; }, nullptr},
        {"head at 650.1", [](FakeStation& s) { s.readings[6] = 650.1f; }, "report 3 15"},
        {"head reading that is no number", [](FakeStation& s) { s.readings[6] = NAN; }, "report 3 15"},
    };
    for (const Case& c : cases) {
        SetUp();
        Start();
        Tick();
        Tick();
        c.make(station);
        size_t before = station.log.size();
        u32 result = Tick();
        if (!c.report) {
            EXPECT_EQ(result, 1u) << c.name;
            EXPECT_EQ(ProfileRunState.CurrentZone, 0) << c.name;
            continue;
        }
        EXPECT_EQ(result, 0u) << c.name;
        std::vector<std::string> log = LogSince(before);
        ASSERT_GE(log.size(), 6u) << c.name;
        std::vector<std::string> tail(log.end() - 6, log.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"heaters off", "blowers off", "notify cancel", "profile phase",
                                                  c.report, "notify phase"}))
            << c.name;
        EXPECT_EQ(ProfileRunState.CurrentZone, ClosingZone);
        EXPECT_FALSE(station.heatersOn || station.blowersOn) << c.name;
    }
}

// Whichever way a run ends, nothing is left heating or blowing, with or without a window
// that switches off on its own.
TEST_F(ProfileRun, EveryEndLeavesHeatersAndBlowersOff) {
    struct Case {
        const char* name;
        std::function<void(ProfileRun&)> end;
        u32 result;
    } cases[] = {
        {"closing zone", [](ProfileRun& t) { ASSERT_GT(t.RunToEnd(), 0); }, 1},
        {"cancel", [](ProfileRun& t) { t.station.runControl = 2; t.Tick(); }, 1},
        {"stop", [](ProfileRun& t) { t.station.runControl = 3; t.Tick(); }, 1},
        {"a failed sender at a zone change", [](ProfileRun& t) {
             t.station.failCommand = "head 200";
             while (ProfileRunState.CurrentZone != ClosingZone) t.Tick();
         }, 0},
        {"a failed temperature read", [](ProfileRun& t) { t.station.readingsReadable = 0; t.Tick(); }, 0},
        {"overheat", [](ProfileRun& t) { t.station.inputs[12] = 0; t.Tick(); }, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        for (int z = 0; z < 5; ++z) step.ZoneDurationMs[z] = 4400;
        Start();
        Tick();
        Tick();
        c.end(*this);
        EXPECT_EQ(ProfileRunState.CurrentZone, ClosingZone) << c.name;
        EXPECT_FALSE(station.heatersOn) << c.name;
        EXPECT_FALSE(station.blowersOn) << c.name;
    }
}

TEST_F(ProfileRun, AFailedSenderAbortsWithCancelThenPhase) {
    station.failCommand = "preheat 317";
    Start();
    EXPECT_EQ(Tick(), 0u);
    std::vector<std::string> log = station.log;
    std::vector<std::string> tail(log.end() - 2, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"notify cancel", "notify phase"}));
    EXPECT_EQ(Count("head 150.00 c1"), 0u);   // nothing after the failure
    EXPECT_EQ(Count("profile phase"), 0u);
}

// A box shown inside the tick lets the window's timer fire again: that tick must do nothing.
TEST_F(ProfileRun, ATickDuringABoxOfTheTickDoesNothing) {
    Start();
    Tick();
    size_t reentered = 0;
    station.onReport = [&] {
        size_t before = station.log.size();
        station.now += ProfileTickMs;
        EXPECT_EQ(ProfileRunTick(), 1u);
        reentered += station.log.size() - before;
    };
    station.inputs[3] = 1;
    EXPECT_EQ(Tick(), 0u);
    EXPECT_EQ(reentered, 0u);
    EXPECT_EQ(Count("heaters off"), 1u);
}

// The wizard that hears of Cooling shows a box (a failed lift output, say) inside the tick, for
// 34 s while the station heats on: the tick's sample is stamped when it is read, after the box,
// not when the tick began.
TEST_F(ProfileRun, ASampleTakenAfterABoxOfTheTickCarriesTheTimeOfItsReading) {
    for (int z = 0; z < 5; ++z) step.ZoneDurationMs[z] = 4400;
    Start();
    while (ProfileRunState.CurrentZone != 3) Tick();
    u32 tickStart = 0;
    station.onNotify = [&](RunMessage m) {
        if (m != RunMessage::Phase) return;
        tickStart = station.now;
        station.now += 34000;
        station.readings[6] = 300.0f;
    };
    while (ProfileRunState.CurrentZone != 4) Tick();
    ASSERT_NE(tickStart, 0u);
    const ProfileSample& row = ProfileRunState.MainSampleTable[ProfileRunState.SampleIndex - 1];
    EXPECT_EQ(row.TickMs, tickStart + 34000);
    EXPECT_EQ(row.Value[0], 300.0f);
}

TEST_F(ProfileRun, TheSampleTableIsNeverOverrun) {
    // Durations far beyond any editor's and a cooling target never reached.
    for (int z = 0; z < 5; ++z) step.ZoneDurationMs[z] = 4000000;
    station.readings[6] = 300.0f;
    Start();
    int ticks = RunToEnd(1500);
    ASSERT_GT(ticks, 0);
    EXPECT_EQ(ProfileRunState.SampleIndex, u32{ProfileSampleRows});
    EXPECT_EQ(ticks, int{ProfileSampleRows} + 1);
    EXPECT_FALSE(station.heatersOn || station.blowersOn);
    EXPECT_EQ(station.log.back(), "profile phase");
}

// Rising, level and falling zones, seen from the Top Heat start temperature of the zone.
TEST_F(ProfileRun, ReachedTestsFollowTheDirectionOfTheZone) {
    struct Case {
        f32 start, target, value;
        u32 reached;
    } cases[] = {
        {150, 200, 197.0f, 0}, {150, 200, 197.1f, 1},                          // rising
        {200, 200, 194.0f, 0}, {200, 200, 194.1f, 1}, {200, 200, 205.9f, 1},   // level
        {200, 200, 206.0f, 0},
        {250, 200, 203.0f, 0}, {250, 200, 202.9f, 1},                          // falling
    };
    for (const Case& c : cases) {
        SetUp();
        step.ZoneSetpoint[0].HeadSetpoint = c.start;
        step.ZoneSetpoint[1].HeadSetpoint = c.target;
        step.ZoneDurationMs[0] = 2200;
        Start();
        station.readings[6] = c.start;
        Tick();
        station.readings[6] = c.value;
        Tick();   // zone 1 starts from the last Top Heat of zone 0
        ASSERT_EQ(ProfileRunState.CurrentZone, 1);
        EXPECT_EQ(ProfileRunState.HeadReached, c.reached) << c.start << " -> " << c.target << " at " << c.value;
    }
}

TEST_F(ProfileRun, CurveAdjustmentExamples) {
    step.ZoneDurationMs[0] = 4400;
    Start();
    station.readings[6] = 140.0f;
    Tick();
    station.readings[6] = 152.0f;   // reached: stored 150.2, start offset 1.8
    Tick();
    EXPECT_FLOAT_EQ(ProfileRunState.MainSampleTable[1].Value[0], 150.2f);
    station.readings[6] = 158.0f;
    Tick();   // Soak, 200: blended from 152 with 1.8
    ASSERT_EQ(ProfileRunState.CurrentZone, 1);
    EXPECT_NEAR(ProfileRunState.MainSampleTable[2].Value[0], 156.425f, 1e-4);

    // Equal setpoints: the start offset goes in 20 equal steps.
    SetUp();
    step.ZoneSetpoint[1].HeadSetpoint = 150.0f;
    step.ZoneDurationMs[0] = 2200;
    Start();
    station.readings[6] = 160.0f;
    Tick();   // reached at once: stored 151, start offset 9
    station.readings[6] = 155.0f;   // falling from 160 to 150: not reached above 153
    for (u32 n = 1; n <= 21; ++n) {
        Tick();
        ASSERT_EQ(ProfileRunState.HeadReached, 0u);
        f32 expected = n <= 20 ? 155.0f - static_cast<f32>(20 - n) * 9.0f / 20.0f : 155.0f;
        EXPECT_NEAR(ProfileRunState.MainSampleTable[n].Value[0], expected, 1e-4) << "tick " << n;
    }

    // Negative becomes 0.1; Bottom Heat in Cooling is pulled toward 25.
    SetUp();
    step.ZoneDurationMs[0] = 2200;
    step.ZoneSetpoint[0].HeadSetpoint = 0.0f;
    Start();
    station.readings[6] = -30.0f;   // not reached, so stored as measured: then 0.1
    Tick();
    EXPECT_FLOAT_EQ(ProfileRunState.MainSampleTable[0].Value[0], 0.1f);
}

TEST_F(ProfileRun, BottomHeatInCoolingIsPulledTowardRoomTemperature) {
    for (int z = 0; z < 4; ++z) step.ZoneDurationMs[z] = 2200;
    station.readings[6] = 100.0f;   // above the cooling target
    Start();
    while (ProfileRunState.CurrentZone != 4) Tick();
    station.readings[5] = 24.0f;   // large preheater (Cooling selects both: Bottom Heat reads the small)
    station.readings[10] = 20.0f;  // reached: below 25
    Tick();
    Tick();
    u32 row = ProfileRunState.SampleIndex - 1;
    EXPECT_FLOAT_EQ(ProfileRunState.MainSampleTable[row].Value[1], (20.0f - 25.0f) * 0.1f + 25.0f);
}

// Bottom Heat moving to the other preheater's sensor: its start temperature moves by the
// difference of the two preheaters' readings; from small to both it stays on the small one.
TEST_F(ProfileRun, BottomHeatStartShiftsWithThePreheaterSensor) {
    struct Case {
        u32 from, to;
        f32 shift;
    } cases[] = {{0x201, 0x101, 40.0f - 100.0f}, {0x101, 0x201, 100.0f - 40.0f}, {0x101, 0x301, 0.0f}};
    for (const Case& c : cases) {
        SetUp();
        step.ZoneMode[0] = c.from;
        step.ZoneMode[1] = c.to;
        step.ZoneDurationMs[0] = 2200;
        station.readings[5] = 100.0f;   // large preheater
        station.readings[10] = 40.0f;   // small preheater
        Start();
        Tick();
        f32 last = ProfileRunState.LastBottomHeat;
        Tick();   // zone 1
        ASSERT_EQ(ProfileRunState.CurrentZone, 1);
        EXPECT_FLOAT_EQ(ProfileRunState.PreheatStartTemp, last + c.shift) << std::hex << c.from << " -> " << c.to;
    }
}

// The calibration loop: nothing in the first 120 s of a zone, then the head's setpoint from TC3
// on every tick, and the learnt corrections kept within their limits.
TEST_F(ProfileRun, HeadCalibrationCorrectsFromTc3AfterTwoMinutes) {
    station.calMode = 1;
    station.reflowCorr[0] = 10;
    step.ZoneDurationMs[0] = 200000;
    Start();
    Tick();
    EXPECT_EQ(station.log[3], "head 150.00 c1");   // the first tick uses the corrector
    station.readings[2] = 140.0f;                  // TC3
    while (ProfileRunState.SampleTick - ProfileRunState.ZoneStartTick + ProfileTickMs <= 120000) Tick();
    EXPECT_EQ(Count("pause 200"), 0u) << "corrected during the first 120 s";
    size_t before = station.log.size();
    Tick();   // above 120 s: pause, e = 10, I = 1, C = 6
    std::vector<std::string> log = LogSince(before);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "pause 200");
    EXPECT_EQ(log[2], "head 166.00 c0");   // 10 + 150 + 6
    Tick();                                // I = 2, C = 7
    EXPECT_EQ(station.log.back(), "head 167.00 c0");
}

// In both calibration modes: the zone change sends the calibrated loop's set point as the
// zone's learnt correction, its set point and the loop's present term, without the corrector,
// and the other loop its plain set point through the corrector. Cooling has no target, so the
// loop stays silent there however long Cooling lasts and however far TC3 is off.
TEST_F(ProfileRun, CalibrationSetPointsAtTheZoneChangeAndNoneInCooling) {
    struct Case {
        u32 mode;
        const char* soak[2];   // the set points sent as Soak begins
    } cases[] = {
        {1, {"preheat 317.00 c1", "head 210.00 c0"}},   // 7 + 200 + 3
        {2, {"preheat 327.00 c0", "head 200.00 c1"}},   // 7 + 317 + 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetUp();
        station.calMode = c.mode;
        station.reflowCorr[1] = 7;
        station.preheatCorr[1] = 7;
        step.ZoneDurationMs[0] = 4400;
        step.ZoneDurationMs[4] = 400000;
        station.readings[6] = 300.0f;   // the head never cools to its target: Cooling runs on
        Start();
        Tick();
        Tick();
        ASSERT_EQ(ProfileRunState.CurrentZone, 0);
        ProfileRunState.CalCorrection = 3.0f;
        ProfileRunState.CalIntegral = 3.0f;
        size_t before = station.log.size();
        Tick();
        ASSERT_EQ(ProfileRunState.CurrentZone, 1);
        std::vector<std::string> sent;
        for (const std::string& line : LogSince(before))
            if (line.rfind("preheat ", 0) == 0 && line.find("blowers") == std::string::npos) sent.push_back(line);
            else if (line.rfind("head ", 0) == 0) sent.push_back(line);
        EXPECT_EQ(sent, (std::vector<std::string>{c.soak[0], c.soak[1]}));

        station.runControl = 4;
        Tick();
        station.runControl = 4;
        Tick();
        station.runControl = 4;
        Tick();
        ASSERT_EQ(ProfileRunState.CurrentZone, 4);
        station.readings[2] = 100.0f;   // TC3 far from any set point
        before = station.log.size();
        for (int i = 0; i < 100 && ProfileRunState.CurrentZone == 4; ++i) Tick();
        ASSERT_EQ(ProfileRunState.CurrentZone, 4) << "Cooling ended before its loop could speak";
        for (const std::string& line : LogSince(before))
            EXPECT_TRUE(line == "read temperatures") << "in Cooling: " << line;
    }
}

// The sample's columns: TC1 to TC5 in their own columns, as read.
TEST_F(ProfileRun, SamplesKeepEachThermocoupleInItsColumn) {
    for (int i = 0; i < 15; ++i) station.readings[i] = 100.0f + static_cast<f32>(i);
    Start();
    Tick();
    const ProfileSample& row = ProfileRunState.MainSampleTable[0];
    const f32 expected[5] = {100, 101, 102, 103, 104};   // readings 0-4: TC1 to TC5
    for (int c = 2; c <= 6; ++c) EXPECT_EQ(row.Value[c], expected[c - 2]) << "column " << c;
}

// A TC3 reading that is no number (an open or unplugged thermocouple) leaves the loop as it
// was: no set point is sent on that tick, and the loop goes on from where it stood.
TEST_F(ProfileRun, CalibrationLoopSkipsATc3ReadingThatIsNoNumber) {
    struct Case {
        u32 mode;
        const char* corrected[2];   // the two set points sent around the tick without a number
        i32 learnt;
    } cases[] = {
        {1, {"head 166.00 c0", "head 167.00 c0"}, 10 + 7},   // e = 10: C = 6, then I = 2, C = 7
        {2, {"preheat 316.00 c0", "preheat 318.00 c0"}, 10 + 18},   // e = 10: C = 16, then I = 4, C = 18
    };
    for (const Case& c : cases) {
        SetUp();
        station.calMode = c.mode;
        station.reflowCorr[0] = 10;
        station.preheatCorr[0] = 10;
        if (c.mode == 2) step.ZoneSetpoint[0].PreheatSetpoint = 290.0f;
        step.ZoneDurationMs[0] = 200000;
        const f32 target = c.mode == 1 ? 150.0f : 290.0f;
        station.readings[2] = target - 10.0f;   // TC3
        Start();
        Tick();
        while (ProfileRunState.SampleTick - ProfileRunState.ZoneStartTick + ProfileTickMs <= 120000) Tick();
        Tick();
        EXPECT_EQ(station.log.back(), c.corrected[0]) << c.mode;
        const f32 correction = ProfileRunState.CalCorrection, integral = ProfileRunState.CalIntegral;

        station.readings[2] = NAN;
        size_t before = station.log.size();
        Tick();
        for (const std::string& line : LogSince(before))
            EXPECT_EQ(line.find(" c0"), std::string::npos) << "mode " << c.mode << " sent " << line;
        EXPECT_FLOAT_EQ(ProfileRunState.CalCorrection, correction) << c.mode;
        EXPECT_FLOAT_EQ(ProfileRunState.CalIntegral, integral) << c.mode;

        station.readings[2] = target - 10.0f;
        Tick();
        EXPECT_EQ(station.log.back(), c.corrected[1]) << c.mode;
        station.readings[2] = NAN;
        station.runControl = 4;   // on to Soak with the last reading not a number
        Tick();
        ASSERT_EQ(ProfileRunState.CurrentZone, 1);
        EXPECT_EQ(c.mode == 1 ? station.reflowCorr[0] : station.preheatCorr[0], c.learnt) << c.mode;
    }
}

TEST_F(ProfileRun, CalibrationBookkeepingTruncatesThenClamps) {
    struct Case {
        u32 mode;
        i32 stored;
        f32 correction;
        i32 expected;
    } cases[] = {
        {1, 195, 12.7f, 200}, {1, 195, -7.9f, 188}, {1, 5, -7.9f, 0}, {1, 100, 0.99f, 100},
        {2, 120, 12.7f, 125}, {2, -120, -7.9f, -125}, {2, 10, -7.9f, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        station.calMode = c.mode;
        step.ZoneDurationMs[0] = 2200;
        step.ZoneDurationMs[1] = 2200;
        if (c.mode == 1) station.reflowCorr[1] = c.stored;
        else station.preheatCorr[1] = c.stored;
        Start();
        Tick();
        Tick();
        ASSERT_EQ(ProfileRunState.CurrentZone, 1);
        ProfileRunState.CalCorrection = c.correction;
        Tick();   // zone 2 begins: zone 1's correction is learnt
        ASSERT_EQ(ProfileRunState.CurrentZone, 2);
        i32 got = c.mode == 1 ? station.reflowCorr[1] : station.preheatCorr[1];
        EXPECT_EQ(got, c.expected) << c.stored << " + " << c.correction;
    }
}

// The loop's setpoint as the zone set point plus its correction and the loop's term, as the
// controller would see it unbounded.
struct FreeLoop {
    f32 integral = 0, correction = 0;
    f32 Step(f32 error, f32 ki, f32 kp) {
        integral = integral + ki * error;
        correction = kp * error + integral;
        return correction;
    }
};

TEST_F(ProfileRun, CalibrationLoopIsBoundedAndExactInsideTheBound) {
    // TC3 unplugged: it reads about room temperature for the whole zone.
    station.calMode = 1;
    station.reflowCorr[0] = 30;
    step.ZoneDurationMs[0] = 400000;
    Start();
    station.readings[2] = 25.0f;
    f32 highest = 0;
    Tick();
    while (ProfileRunState.CurrentZone == 0) {
        Tick();
        const std::string& last = station.log.back();
        if (last.rfind("head ", 0) == 0) highest = std::max(highest, std::stof(last.substr(5)));
    }
    EXPECT_FLOAT_EQ(highest, 150.0f + 200.0f);   // the stored 30 and CalCorrection never pass 200
    EXPECT_LE(ProfileRunState.CalIntegral, 200.0f);

    // TC3 tracks the setpoint: the setpoints are exactly those of the unbounded loop.
    SetUp();
    station.calMode = 2;
    station.preheatCorr[0] = -20;
    step.ZoneDurationMs[0] = 200000;
    Start();
    FreeLoop loop;
    f32 sent = 317.0f, tc3 = 290.0f;
    // TC3 follows the sent setpoint slowly, 15 degrees below it.
    station.physics = [&](FakeStation& s) {
        tc3 += 0.2f * ((sent - 15.0f) - tc3);
        s.readings[2] = tc3;
    };
    Tick();
    size_t corrections = 0;
    while (ProfileRunState.CurrentZone == 0) {
        size_t before = station.log.size();
        Tick();
        if (ProfileRunState.CurrentZone != 0) break;
        bool corrected = false;
        for (size_t i = before; i < station.log.size(); ++i)
            if (station.log[i].rfind("preheat ", 0) == 0 && station.log[i].find("c0") != std::string::npos) {
                f32 expected = -20.0f + 317.0f + loop.Step(317.0f - station.readings[2], 0.2f, 1.4f);
                EXPECT_EQ(station.log[i], Format("preheat %.2f c0", expected));
                ASSERT_LT(std::fabs(loop.correction - 20.0f), 125.0f) << "the loop left the range";
                ++corrections;
                sent = expected;
                corrected = true;
            }
        if (ProfileRunState.SampleTick - ProfileRunState.ZoneStartTick > 120000) {
            EXPECT_TRUE(corrected);
        }
    }
    EXPECT_GT(corrections, 30u);
}

}  // namespace
