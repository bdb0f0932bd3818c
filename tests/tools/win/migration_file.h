// The one-time migration file, where the program looks for it.
#pragma once

#include <windows.h>

#include <string>

#include "tests/tools/files.h"

inline constexpr char kMigrationFilePath[] = "c:\\winnt\\tvk_migr.ini";

// Writes the migration file (its folder too); a file that cannot be written fails the test.
inline bool WriteMigrationFile(const std::string& text) {
    CreateDirectoryA("c:\\winnt", nullptr);
    return WriteWholeFile(kMigrationFilePath, text);
}

inline bool MigrationFileThere() { return GetFileAttributesA(kMigrationFilePath) != INVALID_FILE_ATTRIBUTES; }

#ifdef TORVIK_FIXTURES_DIR
// Every key with good values (tests/fixtures/migration_full.ini).
inline std::string FullMigration() { return ReadWholeFile(FixturePath("migration_full.ini")); }
#endif
