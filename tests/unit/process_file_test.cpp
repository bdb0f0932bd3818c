// Process file bytes: layout against an independent writer, version tails, repairs, round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "process/process_file_format.h"
#include "record_fixtures.h"

namespace {

// One read's outcome. The record is about 28 KB, so it sits on the heap, and make_unique starts it
// from the same value in each read. That lets two reads be compared with memcmp over the whole
// record, including bytes the parser leaves alone.
struct Parsed {
    std::unique_ptr<ProcessRecord> process = std::make_unique<ProcessRecord>();
    ProcessFileTail tail{};
    ProcessFileResult result{};
};

// Live settings that a read may or may not replace.
const ProcessFileTail Live = {7, 111, 222};

// The tail goes in holding the live settings, so the values that come out show what the parser did
// with each word. 111 or 222 means it was left alone, 500 that it took its default, and anything
// else that it came from the file.
Parsed Parse(const std::vector<uint8_t>& bytes) {
    Parsed p;
    p.tail = Live;
    p.result = ParseProcessFile(bytes.data(), bytes.size(), p.process.get(), &p.tail);
    return p;
}

// Gives the builder room for the largest file, then trims to the length it returns. The build is
// an argument of resize, so it has finished writing through out.data() before the vector changes
// size. There is no preheater argument: the builder writes that word as 0, and a test that needs
// another value patches the bytes afterwards.
std::vector<uint8_t> Build(const ProcessRecord& process, u32 puff, u32 preh) {
    std::vector<uint8_t> out(ProcessFileMaxSize);
    out.resize(BuildProcessFile(process, puff, preh, out.data()));
    return out;
}

}  // namespace

// Pins the byte layout through one distinct value per field, so two swapped fields or a shifted
// offset show up as a wrong value. The lamp levels, height and threshold are exact binary
// fractions, which is why plain equality works on the floats.
TEST(ProcessFile, FieldsSitAtTheirOffsets) {
    Parsed p = Parse(ReadFixture("process_v2.torvik"));
    ASSERT_EQ(p.result, ProcessFileResult::Ok);
    const ProcessHeader& h = p.process->Header;
    EXPECT_EQ(h.Type, 1u);
    EXPECT_EQ(h.Version, 2u);
    EXPECT_EQ(h.VersionMinor, 1u);
    EXPECT_STREQ(h.FileName, "Bga.torvik");
    EXPECT_STREQ(h.CupPartNumber, "CUP-15");
    EXPECT_STREQ(h.NozzlePartNumber, "NZ-22");
    EXPECT_STREQ(h.ChipPackage, "BGA256");
    EXPECT_STREQ(h.ComponentRef, "U7");
    EXPECT_STREQ(h.PcbDescription, "Controller board rev C");
    const ProcessStep& s = p.process->StepTable[1];
    EXPECT_EQ(s.Kind, static_cast<u32>(RemovalProfile));
    EXPECT_EQ(s.TabLabelId, 312u);
    EXPECT_STREQ(s.Prompt, "Remove");
    EXPECT_STREQ(s.BackPrompt, "Back Remove");
    EXPECT_STREQ(s.CupPartNumber, "CUP-15");
    EXPECT_STREQ(s.NozzlePartNumber, "NZ-22");
    // Compared as raw bytes because the reserved area is not text and holds a 1 between its
    // letters. The escape \x01 ends at the s, which is no hex digit, so the literal is the three
    // bytes r, 1, s.
    EXPECT_EQ(memcmp(s.Reserved, "r\x01s", 3), 0);
    EXPECT_EQ(s.LiftMethod, 1u);
    EXPECT_EQ(s.PickupMethod, 2u);
    EXPECT_EQ(s.BottomLampLevel, 0.5f);
    EXPECT_EQ(s.TopLampLevel, 0.25f);
    EXPECT_EQ(s.TaughtHeight, 0.125f);
    EXPECT_EQ(s.VacuumThreshold, 3.5f);
    EXPECT_EQ(s.CameraZoom, 1234.0f);
    EXPECT_EQ(s.CameraFocus, 567.0f);
    EXPECT_EQ(s.ZoneDurationMs[0], 10000u);
    EXPECT_EQ(s.ZoneDurationMs[5], 60000u);
    EXPECT_EQ(s.ZoneSetpoint[1].HeadSetpoint, 200.0f);
    EXPECT_EQ(s.HasTab, 1u);
    EXPECT_EQ(p.process->StepTable[2].Kind, static_cast<u32>(Finish));
    // The record after the Finish step is empty in the fixture and has to arrive as zeros.
    EXPECT_EQ(p.process->StepTable[3].Kind, 0u);
    EXPECT_EQ(p.process->StepTable[3].Use, 0u);
}

