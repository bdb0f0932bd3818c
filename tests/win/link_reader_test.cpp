// The serial reader thread waits in the port for its bytes: the close must end that wait and
// leave nothing behind, a burst must reach the ring whole, and the reply reader is woken only
// once the ring holds the bytes it waits for.
#include "link/serial_port.h"
#include "link/serial_slots.h"
#include "tests/win/link_fixture.h"
#include "tests/win/station_frames.h"

namespace {

class ReaderTest : public StationTest {};

DWORD WINAPI ClosePortOne(LPVOID result) {
    *static_cast<u32*>(result) = CloseCommPort(1);
    return 0;
}

TEST_F(ReaderTest, TheCloseEndsTheWaitingReaderAndFreesThePort) {
    // The reader has been waiting in the quiet port for a while, with no read time-out to wake it.
    Sleep(300);
    // Wine does not refuse a second open of a port, so the port handle itself is watched: a
    // handle value that no longer names a character device has been closed.
    HANDLE port = CommSlot(0).Port;
    ASSERT_EQ(GetFileType(port), static_cast<DWORD>(FILE_TYPE_CHAR));
    HANDLE reader = NULL;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), CommSlot(0).ReaderThread, GetCurrentProcess(), &reader,
                                SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0));

    u32 closed = 9;
    HANDLE closer = CreateThread(NULL, 0, ClosePortOne, &closed, 0, NULL);
    ASSERT_NE(closer, nullptr);
    DWORD start = GetTickCount();
    bool ended = WaitForSingleObject(closer, 5000) == WAIT_OBJECT_0;
    DWORD took = GetTickCount() - start;
    EXPECT_TRUE(ended) << "the close did not end the reader's wait";
    if (!ended) {
        // Let the stuck close go on once a byte comes, so the process can still end.
        const u8 request[] = {0x01, 0x00, 0xFF};
        WriteFile(CommSlot(0).Port, request, sizeof request, NULL, &CommSlot(0).WriteDone);
        WaitForSingleObject(closer, 5000);
    }
    CloseHandle(closer);
    EXPECT_EQ(closed, 1u);
    EXPECT_LT(took, 1000u);

    EXPECT_EQ(WaitForSingleObject(reader, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "the reader thread runs on";
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeThread(reader, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(reader);
    EXPECT_FALSE(CommIsOpen(1));
    EXPECT_NE(GetFileType(port), static_cast<DWORD>(FILE_TYPE_CHAR)) << "the port handle is still open";

    // Opened again, the port works as before.
    ASSERT_EQ(OpenCommPort(1), 1u);
    u32 status = 9;
    EXPECT_EQ(ReadControllerStatus(1, &status), 0u);
    EXPECT_EQ(status, 0u);
    ExpectNoBox();
}

TEST_F(ReaderTest, RepliesSentBackToBackReachTheRingWithoutALostByte) {
    // Fifteen analog replies (68 bytes each) fill the 1024-byte ring to 1020 bytes; the simulator
    // sends each whole, at once, so the reader takes them in bursts.
    const u8 request[] = {0x05, 0x00, 0xFB};
    constexpr u32 kReplies = 15, kReplyBytes = 3 + 65;
    ASSERT_TRUE(LinkBegin());
    for (u32 i = 0; i < kReplies; ++i) ASSERT_EQ(WriteFrame(1, request, sizeof request), 1u);
    LinkEnd();
    ASSERT_TRUE(PumpUntil([this] { return Replies().size() == kReplies; }, 10000)) << Replies().size();
    EXPECT_TRUE(PumpUntil([] { return CommBytesAvailable(0) == kReplies * kReplyBytes; }, 5000))
        << CommBytesAvailable(0) << " bytes in the ring";

    std::vector<TranscriptLine> sent = Replies();
    for (u32 i = 0; i < kReplies; ++i) {
        u8 reply[kReplyBufferSize];
        ASSERT_EQ(ReadReply(1, reply), static_cast<u32>(ReplyComplete)) << "reply " << i;
        EXPECT_TRUE(ReplyVerifies(reply)) << "reply " << i;
        EXPECT_EQ(reply[1], 65u) << "reply " << i;
        EXPECT_EQ(Hex({reply, reply + kReplyBytes}), sent[i].Hex) << "reply " << i;
    }
    EXPECT_EQ(CommBytesAvailable(0), 0u);
    ExpectNoBox();
}

TEST_F(ReaderTest, TheReplyReaderWakesOnlyOnceTheRingHoldsWhatItWaitsFor) {
    const u8 request[] = {0x05, 0x00, 0xFB};
    constexpr u32 kReplyBytes = 3 + 65;
    auto send = [&] {
        ASSERT_TRUE(LinkBegin());
        ASSERT_EQ(WriteFrame(1, request, sizeof request), 1u);
        LinkEnd();
    };
    // A whole analog reply: a wait for all of it ends with all of it in the ring, long before
    // its bound.
    send();
    DWORD start = GetTickCount();
    CommWaitForInput(1, 5000, kReplyBytes);
    EXPECT_LT(GetTickCount() - start, 4000u);
    EXPECT_EQ(CommBytesAvailable(0), kReplyBytes);
    CommDiscardInput(1);

    // A bare acknowledgement (3 bytes) where the wait asks for 68: its bytes do not end the
    // wait, which runs to its bound; a wait for a header ends at once.
    ASSERT_TRUE(SimOk(SimCommand("fault short 1 op=5")));
    send();
    ASSERT_TRUE(PumpUntil([] { return CommBytesAvailable(0) == 3; }, 5000)) << CommBytesAvailable(0);
    start = GetTickCount();
    CommWaitForInput(1, 400, kReplyBytes);
    EXPECT_GE(GetTickCount() - start, 350u) << "woken before the ring held what the wait asked for";
    start = GetTickCount();
    CommWaitForInput(1, 5000, 2);
    EXPECT_LT(GetTickCount() - start, 4000u);
    u8 reply[kReplyBufferSize];
    EXPECT_EQ(ReadReply(1, reply), static_cast<u32>(ReplyComplete));
    EXPECT_EQ(reply[1], 0u);
    ExpectNoBox();
}

// A reply cut short: the reader's read for its rest ends, and what it took goes with the failed
// exchange, so the next exchange gets its own reply whole.
TEST_F(ReaderTest, AReplyCutShortLeavesNothingBehindForTheNextExchange) {
    ASSERT_TRUE(SimOk(SimCommand("fault cut 20 op=5")));
    u8 reply[kReplyBufferSize];
    ASSERT_TRUE(LinkBegin());
    const DWORD start = GetTickCount();
    EXPECT_EQ(ExchangeOnce(5, nullptr, 0, reply, 65), static_cast<u32>(ReplyTimedOut));
    EXPECT_GE(GetTickCount() - start, kReplyTimeoutMs - 100);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(AnalogReplyComesWhole()) << "exchange " << i << " after the cut";
    LinkEnd();
    EXPECT_EQ(CommBytesAvailable(0), 0u);
    ExpectNoBox();
}

}  // namespace
