// Controller program text to download blocks: merging, gaps, the end record, damaged lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/frame_codec.h"
#include "link/hex_blocks.h"

namespace {

using hexdl::DownloadPlan;
using hexdl::ParseResult;
using hexdl::PlanDownload;

// One data record of `count` bytes (value = low address byte + i) at address.
std::string Record(unsigned address, unsigned count, bool lower = false) {
    // The longest record, 255 data bytes, needs 9 header characters, 510 digits, 2 checksum
    // digits, the newline and the terminator: 523 in all, so 600 holds any count that fits the
    // two-digit count field.
    char buf[600];
    int n = std::snprintf(buf, sizeof buf, lower ? ":%02x%04x00" : ":%02X%04X00", count, address);
    // The checksum covers the count, both address bytes and the data. The record type is 00 and
    // adds nothing, so it is left out.
    unsigned sum = count + (address >> 8) + (address & 0xFF);
    for (unsigned i = 0; i < count; ++i) {
        unsigned b = (address + i) & 0xFF;
        sum += b;
        n += std::snprintf(buf + n, sizeof buf - n, lower ? "%02x" : "%02X", b);
    }
    // Two's complement of the sum's low byte. Record(0x8000, 2) sums 02 + 80 + 00 + 00 + 01 to
    // 0x83 and ends in 7D. The outer mask turns 0x100 into 00 when the low byte is already zero.
    std::snprintf(buf + n, sizeof buf - n, lower ? "%02x\n" : "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return buf;
}

const char* const EndRecord = ":00000001FF\n";

// Each record starts where the one before it ends, so the text has no address gap and the byte
// pattern runs on across records.
std::string Records(unsigned address, unsigned records, unsigned count = 16) {
    std::string s;
    for (unsigned r = 0; r < records; ++r) s += Record(address + r * count, count);
    return s;
}

// A block is 0x02, a length, the address with its high byte first, the data from index 4 and one
// check byte. The length counts the two address bytes plus the data.
unsigned BlockAddress(const std::vector<uint8_t>& b) { return (b[2] << 8) | b[3]; }

TEST(HexBlocks, TwoShortRecordsMakeOneExactFrame) {
    DownloadPlan plan = PlanDownload(":0200100001FFEE\n:01001200AA43\n" + std::string(EndRecord));
    ASSERT_EQ(ParseResult::Ok, plan.Result);
    ASSERT_EQ(1u, plan.Blocks.size());
    const std::vector<uint8_t> expected = {0x02, 0x05, 0x00, 0x10, 0x01, 0xFF, 0xAA, 0x3F};
    EXPECT_EQ(expected, plan.Blocks[0]);
}

TEST(HexBlocks, FourteenRecordsFillABlockAndTheFifteenthStartsTheNext) {
    DownloadPlan plan = PlanDownload(Records(0x8000, 30) + EndRecord);
    ASSERT_EQ(ParseResult::Ok, plan.Result);
    ASSERT_EQ(3u, plan.Blocks.size());
    // Fourteen records give 224 data bytes, plus 2 for the address. A fifteenth would make 240,
    // above the 226 data bytes a block may carry.
    EXPECT_EQ(226, plan.Blocks[0][1]);
    EXPECT_EQ(229u, plan.Blocks[0].size());
    EXPECT_EQ(0x8000u + 14 * 16, BlockAddress(plan.Blocks[1]));
    EXPECT_EQ(0x8000u + 28 * 16, BlockAddress(plan.Blocks[2]));
    EXPECT_EQ(2 + 2 * 16, plan.Blocks[2][1]);
    for (const auto& b : plan.Blocks) {
        EXPECT_EQ(2, b[0]);
        EXPECT_EQ(b[1] + 3u, b.size());
        EXPECT_TRUE(frame::SumsToZero(b.data(), b.size()));
    }
    // The data run on unbroken: byte k of the program sits where its address puts it.
    EXPECT_EQ((0x8000 + 14 * 16) & 0xFF, plan.Blocks[1][4]);
}

// Each run holds only 32 bytes, far below a full block, so nothing but the jump from 0x8020 to
// 0x9000 can cause the split.
TEST(HexBlocks, AnAddressGapStartsANewBlockEvenWhenSmall) {
    DownloadPlan plan = PlanDownload(Records(0x8000, 2) + Records(0x9000, 2) + EndRecord);
    ASSERT_EQ(ParseResult::Ok, plan.Result);
    ASSERT_EQ(2u, plan.Blocks.size());
    EXPECT_EQ(0x8000u, BlockAddress(plan.Blocks[0]));
    EXPECT_EQ(0x9000u, BlockAddress(plan.Blocks[1]));
}

TEST(HexBlocks, ARecordThatWouldOverflowStartsANewBlock) {
    // 200 data bytes open the block; a following 40-byte record would pass 226.
    DownloadPlan plan = PlanDownload(Record(0x8000, 200) + Record(0x8000 + 200, 40) + EndRecord);
    ASSERT_EQ(2u, plan.Blocks.size());
    // The first block keeps its 200 bytes: a record that does not fit moves on whole and is not
    // split to fill the 26 bytes left.
    EXPECT_EQ(202, plan.Blocks[0][1]);
    EXPECT_EQ(0x8000u + 200, BlockAddress(plan.Blocks[1]));
    // A record longer than any block goes out in pieces at consecutive addresses.
    plan = PlanDownload(Record(0x8000, 255) + EndRecord);
    ASSERT_EQ(ParseResult::Ok, plan.Result);
    ASSERT_EQ(2u, plan.Blocks.size());
    EXPECT_EQ(228, plan.Blocks[0][1]);
    EXPECT_EQ(0x8000u + 226, BlockAddress(plan.Blocks[1]));
    EXPECT_EQ(2 + 29, plan.Blocks[1][1]);
}

TEST(HexBlocks, LowerCaseDigitsAndLineEndsReadAlike) {
    std::string lower = Record(0x8a00, 16, true) + Record(0x8a10, 16, true) + ":00000001ff\r\n";
    // Puts a CR before each LF except the last, which already has one. Searching on from i + 2
    // steps over the pair just made, and the size is read afresh because the string grows.
    for (size_t i = lower.find('\n'); i < lower.size() - 2; i = lower.find('\n', i + 2)) lower.insert(i, "\r");
    DownloadPlan a = PlanDownload(lower), b = PlanDownload(Record(0x8A00, 16) + Record(0x8A10, 16) + EndRecord);
    ASSERT_EQ(ParseResult::Ok, a.Result);
    EXPECT_EQ(a.Blocks, b.Blocks);
}

// A program cut short must not count as a whole one: every such file is refused.
TEST(HexBlocks, TextThatEndsBeforeItsEndRecordIsRefused) {
    const std::string body = Records(0x8000, 3);
    const struct {
        const char* what;
        std::string text;
        size_t stopLine;
    } cases[] = {
        {"no end record", body, 4},
        {"blank line", body + "\n" + Records(0x8030, 1) + EndRecord, 4},
        {"line without colon", body + "0400000001020304F2\n" + EndRecord, 4},
        {"empty file", "", 1},
    };
    for (const auto& c : cases) {
        DownloadPlan plan = PlanDownload(c.text);
        EXPECT_EQ(ParseResult::NoEndRecord, plan.Result) << c.what;
        EXPECT_EQ(c.stopLine, plan.StopLine) << c.what;
    }
}

// A damaged controller program must not be sent and started: every record is checked whole,
// wherever the damage is, the end record included.
TEST(HexBlocks, ARecordWithAnyDamageRefusesTheProgram) {
    const std::string body = Records(0x8000, 3);
    const std::string good = Record(0x8030, 4);  // ":048030003031323386"
    auto damaged = [&](size_t at, char c) {
        std::string r = good;
        r[at] = c;
        return r;
    };
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"wrong checksum", damaged(17, 'E')},
        {"a data byte changed", damaged(10, '1')},
        {"a data digit that is no digit", damaged(10, 'G')},
        {"a blank inside the data", damaged(12, ' ')},
        {"a count digit that is no digit", damaged(2, ':')},
        {"an address digit that is no digit", damaged(5, 'x')},
        {"a type digit that is no digit", damaged(8, 'g')},
        {"a checksum digit that is no digit", damaged(18, 'Z')},
        {"no checksum", good.substr(0, 17) + "\n"},
        {"shorter than its count", ":10803000AABB\n"},
        {"shorter than a record", ":0080\n"},
        {"colon alone", ":\n"},
        {"two records run together", good.substr(0, good.size() - 1) + Record(0x8034, 4)},
        {"characters after the checksum", good.substr(0, good.size() - 1) + "00\n"},
    };
    ASSERT_EQ(ParseResult::Ok, PlanDownload(body + good + EndRecord).Result);
    for (const auto& c : cases) {
        DownloadPlan plan = PlanDownload(body + c.record + EndRecord);
        EXPECT_EQ(ParseResult::BadRecord, plan.Result) << c.what << ": " << c.record;
        EXPECT_EQ(4u, plan.StopLine) << c.what;
    }
    const char* const badEnds[] = {":00000001FE\n", ":000000011F\n", ":00000001\n"};
    for (const char* end : badEnds)
        EXPECT_EQ(ParseResult::BadRecord, PlanDownload(body + end).Result) << end;
    // Blanks after the checksum are no damage, nor is anything after the end record.
    std::string padded = good.substr(0, good.size() - 1) + " \t\n";
    EXPECT_EQ(ParseResult::Ok, PlanDownload(body + padded + EndRecord + "\x1a").Result);
}

