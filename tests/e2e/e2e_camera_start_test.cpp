// The start-up against a camera that takes 6 s to start, with a short homing (the head at home),
// and again against the running controller, whose reset leaves the outputs on: the camera then
// runs on and is set up all the same.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

const char kZoom[] = "81 01 04 47 01 04 00 00 FF";

std::vector<std::string> CameraPackets(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> out;
    for (const TranscriptLine& l : FramesOf(lines, "in"))
        if (l.Op == 13) out.push_back(l.Meaning.substr(std::string("camera: ").size()));
    return out;
}

double TimeOf(const std::vector<TranscriptLine>& lines, const std::string& dir, const std::string& meaning) {
    for (const TranscriptLine& l : lines)
        if (l.Dir == dir && l.Meaning == meaning) return l.T;
    return -1.0;
}

// Starts the program, waits for its home screen and closes it; fails on any box.
void StartUpWithoutABox(const char* scenario, DWORD* tookMs) {
    TorvikProgram program(scenario);
    DWORD launched = GetTickCount();
    ASSERT_TRUE(program.Start());
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(90000, &box)) << "no home screen within 90 s";
    *tookMs = GetTickCount() - launched;
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;
    ASSERT_TRUE(ExitFromMenu(program, 15000)) << DescribeBoxes(program.Pid());
}

TEST(CameraStart, ACameraThatStartsInSixSecondsIsSetUpAfterAShortHoming) {
    ForgetSettings();
    ASSERT_TRUE(SimOk(SimCommand("mark slow camera")));
    DWORD tookMs = 0;
    StartUpWithoutABox("slow_camera", &tookMs);
    std::vector<TranscriptLine> lines = TranscriptSince("slow camera");
    std::vector<std::string> packets = CameraPackets(lines);
    ASSERT_EQ(packets.size(), 9u) << ::testing::PrintToString(packets);
    EXPECT_EQ(packets[0], "88 01 00 01 FF");
    EXPECT_EQ(packets[1], "88 30 01 FF");
    EXPECT_EQ(packets[8], kZoom);
    // The homing from home was over long before the camera had started: more than the 1.5 s
    // that the first look for its start gave it before, however loaded the machine.
    double powerOn = TimeOf(lines, "in", "write digital outputs 00 04 00");
    double started = TimeOf(lines, "out", "camera message: 90 38 FF");
    double homed = TimeOf(lines, "in", "stepper: POS=0.0");
    double first = TimeOf(lines, "in", "camera: 88 01 00 01 FF");
    ASSERT_GE(powerOn, 0.0);
    ASSERT_GE(homed, 0.0);
    EXPECT_GE(started - powerOn, 6.0);
    ASSERT_GT(started - homed, 1.6) << "the homing took too long to show the wait for the camera";
    EXPECT_GE(first - powerOn, 6.45);
    EXPECT_NE(SimCommand("get camera").find("zoom=5120"), std::string::npos);
    std::printf("start-up with a camera starting in 6 s: %lu ms to the home screen\n", static_cast<unsigned long>(tookMs));
}

// Runs after the start above, which left the controller program running and the camera on.
TEST(CameraStart, ARestartAgainstARunningControllerSetsUpTheCameraThatRunsOn) {
    ASSERT_EQ(SimCommand("get camera").rfind("ok power=1 started=1", 0), 0u) << SimCommand("get camera");
    ASSERT_TRUE(SimOk(SimCommand("mark restart")));
    DWORD tookMs = 0;
    StartUpWithoutABox("restart_camera_on", &tookMs);
    std::vector<TranscriptLine> lines = TranscriptSince("restart");
    EXPECT_GE(TimeOf(lines, "in", "reset"), 0.0) << "the running controller was not reset";
    EXPECT_LT(TimeOf(lines, "out", "camera message: 90 38 FF"), 0.0) << "the camera started again";
    std::vector<std::string> packets = CameraPackets(lines);
    ASSERT_EQ(packets.size(), 10u) << ::testing::PrintToString(packets);
    EXPECT_EQ(packets[0], "81 09 04 47 FF");
    EXPECT_EQ(packets[1], "88 01 00 01 FF");
    EXPECT_EQ(packets[9], kZoom);
    EXPECT_NE(SimCommand("get camera").find("power=1 started=1 zoom=5120"), std::string::npos);
    std::printf("restart with the camera running: %lu ms to the home screen\n", static_cast<unsigned long>(tookMs));
}

}  // namespace
