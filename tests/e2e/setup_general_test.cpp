// The Security, Software and Languages pages on a station without passwords: users added and
// deleted (saved at once, hashed), the engineer password kept only as a hash, the rules that
// keep somebody able to administer, the software settings with OK and Cancel, and the
// language library that the next start loads.
#include <gtest/gtest.h>

#include <cstring>

#include "base/password_hash.h"
#include "tests/e2e/setup_driver.h"
#include "tests/tools/win/sim_control.h"

#include <prsht.h>

namespace {

const char kPasswordCaption[] = "Password";

// A box of the program with this caption and text; it is answered with button.
bool AnswerBox(TorvikProgram& program, const char* caption, const char* text, int button = IDOK) {
    UiBox box;
    if (!program.WaitForBox(caption, text, 10000, &box)) return false;
    Click(box.Handle, button);
    return WaitGone(box.Handle, 10000);
}

void ClickAndWait(HWND page, int id) {
    SendMessageTimeoutA(GetDlgItem(page, id), BM_CLICK, 0, 0, SMTO_NORMAL, 20000, nullptr);
}

// The user list file's entries as the program wrote it.
bool ReadUsers(TorvikProgram& program, UserFileContents* users, std::string* raw) {
    *raw = ReadWholeFile(program.FilePath("Tvk.dat"));
    return ParseUserFile(reinterpret_cast<const u8*>(raw->data()), raw->size(), users) == 1;
}

std::vector<std::string> ListRows(HWND list) {
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // Wine hands a list box's text to another process as UTF-16 only.
        wchar_t wide[300] = {};
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
        char text[300] = {};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
        rows.push_back(text);
    }
    return rows;
}

// Adds a user through the Security page's Add and dialog 149.
void AddUser(TorvikProgram& program, HWND page, const char* login, const char* password, bool engineer) {
    Click(page, 1281);
    UiBox dialog;
    ASSERT_TRUE(program.WaitForBox("Login and Passworg change", nullptr, 10000, &dialog));
    TypeInto(GetDlgItem(dialog.Handle, 1277), login);
    TypeInto(GetDlgItem(dialog.Handle, 1278), password);
    TypeInto(GetDlgItem(dialog.Handle, 1282), password);
    if (engineer) SendMessageA(GetDlgItem(dialog.Handle, 1285), BM_CLICK, 0, 0);
    Click(dialog.Handle, IDOK);
    ASSERT_TRUE(WaitGone(dialog.Handle, 20000)) << DescribeBoxes(program.Pid());
}

bool EngineerPasswordIs(const char* password) {
    std::string bytes;
    PasswordHashRecord record;
    return ReadSetting("Engineer", &bytes) &&
           DecodePasswordRecord(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), &record) &&
           CheckPasswordRecord(password, record);
}

class General : public ::testing::Test {
protected:
    static void SetUpTestSuite() { primed_ = PrimeSettings("general_prime"); }
    void SetUp() override { ASSERT_TRUE(primed_); }
    static bool primed_;
};
bool General::primed_ = false;

