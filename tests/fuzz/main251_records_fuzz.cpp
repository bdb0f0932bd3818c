// Controller program files built whole from the input: data records with their true checksums
// in either digit case and line end, the end record, and at most one damaged character. A sound
// file plans every data byte once, at its address and in its order, in well-formed blocks; a
// damage before the end record stops the plan at its line with nothing to send.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/frame_codec.h"
#include "link/hex_blocks.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

struct Placed {
    uint32_t Address;
    uint8_t Value;
    bool operator==(const Placed&) const = default;
};

void AppendHex(std::string* text, uint8_t byte, bool lower) {
    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    text->push_back(digits[byte >> 4]);
    text->push_back(digits[byte & 15]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return -1;
    // The first bytes choose the damage: none, or the character at an offset turned to 'G'.
    const bool damage = data[0] & 1;
    const size_t damageAt = (static_cast<size_t>(data[1]) << 8 | data[2]);
    size_t in = 3;

    std::string text;
    std::vector<Placed> expected;
    std::vector<size_t> lineStarts;
    while (in + 4 <= size) {
        const uint8_t flags = data[in];
        const uint8_t count = data[in + 1] % 40;
        const uint16_t address = static_cast<uint16_t>(data[in + 2] << 8 | data[in + 3]);
        in += 4;
        if (in + count > size) break;
        if (address + count > 0x10000) continue;   // a record past the address space is no program's
        const bool lower = flags & 1;
        lineStarts.push_back(text.size());
        text.push_back(':');
        uint8_t sum = count + (address >> 8) + (address & 0xFF);
        AppendHex(&text, count, lower);
        AppendHex(&text, address >> 8, lower);
        AppendHex(&text, address & 0xFF, lower);
        text += "00";
        for (uint8_t i = 0; i < count; ++i) {
            AppendHex(&text, data[in + i], lower);
            sum += data[in + i];
            expected.push_back({static_cast<uint32_t>(address + i), data[in + i]});
        }
        AppendHex(&text, static_cast<uint8_t>(-sum), lower);
        text += flags & 2 ? "\r\n" : "\n";
        in += count;
    }
    const size_t endLine = lineStarts.size() + 1;
    lineStarts.push_back(text.size());
    text += ":00000001FF\r\n";

    // Damage one character of a record line (not its line end) before the end record's.
    size_t damagedLine = 0;
    if (damage && lineStarts.size() > 1) {
        const size_t at = damageAt % lineStarts.back();
        if (text[at] != '\r' && text[at] != '\n') {
            text[at] = 'G';
            for (size_t l = 0; l < lineStarts.size() && lineStarts[l] <= at; ++l) damagedLine = l + 1;
        }
    }

    const hexdl::DownloadPlan plan = hexdl::PlanDownload(text);
    std::vector<Placed> planned;
    for (const auto& b : plan.Blocks) {
        Require(b.size() >= 4 && b[0] == hexdl::OpDownloadRecord && b[1] <= hexdl::MaxBlockPayload &&
                b.size() == b[1] + 3u && frame::SumsToZero(b.data(), b.size()));
        const uint32_t start = static_cast<uint32_t>(b[2] << 8 | b[3]);
        for (size_t i = 4; i + 1 < b.size(); ++i) planned.push_back({static_cast<uint32_t>(start + i - 4), b[i]});
    }
    if (damagedLine) {
        // A ':' turned to 'G' makes a line that is no record; either way nothing may be sent.
        Require(plan.Result == hexdl::ParseResult::BadRecord || plan.Result == hexdl::ParseResult::NoEndRecord);
        Require(plan.StopLine == damagedLine);
        return 0;
    }
    Require(plan.Result == hexdl::ParseResult::Ok && plan.StopLine == endLine);
    Require(planned == expected);
    return 0;
}
