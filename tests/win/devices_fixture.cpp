// Setting up the stepper and camera tests.
#include "tests/win/devices_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "process/calibration_window.h"
#include "process/run_window.h"
#include "process/setup_window.h"

namespace {

// The prefix must stand at the very start of the meaning: a request with op 11 and "stepper: SSTP"
// yields "SSTP". Order and repeats are kept, which the tests rely on when they index lines or
// count steps.
std::vector<std::string> MeaningsAfter(const std::vector<TranscriptLine>& lines, int op, const std::string& prefix) {
    std::vector<std::string> out;
    for (const TranscriptLine& l : lines)
        if (l.Op == op && l.Meaning.rfind(prefix, 0) == 0) out.push_back(l.Meaning.substr(prefix.size()));
    return out;
}

// CreateThread hands its routine a single pointer, so the function and its argument travel
// together.
struct Job {
    void (*F)(void*);
    void* Arg;
};

// Leaves the Job allocated; RunPumping deletes it once this thread has ended.
DWORD WINAPI RunJob(LPVOID p) {
    Job* job = static_cast<Job*>(p);
    job->F(job->Arg);
    return 0;
}

}  // namespace

void DevicesTest::SetUpTestSuite() {
    StationTest::SetUpTestSuite();
    // The window outlives a suite, so a later suite in the same process reuses it and skips the
    // registration too.
    if (AppWindows.RunWindowHandle) return;
    ASSERT_EQ(RegisterRunWindowClass(GetModuleHandleA(NULL)), 1u);
    AppWindows.RunWindowHandle = CreateWindowExA(0, "RunWindowClass", "", WS_POPUP, 0, 0, 100, 100, NULL, NULL,
                                           GetModuleHandleA(NULL), NULL);
    ASSERT_NE(AppWindows.RunWindowHandle, (HWND)NULL);
    ASSERT_EQ(RunWizardState.ThreadsRunning.load(), 1u);
}

void DevicesTest::SetUp() {
    // Restarted before the base set-up, so that whatever that does meets the fresh station.
    ASSERT_TRUE(SimOk(SimCommand("restart")));
    StationTest::SetUp();
    ResetOutputShadowsForTest();
    // These words live in this process, so restarting the simulator does not reset them. A
    // DriveCountsFromHome left at 1 by a homing, for instance, would turn a position reply of
    // -3.25 into a fault in the next test.
    LinkState.StepperReplyPending.store(0);
    LinkState.StepperSpeed = 1.5f;
    LinkState.HeadPosition = 0.0f;
    LinkState.DriveCountsFromHome.store(0);
}

std::vector<std::string> DevicesTest::StepperLines() { return MeaningsAfter(Requests(), 11, "stepper: "); }

std::vector<std::string> DevicesTest::StepperReplies() { return MeaningsAfter(Replies(), 16, "stepper reply: "); }

std::vector<std::string> DevicesTest::CameraPackets() { return MeaningsAfter(Requests(), 13, "camera: "); }

double DevicesTest::HeadValue(const std::string& name) { return SimHeadValue(name); }

void DevicesTest::ExpectReports(const std::vector<std::string>& texts) {
    ASSERT_TRUE(WaitForBoxes(texts.size(), 5000)) << DescribeBoxes(RecordedBoxes());
    // The condition is never true, so this pumps for the full 200 ms and gives a surplus report
    // time to appear before the count is compared.
    PumpUntil([] { return false; }, 200);
    std::vector<BoxRecord> boxes = RecordedBoxes();
    // Must stop the function on a mismatch, since the loop indexes boxes by the size of texts.
    ASSERT_EQ(boxes.size(), texts.size()) << DescribeBoxes(boxes);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(boxes[i].Text, texts[i]);
        EXPECT_EQ(boxes[i].Caption, "Error");
        EXPECT_EQ(boxes[i].Owner, AppWindows.MainWindowHandle);
    }
    EXPECT_EQ(AppState.FatalError.load(), 0u);
    EXPECT_TRUE(RecordedMessages().empty());
}

void CreateWizardWindows() {
    if (AppWindows.CalWindowHandle) return;
    if (!AppWindows.GuiCharWidth) {
        AppWindows.GuiCharWidth = 7;
        AppWindows.GuiCharHeight = 16;
    }
    ASSERT_EQ(RegisterSetupWindowClass(GetModuleHandleA(NULL)), 1u);
    ASSERT_NE(CreateWindowExA(0, "SetupWindowClass", "", WS_POPUP, 0, 0, 1100, 420, NULL, NULL,
                              GetModuleHandleA(NULL), NULL),
              (HWND)NULL);
    ASSERT_EQ(RegisterCalWindowClass(GetModuleHandleA(NULL)), 1u);
    HWND cal = CreateWindowExA(0, "CalWindowClass", "", WS_POPUP, 0, 0, 1100, 420, NULL, NULL,
                               GetModuleHandleA(NULL), NULL);
    ASSERT_NE(cal, (HWND)NULL);
    // Nothing here stores the handle: creating the window has to set it, and the guard at the top
    // depends on it.
    ASSERT_EQ(AppWindows.CalWindowHandle, cal);
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
    size_t n = 0;
    for (const std::string& l : lines) n += l == line;
    return n;
}

std::string ReportText(const char* title, unsigned code, const char* advice) {
    // Holds 299 characters and the terminator; snprintf cuts a longer text short.
    char text[300];
    snprintf(text, sizeof text, "%s (%u) - %s", title, code, advice);
    return text;
}

// When this returns false, f may still be running, so arg has to stay valid beyond the call.
bool RunPumping(void (*f)(void*), void* arg, DWORD timeoutMs) {
    // Left to the thread when it does not end in time (the test has failed then).
    Job* job = new Job{f, arg};
    HANDLE thread = CreateThread(NULL, 0, RunJob, job, 0, NULL);
    // Polls with a zero timeout rather than blocking, so that messages f's thread sends to this
    // thread's windows are still handled.
    bool done = PumpUntil([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, timeoutMs);
    if (done) {
        CloseHandle(thread);
        delete job;
    }
    return done;
}
