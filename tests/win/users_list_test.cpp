// The user list against its real file, the service login against the settings, and login
// verification with hashed and old clear entries.
#include "tests/win/users_support.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/disk_file.h"
#include "base/settings_store.h"
#include "tests/tools/service_provision.h"

namespace {

const char Service2[] = "52917";
const char Service3[] = "7731905";

// Reads four bytes, lowest first, so the checks do not depend on alignment. The caller must make
// sure that at + 3 lies inside the vector.
u32 U32At(const std::vector<u8>& b, size_t at) {
    return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}

// A record holds the login at 0, the password field at 255 and the level at 512. Twenty records of
// 516 bytes after an 8-byte header make the 10328 bytes that the tests expect of a file.
size_t RecordAt(int index) { return UserFileHeaderSize + size_t(index) * 516; }

TEST_F(UsersTest, LoginsAreCheckedExactlyAndGiveTheirLevels) {
    ASSERT_EQ(ProvisionServicePassword(2, Service2), 1);
    ASSERT_EQ(ProvisionServicePassword(3, Service3), 1);
    ASSERT_EQ(AddUser(Entry("op", "Secret1", 0)), 1);
    ASSERT_EQ(AddUser(Entry("eng", "Bench-2", 1)), 1);

    struct Case {
        const char* login;
        const char* password;
        int accepted;
        i32 level;
        const char* current;  // CurrentUserName afterwards
    };
    // The rows run in order and share the current name. A refused list login keeps the name of the
    // last accepted one, as the four refusals after "eng" show. The second "op" row moves the name
    // away from "Qmark", so the last row shows that a refused service login still sets the name,
    // with level 0.
    const Case cases[] = {
        {"op", "Secret1", 1, 0, "op"},
        {"eng", "Bench-2", 1, 1, "eng"},
        {"Op", "Secret1", 0, 0, "eng"},
        {"op", "secret1", 0, 0, "eng"},
        {"op", "Bench-2", 0, 0, "eng"},
        {"op", "", 0, 0, "eng"},
        {"Qmark", Service2, 1, 2, "Qmark"},
        {"Qmark", Service3, 1, 3, "Qmark"},
        {"eng", Service3, 0, 0, "Qmark"},
        {"qmark", Service3, 0, 0, "Qmark"},
        {"op", "Secret1", 1, 0, "op"},
        {"Qmark", "0000000", 0, 0, "Qmark"},  // the name stays, nothing is granted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password);
        // No row expects level 77, so the check on the level proves that VerifyLogin wrote it, on
        // a refusal too.
        UserEntry e = Entry(c.login, c.password, 77);
        EXPECT_EQ(VerifyLogin(e), c.accepted);
        EXPECT_EQ(e.Level, c.level);
        EXPECT_STREQ(CurrentUserName(), c.current);
    }
    // The service passwords live only as salted hashes in the settings.
    u8 stored[PasswordRecordSize + 1];
    // One byte more than a record, so a stored value that is too long would report its size
    // instead of just filling the buffer.
    u32 size = sizeof stored;
    ASSERT_EQ(ReadRegistryValue(ServicePasswordSetting[1], stored, &size), 1);
    EXPECT_EQ(size, PasswordRecordSize);
    EXPECT_FALSE(Contains(std::vector<u8>(stored, stored + size), Service3));
}

const DWORD ToolWaitMs = 120000;

// What one start of the installation tool gave.
struct ToolRun {
    bool Ran = false;       // the tool wrote its line: it ran and chose its own exit code
    bool Hung = false;      // the process did not end within the wait
    DWORD Code = DWORD(-1);
    std::string Output;     // its standard output and error
};

// What a pipe holds now, without waiting for more (a process the writer started may still hold
// the pipe open).
std::string DrainPipe(HANDLE read) {
    std::string text;
    char chunk[512];
    DWORD ready = 0, got = 0;
    while (PeekNamedPipe(read, nullptr, 0, nullptr, &ready, nullptr) && ready &&
           ReadFile(read, chunk, ready < sizeof chunk ? ready : sizeof chunk, &got, nullptr) && got)
        text.append(chunk, got);
    return text;
}

// One start of the installation tool with the text on its standard input. Every way the tool
// ends writes a line (its result, or why it refused), so a start that ends without a word never
// ran the tool: Wine could not bring the process up, whatever exit code it gave.
ToolRun StartServiceTool(const char* args, const char* input) {
    ToolRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0)) {
        ADD_FAILURE() << "no pipe: " << GetLastError();
        return run;
    }
    // Only the child's ends are inherited: a parent end held by the child would keep its input
    // from ending and its output from being read to the end.
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = outWrite;
    std::string command = "\"" + ProgramFile("..\\tvk-service-login.exe") + "\" " + args;
    PROCESS_INFORMATION process = {};
    const bool created = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process) != 0;
    const DWORD startError = GetLastError();
    CloseHandle(inRead);
    CloseHandle(outWrite);
    DWORD written = 0;
    if (created) WriteFile(inWrite, input, DWORD(std::strlen(input)), &written, nullptr);
    CloseHandle(inWrite);
    if (!created) {
        std::fprintf(stderr, "tvk-service-login %s did not start (error %lu)\n", args,
                     static_cast<unsigned long>(startError));
        CloseHandle(outRead);
        return run;
    }
    // A run takes a fraction of a second; the bound is for a tool that hangs, not for a slow start.
    const DWORD begun = GetTickCount();
    const DWORD waited = WaitForSingleObject(process.hProcess, ToolWaitMs);
    if (waited == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &run.Code);
    } else {
        ADD_FAILURE() << "tvk-service-login " << args << " did not end: wait " << waited << " after "
                      << GetTickCount() - begun << " ms";
        run.Hung = true;
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, ToolWaitMs);
    }
    run.Output = DrainPipe(outRead);
    run.Ran = !run.Output.empty();
    std::fprintf(stderr, "tvk-service-login %s: code %lu after %lu ms: %s", args, static_cast<unsigned long>(run.Code),
                 static_cast<unsigned long>(GetTickCount() - begun), run.Ran ? run.Output.c_str() : "no output\n");
    CloseHandle(outRead);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

