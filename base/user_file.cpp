// Checked reading and writing of the user list file image and of hashed password fields.
#include "base/user_file.h"

#include <cstring>

namespace {

const char RecordMagic[7] = {'P', 'B', 'K', 'D', 'F', '2', 0};

u32 GetU32(const u8* p) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

void PutU32(u8* p, u32 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
    p[2] = u8(v >> 16);
    p[3] = u8(v >> 24);
}

int IsTerminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

void SanitiseEntry(UserEntry* entry) {
    if (!IsTerminated(entry->Login, UserTextSize)) {
        entry->Login[UserTextSize - 1] = 0;
        MakeUnusablePasswordField(entry->Password);
    }
    if (ClassifyPasswordField(entry->Password) == PasswordUnusable)
        MakeUnusablePasswordField(entry->Password);
    entry->Level = ListEntryLevel(entry->Level);
}

}  // namespace

void EncodePasswordRecord(const PasswordHashRecord& record, u8 out[PasswordRecordSize]) {
    out[0] = 0;
    std::memcpy(out + 1, RecordMagic, sizeof RecordMagic);
    PutU32(out + 8, record.Iterations);
    std::memcpy(out + 12, record.Salt, PasswordSaltSize);
    std::memcpy(out + 28, record.Key, PasswordKeySize);
}

int DecodePasswordRecord(const u8* bytes, size_t size, PasswordHashRecord* record) {
    if (size < PasswordRecordSize || bytes[0] != 0 ||
        std::memcmp(bytes + 1, RecordMagic, sizeof RecordMagic) != 0)
        return 0;
    u32 iterations = GetU32(bytes + 8);
    if (iterations < PasswordMinIterations || iterations > PasswordMaxIterations)
        return 0;
    record->Iterations = iterations;
    std::memcpy(record->Salt, bytes + 12, PasswordSaltSize);
    std::memcpy(record->Key, bytes + 28, PasswordKeySize);
    return 1;
}

PasswordFieldKind ClassifyPasswordField(const char field[UserTextSize]) {
    const u8* bytes = reinterpret_cast<const u8*>(field);
    // A field that reads as the empty text is a hash or nothing: an empty clear password
    // (a zeroed field among them) would let anybody in under that name.
    if (bytes[0] == 0) {
        PasswordHashRecord record;
        return DecodePasswordRecord(bytes, UserTextSize, &record) ? PasswordHashed
                                                                   : PasswordUnusable;
    }
    return IsTerminated(field, UserTextSize) ? PasswordClear : PasswordUnusable;
}

i32 ListEntryLevel(i32 level) { return level == 1 ? 1 : 0; }

void StorePasswordRecord(const PasswordHashRecord& record, char field[UserTextSize]) {
    std::memset(field, 0, UserTextSize);
    EncodePasswordRecord(record, reinterpret_cast<u8*>(field));
}

void MakeUnusablePasswordField(char field[UserTextSize]) {
    PasswordHashRecord none = {};
    StorePasswordRecord(none, field);
}

int ConstantTimeEqual(const void* a, const void* b, size_t size) {
    const volatile u8* x = static_cast<const volatile u8*>(a);
    const volatile u8* y = static_cast<const volatile u8*>(b);
    u8 diff = 0;
    for (size_t i = 0; i < size; ++i)
        diff |= x[i] ^ y[i];
    return diff == 0;
}

int ParseUserFile(const u8* data, size_t size, UserFileContents* out) {
    std::memset(out, 0, sizeof *out);
    if (size < UserFileHeaderSize)
        return 0;
    i32 count = i32(GetU32(data + 4));
    if (count < 0 || count > MaxUsers)
        return 0;
    size_t whole = (size - UserFileHeaderSize) / sizeof(UserEntry);
    int complete = size >= UserFileSize;
    if (whole < size_t(count))
        count = i32(whole);
    for (i32 i = 0; i < count; ++i) {
        // Field by field: the alignment bytes carry nothing and stay zero.
        const u8* record = data + UserFileHeaderSize + i * sizeof(UserEntry);
        UserEntry& entry = out->Entries[i];
        std::memcpy(entry.Login, record, UserTextSize);
        std::memcpy(entry.Password, record + 255, UserTextSize);
        entry.Level = i32(GetU32(record + 512));
        SanitiseEntry(&entry);
    }
    out->Count = count;
    return complete;
}

void FormatUserFile(const UserFileContents& contents, u8 out[UserFileSize]) {
    std::memset(out, 0, UserFileSize);
    PutU32(out, UserFileVersion);
    PutU32(out + 4, u32(contents.Count));
    for (int i = 0; i < MaxUsers; ++i) {
        u8* record = out + UserFileHeaderSize + i * sizeof(UserEntry);
        const UserEntry& entry = contents.Entries[i];
        std::memcpy(record, entry.Login, UserTextSize);
        std::memcpy(record + 255, entry.Password, UserTextSize);
        PutU32(record + 512, u32(entry.Level));
    }
}
