// Controller program download: the program file read into blocks, each block sent with its
// resends, then the start frame, all under one hold of the link.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/program_dir.h"
#include "link/hex_blocks.h"
#include "link/link.h"
#include "link/station.h"

namespace {

constexpr u32 ResendCount = 5;
constexpr DWORD ResendPauseMs = 1010;

// Failure codes of a block's first try, by outcome of the exchange.
u32 BlockFailureCode(u32 outcome, bool lastBlock) {
    if (outcome == ExchangeBadCheck) return 11;
    // The block sent at the end record has one code for every failed read.
    if (lastBlock) return 21;
    switch (outcome) {
        case ReplyRefusedEB: return 13;
        case ReplyRefused: return 14;
        case ReplyTimedOut: return 15;
        default: return 12;
    }
}

u32 SendBlock(const std::vector<u8>& block, u8* reply) {
    return ExchangeOnce(block[0], block.data() + 2, block[1], reply);
}

u32 ResendFrameOnce(const std::vector<u8>& block, u8* reply) {
    Sleep(ResendPauseMs);
    return SendBlock(block, reply) == 0;
}

// 0 when one of up to five resends went through; otherwise (2, code) is raised (held back
// until the link is released) and the result is non-zero.
u32 ResendFrame(const std::vector<u8>& block, u8* reply, u32 code) {
    for (u32 i = 0; i < ResendCount; ++i)
        if (ResendFrameOnce(block, reply)) return 0;
    ReportError(2, code);
    return 1;
}

bool HasDirectory(const char* name) { return std::strpbrk(name, "\\/:") != nullptr; }

// A name without a directory is the program's own file: it lies beside the executable, which
// may have been started from any directory.
bool ResolveProgramPath(const char* fileName, char* path, size_t size) {
    if (!HasDirectory(fileName)) return ProgramFilePath(fileName, path, size) != 0;
    int n = std::snprintf(path, size, "%s", fileName);
    return n >= 0 && static_cast<size_t>(n) < size;
}

}  // namespace

u32 StartFirmware() {
    static const u8 startAddress[2] = {0x82, 0x00};
    u8 reply[kReplyBufferSize];
    u32 outcome = ExchangeOnce(3, startAddress, sizeof startAddress, reply);
    if (outcome == 0) return 1;
    ReportError(2, BlockFailureCode(outcome, false));
    return 0;
}

u32 DownloadFirmware(const char* fileName, u32 start) {
    char path[MAX_PATH];
    std::string text;
    if (!ResolveProgramPath(fileName, path, sizeof path) || !hexdl::ReadProgramFile(path, &text)) {
        ReportError(1, 2);
        return LinkDownloadFailed;
    }
    if (!LinkBegin()) return LinkLostController;

    // A file that ends before its end record is a damaged program: none of it is sent.
    hexdl::DownloadPlan plan = hexdl::PlanDownload(text);
    bool failed = plan.Result != hexdl::ParseResult::Ok;
    u8 reply[kReplyBufferSize];
    for (size_t i = 0; !failed && i < plan.Blocks.size(); ++i) {
        u32 outcome = SendBlock(plan.Blocks[i], reply);
        if (outcome == 0) continue;
        bool last = i + 1 == plan.Blocks.size();
        failed = ResendFrame(plan.Blocks[i], reply, BlockFailureCode(outcome, last)) != 0;
    }
    if (failed) {
        LinkEnd();
        ReportError(2, 9);
        return LinkDownloadFailed;
    }
    if (start && !StartFirmware()) {
        LinkEnd();
        ReportError(2, 10);
        return LinkExecuteFailed;
    }
    LinkEnd();
    return LinkOk;
}
