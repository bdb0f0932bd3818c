// The error reporter's boxes, the fatal close, and reports held back while the link is held.
#include <atomic>
#include <cstring>

#include "tests/win/link_fixture.h"

namespace {

// Built on LinkTest rather than StationTest: these tests need the window, watcher and mutex, but
// open no port.
class ReportTest : public LinkTest {};

DWORD WINAPI ReportStepperError(LPVOID) {
    ReportError(5, 2);
    return 0;
}

TEST_F(ReportTest, NonFatalReportFromAWorkerThreadShowsItsBoxAndClosesNothing) {
    DWORD id = 0;
    HANDLE worker = CreateThread(NULL, 0, ReportStepperError, NULL, 0, &id);
    // Waits for the box before waiting for the worker, because ReportError does not return to the
    // worker until its box is gone.
    ASSERT_TRUE(WaitForBoxes(1, 15000));
    // The box disables and re-enables its owner, which needs this thread to pump.
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; }, 5000));
    CloseHandle(worker);
    std::vector<BoxRecord> boxes = RecordedBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, std::string("Stepper Movement Error (2) - ") + kAdviceTroubleshooting);
    EXPECT_EQ(boxes[0].Caption, "Error");
    EXPECT_EQ(boxes[0].Icon, BoxIcon::Exclamation);
    EXPECT_EQ(boxes[0].Owner, AppWindows.MainWindowHandle);
    // The box belongs to the thread that called ReportError; it is not handed over to the main
    // window's thread.
    EXPECT_EQ(boxes[0].Thread, id);
    EXPECT_EQ(AppState.FatalError.load(), 0u);
    EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(ReportTest, CategoriesGiveTheirTitlesAndAdvice) {
    // Categories 1, 2 and 5 are covered by other tests here. The largest u32 shows that the code
    // is printed unsigned: as a signed number it would read -1.
    struct { unsigned category, code; std::string text; } cases[] = {
        {0, 0, std::string("Unknown Error (0) - ") + kAdviceSupport},
        {3, 7, std::string("Tvk Hardware Error (7) - ") + kAdviceTroubleshooting},
        {4, 1, std::string("Vacuum Leakage Rate Error (1) - ") + kAdviceTroubleshooting},
        {6, 12, std::string("Camera Error (12) - ") + kAdviceTroubleshooting},
        {7, 1, std::string("Printer Error (1) - ") + kAdviceTroubleshooting},
        {8, 2, std::string("File Error (2) - ") + kAdviceTroubleshooting},
        {9, 4294967295u, std::string("System Error (4294967295) - ") + kAdviceSupport},
        {10, 1, std::string("Bad or missing loop parameter in Torvik.INI (1) - ") + kAdviceSupport},
    };
    for (auto& c : cases) {
        // Without this, the wait below would be met by the previous case's box and index 0 would
        // hold its text.
        ClearRecordedBoxes();
        ReportError(c.category, c.code);
        ASSERT_TRUE(WaitForBoxes(1, 15000)) << c.category;
        EXPECT_EQ(RecordedBoxes()[0].Text, c.text);
    }
    EXPECT_EQ(AppState.FatalError.load(), 0u);
    EXPECT_TRUE(RecordedMessages().empty());
}

// After the first fatal report, FatalError stays 1. The three later reports cover the same
// category, the other fatal one and a non-fatal one, and none may show a box or send a message.
TEST_F(ReportTest, FirstFatalReportClosesAndSilencesEveryLaterReport) {
    ReportError(2, 36);
    ExpectFatalClose(CommsText(36));
    ClearRecordedBoxes();
    ClearRecordedMessages();
    ReportError(2, 1);
    ReportError(1, 1);
    ReportError(3, 7);
    ExpectNoBox();
}

TEST_F(ReportTest, CriticalCategoryIsFatalWithSupportAdvice) {
    ReportError(1, 2);
    ExpectFatalClose(std::string("Critical System Error (2) - ") + kAdviceSupport);
}

TEST_F(ReportTest, PortOpenAndCameraBoxesShowEvenAfterAFatalReport) {
    // Sets the flag by hand, without a report, so the two boxes recorded below can come only from
    // the two direct calls.
    AppState.FatalError.store(1);
    ReportPortOpenError("COM3");
    ReportCameraError(0x90, 0x61, 0x0A);
    ASSERT_TRUE(WaitForBoxes(2, 15000));
    std::vector<BoxRecord> boxes = RecordedBoxes();
    EXPECT_EQ(boxes[0].Text, std::string("Communications Failure (30: COM3) - ") + kAdviceTroubleshooting);
    // The three bytes are printed in hex without leading zeros, so 0x0A appears as "a".
    EXPECT_EQ(boxes[1].Text, std::string("Camera Error (1) : (90 61 a) - ") + kAdviceSupport);
    EXPECT_EQ(boxes[1].Icon, BoxIcon::Exclamation);
    EXPECT_TRUE(RecordedMessages().empty());
}

