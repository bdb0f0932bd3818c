// A controller that answers one request of the start-up homing late: the program retries as
// it should, takes each reply for its own request, and comes up at the home screen.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

size_t FindEvent(const std::vector<TranscriptLine>& lines, const std::string& what) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].Event == "fault" && lines[i].What == what) return i;
    return lines.size();
}

// The stepper line of the last op 11 request before index at, "" when none.
std::string StepperLineBefore(const std::vector<TranscriptLine>& lines, size_t at) {
    for (size_t i = at; i-- > 0;)
        if (lines[i].Dir == "in" && lines[i].Op == 11) return lines[i].Meaning;
    return "";
}

TEST(LateReply, OneLateInputReplyDuringHomingAndTheStartUpEndsAtTheHomeScreen) {
    ForgetSettings();
    // Nothing reads the inputs before the homing does: its first look at the home switch.
    ASSERT_TRUE(SimOk(SimCommand("fault delay 3000 1 op=6")));
    TorvikProgram program("late_reply");
    ASSERT_TRUE(program.Start());
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(120000, &box)) << "no home screen within 120 s";
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    for (int id : {1000, 1001, 1002}) EXPECT_TRUE(IsShown(FindControl(main, id))) << id;

    std::vector<TranscriptLine> lines = ReadTranscript();
    size_t fault = FindEvent(lines, "delay reply to op 6 by 3000 ms");
    ASSERT_LT(fault, lines.size()) << "the late reply was never used";
    ASSERT_GT(fault, 0u);
    const TranscriptLine& late = lines[fault - 1];
    ASSERT_EQ(late.Op, 6);
    EXPECT_EQ(StepperLineBefore(lines, fault), "stepper: DECL=20.000000");
    // The late reply, then the retry after the time-out and the pause, each once.
    std::vector<TranscriptLine> after(lines.begin() + static_cast<long>(fault), lines.end());
    std::vector<TranscriptLine> in = FramesOf(after, "in"), out = FramesOf(after, "out");
    ASSERT_GE(in.size(), 2u);
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0].Op, 6);
    EXPECT_NEAR(out[0].T - late.T, 3.0, 0.1);
    EXPECT_EQ(in[0].Op, 6);
    EXPECT_NEAR(in[0].T - late.T, 3.5, 0.3);
    EXPECT_GT(in[0].T, out[0].T);
    // Then the slew off the head's height, and the homing went on to its end.
    EXPECT_EQ(in[1].Meaning, "stepper: SLEW -1.200000");
    std::vector<std::string> stepper = StepperLines(in);
    EXPECT_NE(std::find(stepper.begin(), stepper.end(), "POS=0.0"), stepper.end());
    // Each input read of the homing got its own reply: none was sent twice after the late one.
    for (size_t i = 2; i < in.size(); ++i) {
        if (in[i].Op != 6) continue;
        EXPECT_LT(in[i].T - in[i - 1].T, 0.9) << "a retry at " << in[i].T;
    }

    // The camera-slide poll: two input reads every 500 ms, no retry. Beside it only the profile
    // window's temperature refresh (one analog read every 2.2 s) goes out.
    ASSERT_TRUE(SimOk(SimCommand("mark poll")));
    std::vector<TranscriptLine> poll;
    ASSERT_TRUE(WaitUntil(
        [&] {
            poll = FramesOf(TranscriptSince("poll"), "in");
            return std::count_if(poll.begin(), poll.end(), [](const TranscriptLine& l) { return l.Op == 6; }) >= 12;
        },
        10000))
        << "the slide poll is not running: " << poll.size() << " requests";
    for (const TranscriptLine& l : poll)
        if (l.Op != 6) {
            EXPECT_EQ(l.Hex, "05 00 FB") << "at " << l.T;
        }
    poll.erase(std::remove_if(poll.begin(), poll.end(), [](const TranscriptLine& l) { return l.Op != 6; }),
               poll.end());
    poll.resize(12);
    for (size_t i = 0; i < poll.size(); ++i) EXPECT_EQ(poll[i].Hex, "06 00 FA") << i;
    // The pair need not start at the mark: line it up at the wider gap.
    size_t first = poll[1].T - poll[0].T > 0.25 ? 1 : 0;
    for (size_t i = first; i + 1 < poll.size(); i += 2) {
        EXPECT_LT(poll[i + 1].T - poll[i].T, 0.1) << "the second read of a tick at " << poll[i + 1].T;
        if (i + 2 < poll.size()) {
            EXPECT_NEAR(poll[i + 2].T - poll[i].T, 0.5, 0.1) << "tick at " << poll[i].T;
        }
    }
    EXPECT_TRUE(OpenBoxes(program.Pid()).empty()) << DescribeBoxes(program.Pid());

    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

}  // namespace
