// The user list file image: layout written, and what any bytes read back can and cannot grant.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/user_file.h"

namespace {

// Puts the four bytes together low byte first, so the host's own byte order plays no part: 00 00
// 01 00 reads as 0x10000. Each byte is widened to u32 before its shift, which keeps a high byte
// out of an int's sign bit. The caller must have at + 3 inside the vector, since operator[] checks
// nothing.
u32 GetU32(const std::vector<u8>& b, size_t at) {
    return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}

void PutU32(std::vector<u8>& b, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (8 * i));
}

// Within its 516 bytes a record has the login at 0, the password field at 255, two filler bytes at
// 510 and the level at 512. The other offsets in these tests are added to this start.
size_t Record(int index) { return UserFileHeaderSize + size_t(index) * 516; }

// A file image with clear entries "user0".."userN-1", passwords "pwI", levels alternating.
std::vector<u8> ClearImage(int count) {
    std::vector<u8> image(UserFileSize, 0);
    PutU32(image, 0, UserFileVersion);
    PutU32(image, 4, u32(count));
    // Every slot is filled, even those from count on, so a parser that reads past the count brings
    // back "user3" and is caught.
    for (int i = 0; i < MaxUsers; ++i) {
        std::string login = "user" + std::to_string(i), password = "pw" + std::to_string(i);
        std::memcpy(&image[Record(i)], login.c_str(), login.size() + 1);
        std::memcpy(&image[Record(i) + 255], password.c_str(), password.size() + 1);
        // Odd entries get level 1. The entry that the malformed-entry cases change is number 1, so
        // its level stays 1 unless a case or the parser alters it.
        PutU32(image, Record(i) + 512, u32(i % 2));
    }
    return image;
}

// Salt and key start with different bytes, 0xA0 and 1, so a check of one byte at each offset tells
// whether the two fields are in their places.
PasswordHashRecord SampleRecord(u32 iterations) {
    PasswordHashRecord record = {};
    record.Iterations = iterations;
    for (size_t i = 0; i < PasswordSaltSize; ++i)
        record.Salt[i] = u8(0xA0 + i);
    for (size_t i = 0; i < PasswordKeySize; ++i)
        record.Key[i] = u8(i * 7 + 1);
    return record;
}

TEST(UserFile, WritesVersionCountAndAllTwentyRecordsAtTheirOffsets) {
    // Zeroed first because the whole entry is compared at the end, including the bytes after each
    // terminator.
    UserFileContents contents = {};
    contents.Count = 2;
    std::strcpy(contents.Entries[0].Login, "alice");
    StorePasswordRecord(SampleRecord(100000), contents.Entries[0].Password);
    contents.Entries[0].Level = 1;
    std::strcpy(contents.Entries[1].Login, "bob");
    std::strcpy(contents.Entries[1].Password, "old");
    // Sized beforehand: the formatter gets only a pointer and cannot grow the vector.
    std::vector<u8> image(UserFileSize);
    FormatUserFile(contents, image.data());

    EXPECT_EQ(GetU32(image, 0), 0x10000u);
    EXPECT_EQ(GetU32(image, 4), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&image[Record(0)])), "alice");
    EXPECT_EQ(GetU32(image, Record(0) + 512), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&image[Record(1)])), "bob");
    EXPECT_EQ(image[Record(0) + 510], 0);
    EXPECT_EQ(image[Record(0) + 511], 0);
    // The hashed field: zero byte, marker, iterations, salt, key, then zeros.
    const u8* field = &image[Record(0) + 255];
    EXPECT_EQ(field[0], 0);
    // Seven bytes take in the marker's own terminator, so it fills bytes 1 to 7 and the iteration
    // count follows at 8.
    EXPECT_EQ(std::memcmp(field + 1, "PBKDF2", 7), 0);
    EXPECT_EQ(GetU32(image, Record(0) + 255 + 8), 100000u);
    EXPECT_EQ(field[12], 0xA0);
    EXPECT_EQ(field[28], 1);
    for (size_t i = PasswordRecordSize; i < UserTextSize; ++i)
        ASSERT_EQ(field[i], 0) << i;

    UserFileContents back;
    ASSERT_EQ(ParseUserFile(image.data(), image.size(), &back), 1);
    EXPECT_EQ(back.Count, 2);
    EXPECT_EQ(ClassifyPasswordField(back.Entries[0].Password), PasswordHashed);
    EXPECT_EQ(ClassifyPasswordField(back.Entries[1].Password), PasswordClear);
    // Compared as bytes, since a string comparison would stop at the zero that opens a hashed
    // field.
    EXPECT_EQ(std::memcmp(&back.Entries[0], &contents.Entries[0], sizeof(UserEntry)), 0);
}

