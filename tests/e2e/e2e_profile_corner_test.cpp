// The profile window's data-table corner in the running program: the main window, which does
// not clip its children, repaints itself with its background after the Process Run file dialog
// is cancelled; the corner button's caption is painted again with the profile window.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_program.h"
#include "tests/e2e/screen_checks.h"

namespace {

// Dark pixels of the window's area on the screen (the caption's text).
int DarkPixels(HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r)) return -1;
    const int w = r.right - r.left - 4, h = r.bottom - r.top - 4;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, r.left + 2, r.top + 2, SRCCOPY);
    GdiFlush();
    int n = 0;
    for (int i = 0; i < w * h; ++i) {
        const DWORD px = static_cast<const DWORD*>(bits)[i];
        n += ((px & 0xFF) + ((px >> 8) & 0xFF) + ((px >> 16) & 0xFF)) < 150;
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return n;
}

}  // namespace

TEST(ProfileCorner, TheDataTableCornerIsPaintedAgainAfterTheMainWindowRepaints) {
    ForgetSettings();
    TorvikProgram program("profile_corner");
    UiBox box;
    ASSERT_TRUE(program.Start() && program.WaitForStartupEnd(90000, &box)) << DescribeBoxes(program.Pid());
    ASSERT_EQ(box.Handle, nullptr) << box.Caption << ": " << box.Text;
    HWND main = program.MainWindow();
    HWND profile = FindWindowExA(main, nullptr, "ProfileWindowClass", nullptr);
    HWND corner = FindWindowExA(profile, nullptr, "Button", nullptr);
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(WindowText(corner), "Grad && Temp");
    int shown = 0;
    ASSERT_TRUE(WaitUntil([&] { return (shown = DarkPixels(corner)) > 20; }, 10000)) << "no caption to begin with";

    // Process Run asks for the process file; cancelled, the main window repaints.
    Click(main, 1000);
    ASSERT_TRUE(WaitUntil([&] { return !OpenBoxes(program.Pid()).empty(); }, 20000));
    const HWND dialog = OpenBoxes(program.Pid())[0].Handle;
    // A dialog still being set up must not be pressed: it is ready once it has its name field.
    ASSERT_TRUE(WaitUntil([&] { return FileNameField(dialog) != nullptr; }, 10000));
    Click(dialog, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return OpenBoxes(program.Pid()).empty(); }, 10000)) << DescribeBoxes(program.Pid());
    ASSERT_TRUE(WaitUntil([&] { return IsShown(FindControl(main, 1000)); }, 20000));

    // Within the profile window's next repaints (every 2.2 s) the caption is back.
    EXPECT_TRUE(WaitUntil([&] { return DarkPixels(corner) >= shown - 5; }, 10000))
        << "the corner shows " << DarkPixels(corner) << " dark pixels, " << shown << " before";
    EXPECT_TRUE(KeepPicture(profile, "profile_corner.bmp"));
    program.Kill();
}
