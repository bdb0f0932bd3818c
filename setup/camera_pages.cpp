// The Camera page (white balance and aperture for the next camera start) and the two
// calibration-choice pages of System Setup, which only name the procedure to start.
#include "base/settings_store.h"
#include "resources/setup_ids.h"
#include "setup/setup_pages.h"

// The two settings pass through this record: InitCameraPage fills it from the registry,
// CameraPageProc compares clicks with it and moves Aperature along with the slider.
// ApplyCameraPage reads the controls, not the record.
CameraPageStateRecord CameraPageState;

namespace {

// The index is the stored value: 0, 1 or 2. ApplyCameraPage spells out the same mapping, so the
// order must match there.
const int kWhiteBalanceRadios[3] = {IDC_CAM_AUTO, IDC_CAM_INDOOR, IDC_CAM_OUTDOOR};

void ShowAperture(HWND page, i32 position) {
    SetDlgItemTextA(page, IDC_CAM_APERTURE_LABEL, ApertureLabel(position));
}

void InitCameraPage(HWND page) {
    // Set before the read as the fallback when nothing is stored. A stored value above 2 checks no
    // radio.
    CameraPageState.WhiteBalance = 2;
    u32 size = 1;
    ReadRegistryValue("WhiteBalance", &CameraPageState.WhiteBalance, &size);
    for (int i = 0; i < 3; ++i) CheckRadio(page, kWhiteBalanceRadios[i], CameraPageState.WhiteBalance == i);
    CameraPageState.Aperature = 0;
    size = 1;
    ReadRegistryValue("Aperature", &CameraPageState.Aperature, &size);
    // The range goes in before the position, since the trackbar limits a position to its range:
    // the fallback 0 shows as 1.
    InitTrackbar(page, IDC_CAM_APERTURE, 1, 17);
    SendDlgItemMessageA(page, IDC_CAM_APERTURE, TBM_SETPOS, TRUE, CameraPageState.Aperature);
    // The trackbar keeps the stored value inside its range; the label follows the trackbar.
    ShowAperture(page, TrackbarPosition(page, IDC_CAM_APERTURE));
}

void ApplyCameraPage(HWND page) {
    // 2 is also the result when no radio is checked.
    u8 whiteBalance = IsChecked(page, IDC_CAM_AUTO) ? 0 : IsChecked(page, IDC_CAM_INDOOR) ? 1 : 2;
    u8 aperture = static_cast<u8>(TrackbarPosition(page, IDC_CAM_APERTURE));
    WriteRegistryValue("WhiteBalance", &whiteBalance, 1);
    // The value name must stay spelled as InitCameraPage reads it, or the stored setting is lost.
    WriteRegistryValue("Aperature", &aperture, 1);
}

// A calibration radio and the procedure it asks for, in the order the apply reads them (the
// last checked one wins).
struct CalibrationChoice {
    int Radio;
    // Goes to AppState.CalibrationType as it is; 0 is kept for no calibration.
    u32 Type;
};
const CalibrationChoice kCalibrationChoices[] = {
    {IDC_CAL_OPTICAL, 3}, {IDC_CAL_FLOW_PREHEATER, 5}, {IDC_CAL_FLOW_HEAD, 4},
    {IDC_CAL_TEMP_PREHEATER, 7}, {IDC_CAL_TEMP_HEAD, 6}, {IDC_CAL_THERMOCOUPLES, 8},
    {IDC_CAL_ALIGNMENT, 9},
};
const CalibrationChoice kTempCalibrationChoices[] = {
    {IDC_CAL_FLOW_PREHEATER, 5}, {IDC_CAL_FLOW_HEAD, 4}, {IDC_CAL_TEMP_PREHEATER, 7},
    {IDC_CAL_TEMP_HEAD, 6}, {IDC_CAL_THERMOCOUPLES, 8},
};

template <size_t N>
bool IsChoiceRadio(int id, const CalibrationChoice (&choices)[N]) {
    if (id == IDC_CAL_OFF) return true;
    for (const CalibrationChoice& c : choices)
        if (c.Radio == id) return true;
    return false;
}

// Both pages offer a choice and the sheet applies them in page order: only the page the user
// chose on last applies its radios, so opening the other page (its "Off" checked) does not
// undo the choice. While no radio has been clicked, each page applies its own "Off".
template <size_t N>
INT_PTR CalibrationChoiceProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam,
                              const CalibrationChoice (&choices)[N]) {
    switch (msg) {
    case WM_INITDIALOG:
        AppState.CalibrationType = 0;
        CheckRadio(page, IDC_CAL_OFF, true);
        for (const CalibrationChoice& c : choices) CheckRadio(page, c.Radio, false);
        return FALSE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && IsChoiceRadio(LOWORD(wParam), choices))
            SystemSetupFlags.CalibrationChoicePage = page;
        break;
    case WM_NOTIFY:
        switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case PSN_KILLACTIVE:
            AppState.CalibrationType = 0;
            return PageResult(page, FALSE);
        case PSN_APPLY:
            if (SystemSetupFlags.CalibrationChoicePage && SystemSetupFlags.CalibrationChoicePage != page)
                return PageResult(page, PSNRET_NOERROR);
            AppState.CalibrationType = 0;
            for (const CalibrationChoice& c : choices)
                if (IsChecked(page, c.Radio)) AppState.CalibrationType = c.Type;
            return PageResult(page, PSNRET_NOERROR);
        default: break;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK CameraPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: InitCameraPage(page); return TRUE;
    case WM_COMMAND:
        // Only a radio that differs from the record counts as a change: with 1 loaded, clicking
        // the outdoor radio (2) marks the page, clicking the indoor one does not.
        for (int i = 0; i < 3; ++i)
            if (LOWORD(wParam) == kWhiteBalanceRadios[i] && HIWORD(wParam) == BN_CLICKED &&
                CameraPageState.WhiteBalance != i)
                MarkPageChanged(page);
        return TRUE;
    case WM_HSCROLL:
        if (IsTrackMove(wParam) && reinterpret_cast<HWND>(lParam) == GetDlgItem(page, IDC_CAM_APERTURE)) {
            MarkPageChanged(page);
            CameraPageState.Aperature = static_cast<u8>(TrackbarPosition(page, IDC_CAM_APERTURE));
            ShowAperture(page, CameraPageState.Aperature);
        }
        return TRUE;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
            ApplyCameraPage(page);
            return PageResult(page, PSNRET_NOERROR);
        }
        break;
    default: break;
    }
    return FALSE;
}

INT_PTR CALLBACK CalibrationPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CalibrationChoiceProc(page, msg, wParam, lParam, kCalibrationChoices);
}

INT_PTR CALLBACK TempCalibrationPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CalibrationChoiceProc(page, msg, wParam, lParam, kTempCalibrationChoices);
}