// The tool's exit code. On a loaded machine Wine sometimes cannot bring a new process up (the
// start fails, or the process ends before the tool ran a line), so such a start is tried again,
// up to three times; a tool that ran gives its own code and is not started again.
DWORD RunServiceTool(const char* args, const char* input) {
    ToolRun run;
    // A process that did not end is a hung tool, not a failed start: it is not started again.
    for (int start = 0; start < 3; ++start) {
        run = StartServiceTool(args, input);
        if (run.Ran || run.Hung) break;
    }
    EXPECT_TRUE(run.Ran) << "tvk-service-login " << args << " did not run";
    return run.Code;
}

TEST_F(UsersTest, InstallationToolProvisionsTheServiceLogin) {
    // The tool answers 2 when it refuses: first for level 4, then for an empty password.
    EXPECT_EQ(RunServiceTool("4", "1234567\n"), 2u);
    EXPECT_EQ(RunServiceTool("2", "\n"), 2u);
    // Ends in both a carriage return and a line feed, and neither may reach the stored password.
    ASSERT_EQ(RunServiceTool("2", "52917\r\n"), 0u);
    UserEntry e = Entry("Qmark", "52917");
    EXPECT_EQ(VerifyLogin(e), 1);
    EXPECT_EQ(e.Level, 2);
    UserEntry three = Entry("Qmark", "52917\r");
    EXPECT_EQ(VerifyLogin(three), 0) << "the line end is not part of the password";

    // The longest password the login dialog takes is stored whole; one character more is
    // refused and leaves the setting as it was, instead of storing a cut password.
    const std::string longest(UserTextChars, '7');
    ASSERT_EQ(RunServiceTool("3", (longest + "\n").c_str()), 0u);
    EXPECT_EQ(RunServiceTool("3", (longest + "7\n").c_str()), 2u);
    EXPECT_EQ(RunServiceTool("3", (longest + "7").c_str()), 2u) << "without a line end";
    // Logging in with the longest password after both refusals shows that they left the stored
    // record alone.
    UserEntry kept = Entry("Qmark", longest.c_str());
    EXPECT_EQ(VerifyLogin(kept), 1);
    EXPECT_EQ(kept.Level, 3);
}