// Shared by the racing threads: each counts itself in gReady, then blocks on gGo until the test
// releases them together.
HANDLE gGo;
std::atomic<int> gReady{0};
DWORD WINAPI FailAtOnce(LPVOID code) {
    ++gReady;
    // The limit lets a thread finish even if the test stops early and never sets the event.
    WaitForSingleObject(gGo, 5000);
    ReportError(2, static_cast<u32>(reinterpret_cast<UINT_PTR>(code)));
    return 0;
}

TEST_F(ReportTest, ThreadsFailingAtOnceShowOneBoxAndCloseOnce) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 3; ++round) {
        // Clears FatalError and the recordings again; otherwise the first round's failure would
        // silence rounds two and three.
        SetUp();
        // Manual reset, so one SetEvent releases all eight threads; an auto-reset event would let
        // just one through.
        gGo = CreateEventA(NULL, TRUE, FALSE, NULL);
        gReady = 0;
        HANDLE threads[kThreads];
        for (int i = 0; i < kThreads; ++i)
            threads[i] = CreateThread(NULL, 0, FailAtOnce, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(40 + i)), 0, NULL);
        // All of them at the starting line, so the release lets them race.
        ASSERT_TRUE(PumpUntil([] { return gReady.load() == kThreads; }, 5000));
        SetEvent(gGo);
        // The winner sends to the main window, so this thread keeps pumping while they run.
        ASSERT_TRUE(PumpUntil([&] { return WaitForMultipleObjects(kThreads, threads, TRUE, 0) == WAIT_OBJECT_0; }, 10000));
        for (HANDLE t : threads) CloseHandle(t);
        CloseHandle(gGo);
        std::vector<BoxRecord> boxes = RecordedBoxes();
        ASSERT_EQ(boxes.size(), 2u) << "round " << round << "\n" << DescribeBoxes(boxes);
        // Any of the codes 40 to 47 may win the race, so only the start of the text is checked.
        EXPECT_EQ(boxes[0].Text.rfind("Communications Failure (", 0), 0u);
        EXPECT_EQ(boxes[1].Text, "The program will now close.");
        ASSERT_EQ(CountRecorded(WM_CLOSE), 1u);
        ASSERT_EQ(CountRecorded(MsgStopSlidePoll), 1u);
    }
}

// Two writes fail while this thread holds the link. Neither may show a box or set FatalError until
// LinkEnd, which then reports the first, code 34; code 35 stays silent behind it.
TEST_F(ReportTest, ReportsInsideAnExchangeWaitForTheLinkToBeReleased) {
    ASSERT_TRUE(LinkBegin());
    u8 frame[] = {0x06, 0x00, 0xFA};
    EXPECT_EQ(WriteFrame(0, frame, 3), 0u);  // (2,34)
    EXPECT_EQ(WriteFrame(3, frame, 3), 0u);  // (2,35), closed
    // Pumps for 300 ms so that a report not held back would have time to show.
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(RecordedBoxes().empty()) << DescribeBoxes(RecordedBoxes());
    EXPECT_EQ(AppState.FatalError.load(), 0u);

    // Back to "no box yet" before the observer is set, as it ignores boxes once a result is noted.
    gMutexFreeAtBox = -1;
    SetBoxObserver(NoteWhetherLinkIsFree);
    LinkEnd();
    SetBoxObserver(nullptr);
    ExpectFatalClose(CommsText(34));
    // The mutex was already free when the first box appeared, so LinkEnd releases the link before
    // it reports.
    EXPECT_EQ(gMutexFreeAtBox.load(), 1);
}

TEST_F(ReportTest, LinkIsRefusedOnceTheProgramHasFailed) {
    AppState.FatalError.store(1);
    EXPECT_EQ(LinkBegin(), 0);
    // Refused without keeping the mutex.
    ASSERT_EQ(WaitForSingleObject(LinkState.LinkMutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ReleaseMutex(LinkState.LinkMutex);
    u32 value = 7;
    EXPECT_EQ(ReadDigitalInput(1, &value), 101u);
    // A refused read leaves the caller's value as it was.
    EXPECT_EQ(value, 7u);
    // The null record relies on the refusal coming before the record is used.
    EXPECT_EQ(ReadHardwareFromController(nullptr), 101u);
    EXPECT_FALSE(InnerExchangeOk(101));
    ExpectNoBox();
}

TEST_F(ReportTest, LinkErrorTexts) {
    struct { u32 code; const char* text; } cases[] = {
        {101, "Lost Controller"}, {102, "Loop Not In Auto"}, {103, "Stepper Can't Move"},
        {104, "Download Failed"}, {105, "Digital Time Out"}, {106, "Camera Communication Failed"},
        {107, "Execute Command Failed"}, {108, "Error"}, {109, "Error"}, {110, "Error"},
        {111, "Error"}, {112, "Error"}, {0, ""},
    };
    for (auto& c : cases) {
        // Filled with "x" so that code 0 must really produce an empty text, not just leave the
        // buffer alone.
        char text[64] = "x";
        EXPECT_STREQ(LinkErrorText(c.code, text, sizeof text), c.text) << c.code;
    }
    // Six bytes hold five characters and the terminator, so "Lost Controller" is cut to "Lost "
    // with its trailing space.
    char tiny[6];
    EXPECT_STREQ(LinkErrorText(101, tiny, sizeof tiny), "Lost ");
}

}  // namespace
