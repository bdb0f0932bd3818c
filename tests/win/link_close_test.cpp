// A fatal report on the serial reader thread while the main window's close waits for that
// thread to end: the close must still finish.
#include "tests/win/link_fixture.h"

namespace {

// Closes the port in use when it is destroyed, as the program's main window does.
LRESULT CALLBACK ClosingWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        CloseCommPort(1);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class CloseTest : public StationTest {};

TEST_F(CloseTest, ReaderThreadFatalReportDoesNotDeadlockTheClose) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ClosingWindowProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "ClosingMainWindow";
    RegisterClassA(&wc);
    HWND recording = AppWindows.MainWindowHandle;
    HWND main = CreateWindowExA(0, "ClosingMainWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL,
                                NULL, wc.hInstance, NULL);
    ASSERT_NE(main, nullptr);
    AppWindows.MainWindowHandle = main;

    // More replies than the ring holds, none taken: the reader thread reports the full ring.
    const u8 request[] = {0x05, 0x00, 0xFB};
    ASSERT_TRUE(LinkBegin());
    for (int i = 0; i < 16; ++i) ASSERT_EQ(WriteFrame(1, request, sizeof request), 1u);
    LinkEnd();

    ASSERT_TRUE(WaitForBoxes(2, 15000)) << DescribeBoxes(RecordedBoxes());
    EXPECT_EQ(RecordedBoxes()[0].Text, CommsText(33));
    EXPECT_NE(RecordedBoxes()[0].Thread, GetCurrentThreadId());
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(main); }, 15000)) << "the close did not finish";
    AppWindows.MainWindowHandle = recording;
}

}  // namespace