// Extra bytes behind a version-2 tail must neither fail the read nor leak into the record. The
// memcmp covers header and all steps at once.
TEST(ProcessFile, ALaterVersionsLongerFileReadsAsItsOwnVersion) {
    Parsed plain = Parse(ReadFixture("process_v2.torvik"));
    Parsed later = Parse(ReadFixture("process_v2_long.torvik"));
    ASSERT_EQ(plain.result, ProcessFileResult::Ok);
    EXPECT_EQ(later.result, ProcessFileResult::Ok);
    EXPECT_EQ(memcmp(later.process.get(), plain.process.get(), sizeof(ProcessRecord)), 0);
}

// The tail grows with the version: none in version 0, the preheater word in version 1, and
// PuffTime and PrehSurrSetPoint added in version 2. A word the version does not define keeps its
// live value, except that the preheater falls back to 0. A word the version defines but the file
// lacks takes its default, 0 for the preheater and 500 for the other two.
TEST(ProcessFile, VersionTailsAndTheirDefaults) {
    const std::vector<uint8_t> v2 = ReadFixture("process_v2.torvik");
    const std::vector<uint8_t> v1 = ReadFixture("process_v1.torvik");
    // Both helpers take the vector by value, so the shared v1 and v2 fixtures stay whole for the
    // cases that follow.
    auto cut = [](std::vector<uint8_t> b, size_t n) { b.resize(n); return b; };
    auto grow = [](std::vector<uint8_t> b, size_t n) { b.resize(b.size() + n, 0); return b; };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ProcessFileResult result;
        ProcessFileTail tail;
    };
    // The cut sizes follow from the layout: a 364-byte header and 30 steps of 948 bytes end at
    // 28804, and the tail words start at 28804, 28808 and 28812. A cut at 28810 leaves two bytes
    // of PuffTime, which count as none, so it reads 500 while the preheater word before it is
    // still taken. The 100-byte version-7 file shows that an unknown version is reported ahead of
    // a short length. An empty file has no version to read, so the live times stay.
    const Case cases[] = {
        {"v0 complete", ReadFixture("process_v0.torvik"), ProcessFileResult::Ok, {0, 111, 222}},
        {"v1 complete", v1, ProcessFileResult::Ok, {1, 111, 222}},
        {"v2 complete", v2, ProcessFileResult::Ok, {1, 750, 280}},
        {"v1 cut after the steps", cut(v1, 28804), ProcessFileResult::Short, {0, 111, 222}},
        {"v2 cut after the steps", cut(v2, 28804), ProcessFileResult::Short, {0, 500, 500}},
        {"v2 cut inside PuffTime", cut(v2, 28810), ProcessFileResult::Short, {1, 500, 500}},
        {"v2 cut before the last word", cut(v2, 28812), ProcessFileResult::Short, {1, 750, 500}},
        {"v2 cut inside the steps", cut(v2, 5000), ProcessFileResult::Short, {0, 500, 500}},
        {"v7", ReadFixture("process_v7.torvik"), ProcessFileResult::UnknownVersion, {0, 500, 500}},
        {"v7 cut short", cut(ReadFixture("process_v7.torvik"), 100), ProcessFileResult::UnknownVersion, {0, 500, 500}},
        // A later version's bytes after the tail are read past.
        {"v2 written by a later version", ReadFixture("process_v2_long.torvik"), ProcessFileResult::Ok, {1, 750, 280}},
        {"v0 with a byte after the steps", grow(ReadFixture("process_v0.torvik"), 1), ProcessFileResult::Ok, {0, 111, 222}},
        {"empty file", {}, ProcessFileResult::Short, {0, 111, 222}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed p = Parse(c.bytes);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.tail.PreheaterType, c.tail.PreheaterType);
        EXPECT_EQ(p.tail.PuffTime, c.tail.PuffTime);
        EXPECT_EQ(p.tail.PrehSurrSetPoint, c.tail.PrehSurrSetPoint);
    }
}

