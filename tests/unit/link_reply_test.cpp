// The receive ring and the reply reader's decisions, byte by byte.
#include <gtest/gtest.h>

#include <vector>

#include "link/clock.h"
#include "link/reply_scan.h"
#include "link/rx_ring.h"

namespace {

// ASSERT_TRUE returns only from this helper, not from the test that called it, so after a refused
// byte the test goes on with a partly loaded ring. The macro also requires a function that returns
// void.
void Feed(RxRing& ring, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) ASSERT_TRUE(ring.Put(b));
}

TEST(RxRing, KeepsArrivalOrderAcrossTheEndAndDropsWhenFull) {
    RxRing ring;
    // The comma expression stores and takes one byte per turn, so the ring stays empty while its
    // position moves close to the end. The 1024 bytes stored next therefore have to cross from the
    // last place to the first.
    for (int i = 0; i < 1000; ++i) ring.Put(0), ring.Take();
    for (uint32_t i = 0; i < RxRing::kSize; ++i) ASSERT_TRUE(ring.Put(static_cast<uint8_t>(i * 7)));
    EXPECT_EQ(ring.Available(), RxRing::kSize);
    EXPECT_FALSE(ring.Put(0xAA));  // the 1025th unread byte is lost
    EXPECT_EQ(ring.Take(), 0);
    EXPECT_TRUE(ring.Put(0xBB));  // one taken, one stored again
    // Starts at 1 because the Take above already removed byte 0. The multiplier 7 is odd, so the
    // byte pattern repeats only after 256 places and a smaller shift in the order would show.
    for (uint32_t i = 1; i < RxRing::kSize; ++i) ASSERT_EQ(ring.Take(), static_cast<uint8_t>(i * 7));
    EXPECT_EQ(ring.Take(), 0xBB);
    EXPECT_EQ(ring.Available(), 0u);
}

TEST(RxRing, CountsSurviveTheIndexWrap) {
    RxRing ring;
    // Equal indexes mean an empty ring, whatever their value. Four stored bytes carry WriteIndex
    // past 0xFFFFFFFF to 2, and 2 - 0xFFFFFFFE is 4 in unsigned 32-bit arithmetic.
    ring.WriteIndex = 0xFFFFFFFEu;
    ring.ReadIndex = 0xFFFFFFFEu;
    Feed(ring, {1, 2, 3, 4});
    EXPECT_EQ(ring.Available(), 4u);
    EXPECT_EQ(ring.Take(), 1);
    EXPECT_EQ(ring.Take(), 2);
    EXPECT_EQ(ring.Take(), 3);
    EXPECT_EQ(ring.Available(), 1u);
}

TEST(RxRing, DiscardDropsWhatIsStoredAcrossTheWrapAndTheRingFillsAgain) {
    RxRing ring;
    ring.WriteIndex = 0xFFFFFFFEu;
    ring.ReadIndex = 0xFFFFFFFEu;
    Feed(ring, {1, 2, 3, 4});
    ring.Take();
    // Discard reports how many unread bytes it dropped: four stored less one taken. On an empty
    // ring it reports 0.
    EXPECT_EQ(ring.Discard(), 3u);
    EXPECT_EQ(ring.Available(), 0u);
    EXPECT_EQ(ring.Discard(), 0u);
    // All 1024 places are free again.
    for (uint32_t i = 0; i < RxRing::kSize; ++i) ASSERT_TRUE(ring.Put(static_cast<uint8_t>(i)));
    EXPECT_FALSE(ring.Put(0xAA));
    EXPECT_EQ(ring.Take(), 0);
}

struct ReplyCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;            // -1: still waiting
    uint32_t left;         // bytes that stay in the ring for the next reader
    // Counts the whole reply: two leading bytes, the data and one closing byte. A length byte of
    // 97 therefore needs exactly 100.
    uint32_t capacity;
};

