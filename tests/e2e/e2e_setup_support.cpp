// Process Setup from outside: the Setup window's pages, the station's buttons and the save dialog.
#include "tests/e2e/e2e_setup_support.h"

#include <commctrl.h>

#include <cmath>

#include <gtest/gtest.h>

#include "tests/tools/win/settings_registry.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

// Drives the Setup window through Win32 messages and polls until the program shows the expected
// state. Window lookups go through Find and are made afresh on each call, so no handle is kept
// between pages. StartSetup has to succeed first; after that a test alternates WaitPage with Push,
// Type, HoldAction or Jog, and SaveAs answers the file dialog. Waits that time out record a test
// failure with the current prompt or the open boxes and return false, so callers can chain steps
// and stop at the first that fails.
struct Search {
    int Id;            // -1: any
    const char* Class; // null: any
    // Matches still to pass over; Match counts it down.
    int Nth;
    bool ShownOnly;
    HWND Found;
};

// Returning TRUE goes on to the next window, FALSE ends the enumeration. Nth drops only for
// windows that passed every filter: with Nth 1 the first match lowers it to 0 and is skipped, the
// second is taken.
BOOL CALLBACK Match(HWND hwnd, LPARAM param) {
    Search* s = reinterpret_cast<Search*>(param);
    if (s->Id >= 0 && GetDlgCtrlID(hwnd) != s->Id) return TRUE;
    if (s->Class && ClassOf(hwnd) != s->Class) return TRUE;
    if (s->ShownOnly && !IsShown(hwnd)) return TRUE;
    if (s->Nth-- > 0) return TRUE;
    s->Found = hwnd;
    return FALSE;
}

HWND Find(HWND parent, int id, const char* cls, int nth, bool shownOnly) {
    // EnumChildWindows with a null parent would walk the top-level windows of the desktop, so a
    // missing parent has to end the search here.
    if (!parent) return NULL;
    Search s{id, cls, nth, shownOnly, NULL};
    EnumChildWindows(parent, Match, reinterpret_cast<LPARAM>(&s));
    return s.Found;
}

}  // namespace

bool SetupScenario::StartSetup(u32 manMode, const std::function<bool()>& prepare) {
    auto settings = [&] {
        // ManMode is written before prepare runs, so prepare can still replace it.
        if (!WriteSetting("ManMode", &manMode, sizeof manMode)) return false;
        return !prepare || prepare();
    };
    if (!StartToHomeScreen(settings)) return false;
    Click(Main(), 1001);
    if (!WaitUntil([&] { return Setup() && IsShown(Setup()); }, 10000)) {
        ADD_FAILURE() << "no Setup window; " << DescribeBoxes(Program().Pid());
        return false;
    }
    return WaitPage("Choose the action you would like to perform.");
}

HWND SetupScenario::Setup() { return Find(Main(), -1, "SetupWindowClass", 0, false); }

HWND SetupScenario::SetupControl(int id) {
    // The fallback may return a hidden control, which is why ShownAndEnabled tests visibility
    // again.
    if (HWND shown = Find(Setup(), id, nullptr, 0, true)) return shown;
    return Find(Setup(), id, nullptr, 0, false);
}

// The enumerator serves as the match count, hidden edits included: PcbField is 2, so two edits are
// passed over and the third is returned. SetupEdit must therefore keep its order.
HWND SetupScenario::Field(SetupEdit edit) { return Find(Setup(), -1, "Edit", edit, false); }
std::string SetupScenario::PagePrompt() { return WindowText(Find(Setup(), -1, "Static", 0, false)); }
std::string SetupScenario::PagePrompt2() { return WindowText(Find(Setup(), -1, "Static", 1, false)); }

int SetupScenario::Tab() {
    // Without a Setup window the message goes to a null handle and yields 0, which reads like the
    // first tab; WaitPage compares the prompt as well.
    return static_cast<int>(SendMessageA(Find(Setup(), -1, WC_TABCONTROLA, 0, false), TCM_GETCURSEL, 0, 0));
}

int SetupScenario::TabCount() {
    return static_cast<int>(SendMessageA(Find(Setup(), -1, WC_TABCONTROLA, 0, false), TCM_GETITEMCOUNT, 0, 0));
}

