// Creation calls that fail: the Run window's events and tick thread, the link's mutex and
// input-wait event, each reported as a critical system error with the system's code; and a
// digital-input wait without its event, which must end instead of spinning.
#include <string>
#include <vector>

#include "base/creation.h"
#include "app/startup.h"
#include "process/run_window.h"
#include "tests/win/link_fixture.h"

namespace {

// The creation calls in the order made; the call numbered failAt (from 1) fails with
// ERROR_NOT_ENOUGH_MEMORY.
std::vector<std::string> gCalls;
size_t gFailAt = 0;

bool FailThisCall(const char* kind) {
    gCalls.push_back(kind);
    if (gCalls.size() != gFailAt) return false;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return true;
}

HANDLE WINAPI RecordedCreateEvent(LPSECURITY_ATTRIBUTES a, BOOL manual, BOOL initial, LPCSTR name) {
    return FailThisCall("event") ? NULL : CreateEventA(a, manual, initial, name);
}
HANDLE WINAPI RecordedCreateMutex(LPSECURITY_ATTRIBUTES a, BOOL owned, LPCSTR name) {
    return FailThisCall("mutex") ? NULL : CreateMutexA(a, owned, name);
}
HANDLE WINAPI RecordedCreateThread(LPSECURITY_ATTRIBUTES a, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                                   LPVOID param, DWORD flags, LPDWORD id) {
    return FailThisCall("thread") ? NULL : CreateThread(a, stack, start, param, flags, id);
}

const std::string kCriticalOutOfMemory = "Critical System Error (8) - " + std::string(kAdviceSupport);

class CreationTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        gCalls.clear();
        gFailAt = 0;
        CreateEventCall = RecordedCreateEvent;
        CreateMutexCall = RecordedCreateMutex;
        CreateThreadCall = RecordedCreateThread;
    }
    void TearDown() override {
        CreateEventCall = CreateEventA;
        CreateMutexCall = CreateMutexA;
        CreateThreadCall = CreateThread;
    }
};

HWND CreateRunWindow() {
    return CreateWindowExA(0, "RunWindowClass", "", WS_CHILD, 0, 0, 200, 100, AppWindows.MainWindowHandle, NULL,
                           GetModuleHandleA(NULL), NULL);
}

TEST_F(CreationTest, TheRunWindowMakesItsEventsBeforeItsThreadAndFailsWholeWhenOneCannotBeMade) {
    ASSERT_EQ(RegisterRunWindowClass(GetModuleHandleA(NULL)), 1u);
    // The tick thread signals the stepper reply event from its first tick: every event first.
    const std::vector<std::string> all = {"event", "event", "event", "event", "event",
                                          "thread", "thread", "thread", "thread"};
    HWND window = CreateRunWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(gCalls, all);
    EXPECT_EQ(RunWizardState.ThreadsRunning.load(), 1u);
    DestroyWindow(window);
    ExpectNoBox();

    struct Case {
        size_t failAt;
        bool eventsClosed;   // a thread already started keeps the events it waits on
    };
    const Case cases[] = {
        {1, true},   // the first event
        {4, true},   // the stepper reply event
        {6, true},   // the first thread
        {7, false},  // the second thread
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        SetUp();
        gFailAt = c.failAt;
        EXPECT_EQ(CreateRunWindow(), (HWND)NULL);
        EXPECT_EQ(gCalls, std::vector<std::string>(all.begin(), all.begin() + c.failAt));
        EXPECT_EQ(RunWizardState.ThreadsRunning.load(), 0u);
        EXPECT_EQ(RunWizardState.TickEvent == NULL, c.eventsClosed);
        EXPECT_EQ(LinkState.StepperReplyEvent == NULL, c.eventsClosed);
        EXPECT_EQ(LastCreationError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        ExpectFatalClose(kCriticalOutOfMemory);
    }
}

TEST_F(CreationTest, TheLinkDoesNotStartWithoutItsMutexAndInputWaitEvent) {
    const HANDLE mutex = LinkState.LinkMutex;
    const HANDLE event = LinkState.InputWaitEvent;
    const u32 port = AppSettings.ActivePort;
    const std::vector<std::string> made[] = {{"mutex"}, {"mutex", "event"}};
    for (size_t failAt : {1u, 2u}) {
        SCOPED_TRACE(failAt);
        SetUp();
        // As at the program's start: no link yet.
        LinkState.LinkMutex = NULL;
        LinkState.InputWaitEvent = NULL;
        gFailAt = failAt;
        EXPECT_EQ(StartLink(), 0u);
        EXPECT_EQ(gCalls, made[failAt - 1]);
        EXPECT_EQ(LinkState.LinkMutex, (HANDLE)NULL);
        EXPECT_EQ(LinkState.InputWaitEvent, (HANDLE)NULL);
        ExpectFatalClose(kCriticalOutOfMemory);
    }
    LinkState.LinkMutex = mutex;
    LinkState.InputWaitEvent = event;
    AppSettings.ActivePort = port;   // the settings just loaded name none
}

struct WaitRun {
    u32 Result = 0xFFFFFFFF;
};

DWORD WINAPI WaitForUpButton(LPVOID param) {
    static_cast<WaitRun*>(param)->Result = WaitForDigitalInput(9, 1, 3000);
    return 0;
}

// As when its creation failed before the creation calls were checked: the wait has no event.
TEST_F(CreationTest, AnInputWaitWithoutItsEventEndsCancelled) {
    const HANDLE event = LinkState.InputWaitEvent;
    LinkState.InputWaitEvent = NULL;
    WaitRun run;
    HANDLE waiter = CreateThread(NULL, 0, WaitForUpButton, &run, 0, NULL);
    ASSERT_NE(waiter, (HANDLE)NULL);
    // Nobody serves the wait here: without its event it must end at once, not after 3 s. A
    // report from the waiter is sent to the main window, whose messages this thread pumps.
    bool ended = PumpUntil([&] { return WaitForSingleObject(waiter, 0) == WAIT_OBJECT_0; }, 2000);
    LinkState.InputWaitEvent = event;
    ASSERT_TRUE(ended) << "the wait spins";
    CloseHandle(waiter);
    EXPECT_EQ(run.Result, 109u);
    EXPECT_EQ(LinkState.InputWaitInput.load(), 0u) << "the wait is still posted";
    ExpectNoBox();
}

}  // namespace
