// The texts of the System Setup sheet's Security, Airflow and Profile pages, of Curve Options
// and of the Vision Control Panel, as the running program shows them at 1280 x 1024 with the
// prefix's fonts: every text whole, no trackbar over its group's border or with its thumb cut,
// the user list under its headings. A picture of each is kept in the build folder.
#include <gtest/gtest.h>

#include "tests/e2e/screen_checks.h"
#include "tests/e2e/setup_driver.h"

#include <commctrl.h>
#include <prsht.h>

#include "tests/tools/service_provision.h"
#include "tests/tools/win/sim_control.h"

namespace {

// The controls of a window with one of these texts, each once.
void ExpectTextsShow(HWND parent, std::initializer_list<const char*> texts, HFONT font) {
    for (const char* text : texts) {
        HWND control = FindChildByText(parent, "Static", text);
        if (!control) control = FindChildByText(parent, "Button", text);
        ASSERT_NE(control, nullptr) << text;
        EXPECT_EQ(TextCut(control, font), "") << text;
    }
}

// The length of a trackbar's thumb when the trackbar has room for all of it.
const int kThumbLength = 21;

// The thumb of a trackbar of another process, in its client coordinates.
RECT ThumbRect(HWND trackbar) {
    RECT r = {};
    DWORD pid = 0;
    GetWindowThreadProcessId(trackbar, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return r;
    void* remote = VirtualAllocEx(process, nullptr, sizeof r, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 10000, &result);
        SIZE_T moved = 0;
        ReadProcessMemory(process, remote, &r, sizeof r, &moved);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return r;
}

struct ChildList {
    const char* Class;
    std::vector<HWND> Found;
};
BOOL CALLBACK Collect(HWND hwnd, LPARAM p) {
    auto* list = reinterpret_cast<ChildList*>(p);
    if (ClassOf(hwnd) == list->Class && IsWindowVisible(hwnd)) list->Found.push_back(hwnd);
    return TRUE;
}
std::vector<HWND> Children(HWND parent, const char* cls) {
    ChildList list{cls, {}};
    EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&list));
    return list.Found;
}

// The dialog base unit of the template font: the average width of the letters.
int DialogBaseUnitX() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DialogFont());
    SIZE size = {};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return (size.cx / 26 + 1) / 2;
}

}  // namespace

