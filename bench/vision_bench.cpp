// Measures, side by side in one run, what the vision window costs: saving a JPEG of a full
// 1280 x 1024 main window against the 100 ms it may take and against copying the same pixels,
// and the stand-in camera's live picture (frames a second and CPU share over 5 s) against
// 25 frames a second and a tenth of a core.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/synthetic_picture.h"
#include "platform/tvwnd.h"
#include "vision/vision.h"

namespace {

// Seconds from the performance counter; only differences between two readings have a meaning.
double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / f.QuadPart;
}

double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // A FILETIME counts 100 ns units in two 32-bit halves: the high half weighs 2^32, and 1e7
    // units make a second.
    auto s = [](FILETIME t) { return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7; };
    // The times cover all threads of the process, so the share worked out from them can exceed one
    // core.
    return s(kernel) + s(user);
}

// Dispatches messages for at least the given time. It can run past the end by a wait or a slow
// handler, so the caller divides by the time it measured and not by the time it asked for.
void Pump(double seconds) {
    double end = Now() + seconds;
    while (Now() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        // Sleeps until input arrives or 5 ms pass; spinning here would add its own CPU time to the
        // share being measured.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

}  // namespace

int main() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "VisionBench";
    RegisterClassA(&wc);
    // A popup without border or caption has a client area of the full 1280 x 1024.
    HWND window = CreateWindowExA(0, "VisionBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    HWND video = CreateWindowExA(0, "VisionBench", "", WS_CHILD | WS_VISIBLE, 137, 170, 1133, 850, window, nullptr,
                                 wc.hInstance, nullptr);
    Pump(0.5);

    // The live picture, as the vision window shows it.
    uint32_t tv = TvWindowOpen(32769, 0, 33536, 0);
    TvWindowCreate(tv, "Hauppauge", WS_CHILD | WS_VISIBLE, 0, 0, 1133, 850, video, 0);
    // Opening and first drawing get a second to pass before the counting starts.
    Pump(1.0);
    TvFrameRecord first = {}, last = {};
    TvWindowSet(tv, TvGrabFrame, &first);
    // The first word serves as a running frame number, read between grab and release. Only the
    // difference of two readings is used, and as unsigned arithmetic it survives a wrap.
    uint32_t n0 = static_cast<uint32_t>(first.Words[0]);
    TvWindowSet(tv, TvReleaseFrame, &first);
    double t0 = Now(), c0 = CpuSeconds();
    Pump(5.0);
    double t1 = Now(), c1 = CpuSeconds();
    TvWindowSet(tv, TvGrabFrame, &last);
    uint32_t n1 = static_cast<uint32_t>(last.Words[0]);
    TvWindowSet(tv, TvReleaseFrame, &last);
    double fps = (n1 - n0) / (t1 - t0);
    // CPU seconds per elapsed second: 0.25 s used over 5 s gives 0.05, printed as 5.0 % and 0.50 x
    // the budget.
    double cpu = (c1 - c0) / (t1 - t0);
    printf("live picture: %.1f frames/s (%.2f x the 25 frames/s goal), CPU %.1f %% of a core (%.2f x the 10 %% budget)\n",
           fps, fps / 25.0, 100.0 * cpu, cpu / 0.10);

    // A full-window JPEG: the snapshot block of 1280 x 1024, written five times.
    const int w = 1280, h = 1024;
    // Rows of a DIB must fill whole 4-byte units; 1280 * 3 = 3840 already does, so no padding is
    // added.
    const DWORD stride = w * 3;
    std::vector<u8> block(sizeof(BITMAPINFOHEADER) + stride * h);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biSize = sizeof *header;
    header->biWidth = w;
    // A negative height marks the rows as running from the top down, which matches the copy loop
    // placing row y at y * stride.
    header->biHeight = -h;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = stride * h;
    std::vector<u8> frame(PictureStride * PictureHeight);
    DrawPicture(12345, frame.data());
    // Scales the picture to the window size by nearest pixel. Multiplying before dividing keeps
    // the fraction, and since y stays below h, the source row stays below PictureHeight; the same
    // holds for columns.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            memcpy(&block[sizeof *header + y * stride + 3 * x],
                   &frame[(y * PictureHeight / h) * PictureStride + 3 * (x * PictureWidth / w)], 3);
    char path[MAX_PATH];
    GetTempPathA(sizeof path, path);
    // GetTempPathA ends its result with a backslash, so the file name can follow directly.
    strcat(path, "vision_bench.jpg");
    // The smallest of five runs is kept for each step, which leaves out runs slowed by other load;
    // the huge start value lets the first run replace it.
    double save = 1e9, copy = 1e9, capture = 1e9;
    // Allocated before the loop so that the timed copy does not include the allocation.
    std::vector<u8> copied(block.size());
    for (int i = 0; i < 5; ++i) {
        double a = Now();
        WriteJpegFile(path, block.data());
        double b = Now();
        memcpy(copied.data(), block.data(), block.size());
        double c = Now();
        u8* snap = CaptureWindowDib(window);
        double d = Now();
        // Released after d is taken, so freeing the snapshot is not part of the capture time.
        ReleaseWindowDib(snap);
        if (b - a < save) save = b - a;
        if (c - b < copy) copy = c - b;
        if (d - c < capture) capture = d - c;
    }
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    // The size has to be read before the file is deleted below.
    GetFileAttributesExA(path, GetFileExInfoStandard, &attributes);
    printf("JPEG of 1280 x 1024 (%lu bytes): %.2f x the 100 ms goal, %.0f x a copy of its pixels; "
           "the snapshot before it: %.2f x the JPEG\n",
           attributes.nFileSizeLow, save / 0.100, save / copy, capture / save);
    DeleteFileA(path);
    TvWindowClose(tv);
    return 0;
}
