// The program starts against the simulated station as an operator would see it.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

TEST(Startup, FirstRunWithoutLoginReachesHomeScreen) {
    ForgetSettings();
    TorvikProgram program("first_run");
    DWORD launched = GetTickCount();
    ASSERT_TRUE(program.Start());
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(120000, &box)) << "no home screen within 120 s";
    DWORD startupMs = GetTickCount() - launched;
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;
    // The waits the start-up must make: its two timers (100 + 150 ms), two port opens (1000 ms
    // each), the camera's 6.5 s from power-on to its first packet (homing from home is short
    // and runs inside that guard) and the default record's blower delay of 10 s.
    const double prescribedMs = 100 + 150 + 2 * 1000 + 6500 + 10000;
    std::printf("start-up: %lu ms to the home screen, %.0f ms prescribed, ratio %.2f\n",
                static_cast<unsigned long>(startupMs), prescribedMs, startupMs / prescribedMs);

    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(WindowText(main), "Quenmark Torvane-N 2.03.25");
    for (int id : {1000, 1001, 1002}) EXPECT_TRUE(IsShown(FindControl(main, id))) << id;

    std::vector<TranscriptLine> frames = FramesOf(ReadTranscript(), "in");
    ASSERT_FALSE(frames.empty());
    // Discovery probes the port with a status request, opens it again and asks once more.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].Hex, "01 00 FF");
    EXPECT_EQ(frames[1].Hex, "01 00 FF");
    // The download ends with the start frame before anything else is sent.
    size_t start = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].Hex == "03 02 82 00 79") start = i;
    ASSERT_GT(start, 0u);
    for (size_t i = 2; i < start; ++i) EXPECT_EQ(frames[i].Op, 2) << i;
    std::vector<std::string> stepper = StepperLines(frames);
    ASSERT_GE(stepper.size(), 8u);
    EXPECT_NE(std::find(stepper.begin(), stepper.end(), "POS=0.0"), stepper.end());
    // From home there is nothing to slew: only the edge search and the final offset.
    for (const std::string& line : stepper) EXPECT_EQ(line.find("SLEW"), std::string::npos) << line;
    auto at = [&](const char* line) { return std::find(stepper.begin(), stepper.end(), line) - stepper.begin(); };
    EXPECT_LT(at("MOVR +0.005000"), at("MOVR -0.000488"));
    EXPECT_LT(at("MOVR -0.050000"), at("POS=0.0"));
    ExpectHomingWaitedForEveryMove(ReadTranscript());
    ExpectSimHeadHomed();

    // The loop download switches the heaters off, and the blowers and the nitrogen valves only
    // once the blower delay of the station's record (10 s by default) has passed.
    size_t off = 0;
    while (off < frames.size() && frames[off].Meaning != "set point: loop 3 -300.0") ++off;
    ASSERT_LT(off + 8, frames.size()) << "no heaters off and switching off after them";
    EXPECT_EQ(frames[off + 1].Meaning, "set point: loop 2 -300.0");
    EXPECT_EQ(frames[off + 2].Meaning, "set point: loop 4 -300.0");
    std::vector<int> after;
    for (size_t i = off + 3; i < off + 9; ++i) after.push_back(frames[i].Op);
    EXPECT_EQ(after, (std::vector<int>{8, 8, 8, 7, 7, 7})) << "blowers, then nitrogen valves";
    const double waited = frames[off + 3].T - frames[off].T;
    EXPECT_GE(waited, 9.9) << "the blowers went off before the blower delay";
    EXPECT_LT(waited, 12.0);

    // The log (a text file: CR LF) has the launch and the login of the unknown user.
    std::string log = ReadWholeFile(program.FilePath("Tvk.log"));
    EXPECT_NE(log.find(" : Launch\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  Login  UNKNOWN\r\n"), std::string::npos) << log;

    // Close from the menu: Finish is logged and the program ends.
    PostMessageA(main, WM_COMMAND, 40010, 0);
    DWORD code = 1;
    ASSERT_TRUE(program.WaitForExit(15000, &code));
    EXPECT_NE(ReadWholeFile(program.FilePath("Tvk.log")).find(" : Finish\r\n"), std::string::npos);
}

// A "CommPort" outside COM1 to COM4 ends the program with the communications box that says
// why, and nothing goes to any port.
TEST(Startup, AStoredPortOutsideCom1ToCom4IsReportedBeforeTheProgramCloses) {
    ForgetSettings();
    ASSERT_TRUE(RunOnceToHomeScreen("commport_prime"));
    const u32 port = 7;
    ASSERT_TRUE(WriteSetting("CommPort", &port, sizeof port));
    ASSERT_TRUE(SimOk(SimCommand("mark commport")));
    TorvikProgram program("commport");
    ASSERT_TRUE(program.Start());
    ASSERT_NO_FATAL_FAILURE(AnswerFatalClose(
        program, "Communications Failure (34) - Please see the Troubleshooting Section of the Operator's Manual.",
        60000));
    EXPECT_TRUE(FramesOf(TranscriptSince("commport"), "in").empty());
}

}  // namespace
