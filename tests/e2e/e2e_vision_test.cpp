// The vision window of the running program, driven from outside: shown by the camera slide and
// by the Vision radio and hidden again, the lamps following on the wire, and the main window
// copied to the clipboard and saved as JPEG with the camera's frame the right way up.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "link/io_codec.h"
#include "resources/app_ids.h"
#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"
#include "tests/win/vision_images.h"

namespace {

std::string Lamps() {
    std::string reply = SimCommand("get analog");   // "ok 80 00 00 00 00"
    return reply.size() >= 8 ? reply.substr(3, 5) : reply;
}

std::string LampBytes(int top, int bottom) {
    char text[8];
    snprintf(text, sizeof text, "%02X %02X", AnalogLevelByte(top / 255.0f), AnalogLevelByte(bottom / 255.0f));
    return text;
}

// The camera area in the main window's client coordinates.
RECT CameraArea(HWND main, HWND vision) {
    HWND video = FindWindowExA(vision, nullptr, "VideoWindowClass", nullptr);
    RECT r = {};
    if (!video) return r;
    GetWindowRect(video, &r);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HWND NameField(HWND dialog) {
    HWND combo = FindControl(dialog, 0x47c);
    HWND name = combo ? FindWindowExA(combo, nullptr, "Edit", nullptr) : nullptr;
    if (!name) name = combo ? combo : FindControl(dialog, 0x480);
    return name;
}

// The transcript shows n whole polls of the slide (every 500 ms) since the mark: an input read
// more than n periods after it.
bool PollsSince(const std::string& mark, int n) {
    double at = -1;
    for (const TranscriptLine& l : ReadTranscript())
        if (l.Event == "mark" && l.Text == mark) at = l.T;
    if (at < 0) return false;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "out"))
        if (l.Op == 6 && l.T > at + 0.5 * n + 0.1) return true;
    return false;
}

bool StartToHomeScreen(TorvikProgram& program) {
    UiBox box;
    if (!program.Start() || !program.WaitForStartupEnd(90000, &box)) return false;
    EXPECT_EQ(box.Handle, nullptr) << box.Caption << ": " << box.Text;
    return box.Handle == nullptr;
}

