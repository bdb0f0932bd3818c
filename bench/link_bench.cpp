// Link benchmark: exchange times against the wire time of their bytes at 19200 baud, and the
// CPU cost of an open port with no traffic. Run against the simulator with --pace.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_clock.h"
#include "link/link.h"

namespace {

// Ten bits a byte (start, eight data, stop) at 19200 baud.
constexpr double kByteMs = 10.0 * 1000.0 / 19200.0;

ULONGLONG ProcessCpuMs() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ticks = [](const FILETIME& f) { return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return (ticks(kernel) + ticks(user)) / 10000;
}

struct Case {
    const char* name;
    int requestBytes, replyBytes;
    u32 (*run)();
    std::vector<double> ms;
};

u32 Op1() {
    u32 status[6];
    return ReadControllerStatus(0, status);
}
u32 Op6() {
    u32 in[13];
    return ReadDigitalInput(0, in);
}
u32 Op5() {
    f32 raw[16];
    return ReadRawTemperatures(0, raw);
}

// A profile tick runs a dozen exchanges back to back, so its time follows their mean; the median
// hides the exchanges that come late.
double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// CPU share of this process over seconds of no traffic.
double IdleShare(double seconds) {
    ULONGLONG cpu0 = ProcessCpuMs();
    double wall0 = NowMs();
    Sleep(static_cast<DWORD>(seconds * 1000));
    return static_cast<double>(ProcessCpuMs() - cpu0) / (NowMs() - wall0);
}

// The floor under this platform: a thread that does nothing but sleep 2 ms at a time.
std::atomic<bool> gSleeperRun{false};
DWORD WINAPI SleepTwoMs(LPVOID) {
    while (gSleeperRun.load()) Sleep(2);
    return 0;
}

double SleepFloorShare(double seconds) {
    gSleeperRun = true;
    HANDLE t = CreateThread(NULL, 0, SleepTwoMs, NULL, 0, NULL);
    Sleep(200);
    double share = IdleShare(seconds);
    gSleeperRun = false;
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    // The native floor's medians of the three ops (link_floor), when known.
    double floor[3] = {-1, -1, -1};
    for (int i = 1; i + 1 < argc; ++i) {
        if (!strcmp(argv[i], "--rounds")) rounds = atoi(argv[i + 1]);
        if (!strcmp(argv[i], "--floor") &&
            sscanf(argv[i + 1], "%lf,%lf,%lf", &floor[0], &floor[1], &floor[2]) != 3) {
            fprintf(stderr, "link_bench: --floor takes three medians, A,B,C\n");
            return 2;
        }
    }

    AppWindows.ResourceModule = GetModuleHandleA(NULL);
    LinkState.LinkMutex = CreateMutexA(NULL, FALSE, NULL);
    AppSettings.ActivePort = 1;

    double closedShare = IdleShare(3.0);
    double floorShare = SleepFloorShare(10.0);
    if (!OpenCommPort(1)) {
        fprintf(stderr, "link_bench: COM1 did not open\n");
        return 1;
    }
    Sleep(500);  // let the reader thread settle into its wait
    double openShare = IdleShare(10.0);

    Case cases[] = {
        {"op 1 (status)", 3, 3 + 1, Op1, {}},
        {"op 6 (digital inputs)", 3, 3 + 4, Op6, {}},
        {"op 5 (analog inputs)", 3, 3 + 65, Op5, {}},
    };
    // Interleaved, so that all three see the same conditions.
    for (int r = 0; r < rounds; ++r) {
        for (Case& c : cases) {
            double start = NowMs();
            if (c.run() != 0) {
                fprintf(stderr, "link_bench: %s failed\n", c.name);
                return 1;
            }
            c.ms.push_back(NowMs() - start);
        }
    }
    CloseCommPort(1);

    printf("link exchanges, %d rounds, simulator pacing 19200 baud\n", rounds);
    printf("%-24s %10s %10s %8s %10s %10s %10s %10s\n", "exchange", "median ms", "wire ms", "ratio", "over ms",
           "mean ms", "mean ratio", "over floor");
    for (int i = 0; i < 3; ++i) {
        Case& c = cases[i];
        double wire = (c.requestBytes + c.replyBytes) * kByteMs;
        double median = Median(c.ms);
        double mean = Mean(c.ms);
        char over[16] = "-";
        if (floor[i] >= 0) snprintf(over, sizeof over, "%.2f", median - floor[i]);
        printf("%-24s %10.2f %10.2f %8.3f %10.2f %10.2f %10.3f %10s\n", c.name, median, wire, median / wire,
               median - wire, mean, mean / wire, over);
    }
    printf("goal: each median within 0.30 ms over the native floor's (over floor)\n");
    printf("idle CPU share of one core: port closed %.2f %%, port open %.2f %% (goal <= 0.2 %%)\n",
           closedShare * 100.0, openShare * 100.0);
    printf("  for comparison, a bare thread sleeping 2 ms at a time: %.2f %%\n", floorShare * 100.0);
    return 0;
}
