// A profile run on the simulated station through the real main profile window, started and
// steered as the wizards do: the zones on the wire, the ends of a run, the safety faults and
// the calibration modes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "link/hardware_record.h"
#include "link/type_k.h"
#include "sim/thermal.h"
#include "sim/type_k.h"
#include "tests/win/profile_fixture.h"

namespace {

const DWORD RunTimeoutMs = 60000;

std::string ReportTextFor(unsigned code) {
    char text[256];
    std::snprintf(text, sizeof text, "Tvk Hardware Error (%u) - %s", code, kAdviceTroubleshooting);
    return text;
}

std::string AnalogNow() { return SimCommand("get analog"); }

// Bytes 2, 3, 4 (head, large and small preheater blowers) of "ok b0 b1 b2 b3 b4" as three
// flags: "HLS" with a dash for a blower at 0.
std::string BlowersRunning(const std::string& reply) {
    unsigned b[5] = {};
    if (std::sscanf(reply.c_str(), "ok %x %x %x %x %x", &b[0], &b[1], &b[2], &b[3], &b[4]) != 5) return "?";
    std::string s;
    s += b[2] ? 'H' : '-';
    s += b[3] ? 'L' : '-';
    s += b[4] ? 'S' : '-';
    return s;
}

TEST_F(ProfileTest, AShortProfileRunsItsZonesOnTheStation) {
    ProcessStep step = ShortStep();
    StartRun(&step);
    EXPECT_EQ(State()->Running, 1u);
    EXPECT_GT(State()->StartTime, 0);

    // The blowers of each zone, as the station has them while the zone runs.
    ASSERT_TRUE(WaitForZone(0, 5000));
    PumpFor(300);
    EXPECT_EQ(BlowersRunning(AnalogNow()), "HL-") << "zone 0: air, large preheater";
    ASSERT_TRUE(WaitForZone(2, 20000));
    PumpFor(300);
    EXPECT_EQ(BlowersRunning(AnalogNow()), "H-S") << "zone 2: air, small preheater";
    ASSERT_TRUE(WaitForZone(4, 20000));
    PumpFor(300);
    EXPECT_EQ(BlowersRunning(AnalogNow()), "HLS") << "cooling: air and both preheater blowers";
    ASSERT_TRUE(WaitForEnd(RunTimeoutMs));
    ExpectStationLeftOff();

    EXPECT_EQ(SetPoints(), (std::vector<std::string>{
                               "loop 2 35.0", "loop 4 -300.0", "loop 3 40.0",    // Preheat
                               "loop 2 40.0", "loop 4 -300.0", "loop 3 45.0",    // Soak
                               "loop 4 45.0", "loop 2 -300.0", "loop 3 50.0",    // Ramp
                               "loop 4 45.0", "loop 2 -300.0", "loop 3 50.0",    // Reflow
                               "loop 3 -300.0", "loop 2 -300.0", "loop 4 -300.0" // Cooling
                           }));
    // The notify window hears of cooling and of the end; the profile window of the end.
    std::vector<NotifyEvent> told = Notified();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].Zone, 4);
    EXPECT_EQ(told[1].Zone, ClosingZone);
    EXPECT_EQ(State()->Running, 0u);
    EXPECT_GT(State()->EndTime, 0);

    // One temperature read a tick, each in its row, and cooling ended by its target.
    std::vector<TranscriptLine> requests = Requests();
    size_t reads = std::count_if(requests.begin(), requests.end(), [](const TranscriptLine& l) { return l.Op == 5; });
    EXPECT_EQ(reads, ProfileRunState.SampleIndex);
    EXPECT_GE(ProfileRunState.SampleIndex, 13u);
    const ProfileSample* rows = ProfileRunState.MainSampleTable;
    for (u32 i = 0; i < ProfileRunState.SampleIndex; ++i) EXPECT_NE(rows[i].TickMs, 0u) << "row " << i;
    EXPECT_EQ(rows[ProfileRunState.SampleIndex].TickMs, 0u);
    EXPECT_LT(step.ZoneDurationMs[4], 30000u);
    EXPECT_LE(rows[ProfileRunState.SampleIndex - 1].Value[0], 40.5f) << "the last sample reached the target";
    EXPECT_GT(rows[3].Value[0], 30.0f) << "the head heated";

    // The tick's time against the wire time of its frames at 19200 baud, and the period.
    std::vector<TranscriptLine> lines = TranscriptSince(mark_);
    std::vector<std::vector<TranscriptLine>> ticks;
    double last = -10;
    for (const TranscriptLine& l : lines) {
        if (l.Dir.empty()) continue;
        if (l.T - last > 1.0) ticks.emplace_back();
        ticks.back().push_back(l);
        last = l.T;
    }
    double worstRatio = 0, worstExcess = 0, minPeriod = 1e9, maxPeriod = 0;
    size_t worstTick = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        double wire = 0;
        for (const TranscriptLine& l : ticks[i]) wire += (l.Hex.size() + 1) / 3 * 10.0 / 19200.0;
        double took = ticks[i].back().T - ticks[i].front().T + (ticks[i].back().Hex.size() + 1) / 3 * 10.0 / 19200.0;
        worstRatio = std::max(worstRatio, took / wire);
        if (took - 1.10 * wire > worstExcess) {
            worstExcess = took - 1.10 * wire;
            worstTick = i;
        }
        std::printf("tick %2zu: %2zu frames, wire %5.1f ms, took %5.1f ms\n", i, ticks[i].size(), wire * 1000,
                    took * 1000);
        if (i > 0) {
            double period = ticks[i].front().T - ticks[i - 1].front().T;
            minPeriod = std::min(minPeriod, period);
            maxPeriod = std::max(maxPeriod, period);
        }
    }
    std::printf("profile run: %zu ticks; tick time / wire time at most %.3f (excess over 1.10x at most %.1f ms, "
                "tick %zu); tick period %.0f to %.0f ms\n",
                ticks.size(), worstRatio, worstExcess * 1000, worstTick, minPeriod * 1000, maxPeriod * 1000);
    // The spread is measured and reported; the bound only catches a tick that is skipped
    // (4.4 s) or doubled (0 s), since a loaded machine delays a window timer by hundreds of ms.
    EXPECT_GT(minPeriod, 1.100);
    EXPECT_LT(maxPeriod, 3.300);
    RecordProperty("worst_tick_wire_ratio", std::to_string(worstRatio));
    RecordProperty("tick_period_min_ms", std::to_string(minPeriod * 1000));
    RecordProperty("tick_period_max_ms", std::to_string(maxPeriod * 1000));
}