TEST(Vision, TheSlideAndTheRadiosShowThePictureAndTheMenuCopiesAndSavesIt) {
    ForgetSettings();
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    TorvikProgram program("vision");
    ASSERT_TRUE(StartToHomeScreen(program));
    HWND main = program.MainWindow();
    HWND vision = FindWindowExA(main, nullptr, "VisionWindowClass", nullptr);
    HWND profileRadio = FindControl(main, 1003), visionRadio = FindControl(main, 1004);
    ASSERT_NE(vision, nullptr);
    ASSERT_NE(visionRadio, nullptr);
    EXPECT_FALSE(IsShown(vision));

    // The slide pulled out shows the picture; the top lamp set on the panel follows.
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(WaitUntil([&] { return IsShown(vision); }, 5000)) << "the slide did not show the vision window";
    EXPECT_EQ(SendMessageA(visionRadio, BM_GETCHECK, 0, 0), BST_CHECKED);
    HWND panel = FindWindowExA(vision, nullptr, "CameraClass", nullptr);
    HWND topLamp = panel ? FindControl(panel, 2104) : nullptr;
    ASSERT_NE(topLamp, nullptr);
    SendMessageA(topLamp, TBM_SETPOS, TRUE, 128);
    SendMessageA(panel, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(topLamp));
    EXPECT_EQ(Lamps(), LampBytes(128, 0));

    // Edit > Copy Window: the main window with the camera's frame over the picture.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    PostMessageA(main, WM_COMMAND, IDM_COPY_WINDOW, 0);
    RgbImage copy;
    ASSERT_TRUE(WaitUntil([&] { return !(copy = ClipboardImage()).Empty(); }, 10000)) << "nothing on the clipboard";
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(copy.Width, client.right);
    EXPECT_EQ(copy.Height, client.bottom);
    EXPECT_EQ(CompareWithPicture(copy, CameraArea(main, vision)), "");

    // Edit > Save Window Image: a JPEG of the same, the right way up; then a cancelled save.
    std::string folder = HostScratchFolder("e2e-vision");
    std::string path = folder + "\\main.jpg";
    PostMessageA(main, WM_COMMAND, IDM_SAVE_WINDOW_IMAGE, 0);
    UiBox dialog;
    ASSERT_TRUE(program.WaitForBox("Save As", nullptr, 20000, &dialog)) << DescribeBoxes(program.Pid());
    HWND name = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (name = NameField(dialog.Handle)) != nullptr; }, 10000));
    Sleep(300);   // the dialog fills its folder view after it shows
    TypeInto(name, path.c_str());
    Click(dialog.Handle, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return FileExists(path); }, 20000)) << DescribeBoxes(program.Pid());
    RgbImage jpeg;
    ASSERT_TRUE(WaitUntil([&] { return !(jpeg = DecodeJpeg(path)).Empty(); }, 10000));
    EXPECT_EQ(jpeg.Width, client.right);
    EXPECT_EQ(jpeg.Height, client.bottom);
    EXPECT_EQ(CompareWithPicture(jpeg, CameraArea(main, vision)), "");

    PostMessageA(main, WM_COMMAND, IDM_SAVE_WINDOW_IMAGE, 0);
    ASSERT_TRUE(program.WaitForBox("Save As", nullptr, 20000, &dialog)) << DescribeBoxes(program.Pid());
    Sleep(300);
    Click(dialog.Handle, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return OpenBoxes(program.Pid()).empty(); }, 10000)) << DescribeBoxes(program.Pid());

    // The slide home hides it and the lamps go dark; the radios bring it back and hide it.
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    ASSERT_TRUE(WaitUntil([&] { return !IsShown(vision); }, 5000)) << "the slide did not hide the vision window";
    EXPECT_EQ(Lamps(), "00 00");
    EXPECT_EQ(SendMessageA(profileRadio, BM_GETCHECK, 0, 0), BST_CHECKED);
    PostMessageA(visionRadio, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsShown(vision); }, 5000)) << "the Vision radio did not show it";
    EXPECT_TRUE(WaitUntil([&] { return Lamps() == LampBytes(128, 0); }, 3000)) << Lamps();
    PostMessageA(profileRadio, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsShown(vision); }, 5000)) << "the Profile radio did not hide it";
    EXPECT_TRUE(WaitUntil([&] { return Lamps() == "00 00"; }, 3000)) << Lamps();

    // The slide stopped between its switches: leaving "out" hides the picture once; shown
    // again with the radio, it stays through the polls that find the slide still moving.
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(WaitUntil([&] { return IsShown(vision); }, 5000)) << "the slide did not show the vision window";
    ASSERT_TRUE(SimOk(SimCommand("slide moving")));
    ASSERT_TRUE(WaitUntil([&] { return !IsShown(vision); }, 5000)) << "the moving slide did not hide it";
    PostMessageA(visionRadio, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsShown(vision); }, 5000)) << "the Vision radio did not show it";
    ASSERT_TRUE(SimOk(SimCommand("mark still moving")));
    ASSERT_TRUE(WaitUntil([] { return PollsSince("still moving", 4); }, 15000)) << "the slide poll does not run";
    EXPECT_TRUE(IsShown(vision)) << "the poll hid the picture while the slide stood still";
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    EXPECT_TRUE(WaitUntil([&] { return !IsShown(vision); }, 5000)) << "the slide home did not hide it";

    // Closing with the picture shown says nothing more.
    PostMessageA(visionRadio, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsShown(vision); }, 5000));
    EXPECT_TRUE(OpenBoxes(program.Pid()).empty()) << DescribeBoxes(program.Pid());
    ASSERT_TRUE(ExitFromMenu(program, 20000)) << DescribeBoxes(program.Pid());
}

}  // namespace
