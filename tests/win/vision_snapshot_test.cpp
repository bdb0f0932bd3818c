// Window snapshots: the packed DIB with the camera frame over the picture, the clipboard copy,
// the JPEG file through the save dialog (decoded by djpeg), and their failures.
#include <thread>

#include "base/window_snapshots.h"
#include "platform/tvwnd.h"
#include "tests/win/files_dialog_driver.h"
#include "tests/win/vision_fixture.h"
#include "tests/win/vision_images.h"

namespace {

// A window whose top half is white with a red square at its top left, bottom half black.
LRESULT CALLBACK HalvesProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        RECT top = {0, 0, rc.right, rc.bottom / 2}, bottom = {0, rc.bottom / 2, rc.right, rc.bottom};
        // A quarter of the width and of the height, so the square covers only the upper left of
        // the white half. HalvesColour repeats these integer divisions, and the two must change
        // together.
        RECT square = {0, 0, rc.right / 4, rc.bottom / 4};
        FillRect(dc, &top, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FillRect(dc, &bottom, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Painted after the white half, which would otherwise cover it.
        FillRect(dc, &square, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Gives a client area of exactly the asked size, already painted on return. The class is
// registered on the first call only, and the caller destroys the window.
HWND MakeHalvesWindow(int clientWidth, int clientHeight) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = HalvesProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VisionTestHalves";
        RegisterClassA(&wc);
        registered = true;
    }
    RECT frame = {0, 0, clientWidth, clientHeight};
    // Grows the wanted client size by the border, so the frame and not the client area takes the
    // extra pixels. An odd client width asked for by a test therefore stays odd.
    AdjustWindowRect(&frame, WS_POPUP | WS_BORDER, FALSE);
    HWND w = CreateWindowExA(0, "VisionTestHalves", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 1100, 700,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // Sends the pending WM_PAINT straight to HalvesProc, since no message loop runs here to
    // deliver it before the capture.
    UpdateWindow(w);
    return w;
}

// The colour HalvesProc paints at a point, worked out from the image's own size. At 101 x 60, red
// covers x below 25 and y below 15, white the rest above row 30, and black everything from there
// down.
PictureColour HalvesColour(const RgbImage& image, int x, int y) {
    if (x < image.Width / 4 && y < image.Height / 4) return {255, 0, 0};
    return y < image.Height / 2 ? PictureColour{255, 255, 255} : PictureColour{0, 0, 0};
}

// Returns an empty string on a match, else the position and colour of each probe that differs. At
// 101 x 60 the probes are (12,7) red, (75,7) and (75,22) white, (12,52) and (98,57) black. They
// keep clear of the colour edges, where JPEG smears, and an upside-down image fails at once
// because top and bottom differ.
std::string CompareWithHalves(const RgbImage& image) {
    std::string failures;
    const int probes[][2] = {{image.Width / 8, image.Height / 8}, {image.Width * 3 / 4, image.Height / 8},
                             {image.Width * 3 / 4, image.Height * 3 / 8}, {image.Width / 8, image.Height * 7 / 8},
                             {image.Width - 3, image.Height - 3}};
    for (auto& p : probes)
        if (!Near(image.At(p[0], p[1]), HalvesColour(image, p[0], p[1])))
            failures += std::to_string(p[0]) + "," + std::to_string(p[1]) + " is " + Show(image.At(p[0], p[1])) + "; ";
    return failures;
}

// The camera area in the host's client coordinates.
RECT CameraArea(HWND window) {
    RECT r;
    GetWindowRect(VisionState.VideoWindowHandle, &r);
    // A RECT is laid out as two POINTs, hence the count of 2. The null source window means screen
    // coordinates, which is what GetWindowRect returns.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Holds only for a packed block without a colour table, as 24-bit DIBs have, and needs biSizeImage
// to be filled in.
size_t BlockSize(const u8* block) {
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(block);
    return h->biSize + h->biSizeImage;
}

const char kSystemError3[] = "System Error (3) - Please contact Technical Support.";

using Snapshot = VisionTest;

TEST_F(Snapshot, TheCameraAreaHoldsTheLatestFrameUprightWhileTheVisionWindowIsShown) {
    ShowVision(true);
    // ShowVision may leave lines of its own, and the exact comparison of the log below must see
    // this capture alone.
    ClearTvLog();
    u8* block = CaptureWindowDib(Host);
    ASSERT_NE(block, nullptr);
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(block);
    RECT client;
    GetClientRect(Host, &client);
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, client.right);
    EXPECT_EQ(h->biHeight, client.bottom);   // positive: bottom-up
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(h->biBitCount, 24);
    EXPECT_EQ(h->biCompression, static_cast<DWORD>(BI_RGB));
    // Each row is rounded up to a multiple of four bytes: a width of 101 gives 303, stored as 304.
    EXPECT_EQ(h->biSizeImage, ((client.right * 3 + 3) & ~3) * static_cast<DWORD>(client.bottom));
    RgbImage image = ImageOfDib(block, BlockSize(block));
    EXPECT_EQ(CompareWithPicture(image, CameraArea(Host)), "");
    ReleaseWindowDib(block);
    // The frame was grabbed and given back.
    std::vector<std::string> log = TvLogLines();
    // The whole log is compared, so a second grab, or a frame that is never released, fails here
    // too.
    EXPECT_EQ(log, (std::vector<std::string>{"set 1 grab -> 0", "set 1 release"}));
    ExpectNoBox();
}

TEST_F(Snapshot, WithTheVisionWindowHiddenItIsAPlainCopyAndNoFrameIsGrabbed) {
    ShowVision(false);
    ClearTvLog();
    u8* block = CaptureWindowDib(Host);
    ASSERT_NE(block, nullptr);
    RgbImage image = ImageOfDib(block, BlockSize(block));
    // The picture must not match here: a match would mean the frame was drawn although the window
    // is hidden.
    EXPECT_NE(CompareWithPicture(image, CameraArea(Host)), "");
    ReleaseWindowDib(block);
    EXPECT_TRUE(TvLogLines().empty());
}

// Through the calls the layers beneath the vision window use (the profile window's copy).
TEST_F(Snapshot, CopyWindowHandsTheClipboardAnUprightCopy) {
    ShowVision(true);
    ASSERT_NE(WindowSnapshotCalls.CaptureWindowDib, nullptr);
    // The hand-over releases the captured block itself, so a ReleaseWindowDib here would free it
    // twice.
    WindowSnapshotCalls.HandDibToClipboard(Host, WindowSnapshotCalls.CaptureWindowDib(Host));
    RgbImage copy = ClipboardImage();
    RECT client;
    GetClientRect(Host, &client);
    ASSERT_EQ(copy.Width, client.right);
    ASSERT_EQ(copy.Height, client.bottom);
    EXPECT_EQ(CompareWithPicture(copy, CameraArea(Host)), "");
    ExpectNoBox();
}

// 101 pixels: rows of 303 bytes padded to 304, which the JPEG must not show.
TEST_F(Snapshot, AnOddWidthIsPaddedInTheBlockAndTheJpegIsUpright) {
    HWND halves = MakeHalvesWindow(101, 60);
    u8* block = CaptureWindowDib(halves);
    ASSERT_NE(block, nullptr);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block);
    EXPECT_EQ(h->biSizeImage, 304u * 60u);
    EXPECT_EQ(CompareWithHalves(ImageOfDib(block, BlockSize(block))), "");
    std::string path = HostScratchFolder("vision-odd") + "\\odd.jpg";
    // Only the sign changes and the rows stay where they are. WriteJpegFile takes a negative
    // height to mean bottom-up rows, so without this step the JPEG would come out upside down.
    h->biHeight = -h->biHeight;   // as the save does
    ASSERT_EQ(WriteJpegFile(path.c_str(), block), 1u);
    ReleaseWindowDib(block);
    RgbImage jpeg = DecodeJpeg(path);
    ASSERT_EQ(jpeg.Width, 101);
    ASSERT_EQ(jpeg.Height, 60);
    EXPECT_EQ(CompareWithHalves(jpeg), "");
    DestroyWindow(halves);
}

TEST_F(Snapshot, SaveWindowImageWritesTheMainWindowWithTheCameraFrameAsAnUprightJpeg) {
    ShowVision(true);
    std::string path = HostScratchFolder("vision-window") + "\\window.jpg";
    SeenDialog seen;
    // The save dialog is modal and holds this thread inside SaveWindowImageAsJpeg, so a second
    // thread has to find it, describe it and accept it.
    std::thread driver([&] {
        HWND dialog = WaitForReadyFileDialog(10000);
        if (!dialog) return;
        seen = DescribeFileDialog(dialog);
        AcceptFileDialog(dialog, path);
    });
    SaveWindowImageAsJpeg(Host);
    // The driver writes seen, so it may be read only after the join. If no dialog was found, seen
    // keeps its initial values and the checks below fail.
    driver.join();
    EXPECT_EQ(seen.Filter, "Jpeg File (*.jpg)");
    EXPECT_EQ(seen.Owner, Host);
    RgbImage jpeg = DecodeJpeg(path);
    RECT client;
    GetClientRect(Host, &client);
    ASSERT_EQ(jpeg.Width, client.right);
    ASSERT_EQ(jpeg.Height, client.bottom);
    EXPECT_EQ(CompareWithPicture(jpeg, CameraArea(Host)), "");
    ExpectNoBox();
}

TEST_F(Snapshot, ACancelledSaveDialogWritesNothingAndSaysNothing) {
    std::string folder = HostScratchFolder("vision-cancel");
    // The dialog starts in the current directory, so a file written by mistake would land in this
    // empty-handed folder, where the search below looks.
    SetCurrentDirectoryA(folder.c_str());
    std::thread driver([] {
        if (HWND dialog = WaitForReadyFileDialog(10000)) PressButton(dialog, IDCANCEL);
    });
    SaveWindowImageAsJpeg(Host);
    driver.join();
    WIN32_FIND_DATAA found;
    HANDLE any = FindFirstFileA((folder + "\\*.jpg").c_str(), &found);
    EXPECT_EQ(any, INVALID_HANDLE_VALUE);
    if (any != INVALID_HANDLE_VALUE) FindClose(any);
    ExpectNoBox();
}

TEST_F(Snapshot, AWindowWithoutAreaAndAFailedGrabAreReported) {
    // A client area of 0 x 0 is turned down before any device context is taken, with a report and
    // a null block.
    HWND empty = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(empty, (HWND)nullptr);
    EXPECT_EQ(CaptureWindowDib(empty), nullptr);
    ASSERT_TRUE(WaitForBoxes(1, 5000));
    EXPECT_EQ(RecordedBoxes()[0].Text, kSystemError3);
    DestroyWindow(empty);

    // Clears the first report, so that index 0 below is the one from the failed grab.
    ClearRecordedBoxes();
    // The grab happens only while the vision window is visible; hidden, the capture would succeed
    // and report nothing.
    ShowVision(true);
    SetEnvironmentVariableA("TORVIK_TVWND_FAIL", "grab");
    EXPECT_EQ(CaptureWindowDib(Host), nullptr);
    // Cleared before the next ASSERT, which could leave the test early and let the forced failure
    // leak into later tests.
    SetEnvironmentVariableA("TORVIK_TVWND_FAIL", nullptr);
    ASSERT_TRUE(WaitForBoxes(1, 5000));
    EXPECT_EQ(RecordedBoxes()[0].Text, "System Error (2) - Please contact Technical Support.");
}

// A bare header is enough as the block, because a width of 0 leaves no pixels to read. The call
// must return 0 and must not leave an empty file behind.
TEST_F(Snapshot, AJpegOfNoPixelsIsRefused) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = 0;
    header.biHeight = -10;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::string path = HostScratchFolder("vision-none") + "\\none.jpg";
    EXPECT_EQ(WriteJpegFile(path.c_str(), reinterpret_cast<const u8*>(&header)), 0u);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
