// Profile file bytes and the zone table: layout, repairs, round trips, the zone copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "profile/profile_file_format.h"
#include "profile/zone_table.h"
#include "record_fixtures.h"

namespace {
// Fills the contents with 0x5A before the read, so a test can prove that a refused file wrote
// nothing. It also gives any bytes the parser skips the same value in two reads, which the memcmp
// comparisons rely on.
std::unique_ptr<ProfileFileContents> Parse(const std::vector<uint8_t>& bytes, ProfileFileResult* result) {
    auto c = std::make_unique<ProfileFileContents>();
    memset(c.get(), 0x5A, sizeof *c);
    *result = ParseProfileFile(bytes.data(), bytes.size(), c.get());
    return c;
}
}  // namespace

// Reads at least one value from each block: header, samples, zones, curves, times, line
// temperatures and markers. High indexes such as Curves[9] and MarkerTimesMs[7] catch a wrong
// record size that index 0 would hide.
TEST(ProfileFile, BlocksSitAtTheirOffsetsAndZonesAreRepaired) {
    ProfileFileResult r;
    auto c = Parse(ReadFixture("profile_export.profile"), &r);
    ASSERT_EQ(r, ProfileFileResult::Ok);
    EXPECT_STREQ(c->Header.FileName, "Bga.torvik");
    EXPECT_STREQ(c->Header.PcbDescription, "Controller board rev C");
    EXPECT_EQ(c->Samples[0].TickMs, 5000u);
    EXPECT_EQ(c->Samples[2].TickMs, 9400u);
    EXPECT_EQ(c->Samples[2].Value[9], 31.0f);
    // The fixture has three samples, and the entries after them stay zero.
    EXPECT_EQ(c->Samples[3].TickMs, 0u);
    EXPECT_EQ(c->Zones[1].StartMs, 10000u);
    EXPECT_EQ(c->Zones[1].EndMs, 30000u);
    EXPECT_EQ(c->Zones[4].BarColour, 0x102034u);
    EXPECT_EQ(c->Zones[4].ProgressColour, 0x405064u);
    EXPECT_EQ(c->Zones[2].ZoneMode, 0x0205u);          // selection 0 becomes large
    EXPECT_EQ(c->Zones[3].PreheatSetpoint, 25.0f);     // -300 becomes 25
    EXPECT_EQ(c->Zones[3].HeadSetpoint, 265.0f);
    EXPECT_EQ(c->Zones[5].ZoneMode, 0x0002u);          // the closing slot keeps its values
    EXPECT_EQ(c->Zones[5].PreheatSetpoint, -300.0f);
    EXPECT_STREQ(c->Curves[9].Name, "Curve 9");
    EXPECT_EQ(c->Curves[1].Colour, 0x00FF00u);
    EXPECT_EQ(c->Curves[4].PenStyle, 4u);
    EXPECT_EQ(c->Curves[3].Width, 4u);
    EXPECT_EQ(c->Curves[7].Measured, 0u);
    EXPECT_EQ(c->Curves[7].InUse, 1u);
    EXPECT_EQ(c->Curves[8].InUse, 0u);
    EXPECT_EQ(c->StartTime, 1766000000);
    EXPECT_EQ(c->EndTime, 1766000321);
    EXPECT_EQ(c->LineTemperatures[1], 183.5f);
    EXPECT_EQ(c->MarkerTimesMs[7], 120000u);
}

// Apart from the two words the zone repair changes, an export must reproduce the imported file
// byte for byte.
TEST(ProfileFile, ExportThenImportGivesTheSameBytes) {
    const std::vector<uint8_t> fixture = ReadFixture("profile_export.profile");
    ProfileFileResult r;
    auto c = Parse(fixture, &r);
    ASSERT_EQ(r, ProfileFileResult::Ok);
    c->Header.Version = 2;   // the main window's header belongs to a version-2 process
    std::vector<uint8_t> written(ProfileFileSize);
    BuildProfileFile(*c, written.data());
    // The builder writes its own version into bytes 4 to 7 and ignores the 2 set above. Put
    // together from the low byte up, they read 0, 0, 1, 0. The loop below compares the same bytes
    // with the fixture.
    EXPECT_EQ(written[4] | written[5] << 8 | written[6] << 16 | written[7] << 24, 0x00010000);
    for (size_t i = 0; i < written.size(); i++) {
        // Zones start at 76692 with 28 bytes each. The mode is at +16 and the preheat set point at
        // +8, which places the two repaired words in zones 2 and 3.
        const bool zone2Mode = i >= 76692 + 2 * 28 + 16 && i < 76692 + 2 * 28 + 20;
        const bool zone3Preheat = i >= 76692 + 3 * 28 + 8 && i < 76692 + 3 * 28 + 12;
        if (!zone2Mode && !zone3Preheat) {
            ASSERT_EQ(written[i], fixture[i]) << "byte " << i;
        }
    }
    // The repairs are now in the bytes, so a second pass finds nothing to change and the match
    // must be exact, with no exceptions.
    auto again = Parse(written, &r);
    ASSERT_EQ(r, ProfileFileResult::Ok);
    std::vector<uint8_t> rewritten(ProfileFileSize);
    BuildProfileFile(*again, rewritten.data());
    EXPECT_EQ(rewritten, written);
}

