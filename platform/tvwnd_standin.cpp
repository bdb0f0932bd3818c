// Stand-in for the capture card's TV-window library on a PC without the card: a picture window
// with a synthetic live picture at 25 frames a second, frames handed out as packed bottom-up
// DIBs, the picture saved as JPEG or copied to the clipboard, and a log of every call.
//   TORVIK_TVWND_INPUTS  the kinds of the video inputs, comma-separated (default "3,2")
//   TORVIK_TVWND_LOG     a file that every call is appended to, one line each
//   TORVIK_TVWND_FAIL    "grab": frame grabs fail
#include <windows.h>
#include <commdlg.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ijl.h"
#include "platform/synthetic_picture.h"
#include "platform/tvwnd.h"

namespace {

// Plays the part of the capture card's library: the exported functions at the end turn a small
// handle into one of four objects and pass the call to the helpers above them. Time alone decides
// which frame is due. CatchUp draws that frame into the object's DIB section just before it is
// painted, grabbed, copied or saved, so those four uses share one set of pixels. TvWindowOpen must
// come first, then TvWindowCreate, which makes the bitmap that grabbing, copying and saving need.
// TvWindowClose releases everything the object still holds.
const char kPictureClass[] = "TvPictureWindow";
const UINT_PTR kFrameTimer = 1;
const UINT kFramePeriodMs = 40;
const int kMaxInputs = 8;

// State of one TV window. FrameDc, FrameBitmap and FrameBits are set and cleared together;
// FrameBits points into the bitmap's own memory, so it is never freed by itself. The blocks in
// Grabbed are separate malloc copies that the object owns until Release or TvWindowClose.
struct TvObject {
    bool Open = false;
    HWND Picture = nullptr;
    HDC FrameDc = nullptr;          // a memory context holding the frame's DIB section
    HBITMAP FrameBitmap = nullptr;
    HGDIOBJ OldBitmap = nullptr;
    uint8_t* FrameBits = nullptr;
    uint32_t FrameNumber = 0;       // the frame whose pixels FrameBits holds
    DWORD FirstFrameTick = 0;       // when the picture window's first frame came
    bool TimerRunning = false;      // the frame timer runs only while the picture is shown
    uint32_t SelectedInput = 0;
    std::vector<uint8_t*> Grabbed;  // frames handed out and not yet released
};

// Handles are small numbers (index + 1), so they fit the 32-bit handle the program keeps.
TvObject Objects[4];
HINSTANCE Module;
// Guards the log file alone, not the objects.
CRITICAL_SECTION LogLock;

// Appends one line, opening and closing the file each time, so the log is complete up to the last
// call even if the program dies. With the variable unset, or a path too long for the buffer,
// nothing is written.
void Log(const char* format, ...) {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("TORVIK_TVWND_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    char line[600];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    if (length < 0) return;
    // vsnprintf returns the length the full text would have had, not what it stored. The buffer
    // holds at most 597 characters of text here, so a longer result is cut to 597, which leaves
    // room for the line end: 599 of 600 bytes.
    if (length > static_cast<int>(sizeof line) - 3) length = sizeof line - 3;
    line[length++] = '\r';
    line[length++] = '\n';
    EnterCriticalSection(&LogLock);
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written;
        WriteFile(file, line, length, &written, nullptr);
        CloseHandle(file);
    }
    LeaveCriticalSection(&LogLock);
}

// Reads the list anew at every call. "3,2" gives {3, 2}: input 0 is of kind 3 and input 1 of kind
// 2. Reading stops at the first place where no number starts, so "3;2" gives just {3}, and entries
// past kMaxInputs are ignored.
std::vector<uint32_t> InputKinds() {
    char text[128] = "3,2";
    DWORD n = GetEnvironmentVariableA("TORVIK_TVWND_INPUTS", text, sizeof text);
    // A result as large as the buffer means the value did not fit and the buffer's contents cannot
    // be relied on, so the default is put back.
    if (n >= sizeof text) strcpy(text, "3,2");
    std::vector<uint32_t> kinds;
    for (char* p = text; *p && kinds.size() < kMaxInputs;) {
        char* end;
        unsigned long kind = strtoul(p, &end, 10);
        if (end == p) break;
        kinds.push_back(static_cast<uint32_t>(kind));
        p = *end == ',' ? end + 1 : end;
    }
    return kinds;
}

// Asked at every grab rather than once, and true only for exactly "grab" in lower case.
bool GrabsFail() {
    char text[16];
    DWORD n = GetEnvironmentVariableA("TORVIK_TVWND_FAIL", text, sizeof text);
    return n > 0 && n < sizeof text && strcmp(text, "grab") == 0;
}

// Turns a handle into its object: 1 to 4 for an open slot, null for 0, a larger number or a closed
// slot. The exported calls rely on this null to turn bad handles away.
TvObject* Lookup(uint32_t tv) {
    if (tv == 0 || tv > sizeof Objects / sizeof Objects[0] || !Objects[tv - 1].Open) return nullptr;
    return &Objects[tv - 1];
}

// The one description of the frame's layout, shared by the DIB section, the grabbed blocks and,
// with its size changed, the clipboard picture.
BITMAPINFOHEADER FrameHeader() {
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biWidth = PictureWidth;
    h.biHeight = PictureHeight;   // bottom-up
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = PictureStride * PictureHeight;
    return h;
}

// The frames come 25 a second from the picture window's creation, shown or not; a frame's
// pixels are drawn only when the window shows them or something reads them, so that a program
// idling with its vision window hidden neither draws nor times 25 pictures a second.
uint32_t FrameDue(const TvObject* tv) {
    // Without a window no time has been started, so the frame stays the one already drawn.
    if (!tv->Picture) return tv->FrameNumber;
    // Unsigned subtraction gives the right interval even when the tick count wraps past zero
    // between the two readings. 1000 ms after the first frame, 1000 / 40 makes frame 25 due.
    return static_cast<uint32_t>((GetTickCount() - tv->FirstFrameTick) / kFramePeriodMs);
}

// Brings the frame's pixels up to the frame that is due.
void CatchUp(TvObject* tv) {
    const uint32_t due = FrameDue(tv);
    if (!tv->FrameBits || due == tv->FrameNumber) return;
    // Frames missed in between are skipped, not drawn one after another: with frame 10 in memory
    // and 35 due, only 35 is drawn.
    tv->FrameNumber = due;
    DrawPicture(tv->FrameNumber, tv->FrameBits);
}

// May be called at every paint, since a running timer is left alone. If SetTimer fails,
// TimerRunning stays false and the next paint tries again.
void StartFrameTimer(TvObject* tv) {
    if (tv->TimerRunning) return;
    tv->TimerRunning = SetTimer(tv->Picture, kFrameTimer, kFramePeriodMs, nullptr) != 0;
}

// Gives null while the window is still being created, because TvWindowCreate stores the handle
// only after CreateWindowExA returns. PictureProc therefore has to cope with messages that have no
// object.
TvObject* ObjectOfPicture(HWND hwnd) {
    for (TvObject& o : Objects)
        if (o.Open && o.Picture == hwnd) return &o;
    return nullptr;
}

// The timer only marks the window as out of date; the drawing happens in WM_PAINT. A hidden window
// gets no paint, so the first paint after it is shown again is what restarts the timer and brings
// the picture up to date.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        if (wParam == kFrameTimer) {
            if (TvObject* tv = ObjectOfPicture(hwnd)) {
                // Hidden (itself or its parent): the timer stops until the window paints again.
                if (!IsWindowVisible(hwnd)) {
                    KillTimer(hwnd, kFrameTimer);
                    tv->TimerRunning = false;
                } else if (FrameDue(tv) != tv->FrameNumber) {
                    // A tick that comes before the next frame is due causes no repaint. FALSE
                    // leaves out the erase, which would gain nothing as the picture covers the
                    // client area.
                    InvalidateRect(hwnd, nullptr, FALSE);
                }
            }
        }
        return 0;
    case WM_ERASEBKGND: return 1;   // the picture covers the whole client area
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even when there is nothing to draw: without them the window
        // would stay invalid and Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(hwnd, &ps);
        TvObject* tv = ObjectOfPicture(hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (tv && tv->FrameDc) {
            StartFrameTimer(tv);
            CatchUp(tv);
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, 0, 0, rc.right, rc.bottom, tv->FrameDc, 0, 0, PictureWidth, PictureHeight, SRCCOPY);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        KillTimer(hwnd, kFrameTimer);
        // Picture keeps the old handle after this, for instance when the parent's destruction
        // takes the child with it. That is why TvWindowClose asks IsWindow before destroying.
        if (TvObject* tv = ObjectOfPicture(hwnd)) tv->TimerRunning = false;
        return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Registering a class name twice fails, so a class left by an earlier window counts as success.
bool RegisterPictureClass() {
    WNDCLASSA wc = {};
    if (GetClassInfoA(Module, kPictureClass, &wc)) return true;
    wc.lpfnWndProc = PictureProc;
    wc.hInstance = Module;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kPictureClass;
    return RegisterClassA(&wc) != 0;
}

// A DIB section lets DrawPicture write the pixels directly in memory while StretchBlt reads the
// same pixels through FrameDc. On failure nothing is kept, so a null FrameDc means that there is
// no bitmap either.
bool MakeFrameBitmap(TvObject* tv) {
    BITMAPINFO info = {};
    info.bmiHeader = FrameHeader();
    void* bits = nullptr;
    tv->FrameBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!tv->FrameBitmap) return false;
    tv->FrameDc = CreateCompatibleDC(nullptr);
    if (!tv->FrameDc) {
        DeleteObject(tv->FrameBitmap);
        tv->FrameBitmap = nullptr;
        return false;
    }
    tv->OldBitmap = SelectObject(tv->FrameDc, tv->FrameBitmap);
    tv->FrameBits = static_cast<uint8_t*>(bits);
    // The first frame has to be drawn here: CatchUp does nothing while the frame due equals
    // FrameNumber, which would leave the new bitmap blank until the next one.
    DrawPicture(tv->FrameNumber, tv->FrameBits);
    return true;
}