// Keys for a console's input buffer, as typed.
void TypeOnConsole(HANDLE input, const char* text) {
    std::vector<INPUT_RECORD> keys;
    for (const char* c = text; *c; ++c) {
        // Each character becomes a press and a release, so "ab" makes four records.
        for (BOOL down : {TRUE, FALSE}) {
            INPUT_RECORD key = {};
            key.EventType = KEY_EVENT;
            key.Event.KeyEvent.bKeyDown = down;
            key.Event.KeyEvent.wRepeatCount = 1;
            // The low byte of VkKeyScanA is the key code; the high byte holds the shift state and
            // is masked off. The character itself travels in AsciiChar, so capitals still arrive
            // as capitals.
            key.Event.KeyEvent.wVirtualKeyCode = *c == '\r' ? VK_RETURN : VkKeyScanA(*c) & 0xFF;
            key.Event.KeyEvent.uChar.AsciiChar = *c;
            keys.push_back(key);
        }
    }
    DWORD written = 0;
    WriteConsoleInputA(input, keys.data(), DWORD(keys.size()), &written);
}

// What the console's screen shows.
std::string ConsoleScreen(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info))
        return "";
    // One character for each cell of the whole buffer, not just the visible window. Rows follow
    // each other without line breaks.
    std::string screen(size_t(info.dwSize.X) * info.dwSize.Y, ' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterA(output, screen.data(), DWORD(screen.size()), {0, 0}, &read);
    // Cut to the cells actually read, so the blanks put there beforehand are not taken for screen
    // content.
    screen.resize(read);
    return screen;
}

TEST_F(UsersTest, InstallationToolReadsAConsoleWithoutEcho) {
    // A console of its own, as an installer's command window is (whatever Wine attached the
    // test program to goes first).
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    // CONIN$ and CONOUT$ name the attached console itself, even where the standard handles are
    // redirected.
    HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    DWORD before = 0;
    ASSERT_TRUE(GetConsoleMode(input, &before));
    // Echo and line input are forced on, so the later check that echo goes off starts from a known
    // state.
    SetConsoleMode(input, before | ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT);
    // Read back instead of computed, because the final comparison needs the mode that the console
    // really took.
    ASSERT_TRUE(GetConsoleMode(input, &before));

    // Against a plain line read, which this console echoes.
    TypeOnConsole(input, "Shown-31\r");
    char line[64] = "";
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(input, line, sizeof line - 1, &got, nullptr));
    // Shows that echoed text can be found on this screen. Without it, not finding the hidden
    // password would prove nothing.
    ASSERT_NE(ConsoleScreen(output).find("Shown-31"), std::string::npos) << "no echo to compare";

    char password[UserTextChars + 1] = "";
    // -1 stands for a read that has not returned; the wait below ends at the first value that is
    // not negative.
    std::atomic<int> result{-1};
    // ReadPasswordLine blocks until a line arrives, so it runs on its own thread while this one
    // types.
    std::thread reader([&] { result = ReadPasswordLine(input, password); });
    DWORD during = before;
    // The typing has to wait until echo is off; keys sent earlier could reach the screen. After
    // five seconds the loop gives up and the next check reports it.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000 && (during & ENABLE_ECHO_INPUT);
         Sleep(10))
        GetConsoleMode(input, &during);
    EXPECT_EQ(during & ENABLE_ECHO_INPUT, 0u) << "echo on while the password is typed";
    TypeOnConsole(input, "Hidden-77\r");
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000 && result < 0; Sleep(10)) {
    }
    if (result < 0)
        TypeOnConsole(input, "\r");  // lets a lost reader end, so the test fails instead of hanging
    // The thread writes password, so the buffer may be looked at only after the join.
    reader.join();
    EXPECT_EQ(result, PasswordLineRead);
    EXPECT_STREQ(password, "Hidden-77");
    EXPECT_EQ(ConsoleScreen(output).find("Hidden-77"), std::string::npos);
    DWORD after = 0;
    GetConsoleMode(input, &after);
    EXPECT_EQ(after, before) << "the console's mode is restored";
    CloseHandle(input);
    CloseHandle(output);
    FreeConsole();
}

// No service password is provisioned here, so neither a real one nor an empty one may open the
// service login.
TEST_F(UsersTest, ServiceLoginAcceptsNothingWithoutItsSettings) {
    ASSERT_EQ(AddUser(Entry("Qmark", "listed", 1)), 1);
    UserEntry e = Entry("Qmark", Service3);
    EXPECT_EQ(VerifyLogin(e), 0);
    UserEntry empty = Entry("Qmark", "");
    EXPECT_EQ(VerifyLogin(empty), 0);
    // A "Qmark" in the list is an ordinary user.
    UserEntry listed = Entry("Qmark", "listed");
    EXPECT_EQ(VerifyLogin(listed), 1);
    // Level 1 comes from the list entry; a service login would have given 2 or 3.
    EXPECT_EQ(listed.Level, 1);
}