// The second byte of a zone mode selects the preheater, 2 for the large one and 1 for the small,
// so the same zone reads 0x0205 or 0x0105 depending on the tail. The repair therefore needs the
// tail's preheater word before it can finish the steps.
TEST(ProcessFile, ProfileStepZonesZeroToFourAreRepairedByTheTailsPreheater) {
    struct Case { const char* file; u32 zone2Mode; };
    const Case cases[] = {
        {"process_v0.torvik", 0x0205},   // no tail: the large preheater
        {"process_v2.torvik", 0x0105},   // PreheaterType 1: the small one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Parsed p = Parse(ReadFixture(c.file));
        const ProcessStep& s = p.process->StepTable[1];
        EXPECT_EQ(s.ZoneMode[0], 0x201u);
        EXPECT_EQ(s.ZoneMode[2], c.zone2Mode);
        // Zone 2 already has a usable set point and keeps its 280. Zone 3 is below zero and
        // becomes 25, while its head set point of 265 is not touched.
        EXPECT_EQ(s.ZoneSetpoint[2].PreheatSetpoint, 280.0f);
        EXPECT_EQ(s.ZoneSetpoint[3].PreheatSetpoint, 25.0f);
        EXPECT_EQ(s.ZoneSetpoint[3].HeadSetpoint, 265.0f);
        // The closing slot is not repaired.
        EXPECT_EQ(s.ZoneMode[5], 0x0002u);
        EXPECT_EQ(s.ZoneSetpoint[5].PreheatSetpoint, -300.0f);
        EXPECT_EQ(s.ZoneSetpoint[5].HeadSetpoint, -300.0f);
    }
}

// The search for the profile step stops at Finish, so a profile behind it is not found and its
// zones stay as stored. Mode 0x0005 keeps its empty selection and -300 stays -300, where a
// repaired step would show 0x0205 or 0x0105, and 25.
TEST(ProcessFile, ProfileStepBehindFinishIsNotRepaired) {
    Parsed p = Parse(ReadFixture("process_finish_first.torvik"));
    ASSERT_EQ(p.result, ProcessFileResult::Ok);
    const ProcessStep& s = p.process->StepTable[2];
    EXPECT_EQ(s.ZoneMode[2], 0x0005u);
    EXPECT_EQ(s.ZoneSetpoint[3].PreheatSetpoint, -300.0f);
}

// Read, write, read, write: the first write may differ from the fixture in three known words, and
// the second must equal the first exactly.
TEST(ProcessFile, WrittenFileReadsBackByteForByte) {
    const std::vector<uint8_t> fixture = ReadFixture("process_v2.torvik");
    Parsed first = Parse(fixture);
    const std::vector<uint8_t> written = Build(*first.process, first.tail.PuffTime, first.tail.PrehSurrSetPoint);
    ASSERT_EQ(written.size(), 28816u);
    // The repaired words and the preheater word of the tail are the only differences, so junk
    // after a text's NUL and the reserved bytes go back to the file as they came.
    const size_t step1 = 364 + 948;
    // Differences are collected first and then matched against the words that may change. Within a
    // step the zone modes start at 848 with 4 bytes each, so zone 2 is at +8; the set points start
    // at 872 with 8 bytes each, so zone 3's preheat is at +24.
    std::vector<size_t> changed;
    for (size_t i = 0; i < written.size(); i++)
        if (written[i] != fixture[i]) changed.push_back(i);
    for (size_t i : changed) {
        const bool zone2Mode = i >= step1 + 848 + 8 && i < step1 + 848 + 12;
        const bool zone3Preheat = i >= step1 + 872 + 24 && i < step1 + 872 + 28;
        const bool preheaterWord = i >= 28804 && i < 28808;
        EXPECT_TRUE(zone2Mode || zone3Preheat || preheaterWord) << "byte " << i;
    }
    EXPECT_EQ(written[28804], 0);
    Parsed second = Parse(written);
    ASSERT_EQ(second.result, ProcessFileResult::Ok);
    // The written tail says preheater 0, yet zone 2 does not turn from 0x0105 into 0x0205. Its
    // selection was stored already filled in, and the repair acts on an empty selection.
    EXPECT_EQ(memcmp(first.process.get(), second.process.get(), sizeof(ProcessRecord)), 0);
    EXPECT_EQ(second.tail.PreheaterType, 0u);
    EXPECT_EQ(Build(*second.process, 750, 280), written);
}

