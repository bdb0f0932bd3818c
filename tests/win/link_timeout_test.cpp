// Replies that do not come in time: dropped, late, a silent controller. Each try waits the
// full 2500 ms; the pauses and the final report follow.
#include "link/serial_slots.h"
#include "tests/win/link_fixture.h"

namespace {

class TimeoutTest : public StationTest {};

TEST_F(TimeoutTest, DroppedRepliesTimeOutOnBothTries) {
    ASSERT_TRUE(SimOk(SimCommand("fault drop 2 op=6")));
    u32 in = 0;
    DWORD start = GetTickCount();
    EXPECT_EQ(ReadDigitalInput(1, &in), 101u);
    DWORD took = GetTickCount() - start;
    // Two time-outs and the pause between them.
    EXPECT_GE(took, 5950u);
    EXPECT_LT(took, 8000u);
    std::vector<TranscriptLine> requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NEAR(requests[1].T - requests[0].T, 3.5, 0.3);
    ExpectFatalClose(CommsText(1));
}

TEST_F(TimeoutTest, ReplyAfterTheTimeOutIsAFailureAndNotTheNextRequestsReply) {
    // The late reply and the next one must differ: status 80, then 00.
    ASSERT_TRUE(SimOk(SimCommand("program boot")));
    ASSERT_TRUE(SimOk(SimCommand("fault delay 2800 op=1")));
    u32 waiting = 0;
    DWORD start = GetTickCount();
    EXPECT_EQ(ReadControllerStatus(1, &waiting), 101u);
    DWORD took = GetTickCount() - start;
    // It waited the whole 2500 ms, and gave up before the reply came 2800 ms late (a reply in
    // time would have been a success); the two boxes shown inside the call count too.
    EXPECT_GE(took, 2490u);
    EXPECT_LT(took, 6000u);
    ExpectFatalClose(CommsText(7));
    // The late reply (status 80, waiting for a program) lands in the ring after the try ended.
    ASSERT_TRUE(PumpUntil([] { return CommBytesAvailable(0) == 4; }, 2000));
    ASSERT_TRUE(SimOk(SimCommand("program running")));
    AppState.FatalError.store(0);
    waiting = 9;
    EXPECT_EQ(ReadControllerStatus(1, &waiting), 0u);
    EXPECT_EQ(waiting, 0u) << "the late reply was taken for the second request";
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_EQ(CommBytesAvailable(0), 0u);
}

TEST_F(TimeoutTest, HeaderWhoseBodyNeverCompletesTimesOutAndAcrossTheWrapToo) {
    // The simulator sends whole replies, so the half reply is put into the quiet port's ring
    // directly, as its reader thread would.
    for (u32 offset : {0u, static_cast<u32>(0xFFFFFFFFu - 1000u - GetTickCount())}) {
        SetTickOffsetForTest(offset);
        for (u8 b : {0x06, 0x04, 0x2C, 0x01}) ASSERT_TRUE(CommSlot(0).Ring.Put(b));
        u8 reply[kReplyBufferSize];
        DWORD start = GetTickCount();
        EXPECT_EQ(ReadReply(1, reply), static_cast<u32>(ReplyTimedOut));
        DWORD took = GetTickCount() - start;
        EXPECT_GE(took, 2490u);
        EXPECT_LT(took, 2700u);
        ReopenPort();
    }
    SetTickOffsetForTest(0);
    ExpectNoBox();
}

TEST_F(TimeoutTest, SilentControllerFailsEveryTryAndNothingHangs) {
    ASSERT_TRUE(SimOk(SimCommand("fault silent")));
    u32 in[13];
    DWORD start = GetTickCount();
    EXPECT_EQ(ReadDigitalInput(0, in), 101u);
    EXPECT_LT(GetTickCount() - start, 8000u);
    std::vector<TranscriptLine> requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NEAR(requests[1].T - requests[0].T, 3.5, 0.3);
    ExpectFatalClose(CommsText(1));
    // Once failed, the next command returns at once without a word on the line.
    start = GetTickCount();
    EXPECT_EQ(SetAnalogOutput(2, 1.0f), 101u);
    EXPECT_LT(GetTickCount() - start, 100u);
    // A read once the controller answers again goes out right after the two tries: nothing
    // stands between them.
    ASSERT_TRUE(SimOk(SimCommand("fault clear")));
    AppState.FatalError.store(0);
    ASSERT_EQ(ReadDigitalInput(0, in), 0u);
    requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].Op, 6);
}

}  // namespace
