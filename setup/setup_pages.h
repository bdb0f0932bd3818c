// What the System Setup pages share: the page procedures, the trackbar helpers and the page
// protocol with the sheet.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include "base/types.h"
#include "setup/system_setup.h"
#include "setup/trackbar_label.h"

INT_PTR CALLBACK SecurityPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SoftwarePageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LanguagesPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CalibrationPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TestPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AirflowPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProfilePageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CameraPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TcShiftPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TempCalibrationPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ClosedLoopPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// Range min..max (16 bits each, so negative minima travel in two's complement), page size 1.
void InitTrackbar(HWND page, int id, i32 min, i32 max);
// Moves the trackbar and writes the position's label into the control behind it.
void SetTrackbarWithLabel(HWND page, int id, i32 position, u32 scaleCode);
i32 TrackbarPosition(HWND page, int id);

// Enables the sheet's Apply button for this page.
void MarkPageChanged(HWND page);
// The result of a page notification (PSN_KILLACTIVE: 1 keeps the page open).
INT_PTR PageResult(HWND page, LONG_PTR result);
// A trackbar's thumb track or end track; other scroll codes do nothing on the pages.
bool IsTrackMove(WPARAM wParam);
// Text of a control, always terminated within size (empty when the control is missing).
void ReadControlText(HWND page, int id, char* text, int size);
void CheckRadio(HWND page, int id, bool checked);
bool IsChecked(HWND page, int id);

// A message box with a text and a caption from the string table.
int ShowPageBox(HWND owner, UINT textId, UINT captionId, UINT flags);

// Only while the sheet runs: the sheet's user may add or delete users (tests read the rule).
int MayAdministerUsers();

// Reload a station parameter page from the hardware settings record.
void RefreshAirflowPage(HWND page);
void RefreshProfilePage(HWND page);
void RefreshTcShiftPage(HWND page);
void RefreshClosedLoopPage(HWND page);

// The Camera page's own copies of its two settings.
struct CameraPageStateRecord {
    u8 WhiteBalance;
    u8 Aperature;
};
extern CameraPageStateRecord CameraPageState;

// The Test page's poll: tick count, longest tick, the times of the last tick, the divider of
// the analog reads, the raw channels of the last analog read and the "Error" text.
struct TestPollStateRecord {
    u32 TickCount;
    u32 LongestTick;
    u32 TickStart;
    u32 TickEnd;
    u32 TemperatureDivider;
    f32 RawAnalog[16];
    char ErrorText[64];
};
extern TestPollStateRecord TestPollState;

// Switches every valve, pump and heater off and cools both heads with full air: 1, or 0 at
// the first failure (already reported by the call that failed).
u32 TestPageSafeOff();