// Cancel, stop and cycle advance, set as the wizards' buttons set them; the notify window
// here switches nothing off itself.
TEST_F(ProfileTest, CancelStopAndCycleAdvance) {
    struct Case {
        const char* name;
        u32 control;
    } cases[] = {{"cancel", 2}, {"stop", 3}};
    for (const Case& c : cases) {
        SetUp();
        ProcessStep step = ShortStep();
        StartRun(&step);
        ASSERT_TRUE(WaitForZone(1, 15000)) << c.name;
        AppState.RunControl.store(c.control);
        ASSERT_TRUE(WaitForEnd(5000)) << c.name;
        ExpectStationLeftOff();
        EXPECT_EQ(State()->Running, 0u) << c.name;
        EXPECT_GT(State()->EndTime, 0) << c.name;
        EXPECT_EQ(ProfileRunState.CurrentZone, ClosingZone);
        TearDown();
    }

    // Cycle advance in Soak: the zone ends on that tick and the window shows the shorter zone.
    SetUp();
    ProcessStep step = ShortStep();
    step.ZoneDurationMs[1] = 100000;
    StartRun(&step);
    ASSERT_TRUE(WaitForZone(1, 15000));
    PumpFor(2500);
    AppState.RunControl.store(4);
    ASSERT_TRUE(WaitForZone(2, 5000));
    EXPECT_EQ(AppState.RunControl.load(), 0u);
    EXPECT_LT(step.ZoneDurationMs[1], 10000u);
    EXPECT_EQ(State()->Zones[1].EndMs - State()->Zones[1].StartMs, step.ZoneDurationMs[1]);
    AppState.RunControl.store(2);
    ASSERT_TRUE(WaitForEnd(5000));
    ExpectStationLeftOff();
}

// Overheat input, camera slide off home, and the head above 650: the box, the station off.
TEST_F(ProfileTest, SafetyFaultsStopTheRunWithTheirBox) {
    struct Case {
        const char* make;
        unsigned code;
    } cases[] = {{"fault overtemp on", 13}, {"slide moving", 14}, {"temp 7 655", 15}, {"temp 7 nan", 15}};
    for (const Case& c : cases) {
        SetUp();
        ProcessStep step = ShortStep();
        StartRun(&step);
        ASSERT_TRUE(WaitForZone(1, 15000)) << c.make;
        ASSERT_TRUE(SimOk(SimCommand(c.make)));
        ASSERT_TRUE(WaitForEnd(5000)) << c.make;
        ExpectStationLeftOff();
        ASSERT_TRUE(WaitForBoxes(1, 5000));
        std::vector<BoxRecord> boxes = RecordedBoxes();
        ASSERT_EQ(boxes.size(), 1u) << DescribeBoxes(boxes);
        EXPECT_EQ(boxes[0].Text, ReportTextFor(c.code)) << c.make;
        std::vector<NotifyEvent> told = Notified();
        ASSERT_EQ(told.size(), 2u) << c.make;
        EXPECT_EQ(told[0].Zone, CancelEvent);
        EXPECT_EQ(told[1].Zone, ClosingZone);
        EXPECT_EQ(State()->Running, 0u);
        TearDown();
    }
}