TEST(Screens, SheetPagesCurveOptionsAndVisionPanel) {
    DWORD one = 1;
    ASSERT_TRUE(PrimeSettings("screens_prime") && ProvisionServicePassword(3, "svc-three-333") &&
                WriteSetting("Operator", &one, sizeof one));
    TorvikProgram program("screens_sheet");
    ASSERT_TRUE(WriteUserList(program, "anna", "tulip7", 1));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(LoginAs(program, "Qmark", "svc-three-333")) << DescribeBoxes(program.Pid());
    HWND sheet = OpenSystemSetup(program, 20000);
    ASSERT_NE(sheet, nullptr);

    // Security: each column of the user list starts under its heading (the list's tab stops,
    // 0, 90 and 180 dialog units, against the headings' places).
    HWND security = ShowSheetPage(sheet, 0);
    ASSERT_NE(security, nullptr);
    EXPECT_TRUE(KeepPicture(sheet, "screens_security.bmp"));
    HWND list = FindControl(security, 1279);
    ASSERT_NE(list, nullptr);
    POINT origin = {0, 0};
    ClientToScreen(list, &origin);
    const int tabs[3] = {0, 90, 180};
    const char* headings[3] = {"Login", "Password", "Status"};
    for (int i = 0; i < 3; ++i) {
        HWND heading = FindChildByText(security, "Static", headings[i]);
        ASSERT_NE(heading, nullptr) << headings[i];
        RECT r;
        GetWindowRect(heading, &r);
        // A list item's text starts two pixels into the list's client area.
        const int column = origin.x + 2 + tabs[i] * DialogBaseUnitX() / 4;
        EXPECT_NEAR(r.left, column, 3) << headings[i];
    }

    // Airflow and Profile: every trackbar inside its group, clear of the group's border, and
    // its thumb inside the trackbar.
    for (auto page : {std::pair<int, const char*>{5, "screens_airflow.bmp"}, {6, "screens_profile.bmp"}}) {
        HWND dialog = ShowSheetPage(sheet, page.first);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(KeepPicture(sheet, page.second));
        std::vector<HWND> groups;
        for (HWND b : Children(dialog, "Button"))
            if ((GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) groups.push_back(b);
        for (HWND bar : Children(dialog, TRACKBAR_CLASSA)) {
            RECT r, g = {};
            GetWindowRect(bar, &r);
            const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            HWND group = nullptr;
            for (HWND candidate : groups) {
                GetWindowRect(candidate, &g);
                if (PtInRect(&g, centre)) group = candidate;
            }
            ASSERT_NE(group, nullptr) << page.second << ": trackbar at " << Describe(bar) << " in no group";
            GetWindowRect(group, &g);
            EXPECT_TRUE(r.top > g.top && r.bottom <= g.bottom - 3 && r.left > g.left && r.right < g.right)
                << page.second << ": trackbar at " << Describe(bar) << " over the border of \"" << WindowText(group)
                << "\" at " << Describe(group);
            RECT client, thumb = ThumbRect(bar);
            GetClientRect(bar, &client);
            // A trackbar too low for its thumb shrinks it, or cuts it off below.
            EXPECT_TRUE(thumb.bottom - thumb.top >= kThumbLength && thumb.top >= 0 && thumb.bottom <= client.bottom)
                << page.second << ": thumb " << thumb.top << ".." << thumb.bottom << " of a trackbar " << client.bottom
                << " high, at " << Describe(bar);
        }
    }
    PressSheet(sheet, PSBTN_CANCEL);
    ASSERT_TRUE(WaitGone(sheet, 60000));

    // Curve Options: its labels whole.
    HWND main = program.MainWindow();
    PostMessageA(main, WM_COMMAND, 40046, 0);
    UiBox box;
    ASSERT_TRUE(program.WaitForBox("Curve Options", nullptr, 10000, &box)) << DescribeBoxes(program.Pid());
    ASSERT_TRUE(WaitUntil([&] { return FindChildByText(box.Handle, "Static", "Display &Name:") != nullptr; }, 5000));
    EXPECT_TRUE(KeepPicture(box.Handle, "screens_curve_options.bmp"));
    ExpectTextsShow(box.Handle, {"&Curve:", "Display &Name:", "&Style:", "&Width:", "Color:", "Sample"}, DialogFont());
    Click(box.Handle, IDCANCEL);
    ASSERT_TRUE(WaitGone(box.Handle, 10000));

    // The Vision Control Panel: every text whole.
    PostMessageA(FindControl(main, 1004), BM_CLICK, 0, 0);
    HWND vision = FindWindowExA(main, nullptr, "VisionWindowClass", nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsShown(vision); }, 5000));
    HWND panel = FindWindowExA(vision, nullptr, "CameraClass", nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(KeepPicture(panel, "screens_vision_panel.bmp"));
    ExpectTextsShow(panel, {"Vision Control Panel", "Lighting Control", "Top Lamp", "Bottom Lamp", "Top Light Modulation",
                            "Bottom Lightd Modulation", "Modulation Frequency", "Camera Control", "Focus", "Zoom",
                            "Restore Defaults", "Save Image", "Copy Image"},
                    GuiFont());
    // No two of its texts over one another.
    std::vector<HWND> texts = Children(panel, "Static");
    for (HWND b : Children(panel, "Button"))
        if ((GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX) texts.push_back(b);
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) EXPECT_EQ(Overlap(texts[i], texts[j]), "");
    program.Kill();
}
