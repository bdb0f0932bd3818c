// The wizards' shared frame: keyboard navigation over tab-order tables and the subclassed
// controls that hand the navigation keys to the active wizard.
#include "process/wizard_frame.h"

#include <commctrl.h>

#include <cstdio>

#include "base/app_state.h"
#include "base/creation.h"
#include "base/settings_store.h"
#include "base/texts.h"
#include "base/process_model.h"

// Routes keyboard and command input to whichever wizard AppState.ActiveWizard names. Subclassed
// controls pass their navigation keys through NavigatingSubclass to the procedure that
// RegisterWizardClass stored in WizardKeyProcs, so a wizard's class must be registered before its
// keys can arrive. HandleNavigationKey and MoveFocus then walk a NavEntry table to move the focus,
// and selections go back to the same procedure as WM_COMMAND. The remaining functions create
// controls and tabs and fill them with texts from the string table.
WizardProc WizardKeyProcs[4];

namespace {

enum : UINT {
    IDS_MILS = 48,
    IDS_MILLIMETERS = 237,
};

// One saved procedure per subclass procedure, taken from the first control it is installed on:
// every control of one class shares the class's procedure.
struct SavedProc {
    // Null marks a free entry; SubclassWizardControl fills the entries from the front.
    WNDPROC Subclass;
    WNDPROC Previous;
};
// One entry for each of the five subclass procedures below. A sixth would find no room, and
// PreviousOf would then give its controls DefWindowProcA.
SavedProc gSaved[5];

WNDPROC PreviousOf(WNDPROC subclass) {
    for (const SavedProc& s : gSaved)
        if (s.Subclass == subclass) return s.Previous;
    return DefWindowProcA;
}

// The cases must match the slots of WizardKeyProcs, because callers pair this window with
// ActiveWizardProc. The handle can still be null, so they test both.
HWND ActiveWizardWindow() {
    switch (AppState.ActiveWizard) {
    case 1: return AppWindows.RunWindowHandle;
    case 2: return AppWindows.SetupWindowHandle;
    case 3: return AppWindows.CalWindowHandle;
    default: return nullptr;
    }
}

// IsWindowVisible is also false when a parent is hidden, so controls inside a hidden group don't
// count as usable.
bool Usable(HWND control) { return control && IsWindowVisible(control) && IsWindowEnabled(control); }

bool IsChecked(HWND control) { return SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Counts rows up to the null Control pointer, not the first null handle, so rows whose controls
// don't exist yet are included.
int RowCount(const NavEntry* table) {
    int n = 0;
    while (table[n].Control) ++n;
    return n;
}

int RowOf(const NavEntry* table, HWND control) {
    // A row whose control has not been created holds a null handle and would otherwise match a
    // null focus.
    if (!control) return -1;
    for (int i = 0; table[i].Control; ++i)
        if (*table[i].Control == control) return i;
    return -1;
}

// Handles the keys a subclassed control passes on; false for the rest.
bool HandOnKey(UINT msg, WPARAM wParam, bool arrows, LRESULT* result) {
    bool handled = wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE ||
                   (arrows && (wParam == VK_UP || wParam == VK_DOWN));
    if (msg == WM_KEYDOWN && handled) {
        WizardProc proc = ActiveWizardProc();
        HWND wizard = ActiveWizardWindow();
        // The key is swallowed even when no wizard is active; only the call is skipped.
        if (proc && wizard) proc(wizard, WM_KEYDOWN, wParam, 0);
        *result = 0;
        return true;
    }
    // TranslateMessage turns Tab, Enter and Escape into the characters 9, 13 and 27 after the
    // key-down. Passed on, they would make a single-line edit beep. Arrow keys produce no WM_CHAR.
    if (msg == WM_CHAR && (wParam == 9 || wParam == 13 || wParam == 27)) {
        *result = 0;
        return true;
    }
    return false;
}

LRESULT NavigatingSubclass(WNDPROC self, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool arrows) {
    // Records focus however it arrives, by mouse as well as by key; the message still goes on to
    // the control.
    if (msg == WM_SETFOCUS) AppWindows.FocusedControl = hwnd;
    LRESULT result = 0;
    if (HandOnKey(msg, wParam, arrows, &result)) return result;
    // WM_GETDLGCODE goes on unchanged: an auto radio finds the radios it checks and clears by
    // their exact dialog code, so one that answers more is neither checked by a click nor
    // cleared by a click on another.
    return CallWindowProcA(PreviousOf(self), hwnd, msg, wParam, lParam);
}

}  // namespace

WizardProc ActiveWizardProc() {
    u32 wizard = AppState.ActiveWizard;
    // The bounds protect the four-entry array: 0 and 4 both give null, and so does a slot no
    // wizard has filled.
    return wizard >= 1 && wizard <= 3 ? WizardKeyProcs[wizard] : nullptr;
}

void SendToActiveWizard(WORD command) {
    WizardProc proc = ActiveWizardProc();
    HWND wizard = ActiveWizardWindow();
    // A direct call, not a posted message: the command has been carried out when this returns.
    if (proc && wizard) proc(wizard, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// A stringId of 0 keeps the current text. The result is EnableWindow's: nonzero when the control
// was disabled before the call.
u32 ShowControl(HWND control, UINT stringId, u32 enable) {
    if (stringId) {
        char text[256];
        LoadText(stringId, text, sizeof text);
        SetWindowTextA(control, text);
    }
    ShowWindow(control, SW_SHOW);
    return EnableWindow(control, enable ? TRUE : FALSE);
}

// Takes the length in mils and converts for display at 0.0254 mm per mil: 500 shows as 500 with
// the mils unit, or as 12.7000 with the millimetre unit.
void ShowLength(HWND control, u32 mils) {
    char unit[64];
    char text[128];
    if (AppSettings.UseEnglishUnits) {
        LoadText(IDS_MILS, unit, sizeof unit);
        snprintf(text, sizeof text, "%d %s", static_cast<int>(mils), unit);
    } else {
        LoadText(IDS_MILLIMETERS, unit, sizeof unit);
        snprintf(text, sizeof text, "%.4f %s", mils * 0.0254, unit);
    }
    SetWindowTextA(control, text);
}

// Enter is handed to the wizard by the subclasses too, but falls to the default case here, so the
// wizard's procedure must deal with it itself.
void HandleNavigationKey(const NavEntry* table, WPARAM key, HWND wizard) {
    if (AppState.ActiveWizard < 1 || AppState.ActiveWizard > 3) return;
    switch (key) {
    case VK_TAB:
        MoveFocus(table, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0);
        return;
    case VK_ESCAPE: {
        WizardProc proc = ActiveWizardProc();
        if (proc) proc(wizard, WM_COMMAND, MAKEWPARAM(CmdCancel, 0), 0);
        return;
    }
    case VK_UP:
    case VK_DOWN: {
        int start = RowOf(table, GetFocus());
        if (start < 0 || table[start].Group < 1) return;
        int count = RowCount(table);
        int step = key == VK_UP ? -1 : 1;
        // Unlike Tab, the arrows stop at the ends of the table. If rows 3, 4 and 5 form a group
        // and 4 is disabled, Down on row 3 selects row 5, and Down on row 5 does nothing.
        for (int i = start + step; i >= 0 && i < count; i += step) {
            const NavEntry& row = table[i];
            if (!Usable(*row.Control) || row.Group != table[start].Group) continue;
            SetFocus(*row.Control);
            // BM_SETCHECK neither clears the other radios nor sends BN_CLICKED, so the old button
            // is cleared by hand and the row's Command is delivered by a direct call.
            SendMessageA(*table[start].Control, BM_SETCHECK, BST_UNCHECKED, 0);
            SendMessageA(*row.Control, BM_SETCHECK, BST_CHECKED, 0);
            if (row.Command >= 1) {
                WizardProc proc = ActiveWizardProc();
                if (proc) proc(wizard, WM_COMMAND, MAKEWPARAM(row.Command, 0), 0);
            }
            return;
        }
        return;
    }
    default:
        return;
    }
}

void MoveFocus(const NavEntry* table, u32 backward) {
    int count = RowCount(table);
    if (count == 0) return;
    HWND focus = GetFocus();
    int candidate = -1;
    if (focus) {
        int start = RowOf(table, focus);
        // With the focus on a control outside the table there is no starting row, so it stays
        // where it is.
        if (start < 0) return;
        i16 group = table[start].Group;
        int i = start;
        for (;;) {
            // Wraps at both ends: with five rows, forward from 4 goes to 0 and backward from 0
            // goes to 4. Arriving back at the start means there is no other stop and ends the
            // loop.
            i = backward ? (i == 0 ? count - 1 : i - 1) : (i + 1 == count ? 0 : i + 1);
            if (i == start) return;
            const NavEntry& row = table[i];
            if (!Usable(*row.Control) || row.Group == -1) continue;
            // A radio group is a single tab stop, so the other rows of the group being left are
            // passed over.
            if (group > 0 && row.Group == group) continue;
            candidate = i;
            break;
        }
        i16 candidateGroup = table[candidate].Group;
        if (candidateGroup > 0) {
            // Entering a radio group lands on its checked button, or on the first row met if none
            // is checked. The scan ends at the first row of another group, so a group's rows must
            // be adjacent in the table.
            for (int j = candidate; j >= 0 && j < count && table[j].Group == candidateGroup;
                 j += backward ? -1 : 1) {
                HWND c = *table[j].Control;
                if (Usable(c) && IsChecked(c)) {
                    candidate = j;
                    break;
                }
            }
        }
    } else {
        // GetFocus is null when no window of this thread has the focus; the first usable row is
        // taken, even one with Group -1.
        for (int i = 0; i < count; ++i)
            if (Usable(*table[i].Control)) {
                candidate = i;
                break;
            }
        if (candidate < 0) return;
    }
    SetFocus(*table[candidate].Control);
}

void SetInitialFocus(const NavEntry* table) {
    int count = RowCount(table);
    int candidate = -1;
    for (int i = 0; i < count; ++i)
        if (Usable(*table[i].Control) && table[i].Group != -1) {
            candidate = i;
            break;
        }
    if (candidate < 0) return;
    // As with Tab, a radio group is entered at its checked button if it has one.
    i16 group = table[candidate].Group;
    if (group > 0)
        for (int j = candidate; j < count && table[j].Group == group; ++j)
            if (IsChecked(*table[j].Control)) {
                candidate = j;
                break;
            }
    SetFocus(*table[candidate].Control);
}

LRESULT CALLBACK WizardEditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The procedure passes its own address because PreviousOf uses it as the key. With arrows
    // false, Up and Down stay with the control, as they do for the up-down and the trackbar.
    return NavigatingSubclass(WizardEditSubclassProc, hwnd, msg, wParam, lParam, false);
}

LRESULT CALLBACK WizardButtonSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return NavigatingSubclass(WizardButtonSubclassProc, hwnd, msg, wParam, lParam, true);
}

LRESULT CALLBACK WizardUpDownSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return NavigatingSubclass(WizardUpDownSubclassProc, hwnd, msg, wParam, lParam, false);
}

