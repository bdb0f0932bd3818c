// Homing against the simulated drive and switches: from mid-travel and from home, the short
// re-homing, and the homing time against the time the motion itself needs.
#include <cmath>
#include <cstdio>

#include "tests/win/devices_fixture.h"

namespace {

class HomingTest : public DevicesTest {};

// The end every homing converges to: 0.05 in above the switch's closing point (to within one
// fine step), the drive's counter and HeadPosition at 0.0.
// The drive where homing leaves it, and the program's own idea of the height.
void ExpectHomed() {
    ExpectSimHeadHomed();
    EXPECT_FLOAT_EQ(LinkState.HeadPosition, 0.0f);
}

// A short move's time in the drive's model (ACCL 20, below cruising speed).
double ShortMoveSeconds(double d) { return 2.0 * std::sqrt(d / 20.0); }

std::vector<std::string> WithoutPositionReads(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l != "PRINT POS;") out.push_back(l);
    return out;
}

// The drive takes a move at once and it runs on: homing reads its switches only where a move
// has ended, never while the head still moves (the drive's own motion events tell).
void ExpectSwitchesReadWithTheHeadStanding(const std::vector<TranscriptLine>& lines) {
    EXPECT_EQ(SwitchReadsDuringMoves(lines), std::vector<double>{});
    size_t reads = 0, moves = 0;
    for (const TranscriptLine& l : lines) {
        reads += l.Dir == "in" && l.Op == 6;
        moves += l.Event == "move" && l.What == "start";
    }
    EXPECT_GE(reads, 1u);
    EXPECT_GE(moves, 1u) << "no motion events to check the reads against";
}

TEST_F(HomingTest, FromMidTravelTheHeadSlewsUpAndConverges) {
    ASSERT_NEAR(HeadValue("height"), 3.0, 1e-6);
    // As after an earlier homing: the drive's count (0.0 at 3 in) is no count from home, and
    // the slew up takes it to -3 in, which is no fault while this homing looks for home.
    LinkState.DriveCountsFromHome.store(1);
    DWORD start = GetTickCount();
    EXPECT_EQ(HomeReflowHead(), 1u);
    double took = (GetTickCount() - start) / 1000.0;
    ExpectHomed();
    EXPECT_EQ(LinkState.DriveCountsFromHome.load(), 1u);

    std::vector<std::string> lines = WithoutPositionReads(StepperLines());
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[0], "MUNIT = 51200/.5");
    EXPECT_EQ(lines[7], "DECL=20.000000");
    EXPECT_EQ(lines[8], "SLEW -1.200000");
    EXPECT_EQ(lines[9], "SSTP");
    size_t coarse = CountOf(lines, "MOVR +0.005000"), fine = CountOf(lines, "MOVR -0.000488");
    EXPECT_GE(coarse, 1u);
    EXPECT_GE(fine, 1u);
    EXPECT_LE(fine, 12u);
    std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"MOVR -0.050000", "POS=0.0", "SSTP"}));
    EXPECT_EQ(StepperLines().back(), "PRINT POS;");
    EXPECT_EQ(StepperReplies().back(), "0.000000");
    ExpectSwitchesReadWithTheHeadStanding(TranscriptSince(mark_));
    ExpectNoBox();

    // The motion itself at the commanded speeds: the slew with its ramps (1.2 in/s at 20 in/s²:
    // 0.06 s and 0.036 in each), then every relative move.
    double slewDistance = 3.0 - (-0.05) + 0.005 * coarse - (1.0 / 2048) * fine - 0.05;
    double motion = 0.06 + (slewDistance - 0.072) / 1.2 + 0.06 + coarse * ShortMoveSeconds(0.005) +
                    fine * ShortMoveSeconds(1.0 / 2048) + ShortMoveSeconds(0.05);
    char text[200];
    snprintf(text, sizeof text, "homing from 3.0 in: %.2f s, motion %.2f s, ratio %.2f (%zu coarse, %zu fine steps)",
             took, motion, took / motion, coarse, fine);
    printf("%s\n", text);
    RecordProperty("homing_ratio", text);
}

TEST_F(HomingTest, FromHomeNoSlewAndTheShortRehomingConvergesToo) {
    ASSERT_TRUE(SimOk(SimCommand("set head 0.0")));
    EXPECT_EQ(HomeReflowHead(), 1u);
    ExpectHomed();
    std::vector<std::string> lines = WithoutPositionReads(StepperLines());
    EXPECT_EQ(CountOf(lines, "SLEW -1.200000"), 0u);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[8], "MOVR +0.005000");
    ExpectSwitchesReadWithTheHeadStanding(TranscriptSince(mark_));

    // From where the homing left the head.
    SimCommand("mark rehome");
    EXPECT_EQ(RehomeReflowHead(), 1u);
    ExpectHomed();
    std::vector<TranscriptLine> requests = FramesOf(TranscriptSince("rehome"), "in");
    std::vector<std::string> rehoming;
    for (const TranscriptLine& l : requests)
        if (l.Op == 11) rehoming.push_back(l.Meaning);
    ASSERT_GE(rehoming.size(), 2u);
    EXPECT_EQ(rehoming[0], "stepper: PRINT POS;");  // where the steps count from
    EXPECT_EQ(rehoming[1], "stepper: MOVR +0.050000");
    ExpectSwitchesReadWithTheHeadStanding(TranscriptSince("rehome"));
    // No set-up lines and no slew in the short homing.
    for (const TranscriptLine& l : requests) {
        EXPECT_EQ(l.Meaning.find("MUNIT"), std::string::npos);
        EXPECT_EQ(l.Meaning.find("SLEW"), std::string::npos);
    }
    ExpectNoBox();

    // Back home by position from 1.0: the switch is read where the move ends, home.
    ASSERT_EQ(MoveReflowHead(3, 1.0f), 0u);
    ASSERT_EQ(WaitForHeadAt(1.0f, 1.0f), 0u);
    SimCommand("mark by position");
    EXPECT_EQ(MoveReflowHead(2, 0.0f), 0u);
    EXPECT_FLOAT_EQ(LinkState.HeadPosition, 0.0f);
    EXPECT_EQ(HeadValue("moving"), 0.0);
    ExpectSwitchesReadWithTheHeadStanding(TranscriptSince("by position"));
    ExpectNoBox();
}

}  // namespace