TEST_F(General, SecurityPageKeepsUsersAndPasswordsSafe) {
    // An engineer password left in the clear by an earlier installation.
    char clear[21] = "oldpw";
    ASSERT_TRUE(WriteSetting("Engineer", clear, sizeof clear));
    TorvikProgram program("security");
    ASSERT_TRUE(StartToHome(program)) << DescribeBoxes(program.Pid());
    HWND sheet = OpenSystemSetup(program, 20000);
    ASSERT_NE(sheet, nullptr);
    HWND page = ShowSheetPage(sheet, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(EngineerPasswordIs("oldpw")) << "not rewritten as a hash: " << SettingHex("Engineer");
    EXPECT_EQ(WindowText(GetDlgItem(page, 1066)), "") << "a stored password is shown";

    // Operator mode with nobody who could log in is refused.
    ClickAndWait(page, 1051);
    PostMessageA(sheet, PSM_SETCURSEL, 1, 0);
    ASSERT_TRUE(AnswerBox(program, kPasswordCaption, "You must specify a password to put the system into Operator mode."));
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
    ClickAndWait(page, 1050);

    // A user added is in the file at once, hashed; its row shows no password.
    ASSERT_NO_FATAL_FAILURE(AddUser(program, page, "bert", "k3y!secret", true));
    UserFileContents users;
    std::string raw;
    ASSERT_TRUE(ReadUsers(program, &users, &raw));
    ASSERT_EQ(users.Count, 1);
    EXPECT_STREQ(users.Entries[0].Login, "bert");
    EXPECT_EQ(users.Entries[0].Level, 1);
    EXPECT_EQ(ClassifyPasswordField(users.Entries[0].Password), PasswordHashed);
    EXPECT_EQ(raw.find("k3y!secret"), std::string::npos) << "clear password in the file";
    EXPECT_EQ(ListRows(GetDlgItem(page, 1279)), std::vector<std::string>{"bert\t********\t1"});

    // With a password required, the last engineer cannot be deleted.
    ClickAndWait(page, 1051);
    SendMessageA(GetDlgItem(page, 1279), LB_SETCURSEL, 0, 0);
    Click(page, 1283);
    ASSERT_TRUE(AnswerBox(program, kPasswordCaption,
                          "The last engineer login cannot be deleted while a password is required."));
    ASSERT_TRUE(ReadUsers(program, &users, &raw));
    EXPECT_EQ(users.Count, 1);

    // Without one it can: Cancel in the confirmation keeps the user, OK deletes and saves.
    ClickAndWait(page, 1050);
    ASSERT_NO_FATAL_FAILURE(AddUser(program, page, "carl", "op-pass", false));
    // No row is selected after the refill: Delete does nothing. The click is sent, not posted:
    // a posted click waits behind the selection sent next, and would find the row selected.
    ClickAndWait(page, 1283);
    ASSERT_EQ(DescribeBoxes(program.Pid()).find("Are you sure"), std::string::npos);
    SendMessageA(GetDlgItem(page, 1279), LB_SETCURSEL, 0, 0);
    Click(page, 1283);
    ASSERT_TRUE(AnswerBox(program, kPasswordCaption, "Are you sure you want to Delete?", IDCANCEL));
    ASSERT_TRUE(ReadUsers(program, &users, &raw));
    EXPECT_EQ(users.Count, 2);
    Click(page, 1283);
    UiBox confirm;
    ASSERT_TRUE(program.WaitForBox(kPasswordCaption, "Are you sure you want to Delete?", 10000, &confirm));
    Click(confirm.Handle, IDOK);
    ASSERT_TRUE(WaitGone(confirm.Handle, 10000));
    ASSERT_TRUE(WaitUntil([&] { return ReadUsers(program, &users, &raw) && users.Count == 1; }, 5000));
    EXPECT_STREQ(users.Entries[0].Login, "carl");
    // An operator alone could log in, but nobody could open System Setup again: refused too.
    ClickAndWait(page, 1051);
    PostMessageA(sheet, PSM_SETCURSEL, 1, 0);
    ASSERT_TRUE(AnswerBox(program, kPasswordCaption,
                          "A password can be required only once an engineer login has been added."));
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
    ClickAndWait(page, 1050);
    ASSERT_NO_FATAL_FAILURE(AddUser(program, page, "dora", "eng-pass", true));

    // The two engineer password edits must agree before the page can be left.
    TypeInto(GetDlgItem(page, 1066), "new-one");
    TypeInto(GetDlgItem(page, 1054), "new-two");
    PostMessageA(sheet, PSM_SETCURSEL, 2, 0);
    ASSERT_TRUE(AnswerBox(program, kPasswordCaption, "Passwords do not match.  Please try again."));
    TypeInto(GetDlgItem(page, 1054), "new-one");
    TypeInto(GetDlgItem(page, 1055), "Bench 7");
    ClickAndWait(page, 1051);
    PressSheet(sheet, PSBTN_OK);
    ASSERT_TRUE(WaitGone(sheet, 30000)) << DescribeBoxes(program.Pid());
    EXPECT_EQ(SettingHex("Operator"), "01 00 00 00");
    EXPECT_TRUE(EngineerPasswordIs("new-one")) << SettingHex("Engineer");
    std::string station;
    ASSERT_TRUE(ReadSetting("StationID", &station));
    EXPECT_STREQ(station.c_str(), "Bench 7");

    // Now a password is required, but this session never logged in: it may not change the users.
    sheet = OpenSystemSetup(program, 20000);
    ASSERT_NE(sheet, nullptr);
    page = ShowSheetPage(sheet, 0);
    Click(page, 1281);
    ASSERT_TRUE(AnswerBox(program, kPasswordCaption,
                          "Only a logged-in engineer can add or delete users while a password is required."));
    SendMessageA(GetDlgItem(page, 1279), LB_SETCURSEL, 0, 0);
    Click(page, 1283);
    ASSERT_TRUE(AnswerBox(program, kPasswordCaption,
                          "Only a logged-in engineer can add or delete users while a password is required."));
    ASSERT_TRUE(ReadUsers(program, &users, &raw));
    EXPECT_EQ(users.Count, 2);
    PressSheet(sheet, PSBTN_CANCEL);
    ASSERT_TRUE(WaitGone(sheet, 30000));
    ASSERT_TRUE(ExitFromMenu(program, 30000));
    DWORD zero = 0;
    ASSERT_TRUE(WriteSetting("Operator", &zero, sizeof zero));
}

TEST_F(General, SoftwareAndLanguagesPagesWriteTheirSettingsOnlyOnOk) {
    TorvikProgram program("software");
    ASSERT_TRUE(StartToHome(program)) << DescribeBoxes(program.Pid());
    const std::string before[] = {SettingHex("UseEnglishUnits"), SettingHex("UseCentigrade"),
                                  SettingHex("ActionPromptDelay"), SettingHex("CommPort")};
    // A stored port outside the list selects nothing.
    DWORD outside = 9;
    ASSERT_TRUE(WriteSetting("CommPort", &outside, sizeof outside));

    for (int round = 0; round < 2; ++round) {
        const bool ok = round == 1;
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        HWND sheet = OpenSystemSetup(program, 20000);
        ASSERT_NE(sheet, nullptr);
        HWND page = ShowSheetPage(sheet, 1);
        ASSERT_NE(page, nullptr);
        HWND ports = GetDlgItem(page, 1060);
        EXPECT_EQ(ListRows(ports), (std::vector<std::string>{"Automatic", "COM1 *", "COM2", "COM3", "COM4"}));
        EXPECT_EQ(SendMessageA(ports, LB_GETCURSEL, 0, 0), LB_ERR);

        // "Default" needs an existing file before the page can be left.
        ClickAndWait(page, 1056);
        TypeInto(GetDlgItem(page, 1040), "C:\\nowhere\\none.torvik");
        PostMessageA(sheet, PSM_SETCURSEL, 2, 0);
        ASSERT_TRUE(AnswerBox(program, "Process File", "You must specify a valid filename."));
        ClickAndWait(page, 1057);
        ClickAndWait(page, 1062);
        ClickAndWait(page, 1063);
        ClickAndWait(page, 1263);
        ClickAndWait(page, 1266);
        ASSERT_TRUE(DragTrackbar(page, 1144, 45));
        EXPECT_EQ(WindowText(GetDlgItem(page, 1146)), "45");
        SendMessageA(ports, LB_SETCURSEL, 3, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(1060, LBN_SELCHANGE), reinterpret_cast<LPARAM>(ports));

        HWND languages = ShowSheetPage(sheet, 2);
        ASSERT_NE(languages, nullptr);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(languages, 1289)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(languages, 1291))) << "German offered to an English user";
        EXPECT_TRUE(IsButtonChecked(languages, 1286));
        ClickAndWait(languages, 1289);

        PressSheet(sheet, ok ? PSBTN_OK : PSBTN_CANCEL);
        ASSERT_TRUE(WaitGone(sheet, 30000)) << DescribeBoxes(program.Pid());
        if (!ok) {
            EXPECT_EQ(SettingHex("UseEnglishUnits"), before[0]);
            EXPECT_EQ(SettingHex("UseCentigrade"), before[1]);
            EXPECT_EQ(SettingHex("ActionPromptDelay"), before[2]);
            EXPECT_EQ(SettingHex("CommPort"), "09 00 00 00");
            EXPECT_EQ(SettingHex("Language"), "00 00");
        }
    }
    EXPECT_EQ(SettingHex("ProcessAction"), "01 00 00 00");
    EXPECT_EQ(SettingHex("UseEnglishUnits"), "00 00 00 00");
    EXPECT_EQ(SettingHex("UseCentigrade"), "00 00 00 00");
    EXPECT_EQ(SettingHex("ActionPromptDelay"), "2D 00 00 00");
    EXPECT_EQ(SettingHex("ManMode"), "01 00 00 00");
    EXPECT_EQ(SettingHex("Nitrogen"), "01 00 00 00");
    EXPECT_EQ(SettingHex("CommPort"), "03 00 00 00") << "the port applies from the next start";
    EXPECT_EQ(SettingHex("Language"), "09 00");
    ASSERT_TRUE(ExitFromMenu(program, 30000));

    // The next start takes its texts from the library of the language chosen (a marked copy of
    // the English one here).
    ASSERT_TRUE(WriteMarkedLibrary(program.FilePath("TvkRes409.dll"), program.FilePath("TvkRes009.dll")));
    DWORD com1 = 1;
    ASSERT_TRUE(WriteSetting("CommPort", &com1, sizeof com1));
    ASSERT_TRUE(StartToHome(program)) << DescribeBoxes(program.Pid());
    EXPECT_EQ(WindowText(program.MainWindow()), "Quenmark Torvane-F 2.03.25");

    // A stored language this user cannot choose still shows; "Auto" stores 0.
    ASSERT_TRUE(ExitFromMenu(program, 30000));
    WORD french = 1036;
    ASSERT_TRUE(WriteSetting("Language", &french, sizeof french));
    ASSERT_TRUE(StartToHome(program)) << DescribeBoxes(program.Pid());
    HWND sheet = OpenSystemSetup(program, 20000);
    ASSERT_NE(sheet, nullptr);
    HWND languages = ShowSheetPage(sheet, 2);
    ASSERT_NE(languages, nullptr);
    EXPECT_TRUE(IsButtonChecked(languages, 1290));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(languages, 1290)));
    ClickAndWait(languages, 1286);
    PressSheet(sheet, PSBTN_OK);
    ASSERT_TRUE(WaitGone(sheet, 30000));
    EXPECT_EQ(SettingHex("Language"), "00 00");
    ASSERT_TRUE(ExitFromMenu(program, 30000));
}

}  // namespace