// A nitrogen zone: the head heats in the gas with its blower off, and reaches its set point.
// Profile time runs real here; the simulated heaters run twenty times faster.
TEST_F(ProfileTest, ANitrogenZoneHeatsTheHeadToItsSetPoint) {
    AppSettings.Nitrogen = 1;
    // A restart keeps the simulator's factor: put it back whatever happens here.
    struct RealTimeAfter {
        ~RealTimeAfter() { SimCommand("time-scale 1"); }
    } realTime;
    ASSERT_TRUE(SimOk(SimCommand("time-scale 20")));
    ProcessStep step = ShortStep();
    step.ZoneMode[0] = 0x203;   // Ln over the large preheater
    step.ZoneSetpoint[0] = {35, 150};
    for (int z = 1; z < 4; ++z) step.ZoneDurationMs[z] = 2200;
    StartRun(&step);
    ASSERT_TRUE(WaitForZone(0, 5000));
    std::string outputs, analog;
    double head = 0;
    // Valve 9 (byte 1, 0x08) open and the head blower (analog 2) at 0, the head at 150 C.
    bool reached = PumpUntil(
        [&] {
            outputs = SimCommand("get outputs");
            analog = AnalogNow();
            head = SimTemperature(7);
            return head > 148.0;
        },
        6000);
    EXPECT_TRUE(reached) << "head " << head << " C";
    ASSERT_GE(outputs.size(), 5u);
    EXPECT_EQ(std::stoi(outputs.substr(6, 2), nullptr, 16) & 0x38, 0x08) << outputs;
    EXPECT_EQ(BlowersRunning(analog).substr(0, 1), "-") << analog;
    ASSERT_TRUE(WaitForEnd(RunTimeoutMs));
    ExpectStationLeftOff();
}

// A step whose zone 0 has an air-flow level no editor makes: nothing heats, the run is aborted.
TEST_F(ProfileTest, AnUnknownAirFlowHeatsNothing) {
    ProcessStep step = ShortStep();
    step.ZoneMode[0] = 0x207;
    StartRun(&step);
    ASSERT_TRUE(WaitForEnd(5000));
    ExpectStationLeftOff();
    for (const std::string& sp : SetPoints()) EXPECT_NE(sp.find("-300.0"), std::string::npos) << sp;
    for (const std::string& a : AnalogWrites()) EXPECT_EQ(a.substr(6), "00 00 00") << "a blower was started";
    std::vector<NotifyEvent> told = Notified();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].Zone, CancelEvent);
    EXPECT_EQ(told[1].Zone, ClosingZone);
    EXPECT_EQ(State()->Running, 0u);
}

// A zone without a preheater selection: the sender fails at the zone change and the run is
// aborted with the station left off, though the notify window switches nothing off.
TEST_F(ProfileTest, AFailedSenderAbortsTheRunAndLeavesTheStationOff) {
    ProcessStep step = ShortStep();
    step.ZoneMode[2] = 0x002;
    StartRun(&step);
    ASSERT_TRUE(WaitForEnd(25000));
    ExpectStationLeftOff();
    std::vector<NotifyEvent> told = Notified();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].Zone, CancelEvent);
    EXPECT_EQ(State()->Running, 0u);
    EXPECT_TRUE(RecordedBoxes().empty()) << DescribeBoxes(RecordedBoxes());
}