// A file made or changed elsewhere: what it asks for beyond the editors' ranges is kept to
// them; what an editor can give, the heater-off value and the closing slot read as they are.
TEST(ProcessFile, ValuesBeyondTheEditorsAreKeptToTheirRanges) {
    Parsed base = Parse(ReadFixture("process_v2.torvik"));
    ASSERT_EQ(base.result, ProcessFileResult::Ok);
    ProcessRecord process = *base.process;
    const f32 nan = __builtin_nanf("");
    ProcessStep& profile = process.StepTable[1];   // the profile step
    // Step 4 lies behind the Finish record at step 2. The repair does not reach it, but the range
    // limits do, so it shows the limits without the change to 25 on top.
    ProcessStep& other = process.StepTable[4];
    profile.ZoneSetpoint[0] = {350.0f, 1000.0f};
    profile.ZoneSetpoint[1] = {400.0f, 400.0f};
    profile.ZoneSetpoint[2] = {-300.0f, nan};
    profile.ZoneSetpoint[3] = {nan, -1e30f};
    profile.ZoneSetpoint[4] = {0.0f, __builtin_inff()};
    profile.ZoneSetpoint[5] = {20.0f, 500.0f};   // the closing slot of a new step is never run
    other.ZoneSetpoint[0] = {351.0f, 450.0f};
    other.ZoneSetpoint[1] = {nan, -300.0f};
    other.ZoneSetpoint[2] = {-50.0f, 0.0f};
    other.ZoneSetpoint[5] = {nan, nan};

    // Each row pairs the words put in the file with the words expected back. Values above a limit
    // drop to it: 1001 becomes 1000, 351 becomes 350, and a preheater of 2 or 7 becomes 1. The
    // third row sits exactly on the upper limits for both times and passes unchanged.
    struct Tail { u32 preheater, puff, surround; };
    struct Case { Tail file, read; } cases[] = {
        {{7, 0xFFFFFFFFu, 0xFFFFFFFFu}, {1, 1000, 350}},
        {{1, 1001, 351}, {1, 1000, 350}},
        {{0, 1000, 350}, {0, 1000, 350}},
        {{2, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Build(process, c.file.puff, c.file.surround);
        // The builder wrote 0 here, so the case's preheater word is put in by hand.
        memcpy(&bytes[28804], &c.file.preheater, 4);
        Parsed p = Parse(bytes);
        ASSERT_EQ(p.result, ProcessFileResult::Ok);
        EXPECT_EQ(p.tail.PreheaterType, c.read.preheater) << c.file.preheater;
        EXPECT_EQ(p.tail.PuffTime, c.read.puff) << c.file.puff;
        EXPECT_EQ(p.tail.PrehSurrSetPoint, c.read.surround) << c.file.surround;
    }
    // A version-1 tail is kept to the preheater's range too.
    std::vector<uint8_t> v1 = ReadFixture("process_v1.torvik");
    const u32 seven = 7;
    memcpy(&v1[28804], &seven, 4);
    EXPECT_EQ(Parse(v1).tail.PreheaterType, 1u);

    Parsed p = Parse(Build(process, 500, 300));
    ASSERT_EQ(p.result, ProcessFileResult::Ok);
    const ProcessStep& readProfile = p.process->StepTable[1];
    const ProcessStep& readOther = p.process->StepTable[4];
    struct Pair { f32 preheat, head; };
    // The profile step's negative preheat set points become 25 by the repair.
    const Pair profileRead[6] = {{350, 400}, {350, 400}, {25, -300}, {25, -300}, {0, 400}, {20, 500}};
    // NaN reads as -300, the heater-off value, and not as a limit that would heat. The -50 stays,
    // since it lies between -300 and 350 and this step gets no repair. In the profile step a NaN
    // preheat also ends as off and then becomes 25 like other negative values.
    const Pair otherRead[3] = {{350, 400}, {-300, -300}, {-50, 0}};
    for (int z = 0; z < 6; ++z) {
        EXPECT_EQ(readProfile.ZoneSetpoint[z].PreheatSetpoint, profileRead[z].preheat) << "profile zone " << z;
        EXPECT_EQ(readProfile.ZoneSetpoint[z].HeadSetpoint, profileRead[z].head) << "profile zone " << z;
    }
    for (int z = 0; z < 3; ++z) {
        EXPECT_EQ(readOther.ZoneSetpoint[z].PreheatSetpoint, otherRead[z].preheat) << "zone " << z;
        EXPECT_EQ(readOther.ZoneSetpoint[z].HeadSetpoint, otherRead[z].head) << "zone " << z;
    }
    EXPECT_TRUE(__builtin_isnan(readOther.ZoneSetpoint[5].HeadSetpoint)) << "the closing slot as the file has it";
    // Read once, a file is within the ranges: written and read again it stays as it is.
    Parsed again = Parse(Build(*p.process, p.tail.PuffTime, p.tail.PrehSurrSetPoint));
    // memcmp and not field equality, because step 4's closing slot still holds NaN, which compares
    // unequal to itself.
    EXPECT_EQ(memcmp(again.process.get(), p.process.get(), sizeof(ProcessRecord)), 0);
}

// Every byte of these fields is non-zero, so without a forced NUL a string call would run on into
// the next field. The last byte is given up for it: 260 bytes hold 259 characters, 255 hold 254,
// 32 hold 31 and 16 hold 15.
TEST(ProcessFile, TextsWithoutTerminatorAreEndedInsideTheirField) {
    std::vector<uint8_t> bytes = ReadFixture("process_v2.torvik");
    memset(bytes.data() + 8, 'A', 260);                       // FileName
    memset(bytes.data() + 332, 'B', 32);                      // PcbDescription
    memset(bytes.data() + 364 + 948 * 4 + 16, 'C', 255 * 3);  // all three prompts of step 4
    memset(bytes.data() + 364 + 948 * 29 + 797, 'D', 16);     // last step's nozzle
    Parsed p = Parse(bytes);
    EXPECT_EQ(strlen(p.process->Header.FileName), 259u);
    EXPECT_EQ(strlen(p.process->Header.PcbDescription), 31u);
    // A neighbour that was not overwritten keeps its full text, "BGA256".
    EXPECT_EQ(strlen(p.process->Header.ChipPackage), 6u);
    EXPECT_EQ(strlen(p.process->StepTable[4].Prompt), 254u);
    EXPECT_EQ(strlen(p.process->StepTable[4].BackPrompt), 254u);
    EXPECT_EQ(strlen(p.process->StepTable[4].ActionPrompt), 254u);
    // strnlen keeps the check itself inside the field should the terminator be missing.
    EXPECT_EQ(strnlen(p.process->StepTable[29].NozzlePartNumber, 16), 15u);
}

// The search returns the index of the first step with a non-zero first zone duration, or -1.
// Finish is tested before the duration, so a record that is both gives -1. Kind stays 0 in the
// profile records here, so the duration alone marks a profile. Without a Finish the search runs to
// record 29 and must end there.
TEST(ProcessModel, ProfileStepSearch) {
    struct Case { const char* what; i32 finishAt; i32 profileAt; i32 found; };
    const Case cases[] = {
        {"all zero", -1, -1, -1},
        {"profile first", 5, 3, 3},
        {"finish before the profile", 2, 3, -1},
        {"profile in the finish record itself", 4, 4, -1},
        {"no finish, no profile", -1, -1, -1},
        {"profile in the last record", -1, 29, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto steps = std::make_unique<ProcessStep[]>(ProcessStepCount);
        memset(steps.get(), 0, sizeof(ProcessStep) * ProcessStepCount);
        if (c.finishAt >= 0) steps[c.finishAt].Kind = Finish;
        if (c.profileAt >= 0) steps[c.profileAt].ZoneDurationMs[0] = 1000;
        EXPECT_EQ(FindProfileStep(steps.get()), c.found);
    }
}

// The name starts after the last backslash, slash or colon. The colon matters for "D:Bga.torvik",
// which has a drive but no folder.
TEST(ProcessModel, FileNamePartDropsDriveAndFolders) {
    EXPECT_STREQ(FileNamePart("C:\\Jobs\\abc.torvik"), "abc.torvik");
    EXPECT_STREQ(FileNamePart("D:Bga.torvik"), "Bga.torvik");
    EXPECT_STREQ(FileNamePart("Bga.torvik"), "Bga.torvik");
    EXPECT_STREQ(FileNamePart("Z:/tmp/x y.torvik"), "x y.torvik");
}

// Both ends belong to the range. NaN needs care because a test written as "below low or above
// high" is false for it on both sides and would let it through.
TEST(ProcessModel, FiniteInRangeRejectsNanAndInfinity) {
    EXPECT_TRUE(FiniteInRange(0.5f, 0.0f, 1.0f));
    EXPECT_TRUE(FiniteInRange(1.0f, 0.0f, 1.0f));
    EXPECT_FALSE(FiniteInRange(1.01f, 0.0f, 1.0f));
    EXPECT_FALSE(FiniteInRange(__builtin_nanf(""), 0.0f, 1.0f));
    EXPECT_FALSE(FiniteInRange(__builtin_inff(), 0.0f, 1e30f));
    EXPECT_FALSE(FiniteInRange(-__builtin_inff(), -1e30f, 0.0f));
}
