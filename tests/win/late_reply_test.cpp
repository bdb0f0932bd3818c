// Replies that come after their request's time-out: they are never taken as the reply to a
// later request. The station changes between a request and its retry, so that the reply
// each request gets shows whose it is.
#include <cstdio>
#include <string>

#include "link/station.h"

#include "tests/win/devices_fixture.h"
#include "tests/win/station_frames.h"

namespace {

class LateReplyTest : public DevicesTest {
protected:
    // Runs command on a thread of its own; once its first request of op is on the wire, sends
    // change to the simulator; then waits for the command to end.
    void RunChangingBetweenTries(void (*command)(void*), void* arg, int op, const std::string& change) {
        struct Job {
            void (*F)(void*);
            void* Arg;
            static DWORD WINAPI Run(LPVOID p) {
                Job* j = static_cast<Job*>(p);
                j->F(j->Arg);
                return 0;
            }
        } job{command, arg};
        HANDLE thread = CreateThread(NULL, 0, Job::Run, &job, 0, NULL);
        ASSERT_NE(thread, (HANDLE)NULL);
        bool sent = PumpUntil([&] { return !OfOp(Requests(), op).empty(); }, 3000);
        // The change goes out whatever happened, so the command can end.
        std::string reply = SimCommand(change);
        bool ended = PumpUntil([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 15000);
        if (ended) CloseHandle(thread);
        ASSERT_TRUE(ended) << "the command did not end";  // the thread is left: the test failed
        ASSERT_TRUE(sent) << "no request of op " << op;
        ASSERT_TRUE(SimOk(reply)) << change << ": " << reply;
    }

    // The first try timed out, its reply came during the pause and the retry followed the
    // pause: two requests pauseMs + 2500 ms apart, the late reply between them.
    void ExpectLateReplyDuringThePause(int op, double pauseSeconds) {
        std::vector<TranscriptLine> requests = OfOp(Requests(), op);
        std::vector<TranscriptLine> replies = OfOp(Replies(), op);
        ASSERT_EQ(requests.size(), 2u);
        ASSERT_EQ(replies.size(), 2u);
        EXPECT_NEAR(requests[1].T - requests[0].T, 2.5 + pauseSeconds, 0.3);
        EXPECT_NEAR(replies[0].T - requests[0].T, 3.0, 0.1);
        EXPECT_LT(replies[0].T, requests[1].T);
        EXPECT_GE(replies[1].T, requests[1].T);
    }
};

struct InputRead {
    i32 Input;
    u32 Value = 9;
    u32 Result = 9;
};

void ReadInput(void* p) {
    InputRead* r = static_cast<InputRead*>(p);
    r->Result = ReadDigitalInput(r->Input, &r->Value);
}

TEST_F(LateReplyTest, LateInputReplyIsNotTakenByTheRetryNorByTheExchangesAfterIt) {
    ASSERT_TRUE(SimOk(SimCommand("press down")));
    ASSERT_TRUE(SimOk(SimCommand("fault delay 3000 1 op=6")));
    // The late reply says Down pressed; the retry's reply, released.
    InputRead first{10};
    RunChangingBetweenTries(ReadInput, &first, 6, "release down");
    EXPECT_EQ(first.Result, 0u);
    EXPECT_EQ(first.Value, 0u) << "the retry took the late reply";
    ExpectLateReplyDuringThePause(6, 1.0);

    // Each exchange after it reads its own reply: one request each, no retry.
    ASSERT_TRUE(SimOk(SimCommand("press down")));
    InputRead second{10};
    ReadInput(&second);
    EXPECT_EQ(second.Result, 0u);
    EXPECT_EQ(second.Value, 1u);
    SimCommand("release down");
    EXPECT_EQ(MoveReflowHead(1, 0.1f), 0u);
    EXPECT_EQ(StepperLines(), std::vector<std::string>{"MOVR +0.100000"});
    EXPECT_EQ(StepperReplies(), std::vector<std::string>{"MOVR +0.100000"});
    EXPECT_EQ(OfOp(Requests(), 6).size(), 3u);
    EXPECT_EQ(OfOp(Requests(), 11).size(), 1u);
    ExpectNoBox();
    EXPECT_EQ(CommBytesAvailable(0), 0u);
}

struct AnalogRead {
    f32 Values[16] = {};
    u32 Result = 9;
};

void ReadAnalog(void* p) {
    AnalogRead* r = static_cast<AnalogRead*>(p);
    r->Result = ReadRawTemperatures(0, r->Values);
}

TEST_F(LateReplyTest, LateAnalogReplyIsNotTakenByTheRetryNorByTheSlideReadsAfterIt) {
    ASSERT_TRUE(SimOk(SimCommand("temp 6 111")));
    ASSERT_TRUE(SimOk(SimCommand("fault delay 3000 1 op=5")));
    AnalogRead read;
    RunChangingBetweenTries(ReadAnalog, &read, 5, "temp 6 222");
    EXPECT_EQ(read.Result, 0u);
    EXPECT_FLOAT_EQ(read.Values[6], 222.0f) << "the retry took the late reply";
    ExpectLateReplyDuringThePause(5, 1.0);

    // As the slide poll reads after it: inputs 3 and 4, each in one exchange.
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    u32 end = 9, home = 9;
    EXPECT_EQ(ReadDigitalInput(3, &end), 0u);
    EXPECT_EQ(ReadDigitalInput(4, &home), 0u);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(home, 1u);
    EXPECT_EQ(OfOp(Requests(), 6).size(), 2u);
    ExpectNoBox();
    SimCommand("slide home");
    SimCommand("temp 6 auto");
}

TEST_F(LateReplyTest, LateStepperAcknowledgementFailsItsOneTryAndIsLeftForNobody) {
    // A stepper line has one try: its acknowledgement coming after the time-out is the line's
    // failure, reported once.
    ASSERT_TRUE(SimOk(SimCommand("fault delay 3000 1 op=11")));
    EXPECT_EQ(SendStepperCommand("MRC = 60"), 0u);
    ExpectFatalClose(CommsText(41));
    // Its acknowledgement lands in the ring after the try; the next request does not take it
    // (a bare 06 00 FA would be an input read's short reply and cost it a retry).
    ASSERT_TRUE(PumpUntil([] { return CommBytesAvailable(0) == 3; }, 2000));
    AppState.FatalError.store(0);
    ClearRecordedBoxes();
    ClearRecordedMessages();
    u32 in[13] = {};
    EXPECT_EQ(ReadDigitalInput(0, in), 0u);
    EXPECT_EQ(in[4], 1u);  // head safety closed
    EXPECT_EQ(OfOp(Requests(), 6).size(), 1u);
    ExpectNoBox();
}

// Three blocks at address gaps, so each goes out on its own.
const char* const ThreeBlocks =
    ":0480000002820000F8\n"
    ":04900000DEADBEEF34\n"
    ":04A0000011223344B2\n"
    ":00000001FF\n";

std::string WriteProgramFile(const char* name, const char* text) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string path = std::string(dir) + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "";
    std::fputs(text, f);
    std::fclose(f);
    return path;
}

TEST_F(LateReplyTest, LateBlockReplyIsNotTakenByItsResendNorByTheNextBlock) {
    std::string path = WriteProgramFile("late_blocks.hex", ThreeBlocks);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(SimOk(SimCommand("program boot")));
    // The first block's reply comes late, its resend's in time (a delay of 0), and the second
    // block's first reply has a bad check byte: taken by the request it belongs to, that
    // costs the second block one resend.
    ASSERT_TRUE(SimOk(SimCommand("fault delay 3000 1 op=2")));
    ASSERT_TRUE(SimOk(SimCommand("fault delay 0 1 op=2")));
    ASSERT_TRUE(SimOk(SimCommand("fault badcheck 1 op=2")));
    EXPECT_EQ(DownloadFirmware(path.c_str(), 1), 0u);
    ExpectNoBox();

    std::vector<TranscriptLine> blocks = OfOp(Requests(), 2);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].Hex, blocks[1].Hex);
    EXPECT_EQ(blocks[2].Hex, blocks[3].Hex);
    EXPECT_NE(blocks[1].Hex, blocks[2].Hex);
    EXPECT_NE(blocks[3].Hex, blocks[4].Hex);
    // The resends wait 1010 ms after the failed try: the time-out, and the bad check at once.
    EXPECT_NEAR(blocks[1].T - blocks[0].T, 3.51, 0.3);
    EXPECT_NEAR(blocks[3].T - blocks[2].T, 1.01, 0.2);
    std::vector<TranscriptLine> replies = OfOp(Replies(), 2);
    ASSERT_GE(replies.size(), 1u);
    EXPECT_LT(replies[0].T, blocks[1].T) << "the late reply did not come during the pause";
    EXPECT_EQ(SimCommand("get status"), "ok 00");
    EXPECT_EQ(SimCommand("get program A000 4"), "ok 11 22 33 44");
    EXPECT_EQ(CommBytesAvailable(0), 0u);
    DeleteFileA(path.c_str());
}

}  // namespace