// Unlike a process file, which is read as far as it goes, a short profile file gives nothing at
// all. 364 bytes is a header with no samples; 77323 reaches well into the last block, which starts
// at 77276, and is still refused.
TEST(ProfileFile, ShortFilesAreRefusedAndLeaveTheContentsAlone) {
    const std::vector<uint8_t> full = ReadFixture("profile_export.profile");
    const size_t sizes[] = {0, 1, 364, 77323};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(full);
        bytes.resize(size, 0xEE);
        ProfileFileResult r;
        auto c = Parse(bytes, &r);
        EXPECT_EQ(r, ProfileFileResult::Short);
        const u8* raw = reinterpret_cast<const u8*>(c.get());
        // Any byte that is no longer 0x5A means the parser wrote before it had checked the length.
        EXPECT_TRUE(std::all_of(raw, raw + sizeof *c, [](u8 b) { return b == 0x5A; }));
    }
    ProfileFileResult r;
    Parse(ReadFixture("profile_short.profile"), &r);
    EXPECT_EQ(r, ProfileFileResult::Short);
}

// The length is a minimum, not an exact match. The doubled file fills its second half with 0xEE,
// so a block read from the wrong place would differ from the plain import.
TEST(ProfileFile, ALaterVersionsLongerFileReadsItsBlocksAndIgnoresTheRest) {
    ProfileFileResult r;
    auto plain = Parse(ReadFixture("profile_export.profile"), &r);
    ASSERT_EQ(r, ProfileFileResult::Ok);
    std::vector<uint8_t> twice = ReadFixture("profile_export.profile");
    twice.resize(2 * ProfileFileSize, 0xEE);
    for (const std::vector<uint8_t>& bytes : {ReadFixture("profile_long.profile"), twice}) {
        SCOPED_TRACE(bytes.size());
        auto later = Parse(bytes, &r);
        EXPECT_EQ(r, ProfileFileResult::Ok);
        EXPECT_EQ(memcmp(later.get(), plain.get(), sizeof *plain), 0);
    }
}