class ReplyStepCases : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyStepCases, DecidesAndLeavesTheRest) {
    const ReplyCase& c = GetParam();
    RxRing ring;
    Feed(ring, c.bytes);
    // ReplyStep is told only c.capacity, so the 16 extra bytes catch an overrun in memory the test
    // owns.
    std::vector<uint8_t> buffer(c.capacity + 16, 0xEE);
    ReplyScan scan;
    EXPECT_EQ(ReplyStep(ring, scan, buffer.data(), c.capacity), c.result);
    // The leading pair leaves the ring at once, but an incomplete body stays there: HeaderOnly
    // leaves 0 bytes and BodyIncomplete leaves 3.
    EXPECT_EQ(ring.Available(), c.left);
    // Nothing is ever stored past the buffer.
    for (size_t i = c.capacity; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
}

// Length 200 announces 200 data bytes and a closing byte. They are all supplied, so a full discard
// can be told from one that stops at the capacity.
std::vector<uint8_t> Overlong() {
    std::vector<uint8_t> v = {0x06, 200};
    v.resize(2 + 201, 0x11);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyStepCases,
    ::testing::Values(
        ReplyCase{"PlainAck", {0x06, 0x00, 0xFA}, ReplyComplete, 0, 100},
        ReplyCase{"AckWithData", {0x06, 0x01, 0x80, 0x79, 0x06}, ReplyComplete, 1, 100},
        ReplyCase{"RefusalEBLeavesFollowingBytes", {0x15, 0xEB, 0x06, 0x00, 0xFA}, ReplyRefusedEB, 3, 100},
        ReplyCase{"RefusalOtherCode", {0x15, 0x01}, ReplyRefused, 0, 100},
        ReplyCase{"GarbageFirstByteTakesTwo", {0x42, 0x00, 0xFA}, ReplyUnrecognised, 1, 100},
        ReplyCase{"HeaderOnly", {0x06, 0x04}, -1, 0, 100},
        ReplyCase{"BodyIncomplete", {0x06, 0x04, 1, 2, 3}, -1, 3, 100},
        ReplyCase{"OverlongIsDiscardedWhole", Overlong(), ReplyUnrecognised, 0, 100},
        ReplyCase{"ExactlyFillsBuffer", [] { std::vector<uint8_t> v = {0x06, 97}; v.resize(100, 0); return v; }(),
                  ReplyComplete, 0, 100},
        ReplyCase{"OneByteTooLong", [] { std::vector<uint8_t> v = {0x06, 98}; v.resize(101, 0); return v; }(),
                  ReplyUnrecognised, 0, 100}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(ReplyStep, BodyArrivingInPiecesCompletesOnceAllIsThere) {
    RxRing ring;
    uint8_t buffer[100] = {};
    // One scan serves all three calls, because it has to remember what earlier calls already took
    // out of the ring.
    ReplyScan scan;
    Feed(ring, {0x06});
    EXPECT_EQ(ReplyStep(ring, scan, buffer, sizeof buffer), -1);
    Feed(ring, {0x02, 0x10});
    EXPECT_EQ(ReplyStep(ring, scan, buffer, sizeof buffer), -1);
    Feed(ring, {0x20, 0xC8});
    // Length 2 needs three bytes after the leading pair. 0x10 alone was not enough; 0x20 and 0xC8
    // complete it, and the data starts at buffer[2].
    EXPECT_EQ(ReplyStep(ring, scan, buffer, sizeof buffer), ReplyComplete);
    EXPECT_EQ(buffer[2], 0x10);
    EXPECT_EQ(buffer[3], 0x20);
    EXPECT_EQ(buffer[4], 0xC8);
}

TEST(TickDiff, MeasuresAcrossTheWrap) {
    EXPECT_EQ(TickDiff(100, 40), 60u);
    EXPECT_EQ(TickDiff(0x00000010u, 0xFFFFFFF0u), 0x20u);
    // The form "start + 2500 < now" says this start is long past; it is 100 ms ago.
    uint32_t start = 0xFFFFFF00u, now = start + 100;
    // start + 2500 wraps to 2244 while now is still 0xFFFFFF64, so comparing the sum would report
    // a timeout. The difference stays 100.
    EXPECT_LE(TickDiff(now, start), 2500u);
}

}  // namespace