TEST_F(UsersTest, SavedFileHasTheLayoutAndNoClearPassword) {
    ASSERT_EQ(AddUser(Entry("alice", "Wonder-42", 1)), 1);
    ASSERT_EQ(AddUser(Entry("bob", "Builder-7", 0)), 1);
    // The refused entry must not replace the first either: the saved record still has level 1, and
    // Wonder-42 still logs in below.
    EXPECT_EQ(AddUser(Entry("alice", "other", 0)), 0) << "existing login";
    ASSERT_EQ(SaveUserList(), 1);

    std::vector<u8> file = ReadBytes(ProgramFile("Tvk.dat"));
    // The size is the same for two users as for twenty, since unused slots are written too.
    ASSERT_EQ(file.size(), 10328u);
    EXPECT_EQ(U32At(file, 0), 0x10000u);
    EXPECT_EQ(U32At(file, 4), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[RecordAt(0)]), "alice");
    EXPECT_EQ(U32At(file, RecordAt(0) + 512), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[RecordAt(1)]), "bob");
    EXPECT_EQ(U32At(file, RecordAt(1) + 512), 0u);
    for (int i = 0; i < 2; ++i) {
        // The field starts with a zero byte, so read as text it is empty. The tag follows at 1,
        // the iteration count at 8, and salt and key together take 48 bytes from 12.
        const u8* field = &file[RecordAt(i) + 255];
        EXPECT_EQ(field[0], 0);
        // Seven bytes take in the terminator after the six letters, so a longer tag would not
        // match.
        EXPECT_EQ(std::memcmp(field + 1, "PBKDF2", 7), 0);
        EXPECT_EQ(U32At(file, RecordAt(i) + 255 + 8), 100000u);
    }
    // Two users with fresh salts never share a key, even with one password.
    EXPECT_NE(std::memcmp(&file[RecordAt(0) + 255 + 12], &file[RecordAt(1) + 255 + 12], 48), 0);
    EXPECT_FALSE(Contains(file, "Wonder-42"));
    EXPECT_FALSE(Contains(file, "Builder-7"));

    // Loading again drops the list in memory, so the login below is checked against what the file
    // holds.
    LoadUserList();
    ASSERT_EQ(UserCount(), 2);
    UserEntry e = Entry("alice", "Wonder-42");
    EXPECT_EQ(VerifyLogin(e), 1);
    EXPECT_EQ(e.Level, 1);
}

TEST_F(UsersTest, OldClearFileIsHashedOnDiskAtTheFirstGoodLogin) {
    const std::string path = ProgramFile("Tvk.dat");
    const std::vector<u8> old = ClearUserFile({Entry("old", "Plain-1", 1), Entry("idle", "Plain-2", 0)});
    WriteBytes(path, old);
    LoadUserList();
    ASSERT_EQ(UserCount(), 2);
    // Plain-2 is the other user's password, so this also shows that a password counts only for its
    // own entry.
    UserEntry wrong = Entry("old", "Plain-2");
    EXPECT_EQ(VerifyLogin(wrong), 0);
    EXPECT_EQ(ReadBytes(path), old) << "a refused login writes nothing";

    UserEntry e = Entry("old", "Plain-1");
    ASSERT_EQ(VerifyLogin(e), 1);
    EXPECT_EQ(e.Level, 1);
    // On disk at once, every clear entry with it; the rest of the file as it was.
    std::vector<u8> file = ReadBytes(path);
    ASSERT_EQ(file.size(), old.size());
    EXPECT_FALSE(Contains(file, "Plain-1"));
    EXPECT_FALSE(Contains(file, "Plain-2"));
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + UserFileHeaderSize, file.begin()));
    // Only the password fields may differ: all 255 login bytes, those behind the terminator
    // included, and the level must match the old file.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(std::memcmp(&file[RecordAt(i)], &old[RecordAt(i)], 255), 0) << "login " << i;
        EXPECT_EQ(U32At(file, RecordAt(i) + 512), U32At(old, RecordAt(i) + 512)) << "level " << i;
        EXPECT_EQ(ClassifyPasswordField(reinterpret_cast<const char*>(&file[RecordAt(i) + 255])),
                  PasswordHashed);
    }
    // The unused slots from the third record to the end are compared as well, so the rewrite may
    // not tidy them.
    EXPECT_TRUE(std::equal(old.begin() + RecordAt(2), old.end(), file.begin() + RecordAt(2)));

    LoadUserList();
    UserEntry again = Entry("old", "Plain-1");
    EXPECT_EQ(VerifyLogin(again), 1);
    // This user had not logged in before the rewrite; the hash was made from the clear entry when
    // "old" logged in.
    UserEntry idle = Entry("idle", "Plain-2");
    EXPECT_EQ(VerifyLogin(idle), 1);
    EXPECT_EQ(idle.Level, 0);
    EXPECT_EQ(ReadBytes(path), file) << "a hashed list is not written again at each login";
}