// Pens go to CreatePen, floats into pixel arithmetic and casts to int: a file with a value no
// profile window could hold is refused whole, and nothing of it is taken.
TEST(ProfileFile, ValuesBeyondTheEditorsRangesRefuseTheFile) {
    const std::vector<uint8_t> fixture = ReadFixture("profile_export.profile");
    // Four bytes of one record in each block are patched: curve 3, zone 2, the closing zone 5 and
    // line temperature 2. Curves start at 76860 with 40 bytes each, pen style at +20 and width at
    // +24.
    const size_t curve = 76860 + 40 * 3, zone = 76692 + 28 * 2, zone5 = 76692 + 28 * 5, line = 77276 + 4 * 2;
    // A sample is 56 bytes, 16 ahead of ten floats. The first offset is Value[4] of sample 1. The
    // second is Value[9] of sample 1362, the last float before the zones (364 + 1363 * 56 =
    // 76692), so a check that stops one entry early is caught.
    const size_t sample = 364 + 56 * 1 + 16 + 4 * 4, lastSample = 364 + 56 * 1362 + 16 + 4 * 9;
    auto u32At = [](size_t at, u32 v) { return std::make_pair(at, v); };
    // Carries the float as its bit pattern, so integer and float cases fit in one table and NaN
    // and infinity reach the file unchanged.
    auto f32At = [](size_t at, f32 v) {
        u32 bits;
        memcpy(&bits, &v, 4);
        return std::make_pair(at, bits);
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const ProfileFileResult refused = ProfileFileResult::OutOfRange, read = ProfileFileResult::Ok;
    // The set point limits match the process file's, -300 to 350 for preheat and up to 400 for the
    // head, but the outcome differs: there a value is moved to its limit, here the whole file is
    // refused. The closing slot is checked too, though the process reader leaves it as stored.
    // Samples have a far wider range, so 31194 and -40 are read while 2e9 and -1e7 are not.
    const struct {
        const char* what;
        std::pair<size_t, u32> field;
        ProfileFileResult result;
    } cases[] = {
        {"pen style 5", u32At(curve + 20, 5), refused},
        {"pen style huge", u32At(curve + 20, 0xFFFFFFFF), refused},
        {"width 0", u32At(curve + 24, 0), refused},
        {"width 5", u32At(curve + 24, 5), refused},
        {"width huge", u32At(curve + 24, 100000), refused},
        {"preheat setpoint above 350", f32At(zone + 8, 350.5f), refused},
        {"preheat setpoint below off", f32At(zone + 8, -300.5f), refused},
        {"preheat setpoint NaN", f32At(zone + 8, nan), refused},
        {"head setpoint above 400", f32At(zone + 12, 401.0f), refused},
        {"head setpoint huge", f32At(zone + 12, 3e38f), refused},
        {"closing head setpoint NaN", f32At(zone5 + 12, nan), refused},
        {"closing preheat setpoint -inf", f32At(zone5 + 8, -inf), refused},
        {"line temperature above 400", f32At(line, 400.5f), refused},
        {"line temperature below 0", f32At(line, -1.0f), refused},
        {"line temperature NaN", f32At(line, nan), refused},
        {"sample NaN", f32At(sample, nan), refused},
        {"sample infinite", f32At(sample, inf), refused},
        {"sample huge", f32At(sample, 2e9f), refused},
        {"last sample of the table huge", f32At(lastSample, -1e7f), refused},
        // The ends of the ranges, and the heater-off setpoint a step's zones carry, are read.
        {"pen style 4", u32At(curve + 20, 4), read},
        {"width 1", u32At(curve + 24, 1), read},
        {"width 4", u32At(curve + 24, 4), read},
        {"preheat setpoint 350", f32At(zone + 8, 350.0f), read},
        {"head setpoint 400", f32At(zone + 12, 400.0f), read},
        {"head setpoint off", f32At(zone + 12, -300.0f), read},
        {"closing preheat setpoint off", f32At(zone5 + 8, -300.0f), read},
        {"line temperature 0", f32At(line, 0.0f), read},
        {"line temperature 400", f32At(line, 400.0f), read},
        {"sample below zero", f32At(sample, -40.0f), read},
        {"sample of an open thermocouple", f32At(sample, 31194.0f), read},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so a refusal has a single cause.
        std::vector<uint8_t> bytes(fixture);
        memcpy(bytes.data() + c.field.first, &c.field.second, 4);
        ProfileFileResult r;
        auto contents = Parse(bytes, &r);
        EXPECT_EQ(r, c.result) << c.what;
        // Accepted files have filled the contents, so the 0x5A check applies to refusals alone.
        if (c.result != refused) continue;
        const u8* raw = reinterpret_cast<const u8*>(contents.get());
        EXPECT_TRUE(std::all_of(raw, raw + sizeof *contents, [](u8 b) { return b == 0x5A; })) << c.what;
    }
}

// A curve name has 16 bytes and a file name 260, here filled without a NUL. The file is still
// accepted, and the last character gives way to the terminator: 15 and 259 remain.
TEST(ProfileFile, UnterminatedNamesAreEndedInsideTheirField) {
    std::vector<uint8_t> bytes = ReadFixture("profile_export.profile");
    memset(bytes.data() + 76860 + 40 * 6, 'N', 16);
    memset(bytes.data() + 8, 'F', 260);
    ProfileFileResult r;
    auto c = Parse(bytes, &r);
    ASSERT_EQ(r, ProfileFileResult::Ok);
    EXPECT_EQ(strlen(c->Curves[6].Name), 15u);
    EXPECT_EQ(strlen(c->Header.FileName), 259u);
}

// The table starts uninitialised, so each value checked here must have been set by the call. Zones
// join end to end: zone 2 runs from 200000 to 300000 ms and the last ends at 600000.
TEST(ZoneTable, DefaultsRunOneHundredSecondsEach) {
    ProfileZone z[ProfileZoneCount];
    SetDefaultZoneTable(z);
    const f32 preheat[] = {317, 317, 280, 250, 20, 20};
    const f32 head[] = {150, 200, 240, 265, 50, 50};
    const u32 mode[] = {0x201, 0x202, 0x102, 0x102, 0x302, 0x302};
    for (u32 i = 0; i < ProfileZoneCount; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(z[i].StartMs, i * 100000);
        EXPECT_EQ(z[i].EndMs, (i + 1) * 100000);
        EXPECT_EQ(z[i].PreheatSetpoint, preheat[i]);
        EXPECT_EQ(z[i].HeadSetpoint, head[i]);
        EXPECT_EQ(z[i].ZoneMode, mode[i]);
    }
    EXPECT_EQ(z[0].BarColour, 0xE0E040u);
    EXPECT_EQ(z[3].ProgressColour, 0x0000FFu);
    EXPECT_EQ(z[5].ProgressColour, 0xFF8020u);
}

// A step stores durations and the table stores times, so loading adds them up: 10 s, then 20 s,
// gives zone 1 from 10000 to 30000 ms. The closing slot ignores its stored 60 s and set points: it
// lasts 5 s, from 150000 to 155000, with both heaters at -300, and keeps its mode.
TEST(ZoneTable, LoadingAStepForcesTheClosingSlot) {
    ProcessStep step{};
    const u32 seconds[] = {10, 20, 30, 40, 50, 60};
    for (u32 i = 0; i < ProfileZoneCount; i++) {
        step.ZoneDurationMs[i] = seconds[i] * 1000;
        step.ZoneMode[i] = 0x200 + i;
        step.ZoneSetpoint[i] = {100.0f + i, 200.0f + i};
    }
    step.ZoneSetpoint[2].PreheatSetpoint = -300.0f;
    ProfileZone z[ProfileZoneCount];
    // The defaults go in first because loading leaves the colours alone; without this call they
    // would be undefined.
    SetDefaultZoneTable(z);
    LoadZonesFromStep(z, &step);
    const u32 ends[] = {10000, 30000, 60000, 100000, 150000, 155000};
    for (u32 i = 0; i < ProfileZoneCount; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(z[i].StartMs, i ? ends[i - 1] : 0);
        EXPECT_EQ(z[i].EndMs, ends[i]);
        EXPECT_EQ(z[i].ZoneMode, 0x200 + i);
    }
    EXPECT_EQ(z[2].PreheatSetpoint, -300.0f);   // kept negative: no preheat bar
    EXPECT_EQ(z[4].HeadSetpoint, 204.0f);
    EXPECT_EQ(z[5].PreheatSetpoint, -300.0f);
    EXPECT_EQ(z[5].HeadSetpoint, -300.0f);
    EXPECT_EQ(z[1].BarColour, 0x40E0E0u);       // colours are not in a step
}

// Storing turns times back into durations, end minus start, and loading sums them again. The
// shared border of zones 2 and 3 has to move in both, or the zones would overlap and the sum would
// shift the later ones.
TEST(ZoneTable, StoreThenLoadKeepsZoneTimes) {
    ProfileZone original[ProfileZoneCount];
    SetDefaultZoneTable(original);
    original[2].EndMs = 250000;   // a dragged zone end
    original[3].StartMs = 250000;
    ProcessStep step;
    // A pattern other than zero, so a field the store forgets shows up as 0xCCCCCCCC and cannot
    // pass as an empty value.
    memset(&step, 0xCC, sizeof step);
    StoreZonesToStep(original, &step);
    EXPECT_EQ(step.ZoneDurationMs[2], 50000u);
    EXPECT_EQ(step.ZoneDurationMs[3], 150000u);
    EXPECT_EQ(step.ZoneSetpoint[1].HeadSetpoint, 200.0f);
    EXPECT_EQ(step.ZoneMode[4], 0x302u);
    ProfileZone loaded[ProfileZoneCount] = {};
    LoadZonesFromStep(loaded, &step);
    // Stops before the closing slot, which does not survive the trip: its default 100 s come back
    // as 5 s, so it ends at 505000 and not at 600000.
    for (u32 i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded[i].StartMs, original[i].StartMs);
        EXPECT_EQ(loaded[i].EndMs, original[i].EndMs);
        EXPECT_EQ(loaded[i].PreheatSetpoint, original[i].PreheatSetpoint);
    }
    EXPECT_EQ(loaded[5].EndMs, loaded[4].EndMs + 5000);
}

// 0xFFFFFFF0 is 16 below 2^32, so the running sum drops by 16 per zone: zone 0 ends at 0xFFFFFFF0
// and zone 1 at 0xFFFFFFE0. The sum has to stay unsigned, where wrapping is defined.
TEST(ZoneTable, HugeDurationsWrapInsteadOfOverflowing) {
    ProcessStep step{};
    for (u32& d : step.ZoneDurationMs) d = 0xFFFFFFF0u;
    ProfileZone z[ProfileZoneCount] = {};
    LoadZonesFromStep(z, &step);   // UBSan would flag a signed overflow here
    EXPECT_EQ(z[1].EndMs, 0xFFFFFFE0u);
}
