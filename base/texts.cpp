// Texts of the string table.
#include "base/texts.h"

#include <cstdio>

#include "base/app_state.h"

int LoadText(UINT id, char* buffer, int size) {
    if (size <= 0) return 0;
    HMODULE module = AppWindows.ResourceModule ? AppWindows.ResourceModule : GetModuleHandleA(nullptr);
    int length = LoadStringA(module, id, buffer, size);
    if (length <= 0) {
        buffer[0] = '\0';
        return 0;
    }
    return length;
}

int LoadTextOr(UINT id, const char* english, char* buffer, int size) {
    int length = LoadText(id, buffer, size);
    if (length > 0) return length;
    return std::snprintf(buffer, size, "%s", english);
}

SIZE ControlTextSize(HWND control, const char* text, int wrapWidth) {
    SIZE size = {0, 0};
    HDC dc = GetDC(control);
    if (!dc) return size;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    RECT r = {0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
    DrawTextA(dc, text, -1, &r, DT_CALCRECT | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    size.cx = r.right;
    size.cy = r.bottom;
    return size;
}