TEST(HexBlocks, AFileLargerThanTheControllersAddressSpaceIsRefused) {
    // The whole 64 KiB as one-byte records, CR LF: the largest program there can be.
    std::string whole;
    for (unsigned a = 0; a < 0x10000; ++a) {
        std::string r = Record(a, 1);
        r.insert(r.size() - 1, "\r");
        whole += r;
    }
    whole += ":00000001FF\r\n";
    ASSERT_LE(whole.size(), hexdl::MaxProgramFileBytes);
    EXPECT_EQ(ParseResult::Ok, PlanDownload(whole).Result);

    std::string huge = Records(0x8000, 1) + EndRecord;
    huge.resize(hexdl::MaxProgramFileBytes + 1, '\n');
    DownloadPlan plan = PlanDownload(huge);
    EXPECT_EQ(ParseResult::TooLarge, plan.Result);
    EXPECT_TRUE(plan.Blocks.empty());

    // The reader stops soon after the bound, so a file of any size costs no more memory.
    char path[] = "/tmp/tvkhexXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::FILE* f = fdopen(fd, "wb");
    std::string chunk(1 << 20, '\n');
    for (int i = 0; i < 8; ++i) std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fclose(f);
    std::string text;
    EXPECT_TRUE(hexdl::ReadProgramFile(path, &text));
    std::remove(path);
    EXPECT_GT(text.size(), hexdl::MaxProgramFileBytes);
    EXPECT_LT(text.size(), 2 * hexdl::MaxProgramFileBytes);
    EXPECT_EQ(ParseResult::TooLarge, PlanDownload(text).Result);
}

