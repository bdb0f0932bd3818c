// Byte layout of the user list file and of the hashed password field, with checked parsing.
// Platform-free, so the host tests and the fuzzer read files exactly as the program does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/types.h"

constexpr int MaxUsers = 20;
constexpr int UserTextSize = 255;
// The longest login or password: what the dialogs take and a field holds with its terminator.
constexpr int UserTextChars = UserTextSize - 1;

// One login as kept in memory and in the file: the in-memory layout is the file's record.
struct UserEntry {
    char Login[UserTextSize];
    char Password[UserTextSize];   // a hashed record (see below), or an old clear text
    i32 Level;                     // 0 operator, 1 engineer; 2 and 3 only from the service login
};
static_assert(sizeof(UserEntry) == 516, "user record must stay 516 bytes");
static_assert(offsetof(UserEntry, Password) == 255, "password field offset");
static_assert(offsetof(UserEntry, Level) == 512, "level offset");

constexpr u32 UserFileVersion = 0x10000;
constexpr size_t UserFileHeaderSize = 8;
constexpr size_t UserFileSize = UserFileHeaderSize + MaxUsers * sizeof(UserEntry);
static_assert(UserFileSize == 10328, "user list file must stay 10,328 bytes");

// A hashed password field starts with a zero byte, so read as a text it is the empty string:
// no typed password can equal it, and no clear text can be taken for a hash.
//   0      u8   0
//   1      7    "PBKDF2" and a zero (PBKDF2-HMAC-SHA256)
//   8      u32  iterations, little-endian
//   12     16   salt
//   28     32   derived key
// The rest of the field is zero. The same 60 bytes are the record kept in the settings for the
// service login.
constexpr size_t PasswordSaltSize = 16;
constexpr size_t PasswordKeySize = 32;
constexpr size_t PasswordRecordSize = 60;
// Iterations for every new hash; stored records keep their own count.
constexpr u32 PasswordIterations = 100000;
// Bounds on the stored iteration count: below the floor a record is too weak to trust, above
// the ceiling one check would stall the login (a login checks every entry of its name).
constexpr u32 PasswordMinIterations = 1000;
constexpr u32 PasswordMaxIterations = 10 * PasswordIterations;

struct PasswordHashRecord {
    u32 Iterations;
    u8 Salt[PasswordSaltSize];
    u8 Key[PasswordKeySize];
};

enum PasswordFieldKind {
    PasswordClear = 0,     // an old entry: a terminated, non-empty clear text
    PasswordHashed = 1,    // a well-formed hashed record
    PasswordUnusable = 2,  // empty, malformed or unterminated: matches nothing
};

void EncodePasswordRecord(const PasswordHashRecord& record, u8 out[PasswordRecordSize]);
// 1 when the bytes are a well-formed record (marker and iteration bounds), else 0.
int DecodePasswordRecord(const u8* bytes, size_t size, PasswordHashRecord* record);

PasswordFieldKind ClassifyPasswordField(const char field[UserTextSize]);
void StorePasswordRecord(const PasswordHashRecord& record, char field[UserTextSize]);
// A field that no password matches: the marker with an iteration count of zero.
void MakeUnusablePasswordField(char field[UserTextSize]);

// The level a list entry may hold: operator or engineer; anything else is an operator (the
// service levels come only from the service login).
i32 ListEntryLevel(i32 level);

// Compares without an early exit, so the time taken says nothing about where they differ.
int ConstantTimeEqual(const void* a, const void* b, size_t size);

struct UserFileContents {
    i32 Count;
    UserEntry Entries[MaxUsers];
};

// Reads a file image. Whatever the bytes, the result is safe to use: Count is 0..20, every text
// of an entry in use is terminated, a level other than 0 or 1 is 0, an unterminated, empty or
// malformed entry gets an unusable password, and slots from Count on are cleared. A count outside 0..20
// or a file too short for its header gives an empty list; a short file keeps only the entries
// that lie wholly inside it. Returns 1 when the file was whole and consistent, else 0.
int ParseUserFile(const u8* data, size_t size, UserFileContents* out);

// Writes the file image: version, Count and all 20 records, alignment bytes zero.
void FormatUserFile(const UserFileContents& contents, u8 out[UserFileSize]);
