// Window snapshots: the client area as a packed 24-bit DIB with the camera frame drawn over the
// picture, handed to the clipboard or saved as a JPEG file through the save dialog.
#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "base/app_state.h"
#include "link/link.h"
#include "platform/ijl.h"
#include "platform/tvwnd.h"
#include "vision/vision.h"

namespace {

const DWORD kHeaderSize = sizeof(BITMAPINFOHEADER);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

DWORD StrideOf(LONG width) { return (static_cast<DWORD>(width) * 3 + 3) & ~3u; }

// The latest camera frame over the picture's place in the snapshot. 0 after reporting.
u32 DrawCameraFrame(HWND window, HDC memory) {
    TvFrameRecord frame = {};
    if (TvWindowSet(VisionState.TvWindow, TvGrabFrame, &frame) != 0 || !TvFrameHeader(frame)) {
        ReportError(9, 2);
        return 0;
    }
    const BITMAPINFOHEADER* header = TvFrameHeader(frame);
    RECT video;
    GetWindowRect(VisionState.VideoWindowHandle, &video);
    POINT corner = {video.left, video.top};
    ScreenToClient(window, &corner);
    const u8* bits = reinterpret_cast<const u8*>(header) + header->biSize;
    LONG frameHeight = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    int drawn = StretchDIBits(memory, corner.x, corner.y, video.right - video.left, video.bottom - video.top, 0, 0,
                              header->biWidth, frameHeight, bits, reinterpret_cast<const BITMAPINFO*>(header),
                              DIB_RGB_COLORS, SRCCOPY);
    TvWindowSet(VisionState.TvWindow, TvReleaseFrame, &frame);
    if (drawn == 0 || drawn == static_cast<int>(GDI_ERROR)) {
        ReportError(9, 2);
        return 0;
    }
    return 1;
}

// The bitmap's rows behind a 40-byte header, in one heap block. Nothing after reporting.
u8* ReadBitmapRows(HDC dc, HBITMAP bitmap, LONG width, LONG height) {
    HANDLE heap = GetProcessHeap();
    auto* block = static_cast<u8*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, kHeaderSize));
    if (!block) {
        ReportError(9, 1);
        return nullptr;
    }
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
    header->biSize = kHeaderSize;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    if (!GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), nullptr, reinterpret_cast<BITMAPINFO*>(header),
                   DIB_RGB_COLORS)) {
        HeapFree(heap, 0, block);
        ReportError(9, 2);
        return nullptr;
    }
    if (header->biSizeImage == 0) header->biSizeImage = StrideOf(width) * static_cast<DWORD>(height);
    auto* grown = static_cast<u8*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, kHeaderSize + header->biSizeImage));
    if (!grown) {
        HeapFree(heap, 0, block);
        ReportError(9, 1);
        return nullptr;
    }
    block = grown;
    header = reinterpret_cast<BITMAPINFOHEADER*>(block);
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), block + kHeaderSize,
                  reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS) != height) {
        HeapFree(heap, 0, block);
        ReportError(9, 2);
        return nullptr;
    }
    return block;
}

}  // namespace

u8* CaptureWindowDib(HWND window) {
    UpdateWindow(window);
    RECT client;
    GetClientRect(window, &client);
    const LONG width = client.right, height = client.bottom;
    // A window without a picture has nothing to encode: say so rather than hand out an empty
    // image (a compatible bitmap of no size is a 1 x 1 stock bitmap).
    if (width <= 0 || height <= 0) {
        ReportError(9, 3);
        return nullptr;
    }
    HDC windowDc = GetDC(window);
    if (!windowDc) {
        ReportError(9, 1);
        return nullptr;
    }
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    HDC memory = bitmap ? CreateCompatibleDC(windowDc) : nullptr;
    if (!memory) {
        if (bitmap) DeleteObject(bitmap);
        ReleaseDC(window, windowDc);
        ReportError(9, 1);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    u32 ok = 1;
    if (AppWindows.VisionWindowHandle && IsWindowVisible(AppWindows.VisionWindowHandle))
        ok = DrawCameraFrame(window, memory);
    // The bitmap is read once it is out of the memory context.
    SelectObject(memory, old);
    u8* block = ok ? ReadBitmapRows(memory, bitmap, width, height) : nullptr;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return block;
}

void ReleaseWindowDib(u8* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

void HandDibToClipboard(HWND owner, u8* block) {
    if (!block) return;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
    SIZE_T size = kHeaderSize + header->biSizeImage;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    void* to = copy ? GlobalLock(copy) : nullptr;
    if (!to) {
        if (copy) GlobalFree(copy);
        ReleaseWindowDib(block);
        ReportError(9, 1);
        return;
    }
    memcpy(to, block, size);
    GlobalUnlock(copy);
    if (OpenClipboard(owner)) {
        EmptyClipboard();
        // The clipboard owns the copy once it has taken it.
        if (SetClipboardData(CF_DIB, copy)) copy = nullptr;
        CloseClipboard();
    }
    if (copy) GlobalFree(copy);
    ReleaseWindowDib(block);
}

u32 WriteJpegFile(const char* path, const u8* block) {
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
    JPEG_CORE_PROPERTIES jpeg;
    if (ijlInit(&jpeg) != IJL_OK) return 0;
    const LONG width = header->biWidth;
    jpeg.DIBWidth = width;
    jpeg.DIBHeight = header->biHeight;   // negative: the rows run from the bottom up
    jpeg.DIBBytes = block + kHeaderSize;
    jpeg.DIBPadBytes = static_cast<int>(StrideOf(width) - 3 * static_cast<DWORD>(width));
    jpeg.DIBChannels = 3;
    jpeg.DIBColor = IJL_BGR;
    jpeg.JPGFile = path;
    jpeg.JPGWidth = width;
    jpeg.JPGHeight = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    jpeg.JPGChannels = 3;
    jpeg.JPGColor = IJL_YCBCR;
    jpeg.JPGSubsampling = IJL_411;
    jpeg.jquality = 75;
    if (ijlWrite(&jpeg, IJL_JFILE_WRITEWHOLEIMAGE) != IJL_OK) {
        ijlFree(&jpeg);
        return 0;
    }
    ijlFree(&jpeg);
    return 1;
}

void SaveWindowImageAsJpeg(HWND window) {
    // Taken before the dialog can cover the window.
    u8* block = CaptureWindowDib(window);
    if (!block) return;
    char path[255] = "";
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpstrFilter = "Jpeg File (*.jpg)\0*.jpg\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    dialog.lpstrInitialDir = ".";
    dialog.lpstrDefExt = "jpg";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (GetSaveFileNameA(&dialog)) {
        // The snapshot's rows run bottom-up, which the JPEG library reads from a negative height.
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
        header->biHeight = -header->biHeight;
        if (!WriteJpegFile(path, block)) ReportError(9, 3);
    } else if (CommDlgExtendedError() != 0) {
        ReportError(8, 2);
    }
    ReleaseWindowDib(block);
}
