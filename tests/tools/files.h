// Whole-file reads and writes for tests, on both targets. A file that a test reads and that is
// not there fails that test: an empty text must not pass for a file's contents.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The file's bytes; false, failing nothing, when it cannot be opened (a poll for a file that is
// still to come).
inline bool TryReadWholeFile(const std::string& path, std::string* bytes) {
    bytes->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The file's bytes; a file that cannot be read fails the running test and gives "".
inline std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    if (!TryReadWholeFile(path, &bytes)) ADD_FAILURE() << "cannot read " << path;
    return bytes;
}

inline std::vector<unsigned char> ReadWholeFileBytes(const std::string& path) {
    std::string bytes = ReadWholeFile(path);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Writes (replacing) the whole file; a file that cannot be written fails the running test.
inline bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(data, 1, size, f) == size;
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) ADD_FAILURE() << "cannot write " << path;
    return ok;
}

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

#ifdef _WIN32
// A path of the build machine as Wine shows it, on drive Z:.
inline std::string WinePath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}
#endif

#ifdef TORVIK_FIXTURES_DIR
// A committed fixture (tests/fixtures, see its README), as this side of the build reaches it.
inline std::string FixturePath(const char* name) {
    std::string path = std::string(TORVIK_FIXTURES_DIR) + "/" + name;
#ifdef _WIN32
    path = WinePath(path);
#endif
    return path;
}
#endif
