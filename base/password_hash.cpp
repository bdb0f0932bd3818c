// Password hashing through BCrypt: PBKDF2 with HMAC-SHA256 and a random salt per password.
#include "base/password_hash.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>

namespace {

int DeriveKey(const char* password, const PasswordHashRecord& params, u8 key[PasswordKeySize]) {
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr,
                                    BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0)
        return 0;
    // BCrypt takes the salt through a non-const pointer but does not write it.
    u8 salt[PasswordSaltSize];
    std::memcpy(salt, params.Salt, sizeof salt);
    NTSTATUS status = BCryptDeriveKeyPBKDF2(
        alg, reinterpret_cast<PUCHAR>(const_cast<char*>(password)), ULONG(std::strlen(password)),
        salt, sizeof salt, params.Iterations, key, PasswordKeySize, 0);
    BCryptCloseAlgorithmProvider(alg, 0);
    return status == 0;
}

}  // namespace

int HashPassword(const char* password, PasswordHashRecord* record) {
    std::memset(record, 0, sizeof *record);
    record->Iterations = PasswordIterations;
    if (BCryptGenRandom(nullptr, record->Salt, sizeof record->Salt,
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0 ||
        !DeriveKey(password, *record, record->Key)) {
        std::memset(record, 0, sizeof *record);
        return 0;
    }
    return 1;
}

int CheckPasswordRecord(const char* password, const PasswordHashRecord& record) {
    u8 key[PasswordKeySize];
    if (!DeriveKey(password, record, key))
        return 0;
    int equal = ConstantTimeEqual(key, record.Key, sizeof key);
    SecureZeroMemory(key, sizeof key);
    return equal;
}

int PasswordFieldMatches(const char* password, const char field[UserTextSize]) {
    switch (ClassifyPasswordField(field)) {
    case PasswordHashed: {
        PasswordHashRecord record;
        DecodePasswordRecord(reinterpret_cast<const u8*>(field), UserTextSize, &record);
        return CheckPasswordRecord(password, record);
    }
    case PasswordClear: {
        // Both sides as zero-padded fields, so the comparison always covers the same bytes.
        char typed[UserTextSize] = {};
        char stored[UserTextSize] = {};
        std::strncpy(typed, password, UserTextSize - 1);
        std::strncpy(stored, field, UserTextSize - 1);
        int equal = std::strlen(password) < UserTextSize &&
                    ConstantTimeEqual(typed, stored, UserTextSize);
        SecureZeroMemory(typed, sizeof typed);
        SecureZeroMemory(stored, sizeof stored);
        return equal;
    }
    default:
        return 0;
    }
}

int HashPasswordField(char field[UserTextSize]) {
    if (ClassifyPasswordField(field) != PasswordClear)
        return 1;
    PasswordHashRecord record;
    int hashed = HashPassword(field, &record);
    if (hashed)
        StorePasswordRecord(record, field);
    SecureZeroMemory(&record, sizeof record);
    return hashed;
}
