// Text and overlap checks of another process's windows.
#include "tests/e2e/screen_checks.h"

#include "tests/e2e/setup_driver.h"
#include "tests/tools/win/ui_driver.h"

namespace {

// The text as the control draws it: a single & marks the next letter, && is one &.
std::string Drawn(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone & is dropped and the letter after it kept, so "&Next" gives "Next" and "R&&D"
        // gives "R&D". An & at the very end has nothing to mark and stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

}  // namespace

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
HFONT SystemFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// Made on the first call and shared by later ones, so a caller must not delete it. At 96 dpi the
// height is -MulDiv(8, 96, 72) = -11; the minus sign asks for the height of the characters rather
// than of the whole line cell.
HFONT DialogFont() {
    static HFONT font = [] {
        HDC screen = GetDC(nullptr);
        const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
    }();
    return font;
}

std::string TextCut(HWND control, HFONT font) {
    if (!control) return "no control";
    const std::string text = Drawn(WindowText(control));
    RECT client;
    GetClientRect(control, &client);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    const std::string cls = ClassOf(control);
    int reserve = 0;
    bool wraps = false;
    if (cls == "Button") {
        const LONG type = style & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
            type == BS_3STATE || type == BS_AUTO3STATE)
            reserve = 13 + 4;    // the mark and the gap after it
        else if (type == BS_GROUPBOX)
            reserve = 2 * 7 + 2;
        else
            reserve = 2 * 3;     // a push button's edges
        wraps = (style & BS_MULTILINE) != 0;
    } else if (cls == "Static") {
        const LONG type = style & SS_TYPEMASK;
        // A static with SS_CENTERIMAGE draws on a single line, so it is measured without wrapping
        // even when its alignment would allow it.
        wraps = (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) && !(style & SS_CENTERIMAGE);
    }
    // A radio 100 pixels wide leaves 100 - 17 = 83 for its text.
    const int width = client.right - reserve;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    // DT_CALCRECT draws nothing and resizes this rectangle: a single line pushes its right edge
    // out, wrapped text keeps the width and grows downwards unless one word alone is too wide.
    RECT need = {0, 0, width, 0};
    DrawTextA(dc, text.c_str(), -1, &need, DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // A group box's client height spans the controls it frames, so its caption is judged by width
    // alone.
    const int height = cls == "Button" && (style & BS_TYPEMASK) == BS_GROUPBOX ? need.bottom : client.bottom;
    if (need.right <= width && need.bottom <= height) return "";
    return "\"" + text + "\" needs " + std::to_string(need.right) + "x" + std::to_string(need.bottom) + ", has " +
           std::to_string(width) + "x" + std::to_string(height);
}

std::string Describe(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

std::string Overlap(HWND a, HWND b) {
    RECT ra = {}, rb = {}, both;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    // Windows that merely share an edge do not count: 0..10 and 10..20 have an empty intersection.
    if (!IntersectRect(&both, &ra, &rb)) return "";
    return "\"" + WindowText(a) + "\" at " + Describe(a) + " and \"" + WindowText(b) + "\" at " + Describe(b);
}

bool KeepPicture(HWND window, const char* name) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DWORD_PTR result = 0;
    // A sent message is answered by the window's own thread, so the wait ends once that thread is
    // handling messages again. After 10 seconds the picture is taken regardless.
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path(exe);
    path = path.substr(0, path.find_last_of('\\') + 1) + name;
    return SaveWindowPicture(window, path);
}