// Writes half of what it is asked for, then fails, as a full disk does.
BOOL WINAPI WriteHalfThenFail(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED) {
    // Counts over all calls in the process. An even call writes short and an odd one reports a
    // full disk, so a caller that goes on with the remainder meets the error on its next call.
    static int calls = 0;
    *written = 0;
    if (calls++ % 2 == 1) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    // A request for 10328 bytes writes 5164 and still reports success; only the count in written
    // tells the caller.
    return WriteFile(file, data, size / 2, written, nullptr);
}

// Files that a save left beside the list.
std::vector<std::string> LeftBeside() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(ProgramFile("tvk*.tmp").c_str(), &found);
    // FindFirstFileA gives this handle when nothing matches, so the empty list means that no
    // temporary file was found.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // The first match is already in found when the loop starts, so the test comes after the body.
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

TEST_F(UsersTest, SaveFailingHalfWayLeavesTheOldFileWhole) {
    const std::string path = ProgramFile("Tvk.dat");
    ASSERT_EQ(AddUser(Entry("alice", "Wonder-42", 1)), 1);
    ASSERT_EQ(SaveUserList(), 1);
    const std::vector<u8> saved = ReadBytes(path);
    ASSERT_EQ(saved.size(), 10328u);

    // Saves go through this function pointer, so replacing it makes them fail without filling a
    // real disk.
    DiskWrite = WriteHalfThenFail;
    ASSERT_EQ(AddUser(Entry("bob", "Builder-7", 0)), 1);
    EXPECT_EQ(SaveUserList(), 0);
    // A failed save must leave every old byte in place; bob exists in memory only.
    EXPECT_EQ(ReadBytes(path), saved);
    EXPECT_TRUE(LeftBeside().empty());

    // A clear entry whose hashed save fails still logs in; the file keeps its old bytes, and
    // the next good login writes the list.
    const std::vector<u8> clear = ClearUserFile({Entry("old", "Plain-1", 1)});
    WriteBytes(path, clear);
    LoadUserList();
    UserEntry e = Entry("old", "Plain-1");
    // The login depends on the password alone, so it succeeds even though the hashed list could
    // not be saved.
    EXPECT_EQ(VerifyLogin(e), 1);
    EXPECT_EQ(ReadBytes(path), clear);
    // With the real function back, the next login finds the list still unsaved and writes it.
    DiskWrite = WriteFile;
    UserEntry again = Entry("old", "Plain-1");
    EXPECT_EQ(VerifyLogin(again), 1);
    std::vector<u8> file = ReadBytes(path);
    EXPECT_EQ(file.size(), 10328u);
    EXPECT_FALSE(Contains(file, "Plain-1"));
    EXPECT_TRUE(LeftBeside().empty());
}

