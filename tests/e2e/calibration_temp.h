// What the temperature calibration scenarios share: their texts, the set points and air valve
// writes the transcript shows, and a program started for a calibration in accelerated time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "link/hardware_record.h"
#include "tests/e2e/calibration_driver.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

inline const char kIntro[] = "To start calibration procedure press Next.";
inline const char kRunning[] = "Profile is running.  Select Stop to abort.";
inline const char kStopped[] = "Select Start to begin the profile.";
inline const char kFinish[] = "Select \"Finish\" to complete calibration. Select \"Repeat\" to repeat calibration.";
inline constexpr int kStart = 3031;
inline constexpr unsigned char kAv3 = 0x20;   // output 4 in the first output byte

struct SetPoint {
    double T;
    int Loop;
    double Value;
};

inline std::vector<SetPoint> SetPointsSince(const std::string& mark) {
    std::vector<SetPoint> out;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in")) {
        int loop = 0;
        double value = 0;
        if (l.Op == 10 && std::sscanf(l.Meaning.c_str(), "set point: loop %d %lf", &loop, &value) == 2)
            out.push_back({l.T, loop, value});
    }
    return out;
}

// The head's (loop 3) set points that are not "off".
inline std::vector<double> HeadSetPointsSince(const std::string& mark) {
    std::vector<double> out;
    for (const SetPoint& s : SetPointsSince(mark))
        if (s.Loop == 3 && s.Value > -299) out.push_back(s.Value);
    return out;
}

// Whether an output write since the mark opened the reflow-head air valve.
inline bool AirValveOpenedSince(const std::string& mark) {
    for (const std::string& w : OutputWritesSince(mark))
        if (std::strtol(w.substr(0, 2).c_str(), nullptr, 16) & kAv3) return true;
    return false;
}

inline HardwareSettingsObject RecordOf(const std::string& hex) {
    HardwareSettingsObject hw;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&hw.Record);
    for (int i = 0; i < 32; i++) bytes[i] = static_cast<unsigned char>(RecordByte(hex, i));
    return hw;
}

class TemperatureCalibration : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cal_.Start()) << DescribeBoxes(cal_.Program().Pid()); }
    void TearDown() override { EXPECT_TRUE(ExitFromMenu(cal_.Program(), 30000)); }
    void ExpectIdle() {
        std::string detail;
        EXPECT_TRUE(WaitUntil([&] { return StationIdle(&detail); }, 30000)) << detail;
    }
    // Start on a profile page (its prompt is the step's stopped prompt once the page has
    // shown its Start button); the run shows itself running with Back, Next and Cancel off.
    void StartRun(const char* mark) {
        ASSERT_TRUE(SimOk(SimCommand(std::string("mark ") + mark)));
        ASSERT_TRUE(cal_.Press(kStopped, kStart)) << cal_.Prompt();
        ASSERT_TRUE(cal_.WaitPrompt(kRunning, 20000)) << cal_.Prompt();
        EXPECT_EQ(WindowText(cal_.Control(kStart)), "Stop");
        EXPECT_FALSE(cal_.Usable(3027));
        EXPECT_FALSE(cal_.Usable(3026));
    }

    CalScenario cal_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};