LRESULT CALLBACK WizardTrackbarSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return NavigatingSubclass(WizardTrackbarSubclassProc, hwnd, msg, wParam, lParam, false);
}

// Controls placed in a group box send WM_COMMAND to the box, their parent. The listed ids are
// forwarded to the wizard with both parameters unchanged; the rest go to the box's own procedure.
LRESULT CALLBACK WizardGroupSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        WORD id = LOWORD(wParam);
        if ((id >= 3045 && id <= 3049) || id == 3052) {
            WizardProc proc = ActiveWizardProc();
            HWND wizard = ActiveWizardWindow();
            if (proc && wizard) proc(wizard, WM_COMMAND, wParam, lParam);
            return 0;
        }
    }
    return CallWindowProcA(PreviousOf(WizardGroupSubclassProc), hwnd, msg, wParam, lParam);
}

// A procedure must serve one window class only, since one previous procedure is kept for it.
// Installing it twice on a control is harmless to the table: the second call gets the procedure
// itself as previous, but the existing entry is kept, so it can't end up calling itself.
void SubclassWizardControl(HWND control, WNDPROC procedure) {
    if (!control) return;
    WNDPROC previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
    for (SavedProc& s : gSaved) {
        if (s.Subclass == procedure) return;
        if (!s.Subclass) {
            s.Subclass = procedure;
            s.Previous = previous;
            return;
        }
    }
}