// Also fit for an object whose bitmap was never made.
void FreeFrameBitmap(TvObject* tv) {
    if (tv->FrameDc) {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back in first.
        SelectObject(tv->FrameDc, tv->OldBitmap);
        DeleteDC(tv->FrameDc);
    }
    if (tv->FrameBitmap) DeleteObject(tv->FrameBitmap);
    tv->FrameDc = nullptr;
    tv->FrameBitmap = nullptr;
    tv->FrameBits = nullptr;
}

// Hands out a copy, so later frames drawn into FrameBits do not change one the program is still
// using. Returns 0 when a frame was taken, 1 without a record, 2 when grabs are set to fail or no
// bitmap exists yet, 3 when memory runs out.
uint32_t Grab(TvObject* tv, TvFrameRecord* record) {
    if (!record) return 1;
    // Cleared before any failure can return, so after a failed grab the frame pointer reads as 0
    // and not as an earlier frame.
    memset(record, 0, sizeof *record);
    if (GrabsFail() || !tv->FrameBits) return 2;
    CatchUp(tv);
    BITMAPINFOHEADER header = FrameHeader();
    // Header and pixels lie in one block, as TvFrameHeader's callers expect: 40 + 1920 x 480 =
    // 921640 bytes.
    auto* block = static_cast<uint8_t*>(malloc(sizeof header + header.biSizeImage));
    if (!block) return 3;
    memcpy(block, &header, sizeof header);
    memcpy(block + sizeof header, tv->FrameBits, header.biSizeImage);
    tv->Grabbed.push_back(block);
    record->Words[0] = tv->FrameNumber;
    record->Words[TvFrameWord] = TvPointerWord(block);
    return 0;
}

