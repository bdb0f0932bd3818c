// Shared fixture of the users tests: a clean user list, files beside the test program, and the
// service settings removed or provisioned.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "base/program_dir.h"
#include "base/users.h"
#include "tests/tools/files.h"
#include "tests/tools/win/settings_registry.h"

inline std::string ProgramFile(const char* name) {
    char path[MAX_PATH];
    EXPECT_EQ(ProgramFilePath(name, path, sizeof path), 1);
    return path;
}

inline std::vector<u8> ReadBytes(const std::string& path) { return ReadWholeFileBytes(path); }

inline void WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
    ASSERT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
}

inline void RemoveServiceSettings() {
    for (const char* name : ServicePasswordSetting)
        DeleteSetting(name);
}

inline UserEntry Entry(const char* login, const char* password, i32 level = 0) {
    UserEntry e = {};
    std::strncpy(e.Login, login, sizeof e.Login - 1);
    std::strncpy(e.Password, password, sizeof e.Password - 1);
    e.Level = level;
    return e;
}

// A user list file image with the given clear entries (the form older files have).
inline std::vector<u8> ClearUserFile(const std::vector<UserEntry>& entries) {
    UserFileContents contents = {};
    contents.Count = i32(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        contents.Entries[i] = entries[i];
    std::vector<u8> image(UserFileSize);
    FormatUserFile(contents, image.data());
    return image;
}

inline bool Contains(const std::vector<u8>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class UsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppWindows.ResourceModule = GetModuleHandleA(nullptr);
        DeleteFileA(ProgramFile("Tvk.dat").c_str());
        RemoveServiceSettings();
        UserSession.EditRights = 0;
        UserSession.OperatorOnly = 0;
        UserSession.AccessLevel = 0;
        LoadUserList();
        ASSERT_EQ(UserCount(), 0);
    }
    void TearDown() override {
        DeleteFileA(ProgramFile("Tvk.dat").c_str());
        RemoveServiceSettings();
    }
};

// Runs call on this thread while another thread presses every dialog of this thread that shows
// meanwhile (so a box cannot hang the test); 0 when none showed.
template <typename F>
int BoxesShownDuring(F call) {
    struct Watch {
        DWORD thread;
        std::atomic<bool> done{false};
        std::atomic<int> found{0};
        static BOOL CALLBACK Press(HWND window, LPARAM param) {
            char cls[16] = "";
            GetClassNameA(window, cls, sizeof cls);
            if (IsWindowVisible(window) && !std::strcmp(cls, "#32770")) {
                reinterpret_cast<Watch*>(param)->found++;
                PostMessageA(window, WM_COMMAND, IDOK, 0);
            }
            return TRUE;
        }
    } watch;
    watch.thread = GetCurrentThreadId();
    std::thread presser([&watch] {
        while (!watch.done) {
            EnumThreadWindows(watch.thread, Watch::Press, reinterpret_cast<LPARAM>(&watch));
            Sleep(20);
        }
    });
    call();
    watch.done = true;
    presser.join();
    return watch.found;
}