TEST(HexBlocks, ParseHexByteTakesEitherCase) {
    EXPECT_EQ(0xAB, hexdl::ParseHexByte("ab"));
    EXPECT_EQ(0xAB, hexdl::ParseHexByte("AB"));
    EXPECT_EQ(0x09, hexdl::ParseHexByte("09"));
    EXPECT_EQ(0xF0, hexdl::ParseHexByte("fF") & 0xF0);
}

}  // namespace

namespace {

// The program file that ships with the station: whole, merged to full blocks, with its gaps.
TEST(HexBlocks, TheShippedProgramPlansCleanly) {
    std::string text;
    ASSERT_TRUE(hexdl::ReadProgramFile(TORVIK_SOURCE_DIR "/station/Main.251", &text));
    DownloadPlan plan = PlanDownload(text);
    ASSERT_EQ(ParseResult::Ok, plan.Result);
    size_t data = 0, gaps = 0;
    for (size_t i = 0; i < plan.Blocks.size(); ++i) {
        const auto& b = plan.Blocks[i];
        EXPECT_LE(b[1], 228);
        EXPECT_TRUE(frame::SumsToZero(b.data(), b.size()));
        data += b[1] - 2u;
        if (i > 0) {
            const auto& prev = plan.Blocks[i - 1];
            // A block runs on when its start equals the previous start plus the previous data
            // count. Any other start counts as a gap, and only there may the earlier block be
            // short.
            if (BlockAddress(prev) + prev[1] - 2u != BlockAddress(b)) ++gaps;
            else EXPECT_EQ(226, prev[1]) << "a block that is followed on must be full";
        }
    }
    // These totals belong to this very program file and have to change along with it. Two gaps
    // mean three unbroken stretches of code.
    EXPECT_EQ(27640u, data);
    EXPECT_EQ(2u, gaps);
    EXPECT_EQ(0x8000u, BlockAddress(plan.Blocks[0]));
    EXPECT_EQ(0x82, plan.Blocks[0][5]);  // reset vector: jump to 0x8200
}

}  // namespace
