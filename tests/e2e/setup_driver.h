// Driving the System Setup sheet of a running Torvik.exe from outside: opening it, its tab
// titles, its pages, trackbar moves as a user makes them, and pictures of a window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/user_file.h"
#include "tests/e2e/e2e_program.h"

// Opens the sheet from the home screen's button; the sheet's window, or NULL after timeoutMs.
HWND OpenSystemSetup(TorvikProgram& program, DWORD timeoutMs);
// The titles of the sheet's tabs, read from the program's own memory.
std::vector<std::string> SheetTabTitles(HWND sheet, DWORD pid);
// Shows page index and returns its dialog window (NULL when the sheet has no such page).
HWND ShowSheetPage(HWND sheet, int index);
// Moves a trackbar and tells its page, as a drag that ends at position does.
bool DragTrackbar(HWND page, int id, int position);
int TrackbarPos(HWND page, int id);
bool IsButtonChecked(HWND page, int id);
// The sheet's buttons: PSBTN_OK, PSBTN_CANCEL, PSBTN_APPLYNOW.
void PressSheet(HWND sheet, int button);
// Waits until the window is gone.
bool WaitGone(HWND window, DWORD timeoutMs);
// Saves what the screen shows of the window as a 24-bit BMP file.
bool SaveWindowPicture(HWND window, const std::string& path);
// The service login at the login dialog; false when it does not reach the home screen.
bool LoginAs(TorvikProgram& program, const char* login, const char* password);

// The station's tuning record used by the System Setup scenarios: no blower delay (so the
// loop download does not wait), a top high air flow of 57 %, a TC1 shift of 0.7 degrees.
extern const unsigned char kSetupHardware[32];
std::string HexBytes(const std::string& bytes);
// A first run (default settings), then the record above in the settings and the controller.
bool PrimeSettings(const std::string& scenario);
// Starts the program and waits for the home screen without a box.
bool StartToHome(TorvikProgram& program, DWORD timeoutMs = 90000);
// A setting's bytes as hex ("" when missing).
std::string SettingHex(const char* name);
// The meanings of the requests of one op since a mark.
std::vector<std::string> RequestsSince(const std::string& mark, int op);
// Writes a user list beside the program with one user (an old clear entry, as the program
// still accepts from earlier installations).
bool WriteUserList(TorvikProgram& program, const char* login, const char* password, int level);
