// Process Run's profile step on a station whose blowers have failed: the heaters get no air
// although the program drives the blowers, they overheat, the Overheat input trips, and the run
// stops with its hardware error box, heaters and blowers off. The scenario runs with
// with-station --expect-hazard overheat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

constexpr int kStart = 3031;
const char kHomePrompt[] = "Depress Up Action buttons until reflow head stops at Home.";

template <typename F>
size_t FirstOf(const std::vector<TranscriptLine>& lines, size_t start, F match) {
    for (size_t i = start; i < lines.size(); ++i)
        if (match(lines[i])) return i;
    return lines.size();
}

bool Overheat(const TranscriptLine& l) { return l.Event == "hazard" && l.What == "overheat"; }
// An op 6 reply whose fourth byte has the Overheat input (0x04) clear.
bool OverheatRead(const TranscriptLine& l) {
    return l.Dir == "out" && l.Op == 6 && l.Hex.size() >= 17 && !(std::strtol(l.Hex.substr(15, 2).c_str(), nullptr, 16) & 0x04);
}
bool SetPoint(const TranscriptLine& l, const std::string& what) {
    return l.Dir == "in" && l.Op == 10 && l.Meaning == "set point: " + what;
}
// An analog write with the three blowers (channels 2, 3, 4) as given.
bool Blowers(const TranscriptLine& l, const std::string& levels) {
    const std::string prefix = "write analog outputs ";
    return l.Dir == "in" && l.Op == 8 && l.Meaning.rfind(prefix, 0) == 0 && l.Meaning.size() == prefix.size() + 14 &&
           l.Meaning.substr(prefix.size() + 6) == levels;
}

TEST(RunOverheat, HeatersWhoseBlowersFailTripTheOverheatInputAndTheRunStopsWithEverythingOff) {
    // Medium air over the large preheater in every heating zone, zones long enough that the
    // fault comes in the first.
    ProcessRecord p = RemovalWithProfile('R', {{150, 150, 150, 150, 20, -300},
                                               {200, 200, 200, 200, 40, -300},
                                               {0x201, 0x201, 0x201, 0x201, 0x302, 0x302},
                                               {120000, 120000, 120000, 120000, 30000, 2200}});
    p.StepTable[2].LiftMethod = 2;  // the tweezers: no vacuum check before the run
    RunScenario s("run_overheat");
    ASSERT_TRUE(s.Start(p));
    // The head's and the large preheater's blower motors fail.
    ASSERT_TRUE(SimOk(SimCommand("fault blower-dead 2")));
    ASSERT_TRUE(SimOk(SimCommand("fault blower-dead 3")));
    ASSERT_TRUE(s.HoldTo("R1 height", "down", 1.0, 30000));
    SimCommand("mark starved run");
    ASSERT_TRUE(s.Press("R2 profile", kStart));
    ASSERT_TRUE(s.WaitPrompt("R2 running"));

    UiBox box;
    ASSERT_TRUE(s.WaitBox("Error", &box, 90000));
    SimCommand("mark overheat box");
    EXPECT_EQ(box.Text, "Tvk Hardware Error (13) - Please see the Troubleshooting Section of the Operator's Manual.");

    const std::vector<TranscriptLine> lines = TranscriptSince("starved run");
    const size_t boxAt = FirstOf(lines, 0, [](const TranscriptLine& l) { return l.Event == "mark"; });
    // The run drove the blowers before the heaters; they moved no air.
    const size_t heating = FirstOf(lines, 0, [](const TranscriptLine& l) { return SetPoint(l, "loop 3 200.0"); });
    ASSERT_LT(heating, boxAt);
    const size_t air = FirstOf(lines, 0, [](const TranscriptLine& l) { return l.Dir == "in" && l.Op == 8; });
    ASSERT_LT(air, heating);
    EXPECT_FALSE(Blowers(lines[air], "00 00 00")) << lines[air].Meaning;
    // Both heaters without air overheated, the Overheat input read 0, and then the heaters and
    // the blowers went off before the box.
    std::vector<std::string> hazards;
    for (const TranscriptLine& l : lines)
        if (Overheat(l)) hazards.push_back(l.Text);
    ASSERT_EQ(hazards.size(), 2u) << ::testing::PrintToString(hazards);
    std::sort(hazards.begin(), hazards.end());
    EXPECT_EQ(hazards[0].rfind("large preheater heater (loop 2) overheated at set point 150.0: too little air", 0), 0u)
        << hazards[0];
    EXPECT_EQ(hazards[1].rfind("reflow head heater (loop 3) overheated at set point 200.0: too little air", 0), 0u)
        << hazards[1];
    const size_t hazard = FirstOf(lines, 0, Overheat);
    const size_t read = FirstOf(lines, hazard, OverheatRead);
    ASSERT_LT(read, boxAt) << "no input read with Overheat at 0 before the box";
    EXPECT_EQ(FirstOf(lines, 0, OverheatRead), read) << "Overheat read 0 before any heater overheated";
    const size_t headOff = FirstOf(lines, read, [](const TranscriptLine& l) { return SetPoint(l, "loop 3 -300.0"); });
    const size_t largeOff = FirstOf(lines, headOff, [](const TranscriptLine& l) { return SetPoint(l, "loop 2 -300.0"); });
    const size_t smallOff = FirstOf(lines, largeOff, [](const TranscriptLine& l) { return SetPoint(l, "loop 4 -300.0"); });
    const size_t blowersOff = FirstOf(lines, smallOff, [](const TranscriptLine& l) { return Blowers(l, "00 00 00"); });
    EXPECT_LT(blowersOff, boxAt);
    // Nothing heats after the fault.
    for (size_t i = read; i < lines.size(); ++i) {
        int loop = 0;
        double value = 0;
        if (lines[i].Dir == "in" && lines[i].Op == 10 &&
            std::sscanf(lines[i].Meaning.c_str(), "set point: loop %d %lf", &loop, &value) == 2) {
            EXPECT_LT(value, -299.0) << lines[i].Meaning;
        }
    }

    Click(box.Handle, IDOK);
    ASSERT_TRUE(s.HoldTo(kHomePrompt, "up", 0.0));
    ASSERT_TRUE(s.WaitHomeScreen());
    const std::string loops = SimCommand("get loops");
    for (const char* off : {"2:sp=-300.0", "3:sp=-300.0", "4:sp=-300.0"})
        EXPECT_NE(loops.find(off), std::string::npos) << loops;
    EXPECT_EQ(SimCommand("get analog").substr(9), "00 00 00");
}

}  // namespace