// Frees a block only if it is in this object's list. The record's pointer is then zeroed, so
// releasing the same record twice does nothing the second time.
void Release(TvObject* tv, TvFrameRecord* record) {
    if (!record) return;
    auto* block = TvWordPointer<uint8_t>(record->Words[TvFrameWord]);
    for (size_t i = 0; i < tv->Grabbed.size(); ++i) {
        if (tv->Grabbed[i] == block) {
            free(block);
            tv->Grabbed.erase(tv->Grabbed.begin() + i);
            record->Words[TvFrameWord] = 0;
            return;
        }
    }
}

// The picture as the window shows it, cut to the area: a packed bottom-up DIB in global
// memory for the clipboard.
HGLOBAL PictureAreaDib(TvObject* tv, const TvCopyRecord& area) {
    RECT rc;
    GetClientRect(tv->Picture, &rc);
    const int width = static_cast<int>(area.Width);
    const int height = static_cast<int>(area.Height);
    // The words are unsigned in the record, so a negative size arrives as a huge number and turns
    // negative again in the cast. The upper limit keeps stride times height within 32 bits: 24576
    // x 8192 is about 201 million bytes.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader = FrameHeader();
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    // DIB rows are padded to a multiple of 4 bytes. A width of 101 needs 303 bytes: 303 + 3 = 306,
    // rounded down to 304.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    info.bmiHeader.biSizeImage = stride * height;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGLOBAL memory = nullptr;
    if (dc) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        SetStretchBltMode(dc, COLORONCOLOR);
        // The whole picture is stretched to the window's client size, as in WM_PAINT, but shifted
        // left and up so that the area's corner lands on (0, 0). The bitmap's edges do the
        // cutting.
        StretchBlt(dc, -static_cast<int>(area.Left), -static_cast<int>(area.Top), rc.right, rc.bottom, tv->FrameDc,
                   0, 0, PictureWidth, PictureHeight, SRCCOPY);
        // GDI may still hold the drawing in its batch; it must be finished before the bits are
        // read directly.
        GdiFlush();
        // The clipboard accepts only movable global memory.
        memory = GlobalAlloc(GMEM_MOVEABLE, sizeof info.bmiHeader + info.bmiHeader.biSizeImage);
        if (uint8_t* to = memory ? static_cast<uint8_t*>(GlobalLock(memory)) : nullptr) {
            memcpy(to, &info.bmiHeader, sizeof info.bmiHeader);
            memcpy(to + sizeof info.bmiHeader, bits, info.bmiHeader.biSizeImage);
            GlobalUnlock(memory);
        }
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    DeleteObject(bitmap);
    return memory;
}

