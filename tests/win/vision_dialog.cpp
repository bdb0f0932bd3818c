// Waiting for a file dialog of this process that is ready to be driven.
#include "tests/win/files_dialog_driver.h"
#include "tests/win/vision_images.h"

HWND WaitForReadyFileDialog(DWORD timeoutMs) {
    DWORD start = GetTickCount();
    HWND dialog = WaitForDialog(timeoutMs);
    if (!dialog) return nullptr;
    auto ready = [&] {
        char caption[128] = "";
        SendMessageTimeoutA(dialog, WM_GETTEXT, sizeof caption, reinterpret_cast<LPARAM>(caption), SMTO_NORMAL, 1000,
                            nullptr);
        HWND name = GetDlgItem(dialog, 0x47c);
        if (!name) name = GetDlgItem(dialog, 0x480);
        return caption[0] && name && IsWindowVisible(name) && IsWindowEnabled(dialog);
    };
    while (!ready()) {
        if (GetTickCount() - start > timeoutMs || !IsWindow(dialog)) return nullptr;
        Sleep(20);
    }
    Sleep(200);   // the dialog fills its folder view after it shows
    return dialog;
}