bool SetupScenario::Checked(int id) { return SendMessageA(SetupControl(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool SetupScenario::ShownAndEnabled(int id) {
    HWND c = SetupControl(id);
    return c && IsShown(c) && IsWindowEnabled(c);
}

bool SetupScenario::WaitPage(const std::string& prompt, int tab, DWORD timeoutMs) {
    // Prompt and tab must agree within one poll; a negative tab accepts any.
    bool ok = WaitUntil([&] { return PagePrompt() == prompt && (tab < 0 || Tab() == tab); }, timeoutMs);
    if (!ok)
        ADD_FAILURE() << "page \"" << PagePrompt() << "\" at tab " << Tab() << ", not \"" << prompt << "\" at " << tab
                      << "; " << DescribeBoxes(Program().Pid());
    return ok;
}

bool SetupScenario::Push(int id, DWORD timeoutMs) {
    if (!WaitUntil([&] { return ShownAndEnabled(id); }, timeoutMs)) {
        ADD_FAILURE() << "control " << id << " not shown and enabled at \"" << PagePrompt() << "\"";
        return false;
    }
    // A click on a window that is not active first activates it, as a mouse click would.
    if (GetForegroundWindow() != Main()) {
        SetForegroundWindow(Main());
        WaitUntil([&] { return GetForegroundWindow() == Main(); }, 2000);
    }
    HWND control = SetupControl(id);
    // Posted, not sent: a handler that opens a modal box would hold SendMessage until the box
    // closed. True therefore means only that the click is queued, and the caller waits for its
    // effect.
    PostMessageA(control, BM_CLICK, 0, 0);
    return true;
}

bool SetupScenario::Type(SetupEdit edit, const char* text) {
    HWND field = Field(edit);
    if (!field || !IsShown(field)) {
        ADD_FAILURE() << "edit " << edit << " not shown at \"" << PagePrompt() << "\"";
        return false;
    }
    TypeInto(field, text);
    return WindowText(field) == text;
}

bool SetupScenario::HoldAction(const char* button, double inches, DWORD timeoutMs) {
    if (!SimOk(SimCommand(std::string("press ") + button))) return false;
    // The head must be both near the target and at rest: for 0.0 a standing head at 0.001 passes,
    // at 0.002 it does not.
    bool there = WaitUntil([&] { return std::fabs(Counter() - inches) < 0.0015 && !Moving(); }, timeoutMs);
    // Released even after a timeout, so a failed hold does not leave the button pressed.
    bool stands = ReleaseAndSettle(button);
    if (!there || !stands) ADD_FAILURE() << "head at " << Counter() << ", not " << inches << " at \"" << PagePrompt() << "\"";
    return there && stands;
}

bool SetupScenario::Jog(int id, int times, DWORD timeoutMs) {
    for (int i = 0; i < times; ++i) {
        const std::string mark = "jog " + std::to_string(id) + " " + std::to_string(i);
        // Marked before the press, so that the end of the move it causes falls after the mark.
        SimCommand("mark " + mark);
        if (!Push(id)) return false;
        // The drive takes the step's line at once and the step then runs: it is made when the
        // drive's own motion event says it has ended.
        if (!WaitUntil([&] {
                for (const TranscriptLine& l : TranscriptSince(mark))
                    if (l.Event == "move" && l.What == "end") return true;
                return false;
            }, timeoutMs)) {
            ADD_FAILURE() << "no step on " << id << " at \"" << PagePrompt() << "\"";
            return false;
        }
    }
    return true;
}

void SetupScenario::SetJogDistance(int mils) {
    // The class is given because the id alone does not single out the trackbar. TBM_SETPOS moves
    // the thumb without notifying the parent.
    SendMessageA(Find(Setup(), SetupJogDistance, TRACKBAR_CLASSA, 0, false), TBM_SETPOS, TRUE, mils);
}

bool SetupScenario::WaitFileDialog(UiBox* dialog, DWORD timeoutMs) {
    DWORD pid = Program().Pid();
    bool shown = WaitUntil([&] {
        // A box counts as a file dialog when it has a file name field, whatever its caption;
        // dialog is written only on success.
        for (const UiBox& b : OpenBoxes(pid))
            if (FileNameField(b.Handle)) {
                *dialog = b;
                return true;
            }
        return false;
    }, timeoutMs);
    if (!shown) ADD_FAILURE() << "no file dialog; " << DescribeBoxes(pid);
    return shown;
}

bool SetupScenario::SaveAs(const std::string& path, DWORD timeoutMs) {
    UiBox dialog;
    if (!WaitFileDialog(&dialog, timeoutMs)) return false;
    AcceptFileDialog(dialog.Handle, path);
    // The timeout applies anew here, after the wait for the dialog. If path existed beforehand,
    // only the closing of the dialog is really waited for.
    bool saved = WaitUntil([&] { return FileExists(path) && !IsWindow(dialog.Handle); }, timeoutMs);
    if (!saved) ADD_FAILURE() << "not saved to " << path << "; " << DescribeBoxes(Program().Pid());
    return saved;
}

bool SetupScenario::FinishRemoval(const std::string& path) {
    // The chain stops at the first step that fails, so no button is pressed on a page that was not
    // reached.
    if (!WaitPage("Depress Up Action buttons until reflow head stops at Home.", 10) || !HoldAction("up", 0.0) ||
        !WaitPage("Select Next to release the component.", 11) || !Push(SetupNext) ||
        !WaitPage("Select Finish to save the process.", 12))
        return false;
    EXPECT_EQ(WindowText(SetupControl(SetupNext)), "Finish");
    return SaveAs(path) && WaitSetupClosed() && WaitHomeScreen();
}

bool SetupScenario::WaitSetupClosed(DWORD timeoutMs) {
    // Hidden is enough; the window need not be destroyed.
    bool closed = WaitUntil([&] { return !IsShown(Setup()); }, timeoutMs);
    if (!closed) ADD_FAILURE() << "the wizard did not close; " << DescribeBoxes(Program().Pid());
    return closed;
}

bool DragPanelTrackbar(HWND main, int id, int position) {
    HWND bar = FindControl(Find(main, -1, "CameraClass", 0, false), id, TRACKBAR_CLASSA);
    if (!bar) {
        ADD_FAILURE() << "no trackbar " << id << " on the Vision Control Panel";
        return false;
    }
    SendMessageA(bar, TBM_SETPOS, TRUE, position);
    // Setting the position sends no notification, so the end of the drag is reported to the parent
    // by hand. TB_ENDTRACK carries no position, hence the thumb is moved first for the handler to
    // read from the control.
    SendMessageA(GetParent(bar), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(bar));
    return true;
}