// Returns 0 when copied, 1 when there is no area or picture, 2 when the DIB cannot be made, 3 when
// the clipboard cannot be opened, 4 when it refuses the data.
uint32_t CopyArea(TvObject* tv, TvCopyRecord* area) {
    if (!area || !tv->Picture || !tv->FrameDc) return 1;
    CatchUp(tv);
    HGLOBAL dib = PictureAreaDib(tv, *area);
    if (!dib) return 2;
    if (!OpenClipboard(tv->Picture)) {
        GlobalFree(dib);
        return 3;
    }
    EmptyClipboard();
    bool handed = SetClipboardData(CF_DIB, dib) != nullptr;
    CloseClipboard();
    // Once SetClipboardData succeeds the system owns the memory and it must not be freed here.
    // After a failure it is still ours.
    if (!handed) {
        GlobalFree(dib);
        return 4;
    }
    return 0;
}

// The caller's name buffer serves both ways: it proposes a name to the dialog and receives the
// chosen path, which is then the file written. Returns 0 when saved, 1 for unusable arguments or
// no bitmap, 2 when the dialog gave no name, 3 or 4 when the JPEG library failed.
uint32_t SavePicture(TvObject* tv, TvSaveRecord* save) {
    if (!save || !save->FileName || save->FileNameSize < 2 || !tv->FrameBits) return 1;
    CatchUp(tv);
    char* path = TvWordPointer<char>(save->FileName);
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    // The picture is normally a child window, so the dialog is given the top-level window above it
    // as owner.
    dialog.hwndOwner = tv->Picture ? GetAncestor(tv->Picture, GA_ROOT) : nullptr;
    // The filter list must end in two zero bytes; the literal's own terminator is the second.
    dialog.lpstrFilter = "JPEG Picture (*.jpg)\0*.jpg\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = static_cast<DWORD>(save->FileNameSize);
    dialog.lpstrTitle = TvWordPointer<const char>(save->Title);
    dialog.lpstrDefExt = "jpg";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameA(&dialog)) {
        Log("  save not done (%lu)", CommDlgExtendedError());
        return 2;
    }
    // The frame in memory runs bottom-up, which the JPEG library reads from a negative height.
    JPEG_CORE_PROPERTIES jpeg;
    // The record starts uninitialised, so ijlInit has to come before any field is set; fields not
    // assigned below keep what it gave them.
    if (ijlInit(&jpeg) != IJL_OK) return 3;
    jpeg.DIBWidth = PictureWidth;
    // The sign is the reverse of BITMAPINFOHEADER's, where a positive height means bottom-up.
    jpeg.DIBHeight = -PictureHeight;
    jpeg.DIBBytes = tv->FrameBits;
    jpeg.JPGFile = path;
    jpeg.JPGWidth = PictureWidth;
    jpeg.JPGHeight = PictureHeight;
    IJLERR written = ijlWrite(&jpeg, IJL_JFILE_WRITEWHOLEIMAGE);
    ijlFree(&jpeg);
    Log("  saved %s (%d)", path, written);
    return written == IJL_OK ? 0 : 4;
}

}  // namespace