TEST_F(UsersTest, TwentyFirstUserIsRefusedAndDeleteMovesLaterEntriesDown) {
    std::vector<UserEntry> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(Entry(("u" + std::to_string(i)).c_str(), "pw", i % 2));
    WriteBytes(ProgramFile("Tvk.dat"), ClearUserFile(twenty));
    LoadUserList();
    ASSERT_EQ(UserCount(), 20);
    // Twenty entries fill the list; the refusal must not push out or overwrite one of them.
    EXPECT_EQ(AddUser(Entry("u20", "pw", 0)), 0);
    EXPECT_EQ(UserCount(), 20);

    WriteBytes(ProgramFile("Tvk.dat"),
               ClearUserFile({Entry("a", "1"), Entry("b", "2", 1), Entry("c", "3")}));
    LoadUserList();
    // With three users the valid indexes are 0 to 2, so 3 and -1 must change nothing.
    DeleteUser(3);
    DeleteUser(-1);
    EXPECT_EQ(UserCount(), 3);
    // Removing "a" moves "b" from 1 to 0 with its level, and "c" from 2 to 1.
    DeleteUser(0);
    ASSERT_EQ(UserCount(), 2);
    EXPECT_STREQ(UserAt(0).Login, "b");
    EXPECT_EQ(UserAt(0).Level, 1);
    EXPECT_STREQ(UserAt(1).Login, "c");
    EXPECT_STREQ(UserAt(2).Login, "") << "out of range reads as no entry";
    ASSERT_EQ(SaveUserList(), 1);
    std::vector<u8> file = ReadBytes(ProgramFile("Tvk.dat"));
    ASSERT_EQ(file.size(), 10328u);
    EXPECT_EQ(U32At(file, 4), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[RecordAt(1)]), "c");
    // The freed slot keeps no copy of the last user.
    EXPECT_TRUE(std::all_of(&file[RecordAt(2)], &file[RecordAt(3)], [](u8 b) { return b == 0; }));
    UserEntry deleted = Entry("a", "1");
    EXPECT_EQ(VerifyLogin(deleted), 0);
}

TEST_F(UsersTest, MalformedFilesGrantNothing) {
    // Count 21 would bring back entries that a delete left behind: the list is empty instead.
    std::vector<u8> image = ClearUserFile({Entry("stale", "pw", 1)});
    // Byte 4 is the low byte of the user count, so the file now claims 21 users where 20 fit.
    image[4] = 21;
    WriteBytes(ProgramFile("Tvk.dat"), image);
    EXPECT_EQ(LoadUserList(), 0);
    EXPECT_EQ(UserCount(), 0);
    UserEntry stale = Entry("stale", "pw");
    EXPECT_EQ(VerifyLogin(stale), 0);

    // A level from the file beyond engineer is an operator; a cut file keeps whole entries.
    image = ClearUserFile({Entry("keep", "pw", 3), Entry("cut", "pw", 1)});
    // The header still counts two users, but the second record ends after 100 of its 516 bytes.
    // The load returns 0 and yet keeps the one whole entry.
    image.resize(RecordAt(1) + 100);
    WriteBytes(ProgramFile("Tvk.dat"), image);
    EXPECT_EQ(LoadUserList(), 0);
    ASSERT_EQ(UserCount(), 1);
    UserEntry keep = Entry("keep", "pw");
    EXPECT_EQ(VerifyLogin(keep), 1);
    // The file said 3, the level of a service login; an entry in the list must not gain that from
    // the file.
    EXPECT_EQ(keep.Level, 0);
}

TEST_F(UsersTest, FilesAreFoundBesideTheProgramWhateverTheCurrentDirectory) {
    ASSERT_EQ(AddUser(Entry("here", "pw-here", 1)), 1);
    ASSERT_EQ(SaveUserList(), 1);
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    ASSERT_TRUE(SetCurrentDirectoryA(temp));
    // Removes any leftover from the temporary directory, so the later check that no file appeared
    // there means something.
    DeleteFileA("Tvk.dat");
    LoadUserList();
    EXPECT_EQ(UserCount(), 1);
    ASSERT_EQ(SaveUserList(), 1);
    EXPECT_EQ(GetFileAttributesA("Tvk.dat"), INVALID_FILE_ATTRIBUTES);
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    SetCurrentDirectoryA(previous);

    // Eight bytes hold "Tvk.dat" with its terminator but no directory in front. The call must
    // return 0 and leave an empty string, not a cut path.
    char small[8];
    EXPECT_EQ(ProgramFilePath("Tvk.dat", small, sizeof small), 0);
    EXPECT_EQ(small[0], 0);
}

// A record of the given iteration count with an arbitrary salt and key.
void PutRecord(std::vector<u8>& image, int index, u32 iterations) {
    PasswordHashRecord record = {};
    record.Iterations = iterations;
    std::memset(record.Salt, 0x5A, sizeof record.Salt);
    std::memset(record.Key, 0xC3, sizeof record.Key);
    // The whole field is cleared first, so nothing of the clear password planted there stays
    // behind the record.
    std::memset(&image[RecordAt(index) + 255], 0, 255);
    EncodePasswordRecord(record, &image[RecordAt(index) + 255]);
}

