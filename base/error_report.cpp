// Error reporting: (category, code) pairs turned into message boxes on the main window, the
// fatal close, and the reports held back while a thread holds the link.
#include "base/error_report.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/messages.h"
#include "base/texts.h"
#include "resources/resource_ids.h"

namespace {

struct CategoryRow {
    UINT TitleId;
    UINT AdviceId;
};

const CategoryRow kCategories[] = {
    {IDS_ERR_UNKNOWN, IDS_ADVICE_SUPPORT},
    {IDS_ERR_CRITICAL, IDS_ADVICE_SUPPORT},
    {IDS_ERR_COMMUNICATIONS, IDS_ADVICE_TROUBLESHOOTING},
    {IDS_ERR_HARDWARE, IDS_ADVICE_TROUBLESHOOTING},
    {IDS_ERR_VACUUM_LEAKAGE, IDS_ADVICE_TROUBLESHOOTING},
    {IDS_ERR_STEPPER, IDS_ADVICE_TROUBLESHOOTING},
    {IDS_ERR_CAMERA, IDS_ADVICE_TROUBLESHOOTING},
    {IDS_ERR_PRINTER, IDS_ADVICE_TROUBLESHOOTING},
    {IDS_ERR_FILE, IDS_ADVICE_TROUBLESHOOTING},
    {IDS_ERR_SYSTEM, IDS_ADVICE_SUPPORT},
    {IDS_ERR_LOOP_PARAMETER, IDS_ADVICE_SUPPORT},
};
constexpr u32 kCategoryCount = sizeof(kCategories) / sizeof(kCategories[0]);

constexpr size_t kTextSize = 255;

// Reports raised while this thread holds the link, in the order raised. Every report that
// arises inside an exchange is a fatal communications report, so only the first can show;
// a few slots are plenty.
struct HeldReport {
    u32 Category;
    u32 Code;
};
constexpr int kHeldMax = 8;
thread_local int tHoldDepth = 0;
thread_local int tHeldCount = 0;
thread_local HeldReport tHeld[kHeldMax];

// A missing string leaves the text empty.
void LoadText(UINT id, char* text) { ::LoadText(id, text, kTextSize); }

}  // namespace

void HoldReports() { ++tHoldDepth; }

void ReleaseHeldReports() {
    if (tHoldDepth > 0 && --tHoldDepth > 0) return;
    int count = tHeldCount;
    HeldReport held[kHeldMax];
    std::memcpy(held, tHeld, sizeof held);
    tHeldCount = 0;
    for (int i = 0; i < count; ++i) ReportError(held[i].Category, held[i].Code);
}

int ShowErrorBox(const char* text) {
    return MessageBoxA(AppWindows.MainWindowHandle, text, NULL, MB_OK | MB_ICONEXCLAMATION);
}

void ReportError(u32 category, u32 code) {
    if (tHoldDepth > 0) {
        if (tHeldCount < kHeldMax) tHeld[tHeldCount++] = {category, code};
        return;
    }
    if (AppState.FatalError.load()) return;
    if (category >= kCategoryCount) category = 0;

    char title[kTextSize + 1], advice[kTextSize + 1], text[3 * kTextSize];
    LoadText(kCategories[category].TitleId, title);
    LoadText(kCategories[category].AdviceId, advice);
    snprintf(text, sizeof text, "%s (%u) - %s", title, code, advice);

    bool fatal = category == 1 || category == 2;
    if (fatal) {
        // Two threads can fail at once; only the one that sets the flag shows and closes.
        u32 expected = 0;
        if (!AppState.FatalError.compare_exchange_strong(expected, 1)) return;
        SendMessageA(AppWindows.MainWindowHandle, MsgStopSlidePoll, 0, 0);
    }
    ShowErrorBox(text);
    if (!fatal) return;

    char notice[kTextSize + 1], caption[kTextSize + 1];
    LoadText(IDS_PROGRAM_WILL_CLOSE, notice);
    LoadText(IDS_PROGRAM_CLOSING, caption);
    MessageBoxA(AppWindows.MainWindowHandle, notice, caption, MB_OK | MB_ICONHAND);
    // From a worker thread the close is posted: the main window's closing waits for the
    // serial reader thread to end, which may be the very thread reporting here.
    HWND main = AppWindows.MainWindowHandle;
    if (main && GetWindowThreadProcessId(main, NULL) != GetCurrentThreadId())
        PostMessageA(main, WM_CLOSE, 0, 0);
    else
        SendMessageA(main, WM_CLOSE, 0, 0);
}

void ReportPortOpenError(const char* portName) {
    char title[kTextSize + 1], advice[kTextSize + 1], middle[64], text[3 * kTextSize];
    LoadText(IDS_ERR_COMMUNICATIONS, title);
    LoadText(IDS_ADVICE_TROUBLESHOOTING, advice);
    snprintf(middle, sizeof middle, " (%u: %s) - ", 30u, portName);
    snprintf(text, sizeof text, "%s%s%s", title, middle, advice);
    ShowErrorBox(text);
}

void ReportCameraError(u8 b0, u8 b1, u8 b2) {
    char title[kTextSize + 1], advice[kTextSize + 1], middle[64], text[3 * kTextSize];
    LoadText(IDS_ERR_CAMERA, title);
    LoadText(IDS_ADVICE_SUPPORT, advice);
    snprintf(middle, sizeof middle, " (%u) : (%x %x %x) - ", 1u, b0, b1, b2);
    snprintf(text, sizeof text, "%s%s%s", title, middle, advice);
    ShowErrorBox(text);
}
