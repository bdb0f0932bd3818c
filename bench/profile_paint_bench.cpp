// The profile window's full repaint (window and children) with every one of the 1363 rows of
// all ten curves filled, beside the repaint of an empty window, and the repaint that the refresh
// tick (timer 4) causes once the live readings have changed, median of many, under Wine. The
// full window is repainted alternated with the empty one, each laid out anew (the data table has
// rows for ten curves in one and seven in the other), and alternated with a second full table
// of other values in the same layout: every cell and curve changes, the axes and children not.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/app_state.h"
#include "base/messages.h"
#include "profile/profile_window.h"
#include "profile/profile_window_parts.h"
#include "profile/run_core.h"

namespace {

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The repaint; with settled, the time until the paints that it leads to (the corner button
// moved off a part of the graph, say) are over as well.
double RepaintMs(HWND window, double* settled = nullptr) {
    LARGE_INTEGER frequency, a, b, c;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&a);
    // As the window's own timer asks for it; the paint itself draws the lines, markers and bars.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    GdiFlush();
    QueryPerformanceCounter(&b);
    Pump();
    GdiFlush();
    QueryPerformanceCounter(&c);
    const double ms = 1000.0 / static_cast<double>(frequency.QuadPart);
    if (settled) *settled = ms * static_cast<double>(c.QuadPart - a.QuadPart);
    return ms * static_cast<double>(b.QuadPart - a.QuadPart);
}

// The time from the refresh tick to the end of the repaint it asked for.
double TickMs(HWND window) {
    LARGE_INTEGER frequency, a, b;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&a);
    SendMessageA(window, WM_TIMER, ProfileRefreshTimer, 0);
    UpdateWindow(window);
    GdiFlush();
    QueryPerformanceCounter(&b);
    Pump();
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Stands in for the main window's answer to the readings request: readings that move each time.
LRESULT CALLBACK ReadingsProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    static int n = 0;
    if (msg != MsgReadTemperatures) return DefWindowProcA(window, msg, wParam, lParam);
    f32* readings = reinterpret_cast<f32*>(wParam);
    ++n;
    for (int k = 0; k < 5; ++k) readings[k] = 25.0f + static_cast<f32>((n * 7 + k * 13) % 300);
    return 1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 200;
    AppWindows.ResourceModule = GetModuleHandleA(nullptr);
    AppSettings.UseCentigrade = 1;
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ProfileWindowProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = AppWindows.ResourceModule;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ProfileWindowClass";
    if (!RegisterClassA(&wc)) return 1;
    WNDCLASSA readings = {};
    readings.lpfnWndProc = ReadingsProc;
    readings.hInstance = AppWindows.ResourceModule;
    readings.lpszClassName = "ReadingsWindow";
    if (!RegisterClassA(&readings)) return 1;
    AppWindows.MainWindowHandle = CreateWindowExA(0, "ReadingsWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                                  AppWindows.ResourceModule, nullptr);
    if (!AppWindows.MainWindowHandle) return 1;
    HWND window = CreateWindowExA(0, "ProfileWindowClass", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1200,
                                  800, nullptr, nullptr, AppWindows.ResourceModule, nullptr);
    if (!window) return 1;
    AppWindows.ProfileWindowHandle = window;
    ProfileWindowState* state = GetProfileWindowState(window);
    ShowLines(state, 1);
    Pump();

    // A full table: 1363 rows 2.2 s apart of ten curves, the User curves on their own clocks,
    // and the eight markers placed along the run. The empty window has its own zeroed table.
    std::vector<ProfileSample> full(ProfileSampleRows), other(ProfileSampleRows), empty(ProfileSampleRows);
    for (u32 i = 0; i < ProfileSampleRows; ++i) {
        for (std::vector<ProfileSample>* table : {&full, &other}) {
            ProfileSample& row = (*table)[i];
            const float phase = table == &full ? 0.0f : 1.0f;
            row.TickMs = 50000 + i * 2200;
            for (u32 u = 0; u < 3; ++u) row.UserTickMs[u] = row.TickMs + 700 * u;
            for (u32 k = 0; k < CurveCount; ++k)
                row.Value[k] = 25.0f + 150.0f * (1.0f + std::sin(0.01f * static_cast<float>(i) + 0.3f * k + phase));
        }
    }
    for (ProfileZone& z : state->Zones) { z.StartMs *= 6; z.EndMs *= 6; }   // 3000 s of zones
    for (u32 m = 0; m < TimeMarkerCount; ++m) state->Markers[m].TimeMs = (m + 1) * 300000;
    auto use = [&](std::vector<ProfileSample>& table, bool all) {
        state->Samples = table.data();
        for (u32 k = 7; k < CurveCount; ++k) state->Curves[k].InUse = all;
        for (u32 k = 0; k < CurveCount; ++k) state->Curves[k].Visible = 1;
        LayoutProfileWindow(state);
    };
    // Alternated, so that both see the same machine load; the first rounds warm the caches.
    std::vector<double> emptyMs, fullMs, emptySettledMs, fullSettledMs;
    for (int i = 0; i < rounds + 10; ++i) {
        double es, fs;
        use(empty, false);
        const double e = RepaintMs(window, &es);
        use(full, true);
        const double f = RepaintMs(window, &fs);
        if (i >= 10) {
            emptyMs.push_back(e);
            fullMs.push_back(f);
            emptySettledMs.push_back(es);
            fullSettledMs.push_back(fs);
        }
    }
    const double emptyMedian = Median(emptyMs), fullMedian = Median(fullMs);
    std::vector<double> sameLayoutMs;
    for (int i = 0; i < rounds + 10; ++i) {
        use(i % 2 ? other : full, true);
        const double f = RepaintMs(window);
        if (i >= 10) sameLayoutMs.push_back(f);
    }
    const double sameLayoutMedian = Median(sameLayoutMs);
    // Refresh ticks at idle, on each table in turn: the first ticks after a change of table
    // repaint all of it, the later ones what the new readings change.
    std::vector<double> tickEmptyMs, tickFullMs;
    for (int table = 0; table < 2; ++table) {
        use(table ? full : empty, table == 1);
        RepaintMs(window);
        for (int i = 0; i < rounds + 10; ++i) {
            const double t = TickMs(window);
            if (i >= 10) (table ? tickFullMs : tickEmptyMs).push_back(t);
        }
    }
    const double tickEmpty = Median(tickEmptyMs), tickFull = Median(tickFullMs);
    state->Samples = ProfileRunState.MainSampleTable;
    const double frame = 1000.0 / 60.0;
    std::printf("profile repaint, median of %d: empty %.2f ms, full (1363 rows x 10 curves) %.2f ms, "
                "full/empty %.2f, full/16.7 ms frame %.2f\n",
                rounds, emptyMedian, fullMedian, fullMedian / emptyMedian, fullMedian / frame);
    std::printf("the same with the paints they lead to, median of %d: empty %.2f ms, full %.2f ms\n", rounds,
                Median(emptySettledMs), Median(fullSettledMs));
    std::printf("profile repaint, full, in the layout of the paint before, median of %d: %.2f ms, "
                "/16.7 ms frame %.2f\n",
                rounds, sameLayoutMedian, sameLayoutMedian / frame);
    std::printf("refresh tick (timer 4, new readings), median of %d: empty %.2f ms, full %.2f ms, "
                "full tick/full repaint %.2f, full tick/16.7 ms frame %.2f\n",
                rounds, tickEmpty, tickFull, tickFull / fullMedian, tickFull / frame);
    DestroyWindow(window);
    return 0;
}
