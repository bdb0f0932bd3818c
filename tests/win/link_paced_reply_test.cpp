// Replies that come a byte at a time, as the wire brings them: the reader takes an
// acknowledgement's whole length in one read when the exchange names what it asks for. A reply
// that is not what was named (shorter, a refusal, longer) still arrives whole, at once, and
// leaves nothing for the next exchange.
#include "link/serial_port.h"
#include "tests/win/link_fixture.h"
#include "tests/win/station_frames.h"

namespace {

class PacedReplyTest : public StationTest {};

struct NamedCase {
    const char* Name;
    const char* Fault;  // for the first analog request, or nullptr
    u32 MinData;        // what the exchange asks for, and so names
    u32 Outcome;
    u32 Bytes;          // of the reply read
};

TEST_F(PacedReplyTest, RepliesOtherThanTheNamedOneArriveWholeAndAtOnce) {
    const NamedCase cases[] = {
        {"as named", nullptr, 65, 0, 68},
        {"shorter than named", "fault short 1 op=5", 65, ExchangeShort, 3},
        {"a refusal", "fault refuse EB 1 op=5", 65, ReplyRefusedEB, 2},
        {"longer than named", nullptr, 1, 0, 68},
    };
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Fault) {
            ASSERT_TRUE(SimOk(SimCommand(c.Fault)));
        }
        const size_t before = Replies().size();
        u8 reply[kReplyBufferSize] = {};
        ASSERT_TRUE(LinkBegin());
        const DWORD start = GetTickCount();
        const u32 outcome = ExchangeOnce(5, nullptr, 0, reply, c.MinData);
        const DWORD took = GetTickCount() - start;
        // A reply that the named length overshoots costs the line's quiet gap, not a time-out.
        EXPECT_LT(took, kReplyTimeoutMs / 2);
        EXPECT_EQ(outcome, c.Outcome);
        // The reply read is the one the station sent, every byte of it.
        std::vector<TranscriptLine> sent = Replies();
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(Hex({reply, reply + c.Bytes}), sent.back().Hex);
        // The next exchange gets its own reply whole.
        EXPECT_TRUE(AnalogReplyComesWhole());
        LinkEnd();
        EXPECT_EQ(CommBytesAvailable(0), 0u);
    }
    ExpectNoBox();
}

}  // namespace
