// Download of the shipped controller program against the simulator in wire-pacing mode: the
// time it takes, against the time its frames and replies need on the wire at 19200 baud.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/app_state.h"
#include "base/program_dir.h"
#include "link/hex_blocks.h"
#include "link/link.h"
#include "link/station.h"
#include "tests/tools/win/sim_control.h"

namespace {

std::string Program(const char* path) {
    std::string text;
    hexdl::ReadProgramFile(path, &text);
    return text;
}

constexpr double SecondsPerByte = 10.0 / 19200.0;  // start bit, 8 data bits, stop bit
constexpr unsigned ReplyBytes = 3;                   // 06 00 FA
constexpr int Runs = 3;

double Now() {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return static_cast<double>(t.QuadPart) / f.QuadPart;
}

}  // namespace

int main() {
    char path[MAX_PATH];
    ProgramFilePath(ControllerProgramFile, path, sizeof path);
    hexdl::DownloadPlan plan = hexdl::PlanDownload(Program(path));
    if (plan.Result != hexdl::ParseResult::Ok) {
        std::printf("download_bench: %s is not a whole program\n", path);
        return 1;
    }
    unsigned long bytes = 0;
    for (const auto& b : plan.Blocks) bytes += b.size() + ReplyBytes;
    bytes += 5 + ReplyBytes;  // the start frame and its acknowledgement
    double wire = bytes * SecondsPerByte;

    LinkState.LinkMutex = CreateMutexA(nullptr, FALSE, nullptr);
    AppSettings.ActivePort = 1;
    if (!OpenCommPort(1)) {
        std::printf("download_bench: COM1 does not open\n");
        return 1;
    }
    std::printf("download_bench: %zu blocks, %lu bytes on the wire, wire time %.3f s at 19200 baud\n",
                plan.Blocks.size(), bytes, wire);
    int status = 0;
    for (int run = 1; run <= Runs; ++run) {
        if (!SimOk(SimCommand("program boot"))) {
            std::printf("download_bench: the simulator does not answer on its control socket\n");
            status = 1;
            break;
        }
        double start = Now();
        u32 r = DownloadFirmware(ControllerProgramFile, 1);
        double took = Now() - start;
        std::printf("run %d: result %u, %.3f s, %.3f x wire time\n", run, r, took, took / wire);
        if (r != 0) status = 1;
    }
    CloseCommPort(1);
    std::fflush(stdout);
    return status;
}