TEST(UserFile, PasswordFieldKindsCannotBeMistaken) {
    char field[UserTextSize] = {};
    // Clear text starts at byte 0 and the marker of a hash at byte 1, so the same letters typed as
    // a password stay a clear password.
    std::strcpy(field, "PBKDF2");   // a clear password that spells the marker
    EXPECT_EQ(ClassifyPasswordField(field), PasswordClear);
    std::memset(field, 0, sizeof field);
    EXPECT_EQ(ClassifyPasswordField(field), PasswordUnusable) << "an empty password lets nobody in";
    field[1] = 'x';  // reads as empty too, whatever follows
    EXPECT_EQ(ClassifyPasswordField(field), PasswordUnusable);
    StorePasswordRecord(SampleRecord(PasswordMinIterations), field);
    EXPECT_EQ(ClassifyPasswordField(field), PasswordHashed);
    EXPECT_EQ(field[0], 0) << "a hash must read as no text at all";
    MakeUnusablePasswordField(field);
    EXPECT_EQ(ClassifyPasswordField(field), PasswordUnusable);
    std::memset(field, 'x', sizeof field);  // no terminator
    EXPECT_EQ(ClassifyPasswordField(field), PasswordUnusable);

    u8 record[PasswordRecordSize];
    EncodePasswordRecord(SampleRecord(5000), record);
    PasswordHashRecord decoded;
    EXPECT_EQ(DecodePasswordRecord(record, sizeof record - 1, &decoded), 0);
    // Asserted, because the record is declared without a value and may be read only after a
    // successful decode.
    ASSERT_EQ(DecodePasswordRecord(record, sizeof record, &decoded), 1);
    EXPECT_EQ(decoded.Iterations, 5000u);
}

// The field whole is the parser's return value, 1 when the full layout was there; count is how
// many entries it must still deliver.
struct MalformedCase {
    const char* name;
    void (*mutate)(std::vector<u8>&);
    int whole;
    i32 count;
};

void Truncate(std::vector<u8>& b, size_t size) { b.resize(size); }

// Each case starts from three entries. A count outside the range empties the list instead of being
// cut down to 20, while a short file keeps the entries that are complete: a cut 300 bytes into the
// third leaves two. Ending right after the third keeps all three, yet still returns 0 because the
// unused slots are absent.
const MalformedCase MalformedCases[] = {
    {"empty file", [](std::vector<u8>& b) { Truncate(b, 0); }, 0, 0},
    {"short header", [](std::vector<u8>& b) { Truncate(b, 7); }, 0, 0},
    {"header only", [](std::vector<u8>& b) { Truncate(b, 8); }, 0, 0},
    {"negative count", [](std::vector<u8>& b) { PutU32(b, 4, 0xFFFFFFFFu); }, 0, 0},
    {"count 21", [](std::vector<u8>& b) { PutU32(b, 4, 21); }, 0, 0},
    {"huge count", [](std::vector<u8>& b) { PutU32(b, 4, 0x7FFFFFFF); }, 0, 0},
    {"cut inside the third entry",
     [](std::vector<u8>& b) { Truncate(b, Record(2) + 300); }, 0, 2},
    {"cut after the last entry in use", [](std::vector<u8>& b) { Truncate(b, Record(3)); }, 0, 3},
    {"longer than the layout", [](std::vector<u8>& b) { b.resize(UserFileSize + 100, 0xEE); }, 1,
     3},
    {"version not tested", [](std::vector<u8>& b) { PutU32(b, 0, 7); }, 1, 3},
};