// The calibration modes: from 120 s into a zone the head (or preheater) set point follows TC3.
// The clock is moved on by two minutes instead of waiting for them.
TEST_F(ProfileTest, CalibrationModesCorrectFromTc3) {
    struct Case {
        u32 mode;
        const char* loop;   // the loop corrected
        f32 target, gainP, gainI;
        i32 stored;
    } cases[] = {{1, "loop 3 ", 40.0f, 0.5f, 0.1f, 12}, {2, "loop 2 ", 35.0f, 1.4f, 0.2f, -6}};
    for (const Case& c : cases) {
        SetUp();
        AppState.CalProfileMode = c.mode;
        // The preheater's corrections are taken from the record whenever its setpoint is sent.
        if (c.mode == 1) TemperatureState.ReflowCorrections[0] = c.stored;
        else GetHardwareSettings()->SetLargeBottomZoneAdjustPreheat(c.stored);
        ASSERT_TRUE(SimOk(SimCommand("temp 3 30")));   // TC3
        ProcessStep step = ShortStep();
        step.ZoneDurationMs[0] = 300000;
        StartRun(&step);
        ASSERT_TRUE(WaitForZone(0, 5000));
        SetTickOffsetForTest(121000);
        auto corrected = [&] {
            std::vector<std::string> lines;
            for (const std::string& l : SetPoints())
                if (l.rfind(c.loop, 0) == 0) lines.push_back(l);
            return lines;
        };
        size_t before = corrected().size();
        ASSERT_TRUE(PumpUntil([&] { return corrected().size() >= before + 2; }, 8000));
        // TC3 reading no number for two ticks: the loop sends nothing and keeps what it learnt.
        ASSERT_TRUE(SimOk(SimCommand("temp 3 nan")));
        auto reads = [&] {
            std::vector<TranscriptLine> r = Requests();
            return std::count_if(r.begin(), r.end(), [](const TranscriptLine& l) { return l.Op == 5; });
        };
        const auto readsBefore = reads();
        ASSERT_TRUE(PumpUntil([&] { return reads() >= readsBefore + 3; }, 10000));
        ASSERT_TRUE(SimOk(SimCommand("temp 3 30")));
        size_t sentWithoutANumber = corrected().size() - (before + 2);
        // At most the correction of the tick that read TC3 before the NaN came.
        EXPECT_LE(sentWithoutANumber, 1u) << "mode " << c.mode;
        AppState.RunControl.store(4);   // on to Soak: zone 0's correction is learnt
        ASSERT_TRUE(WaitForZone(1, 5000));
        AppState.RunControl.store(2);
        ASSERT_TRUE(WaitForEnd(5000));
        ExpectStationLeftOff();

        std::vector<std::string> sent = corrected();
        // TC3 as the program reads it: the station's voltage over its cold ends, converted with
        // the record's shift.
        const double coldJunction = sim::ThermalModel::kColdJunction;
        const f32 mv = static_cast<f32>(
            sim::TypeKReadingMillivolts(30.0, coldJunction - sim::ThermalModel::kDefaultTcOffset));
        const f32 tc3 = static_cast<f32>(typek::ThermocoupleKToCelsius(
            static_cast<f32>(coldJunction + TemperatureState.TcShifts[2] + TemperatureState.CjOffset), mv));
        ASSERT_NEAR(tc3, 30.0f, 0.1f);
        f32 error = c.target - tc3, integral = 0;
        for (int k = 0; k < 2; ++k) {
            integral += c.gainI * error;
            f32 expected = static_cast<f32>(c.stored) + c.target + c.gainP * error + integral;
            const std::string& line = sent[before + k];
            ASSERT_EQ(line.rfind(c.loop, 0), 0u) << line;
            EXPECT_NEAR(std::atof(line.c_str() + 7), expected, 0.06) << "mode " << c.mode << " tick " << k;
        }
        f32 learnt = c.gainP * error + integral;   // at least two corrections were made
        i32 now = c.mode == 1 ? TemperatureState.ReflowCorrections[0] : TemperatureState.PreheatCorrections[0];
        EXPECT_GE(now, c.stored + static_cast<i32>(learnt)) << "mode " << c.mode;
        TearDown();
    }
}

// A fatal link report inside a tick closes the program, which destroys the profile window
// while the tick is still running: nothing may touch the window afterwards.
LRESULT CALLBACK ClosingMainProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

TEST_F(ProfileTest, AFatalReportDuringATickDestroysTheWindowSafely) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ClosingMainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ProfileTestClosingMain";
    RegisterClassA(&wc);
    HWND main = CreateWindowExA(0, "ProfileTestClosingMain", "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 600, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(main, nullptr);
    DestroyWindow(profile_);
    AppWindows.ProfileWindowHandle = nullptr;
    profile_ = CreateWindowExA(WS_EX_CLIENTEDGE, "ProfileWindowClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 800, 500,
                               main, nullptr, AppWindows.ResourceModule, nullptr);
    ASSERT_NE(profile_, nullptr);
    AppWindows.ProfileWindowHandle = profile_;
    HWND recording = AppWindows.MainWindowHandle;
    AppWindows.MainWindowHandle = main;

    ProcessStep step = ShortStep();
    StartRun(&step);
    ASSERT_TRUE(WaitForZone(0, 5000));
    ASSERT_TRUE(SimOk(SimCommand("fault silent")));
    bool closed = PumpUntil([&] { return !IsWindow(main); }, 20000);
    AppWindows.MainWindowHandle = recording;
    ASSERT_TRUE(closed);
    EXPECT_FALSE(IsWindow(profile_));
    EXPECT_EQ(AppState.FatalError.load(), 1u);
    PumpFor(2 * ProfileTickMs);   // a timer left behind would tick into freed state
    ASSERT_TRUE(SimOk(SimCommand("fault clear")));
}

}  // namespace
