// Setting up the link for its Windows tests.
#include "tests/win/link_fixture.h"

#include <cstdio>

const char kAdviceTroubleshooting[] = "Please see the Troubleshooting Section of the Operator's Manual.";
const char kAdviceSupport[] = "Please contact Technical Support.";

std::string CommsText(unsigned code) {
    char text[256];
    // snprintf cuts the text to the buffer and always ends it with a null. CommsText(36) gives
    // "Communications Failure (36) - " followed by the troubleshooting advice.
    snprintf(text, sizeof text, "Communications Failure (%u) - %s", code, kAdviceTroubleshooting);
    return text;
}

void LinkTest::SetUpTestSuite() {
    // The handles live in process-wide state, so a second suite in the same executable returns
    // here and keeps the first one's window, mutex and event.
    if (AppWindows.MainWindowHandle) return;
    AppWindows.ResourceModule = GetModuleHandleA(NULL);
    AppWindows.MainWindowHandle = CreateRecordingWindow();
    LinkState.LinkMutex = CreateMutexA(NULL, FALSE, NULL);
    // Auto-reset and unsignaled at first: one satisfied wait uses up the signal.
    LinkState.InputWaitEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    AppSettings.ActivePort = 1;
    StartBoxWatcher();
}

void LinkTest::SetUp() {
    // As at the link start: the program has not failed yet.
    AppState.FatalError.store(0);
    SetTickOffsetForTest(0);
    ClearRecordedBoxes();
    ClearRecordedMessages();
}

// A failed ASSERT leaves only this helper, not the test that called it.
void LinkTest::ExpectFatalClose(const std::string& text) {
    ASSERT_TRUE(WaitForBoxes(2, 15000)) << DescribeBoxes(RecordedBoxes());
    // A late third box would be a second report getting through.
    PumpUntil([] { return false; }, 200);
    std::vector<BoxRecord> boxes = RecordedBoxes();
    ASSERT_EQ(boxes.size(), 2u) << DescribeBoxes(boxes);
    EXPECT_EQ(boxes[0].Text, text);
    EXPECT_EQ(boxes[0].Caption, "Error");
    EXPECT_EQ(boxes[0].Icon, BoxIcon::Exclamation);
    EXPECT_EQ(boxes[0].Owner, AppWindows.MainWindowHandle);
    EXPECT_EQ(boxes[1].Text, "The program will now close.");
    EXPECT_EQ(boxes[1].Caption, "Program Closing");
    EXPECT_EQ(boxes[1].Icon, BoxIcon::Hand);
    EXPECT_EQ(boxes[1].Owner, AppWindows.MainWindowHandle);
    EXPECT_EQ(AppState.FatalError.load(), 1u);

    std::vector<RecordedMessage> messages = RecordedMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Msg, MsgStopSlidePoll);
    // Boxes and messages are compared by Seq, which gives one order across both: stop the poll,
    // report, closing notice, WM_CLOSE.
    EXPECT_LT(messages[0].Seq, boxes[0].Seq);
    EXPECT_EQ(messages[1].Msg, static_cast<UINT>(WM_CLOSE));
    EXPECT_GT(messages[1].Seq, boxes[1].Seq);
}

void LinkTest::ExpectNoBox() {
    // The predicate never holds, so this pumps for the full 100 ms and gives a late box or message
    // time to show up.
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(RecordedBoxes().empty()) << DescribeBoxes(RecordedBoxes());
    EXPECT_TRUE(RecordedMessages().empty());
}

void StationTest::SetUpTestSuite() {
    LinkTest::SetUpTestSuite();
    ASSERT_EQ(OpenCommPort(1), 1u);
}

void StationTest::TearDownTestSuite() { CloseCommPort(1); }

void StationTest::SetUp() {
    // The base goes first, so FatalError is already 0 and the old records are gone before the
    // simulator is set up.
    LinkTest::SetUp();
    ASSERT_TRUE(SimOk(SimCommand("fault clear")));
    // A test that reset the controller left it rebooting into its boot monitor; the next one
    // talks to the program again.
    ASSERT_TRUE(SimOk(SimCommand("program running")));
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The mark is "Suite.Test"; Requests() and Replies() look only at the transcript after it, so
    // their counts start at zero in each test.
    mark_ = std::string(info->test_suite_name()) + "." + info->name();
    ASSERT_TRUE(SimOk(SimCommand("mark " + mark_)));
}

std::vector<TranscriptLine> StationTest::Requests() { return FramesOf(TranscriptSince(mark_), "in"); }

std::vector<TranscriptLine> StationTest::Replies() { return FramesOf(TranscriptSince(mark_), "out"); }

void StationTest::ReopenPort() {
    CloseCommPort(1);
    ASSERT_EQ(OpenCommPort(1), 1u);
}

::testing::AssertionResult AnalogReplyComesWhole() {
    u8 reply[kReplyBufferSize] = {};
    // reply[1] holds the data length: 65 data bytes and 3 more make the 68 of a whole analog
    // reply.
    const u32 outcome = ExchangeOnce(5, nullptr, 0, reply, 65);
    if (outcome != 0) return ::testing::AssertionFailure() << "the analog exchange ended " << outcome;
    if (reply[1] != 65 || !ReplyVerifies(reply))
        return ::testing::AssertionFailure() << "the analog reply carried " << unsigned(reply[1]) << " bytes or did not verify";
    return ::testing::AssertionSuccess();
}

std::vector<double> Gaps(const std::vector<TranscriptLine>& lines) {
    std::vector<double> gaps;
    // Starts at the second line, so an empty or single-line list gives no gaps; times 1.0, 4.5 and
    // 5.0 give 3.5 and 0.5.
    for (size_t i = 1; i < lines.size(); ++i) gaps.push_back(lines[i].T - lines[i - 1].T);
    return gaps;
}

std::atomic<int> gMutexFreeAtBox{-1};

void NoteWhetherLinkIsFree(const BoxRecord&) {
    // Only the first box counts; a test stores -1 again before it installs this observer.
    if (gMutexFreeAtBox.load() != -1) return;
    // A zero wait probes without blocking. Windows grants a mutex again to the thread that owns
    // it, so a time-out means another thread holds it.
    DWORD r = WaitForSingleObject(LinkState.LinkMutex, 0);
    // An abandoned mutex is also granted to the waiter, so both results count as free and both
    // need the release below.
    gMutexFreeAtBox = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED ? 1 : 0;
    if (gMutexFreeAtBox.load() == 1) ReleaseMutex(LinkState.LinkMutex);
}