TEST_F(UsersTest, CraftedFilesMatchNothingAndHangNothing) {
    // One entry whose password field is all zero bytes, and 19 of one name whose records ask
    // for ten million iterations each (about ten seconds a check here).
    std::vector<UserEntry> entries = {Entry("ghost", "", 1)};
    for (int i = 1; i < 20; ++i)
        entries.push_back(Entry("slow", "x", 1));
    std::vector<u8> image = ClearUserFile(entries);
    // Starts at 1 to leave "ghost" with its empty field; the other nineteen get the costly
    // records.
    for (int i = 1; i < 20; ++i)
        PutRecord(image, i, 10000000);
    WriteBytes(ProgramFile("Tvk.dat"), image);
    LoadUserList();
    ASSERT_EQ(UserCount(), 20);

    struct Case {
        const char* login;
        const char* password;
    };
    // An empty password must not match the empty field, and "x" must not match, although the
    // entries were made with it before their fields were replaced.
    for (const Case& c : {Case{"ghost", ""}, Case{"slow", ""}, Case{"slow", "x"}}) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password);
        UserEntry e = Entry(c.login, c.password);
        DWORD start = GetTickCount();
        EXPECT_EQ(VerifyLogin(e), 0);
        // The unsigned difference stays right when the tick count wraps. Two seconds is less than
        // even one of the costly checks would take, so none of them may run.
        EXPECT_LT(GetTickCount() - start, 2000u);
        EXPECT_EQ(e.Level, 0);
    }

    // Added users keep to the list's levels: anything but engineer is an operator.
    struct LevelCase {
        const char* login;
        i32 given, kept;
    };
    // Without the file the load gives an empty list, which makes room after the twenty planted
    // entries.
    DeleteFileA(ProgramFile("Tvk.dat").c_str());
    LoadUserList();
    for (const LevelCase& c : {LevelCase{"lv1", 1, 1}, LevelCase{"lv2", 2, 0},
                               LevelCase{"lv3", 3, 0}, LevelCase{"lvneg", -1, 0}}) {
        SCOPED_TRACE(c.login);
        ASSERT_EQ(AddUser(Entry(c.login, "pw", c.given)), 1);
        // AddUser appends, so the newest entry is the last. Levels 2, 3 and -1 are kept as 0; only
        // 1 stays.
        EXPECT_EQ(UserAt(UserCount() - 1).Level, c.kept);
        UserEntry e = Entry(c.login, "pw");
        ASSERT_EQ(VerifyLogin(e), 1);
        EXPECT_EQ(e.Level, c.kept);
    }
}

TEST_F(UsersTest, ServiceSettingOfAnyOtherSizeGivesNoBoxAndNoServiceLogin) {
    ASSERT_EQ(ProvisionServicePassword(2, Service2), 1);
    std::vector<u8> record(PasswordRecordSize + 1);
    u32 size = u32(record.size());
    ASSERT_EQ(ReadRegistryValue(ServicePasswordSetting[0], record.data(), &size), 1);
    ASSERT_EQ(size, PasswordRecordSize);
    // Cut to the real record, so that the resize in the loop appends zeros right behind it.
    record.resize(size);

    // Nothing at all, one byte on either side of the right size, and far too much.
    for (size_t bytes : {size_t(0), PasswordRecordSize - 1, PasswordRecordSize + 1, size_t(4096)}) {
        SCOPED_TRACE(bytes);
        std::vector<u8> value = record;
        value.resize(bytes, 0);  // a whole record with bytes behind it, or a cut one
        // Each service setting gets the same bytes, so neither level can match through a record
        // left intact.
        for (const char* name : ServicePasswordSetting)
            ASSERT_EQ(WriteRegistryValue(name, value.data(), u32(value.size())), 1);
        // Starts at 1, so the 0 below shows that the login was really tried inside the call that
        // counts boxes.
        int accepted = 1;
        UserEntry e = Entry("Qmark", Service2);
        EXPECT_EQ(BoxesShownDuring([&] { accepted = VerifyLogin(e); }), 0);
        EXPECT_EQ(accepted, 0);
        EXPECT_EQ(e.Level, 0);
        // A station setting that is too long is fatal at startup; a service record of the wrong
        // size must only refuse the login.
        EXPECT_EQ(AppState.FatalError.load(), 0u);
    }
}

}  // namespace