TEST(UserFile, MalformedFilesGiveABoundedList) {
    for (const MalformedCase& c : MalformedCases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> image = ClearImage(3);
        c.mutate(image);
        UserFileContents out;
        // A pattern other than zero shows up whatever the parser leaves unwritten: an untouched
        // slot would have a login starting with 0x5A.
        std::memset(&out, 0x5A, sizeof out);
        EXPECT_EQ(ParseUserFile(image.data(), image.size(), &out), c.whole);
        EXPECT_EQ(out.Count, c.count);
        for (i32 i = 0; i < out.Count; ++i)
            EXPECT_EQ(std::string(out.Entries[i].Login), "user" + std::to_string(i));
        // Slots from Count on hold nothing: no stale login can come back.
        for (int i = out.Count; i < MaxUsers; ++i)
            EXPECT_EQ(out.Entries[i].Login[0], 0) << i;
    }
}

// The function mutate gets the start of one record, so its offsets are relative to that record;
// kind and level are what the parsed entry must then show.
struct EntryCase {
    const char* name;
    void (*mutate)(u8* record);
    PasswordFieldKind kind;
    i32 level;
};

// Levels other than 0 and 1 come back as 0, the lower one for a file to give. An iteration count
// is accepted up to ten times PasswordIterations, and one more makes the password unusable.
const EntryCase EntryCases[] = {
    {"unterminated login", [](u8* r) { std::memset(r, 'L', 255); }, PasswordUnusable, 1},
    {"unterminated password", [](u8* r) { std::memset(r + 255, 'P', 255); }, PasswordUnusable, 1},
    {"level 2 from the file", [](u8* r) { r[512] = 2; }, PasswordClear, 0},
    {"level 3 from the file", [](u8* r) { r[512] = 3; }, PasswordClear, 0},
    {"negative level", [](u8* r) { std::memset(r + 512, 0xFF, 4); }, PasswordClear, 0},
    {"hash with zero iterations",
     [](u8* r) {
         PasswordHashRecord rec = SampleRecord(0);
         EncodePasswordRecord(rec, r + 255);
     },
     PasswordUnusable, 1},
    {"password of all zero bytes", [](u8* r) { std::memset(r + 255, 0, 255); }, PasswordUnusable,
     1},
    {"hash at ten times the count written",
     [](u8* r) { EncodePasswordRecord(SampleRecord(10 * PasswordIterations), r + 255); },
     PasswordHashed, 1},
    {"hash one iteration above that",
     [](u8* r) { EncodePasswordRecord(SampleRecord(10 * PasswordIterations + 1), r + 255); },
     PasswordUnusable, 1},
    {"hash with ten million iterations",
     [](u8* r) { EncodePasswordRecord(SampleRecord(10000000), r + 255); }, PasswordUnusable, 1},
    {"hash with a stalling iteration count",
     [](u8* r) {
         PasswordHashRecord rec = SampleRecord(PasswordMaxIterations);
         EncodePasswordRecord(rec, r + 255);
         // The count lies low byte first at 8 to 11 of the field, so this sets its top byte and
         // lifts it to at least 0xFF000000, over four thousand million rounds.
         r[255 + 11] = 0xFF;
     },
     PasswordUnusable, 1},
};

TEST(UserFile, MalformedEntriesGrantNothing) {
    for (const EntryCase& c : EntryCases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> image = ClearImage(3);
        // The middle entry of three, so that damage spilling over to either side is seen.
        c.mutate(&image[Record(1)]);
        UserFileContents out;
        // One bad entry does not fail the file or drop out of the list, so the entries after it
        // keep their index.
        ASSERT_EQ(ParseUserFile(image.data(), image.size(), &out), 1);
        ASSERT_EQ(out.Count, 3);
        const UserEntry& e = out.Entries[1];
        // Searches no further than the field itself, as a login filled with 255 letters has no end
        // of its own in the file.
        EXPECT_NE(std::memchr(e.Login, 0, UserTextSize), nullptr);
        EXPECT_EQ(ClassifyPasswordField(e.Password), c.kind);
        EXPECT_EQ(e.Level, c.level);
        // Its neighbours are untouched.
        EXPECT_STREQ(out.Entries[0].Password, "pw0");
        EXPECT_STREQ(out.Entries[2].Password, "pw2");
    }
}

}  // namespace
