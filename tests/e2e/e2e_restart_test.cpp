// A start against a station whose controller still runs its program and whose head stands
// at mid-travel: reset before the download, homing from below the switch, and the time the
// whole start-up takes against the waits it must make.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

size_t IndexOf(const std::vector<TranscriptLine>& frames, const std::string& hex, size_t from = 0) {
    for (size_t i = from; i < frames.size(); ++i)
        if (frames[i].Hex == hex) return i;
    return frames.size();
}

TEST(Restart, RunningControllerIsResetThenLoadedAndTheHeadHomedFromMidTravel) {
    ForgetSettings();
    TorvikProgram program("restart");
    DWORD launched = GetTickCount();
    ASSERT_TRUE(program.Start());
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(90000, &box)) << "no home screen within 90 s";
    DWORD startupMs = GetTickCount() - launched;
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;

    std::vector<TranscriptLine> frames = FramesOf(ReadTranscript(), "in");
    // Probe, status on the reopened port, then the reset, and only then the download.
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[0].Hex, "01 00 FF");
    EXPECT_EQ(frames[1].Hex, "01 00 FF");
    EXPECT_EQ(frames[2].Hex, "0C 00 F4");
    size_t start = IndexOf(frames, "03 02 82 00 79");
    ASSERT_LT(start, frames.size()) << "the controller program was not started";
    EXPECT_EQ(IndexOf(frames, "0C 00 F4", 3), frames.size()) << "a second reset";
    size_t downloads = 0;
    for (size_t i = 3; i < start; ++i) {
        if (frames[i].Op == 2) ++downloads;
        else if (frames[i].Op != 1) ADD_FAILURE() << "frame " << i << " inside the download: " << frames[i].Hex;
    }
    EXPECT_GT(downloads, 0u);
    EXPECT_EQ(SimCommand("get status"), "ok 00");

    // Up onto the switch at the homing speed, stop, then the edge search and the final offset.
    std::vector<std::string> stepper = StepperLines(frames);
    auto at = [&](const std::string& line) {
        return std::find(stepper.begin(), stepper.end(), line) - stepper.begin();
    };
    ptrdiff_t slew = at("SLEW -1.200000"), stop = at("SSTP"), down = at("MOVR +0.005000"),
              up = at("MOVR -0.000488"), offset = at("MOVR -0.050000"), zero = at("POS=0.0");
    ptrdiff_t end = static_cast<ptrdiff_t>(stepper.size());
    ASSERT_LT(zero, end) << "no POS=0.0";
    EXPECT_LT(slew, stop);
    EXPECT_LT(stop, down);
    EXPECT_LT(down, up);
    EXPECT_LT(up, offset);
    EXPECT_LT(offset, zero);
    ExpectHomingWaitedForEveryMove(ReadTranscript());
    ExpectSimHeadHomed();

    // The waits the start-up must make: the login and station timers (100 + 150 ms), two port
    // opens (1000 ms each), the reset (600 + 600 ms), and the camera's 6.5 s from its power-on
    // to its first packet, which the homing (3 in at 1.2 in/s) runs inside.
    const double prescribedMs = 100 + 150 + 2 * 1000 + 1200 + 6500;
    std::printf("start-up: %lu ms to the home screen, %.0f ms prescribed, ratio %.2f\n",
                static_cast<unsigned long>(startupMs), prescribedMs, startupMs / prescribedMs);
    RecordProperty("startup_ms", static_cast<int>(startupMs));

    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

}  // namespace

namespace {

// Runs after the start above (which left the head at home): the head is put back at
// mid-travel, and a close arrives while the program homes it. Homing holds the program's thread
// with the window disabled, so the close waits; it must not cut the homing short, and once the
// start-up has ended the program closes in the ordinary way.
TEST(Restart, CloseDuringHomingWaitsForTheEndOfTheStartUp) {
    ASSERT_TRUE(SimOk(SimCommand("set head 3.0")));
    ASSERT_TRUE(SimOk(SimCommand("mark homing")));
    TorvikProgram program("restart_close");
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(WaitUntil(
        [] {
            for (const TranscriptLine& l : FramesOf(TranscriptSince("homing"), "in"))
                if (l.Meaning == "stepper: SLEW -1.200000") return true;
            return false;
        },
        60000))
        << "the head was not homed";
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(IsWindowEnabled(main)) << "the window takes input during homing";
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(program.WaitForExit(60000)) << DescribeBoxes(program.Pid());

    std::vector<std::string> stepper = StepperLines(FramesOf(TranscriptSince("homing"), "in"));
    ASSERT_FALSE(stepper.empty());
    EXPECT_NE(std::find(stepper.begin(), stepper.end(), "POS=0.0"), stepper.end());
    ExpectSimHeadHomed();
    // The whole start-up ran: the camera got its zoom before the close was taken.
    bool zoomed = false;
    for (const TranscriptLine& l : FramesOf(TranscriptSince("homing"), "in"))
        zoomed = zoomed || l.Meaning == "camera: 81 01 04 47 01 04 00 00 FF";
    EXPECT_TRUE(zoomed);
    EXPECT_EQ(CountOf(ReadWholeFile(program.FilePath("Tvk.log")), " : Finish\r\n"), 1u);
}

}  // namespace
