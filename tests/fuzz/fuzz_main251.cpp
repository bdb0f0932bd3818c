// Controller program text of any shape: the planned blocks must stay well formed.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "link/frame_codec.h"
#include "link/hex_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hexdl::DownloadPlan plan = hexdl::PlanDownload(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& b : plan.Blocks) {
        if (b.size() < 4 || b[0] != hexdl::OpDownloadRecord || b[1] > hexdl::MaxBlockPayload ||
            b.size() != b[1] + 3u || !frame::SumsToZero(b.data(), b.size()))
            std::abort();
    }
    return 0;
}