extern "C" {

// Takes the first free slot, so a closed handle's number is given out again. With all four open
// the result is 0.
uint32_t TvWindowOpen(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t handle = 0;
    for (uint32_t i = 0; i < sizeof Objects / sizeof Objects[0]; ++i) {
        if (!Objects[i].Open) {
            // The slot starts from fresh defaults, so nothing of an earlier window carries over.
            Objects[i] = TvObject();
            Objects[i].Open = true;
            handle = i + 1;
            break;
        }
    }
    Log("open %u %u %u %u -> %u", a, b, c, d, handle);
    return handle;
}

// One window per object: a second call returns 1. If only the window fails (3), the bitmap stays
// and another attempt reuses it.
uint32_t TvWindowCreate(uint32_t handle, const char* name, uint32_t style, int x, int y, int width, int height,
                        HWND parent, uint32_t zero) {
    Log("create %u \"%s\" %08X %d %d %d %d %s %u", handle, name ? name : "", style, x, y, width, height,
        parent ? "parent" : "none", zero);
    TvObject* tv = Lookup(handle);
    if (!tv || tv->Picture || !RegisterPictureClass()) return 1;
    if (!tv->FrameDc && !MakeFrameBitmap(tv)) return 2;
    tv->Picture = CreateWindowExA(0, kPictureClass, name ? name : "", style, x, y, width, height, parent, nullptr,
                                  Module, nullptr);
    if (!tv->Picture) return 3;
    // Sets the start time back by the frames already counted, so that FrameDue begins at
    // FrameNumber itself; for frame 0 that is simply now.
    tv->FirstFrameTick = GetTickCount() - tv->FrameNumber * kFramePeriodMs;
    StartFrameTimer(tv);
    return 0;
}

// The input count and kinds come from the environment alone, so they are answered for an invalid
// handle too.
uint32_t TvWindowQuery(uint32_t handle, uint32_t code, void* argument) {
    TvObject* tv = Lookup(handle);
    uint32_t result = 0;
    switch (code) {
    case TvInputCount: {
        auto* q = static_cast<TvInputCountQuery*>(argument);
        result = static_cast<uint32_t>(InputKinds().size());
        Log("query %u inputs {%d, %d} -> %u", handle, q ? static_cast<int>(q->First) : 0,
            q ? static_cast<int>(q->Second) : 0, result);
        break;
    }
    case TvInputKind: {
        // A missing argument becomes the largest index, which is out of range and gives kind 0.
        uint32_t index = argument ? *static_cast<uint32_t*>(argument) : ~0u;
        std::vector<uint32_t> kinds = InputKinds();
        result = index < kinds.size() ? kinds[index] : 0;
        Log("query %u kind %u -> %u", handle, index, result);
        break;
    }
    case TvPictureWindow:
        if (argument) *static_cast<HWND*>(argument) = tv ? tv->Picture : nullptr;
        Log("query %u picture-window -> %s", handle, tv && tv->Picture ? "window" : "none");
        break;
    case TvSavePicture: {
        auto* s = static_cast<TvSaveRecord*>(argument);
        // Logged before SavePicture runs, because the dialog writes the chosen path over the
        // proposed name.
        if (s)
            Log("query %u save \"%s\" %u \"%s\" %u %u %u %u %u %u %u", handle,
                s->FileName ? TvWordPointer<const char>(s->FileName) : "", static_cast<unsigned>(s->FileNameSize),
                s->Title ? TvWordPointer<const char>(s->Title) : "", static_cast<unsigned>(s->TitleSize),
                static_cast<unsigned>(s->Words[0]), static_cast<unsigned>(s->Words[1]),
                static_cast<unsigned>(s->Words[2]), static_cast<unsigned>(s->Words[3]),
                static_cast<unsigned>(s->Words[4]), static_cast<unsigned>(s->Words[5]));
        result = tv ? SavePicture(tv, s) : 1;
        break;
    }
    default: Log("query %u code %u", handle, code); result = 0; break;
    }
    return result;
}

uint32_t TvWindowSet(uint32_t handle, uint32_t code, void* argument) {
    TvObject* tv = Lookup(handle);
    uint32_t result = 0;
    switch (code) {
    case TvSelectInput: {
        uint32_t index = argument ? *static_cast<uint32_t*>(argument) : ~0u;
        if (tv) tv->SelectedInput = index;
        Log("set %u input %u", handle, index);
        break;
    }
    case TvInputStandard:
        Log("set %u standard %u", handle, argument ? *static_cast<uint32_t*>(argument) : ~0u);
        break;
    case TvGrabFrame:
        result = tv ? Grab(tv, static_cast<TvFrameRecord*>(argument)) : 1;
        Log("set %u grab -> %u", handle, result);
        break;
    case TvReleaseFrame:
        if (tv) Release(tv, static_cast<TvFrameRecord*>(argument));
        Log("set %u release", handle);
        break;
    case TvCopyPicture: {
        auto* a = static_cast<TvCopyRecord*>(argument);
        result = tv ? CopyArea(tv, a) : 1;
        if (a)
            Log("set %u copy {%d, %d, %d, %d, %d, %d} -> %u", handle, static_cast<int>(a->Left),
                static_cast<int>(a->Top), static_cast<int>(a->Width), static_cast<int>(a->Height),
                static_cast<int>(a->Zero1), static_cast<int>(a->Zero2), result);
        break;
    }
    default: Log("set %u code %u", handle, code); break;
    }
    return result;
}

// Frames still handed out are freed as well, so their pointers end with the window. Closing a
// handle that is not open returns 1.
uint32_t TvWindowClose(uint32_t handle) {
    Log("close %u", handle);
    TvObject* tv = Lookup(handle);
    if (!tv) return 1;
    // The window goes first, while the object is still open, so that WM_DESTROY can find it and
    // the bitmap outlasts any painting.
    if (tv->Picture && IsWindow(tv->Picture)) DestroyWindow(tv->Picture);
    for (uint8_t* block : tv->Grabbed) free(block);
    FreeFrameBitmap(tv);
    *tv = TvObject();
    return 0;
}

}  // extern "C"

// The lock must exist before the first exported call, since each of them logs; Module is needed to
// register the window class.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        Module = instance;
        InitializeCriticalSection(&LogLock);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
