// Salted slow one-way hashing of passwords (PBKDF2-HMAC-SHA256 through the system's BCrypt).
#pragma once

#include "base/user_file.h"

// A new record for the password with a fresh random salt. Returns 1, or 0 when the system
// cannot hash (the record is then unusable).
int HashPassword(const char* password, PasswordHashRecord* record);

// 1 when the password gives the record's key. The keys are compared in constant time.
int CheckPasswordRecord(const char* password, const PasswordHashRecord& record);

// 1 when the typed password matches a stored field: a hashed record, or an old clear text
// (compared in constant time over the whole field). An unusable field matches nothing.
int PasswordFieldMatches(const char* password, const char field[UserTextSize]);

// Replaces an old clear text in the field by its hash; a hashed or unusable field stays.
// Returns 0 only when hashing failed; the field is then left as it was.
int HashPasswordField(char field[UserTextSize]);