HWND CreateWizardControl(HWND parent, const char* className, DWORD style, DWORD exStyle, WORD id, const char* text,
                         const RECT& r, u32 guiFont, WNDPROC subclass) {
    HWND control = CreateWindowExA(exStyle, className, text, WS_CHILD | style, r.left, r.top, r.right, r.bottom, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AppWindows.ResourceModule, nullptr);
    if (!control) return nullptr;
    if (guiFont) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    if (subclass) SubclassWizardControl(control, subclass);
    return control;
}

ProcessStep* WizardTabStep(HWND tabs, i32 position) {
    TCITEMA item = {};
    item.mask = TCIF_PARAM;
    // The message fails for a position without a tab, which gives the null result.
    if (!SendMessageA(tabs, TCM_GETITEMA, position, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<ProcessStep*>(item.lParam);
}

void SetControlTextId(HWND control, u32 id) {
    char text[256];
    LoadText(id, text, sizeof text);
    SetWindowTextA(control, text);
}

void SetWizardTab(HWND tabs, i32 position, ProcessStep* step, u32 insert) {
    char label[256];
    LoadText(step->TabLabelId, label, sizeof label);
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = label;
    // The tab control copies the label but holds just the pointer to the step, so the step must
    // outlive the tab.
    item.lParam = reinterpret_cast<LPARAM>(step);
    SendMessageA(tabs, insert ? TCM_INSERTITEMA : TCM_SETITEMA, position, reinterpret_cast<LPARAM>(&item));
}

u32 WizardChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0; }
void SetWizardChecked(HWND button, u32 on) {
    SendMessageA(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

u32 ConfirmWizardCancel(HWND window) {
    char text[256], caption[64];
    LoadText(71, text, sizeof text);
    LoadText(68, caption, sizeof caption);
    // MessageBoxA returns 0 when the box can't be shown, which counts as No.
    return MessageBoxA(window, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}

// slot indexes WizardKeyProcs and must be 1 to 3 for ActiveWizardProc to find the procedure.
u32 RegisterWizardClass(HINSTANCE instance, const char* className, WNDPROC procedure, u32 slot) {
    WizardKeyProcs[slot] = procedure;
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    return CheckClass(RegisterClassA(&wc), className);
}
