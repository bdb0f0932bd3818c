// The station parameter pages of System Setup (Airflow, Profile, TC, Closed loop options):
// trackbars over the hardware settings record and a few settings, reloaded on every showing.
#include "base/settings_store.h"
#include "link/station.h"
#include "resources/setup_ids.h"
#include "setup/setup_pages.h"

namespace {

// The record behind these pages. Tables of TrackbarValue rows tie each slider to a getter and a
// setter of it, and StationPageProc runs every page from its table: ranges at WM_INITDIALOG,
// positions at PSN_SETACTIVE, labels while sliding, and the record written at PSN_APPLY. A further
// slider over the record needs only a row.
typedef HardwareSettingsObject Hw;

// One trackbar over one value: its range, its label format, and the value as whole steps.
struct TrackbarValue {
    int Id;
    // In trackbar steps, not in the unit of the setting.
    i32 Min, Max;
    u32 Scale;
    // Load and Store must be inverse to each other, or a value would drift with each apply. They
    // are plain function pointers, so the lambdas in the tables cannot capture anything.
    i32 (*Load)(const Hw&);
    void (*Store)(Hw&, i32 position);
};

// One station page: its trackbars in the order the record is written, and what the page
// keeps beside the record.
struct StationPage {
    const TrackbarValue* Values;
    int Count;
    // For controls whose values live in AppSettings or the registry. Either pointer may be null.
    void (*LoadExtra)(HWND page);
    void (*ApplyExtra)(HWND page);
};

// Air flows stop at the least a heater may heat in.
#define FRACTION(id, get, set)                                                                   \
    {id, kMinHeatingAirflowPercent, 100, ScalePlain, [](const Hw& h) { return StepsOf(h.get(), 100); },                  \
     [](Hw& h, i32 p) { h.set(p / 100.0f); }}
#define WHOLE(id, lo, hi, get, set)                                                              \
    {id, lo, hi, ScalePlain, [](const Hw& h) { return static_cast<i32>(h.get()); },              \
     [](Hw& h, i32 p) { h.set(p); }}

// ---- Airflow -------------------------------------------------------------------------------

const TrackbarValue kAirflow[] = {
    FRACTION(IDC_AF_TOP_HIGH, GetTopAirflowHigh, SetTopAirflowHigh),
    FRACTION(IDC_AF_TOP_MEDIUM, GetTopAirflowMedium, SetTopAirflowMedium),
    FRACTION(IDC_AF_TOP_LOW, GetTopAirflowLow, SetTopAirflowLow),
    FRACTION(IDC_AF_LARGE, GetLargeBottomAirflow, SetLargeBottomAirflow),
    FRACTION(IDC_AF_SMALL, GetSmallBottomAirflow, SetSmallBottomAirflow),
};

void LoadPuffTime(HWND page) {
    ReadPuffTime();
    SetTrackbarWithLabel(page, IDC_AF_PUFF, static_cast<i32>(AppSettings.PuffTime / 10), ScaleTimesTen);
}

void ApplyPuffTime(HWND page) {
    AppSettings.PuffTime = static_cast<u32>(TrackbarPosition(page, IDC_AF_PUFF)) * 10;
    WriteRegistryValue("PuffTime", &AppSettings.PuffTime, 4);
}

// ---- Profile -------------------------------------------------------------------------------

const TrackbarValue kProfile[] = {
    FRACTION(IDC_PF_LIMIT, GetLimitFactor, SetLimitFactor),
    {IDC_PF_SAMPLES, 0, 20, ScalePlain, [](const Hw& h) { return static_cast<i32>(h.GetSamples()); },
     [](Hw& h, i32 p) { h.SetSamples(static_cast<u8>(p)); }},
    {IDC_PF_BLOWER, 10, 60, ScalePlain, [](const Hw& h) { return static_cast<i32>(h.GetBlowerDelay() / 1000); },
     [](Hw& h, i32 p) { h.SetBlowerDelay(static_cast<u32>(p) * 1000); }},
    {IDC_PF_BYPASS, 5, 20, ScalePlain, [](const Hw& h) { return static_cast<i32>(h.GetBypassDelay() / 1000); },
     [](Hw& h, i32 p) { h.SetBypassDelay(static_cast<u32>(p) * 1000); }},
    WHOLE(IDC_PF_TOP_PREHEAT, 0, 200, GetTopZoneAdjustPreheat, SetTopZoneAdjustPreheat),
    WHOLE(IDC_PF_TOP_SOAK, 0, 200, GetTopZoneAdjustSoak, SetTopZoneAdjustSoak),
    WHOLE(IDC_PF_TOP_RAMP, 0, 200, GetTopZoneAdjustRamp, SetTopZoneAdjustRamp),
    WHOLE(IDC_PF_TOP_REFLOW, 0, 200, GetTopZoneAdjustReflow, SetTopZoneAdjustReflow),
    WHOLE(IDC_PF_LARGE_PREHEAT, -125, 125, GetLargeBottomZoneAdjustPreheat, SetLargeBottomZoneAdjustPreheat),
    WHOLE(IDC_PF_LARGE_SOAK, -125, 125, GetLargeBottomZoneAdjustSoak, SetLargeBottomZoneAdjustSoak),
    WHOLE(IDC_PF_LARGE_RAMP, -125, 125, GetLargeBottomZoneAdjustRamp, SetLargeBottomZoneAdjustRamp),
    WHOLE(IDC_PF_LARGE_REFLOW, -125, 125, GetLargeBottomZoneAdjustReflow, SetLargeBottomZoneAdjustReflow),
    WHOLE(IDC_PF_SMALL_PREHEAT, -125, 125, GetSmallBottomZoneAdjustPreheat, SetSmallBottomZoneAdjustPreheat),
    WHOLE(IDC_PF_SMALL_SOAK, -125, 125, GetSmallBottomZoneAdjustSoak, SetSmallBottomZoneAdjustSoak),
    WHOLE(IDC_PF_SMALL_RAMP, -125, 125, GetSmallBottomZoneAdjustRamp, SetSmallBottomZoneAdjustRamp),
    WHOLE(IDC_PF_SMALL_REFLOW, -125, 125, GetSmallBottomZoneAdjustReflow, SetSmallBottomZoneAdjustReflow),
};

// A flag that was never stored reads as 0, so its box starts unchecked.
u32 ReadFlagSetting(const char* name) {
    u32 value = 0;
    u32 size = 4;
    ReadRegistryValue(name, &value, &size);
    return value;
}

void LoadProfileExtras(HWND page) {
    // The set point comes from AppSettings, while the two check boxes are read from the registry
    // on each showing.
    SetTrackbarWithLabel(page, IDC_PF_SURROUND, static_cast<i32>(AppSettings.PrehSurrSetPoint), ScalePlain);
    CheckRadio(page, IDC_PF_RAW_DATA, ReadFlagSetting("RawData") != 0);
    CheckRadio(page, IDC_PF_TC_CORRECTION, ReadFlagSetting("TCCorrection") != 0);
}

void ApplyProfileExtras(HWND page) {
    // A template without the check boxes reads them unchecked.
    u32 rawData = IsChecked(page, IDC_PF_RAW_DATA) ? 1 : 0;
    u32 tcCorrection = IsChecked(page, IDC_PF_TC_CORRECTION) ? 1 : 0;
    WriteRegistryValue("RawData", &rawData, 4);
    WriteRegistryValue("TCCorrection", &tcCorrection, 4);
    // InitProfileExtras limits this slider to 25 to 350, so the cast to unsigned meets no negative
    // position.
    AppSettings.PrehSurrSetPoint = static_cast<u32>(TrackbarPosition(page, IDC_PF_SURROUND));
    WriteRegistryValue("PrehSurrSetPoint", &AppSettings.PrehSurrSetPoint, 4);
    AppSettings.RawData = rawData;
    AppSettings.TCCorrection = tcCorrection;
}

// ---- TC and Closed loop ------------------------------------------------------------------

#define SHIFT(id, get, set)                                                                      \
    {id, -125, 125, ScaleTenths, [](const Hw& h) { return StepsOf(h.get(), 10); },               \
     [](Hw& h, i32 p) { h.set(p / 10.0f); }}

// Positions are tenths, so -125 to 125 covers -12.5 to 12.5: position -37 is stored as -3.7.
const TrackbarValue kTcShifts[] = {
    SHIFT(IDC_TC_SHIFT1, GetTcShift1, SetTcShift1), SHIFT(IDC_TC_SHIFT2, GetTcShift2, SetTcShift2),
    SHIFT(IDC_TC_SHIFT3, GetTcShift3, SetTcShift3), SHIFT(IDC_TC_SHIFT4, GetTcShift4, SetTcShift4),
    SHIFT(IDC_TC_SHIFT5, GetTcShift5, SetTcShift5), SHIFT(IDC_TC_SHIFT_CJ, GetCjShift, SetCjShift),
};

// Gains are in tenths, 0 to 10.0; integrations are in hundredths, 0 to 2.50. The divisor in Store,
// the factor in Load and the label scale of a row must be changed together.
const TrackbarValue kClosedLoop[] = {
    {IDC_CL_TOP_GAIN, 0, 100, ScaleTenths, [](const Hw& h) { return StepsOf(h.GetTopGain(), 10); },
     [](Hw& h, i32 p) { h.SetTopGain(p / 10.0f); }},
    {IDC_CL_TOP_INTEGRATION, 0, 250, ScaleHundredths, [](const Hw& h) { return StepsOf(h.GetTopIntegration(), 100); },
     [](Hw& h, i32 p) { h.SetTopIntegration(p / 100.0f); }},
    {IDC_CL_BOTTOM_GAIN, 0, 100, ScaleTenths, [](const Hw& h) { return StepsOf(h.GetBottomGain(), 10); },
     [](Hw& h, i32 p) { h.SetBottomGain(p / 10.0f); }},
    {IDC_CL_BOTTOM_INTEGRATION, 0, 250, ScaleHundredths,
     [](const Hw& h) { return StepsOf(h.GetBottomIntegration(), 100); },
     [](Hw& h, i32 p) { h.SetBottomIntegration(p / 100.0f); }},
};

// Works on real arrays only; given a pointer it would yield a wrong count without an error.
#define COUNT_OF(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))

// ScaleOf recognises the Airflow page by the address of this object, so it must be passed on by
// reference and never copied.
const StationPage kAirflowPage = {kAirflow, COUNT_OF(kAirflow), LoadPuffTime, ApplyPuffTime};
const StationPage kProfilePage = {kProfile, COUNT_OF(kProfile), LoadProfileExtras, ApplyProfileExtras};
const StationPage kTcPage = {kTcShifts, COUNT_OF(kTcShifts), nullptr, nullptr};
const StationPage kClosedLoopPage = {kClosedLoop, COUNT_OF(kClosedLoop), nullptr, nullptr};

void RefreshStationPage(HWND page, const StationPage& spec) {
    const Hw& hw = *GetHardwareSettings();
    for (int i = 0; i < spec.Count; ++i)
        SetTrackbarWithLabel(page, spec.Values[i].Id, spec.Values[i].Load(hw), spec.Values[i].Scale);
    if (spec.LoadExtra) spec.LoadExtra(page);
}

void ApplyStationPage(HWND page, const StationPage& spec) {
    // Raised on every apply of a station page, whether or not a slider moved.
    SystemSetupFlags.HardwareSettingsChanged = 1;
    Hw& hw = *GetHardwareSettings();
    // Every position is written back, moved or not. The sliders must therefore have been loaded by
    // RefreshStationPage first, or their starting positions would overwrite the record.
    for (int i = 0; i < spec.Count; ++i) spec.Values[i].Store(hw, TrackbarPosition(page, spec.Values[i].Id));
    if (spec.ApplyExtra) spec.ApplyExtra(page);
}

// The label format of a trackbar of the page; the extras have their own.
u32 ScaleOf(const StationPage& spec, int id) {
    // The puff slider is not in the table because its value is not in the record, so its scale is
    // given here.
    if (id == IDC_AF_PUFF && &spec == &kAirflowPage) return ScaleTimesTen;
    for (int i = 0; i < spec.Count; ++i)
        if (spec.Values[i].Id == id) return spec.Values[i].Scale;
    // Reached by the surround slider of the Profile page, which shows its position unchanged.
    return ScalePlain;
}

INT_PTR StationPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam, const StationPage& spec,
                        void (*init)(HWND)) {
    switch (msg) {
    case WM_INITDIALOG:
        // Ranges are set once, before PSN_SETACTIVE brings the first positions; a trackbar would
        // cut a position outside its current range.
        for (int i = 0; i < spec.Count; ++i)
            InitTrackbar(page, spec.Values[i].Id, spec.Values[i].Min, spec.Values[i].Max);
        if (init) init(page);
        return TRUE;
    case WM_HSCROLL:
        // lParam is null when the scroll comes from a window's own scroll bar, which has no
        // control id to look up.
        if (IsTrackMove(wParam) && lParam) {
            const HWND bar = reinterpret_cast<HWND>(lParam);
            const int id = GetDlgCtrlID(bar);
            MarkPageChanged(page);
            // Only the label follows the slider; the record stays as it is until PSN_APPLY.
            SetTrackbarWithLabel(page, id, TrackbarPosition(page, id), ScaleOf(spec, id));
        }
        return TRUE;
    case WM_NOTIFY:
        switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case PSN_SETACTIVE:
            RefreshStationPage(page, spec);
            // 0 accepts the activation.
            return PageResult(page, 0);
        case PSN_APPLY:
            ApplyStationPage(page, spec);
            return PageResult(page, PSNRET_NOERROR);
        default: break;
        }
        break;
    default: break;
    }
    return FALSE;
}

// In steps of ten, so the stored time runs from 0 to 1000.
void InitAirflowExtras(HWND page) { InitTrackbar(page, IDC_AF_PUFF, 0, 100); }
void InitProfileExtras(HWND page) { InitTrackbar(page, IDC_PF_SURROUND, 25, 350); }

}  // namespace

// These four run the same reload as PSN_SETACTIVE, extras included, so a call replaces slider
// positions not yet applied.
void RefreshAirflowPage(HWND page) { RefreshStationPage(page, kAirflowPage); }
void RefreshProfilePage(HWND page) { RefreshStationPage(page, kProfilePage); }
void RefreshTcShiftPage(HWND page) { RefreshStationPage(page, kTcPage); }
void RefreshClosedLoopPage(HWND page) { RefreshStationPage(page, kClosedLoopPage); }

INT_PTR CALLBACK AirflowPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return StationPageProc(page, msg, wParam, lParam, kAirflowPage, InitAirflowExtras);
}
INT_PTR CALLBACK ProfilePageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return StationPageProc(page, msg, wParam, lParam, kProfilePage, InitProfileExtras);
}
// This page and the next have no controls outside their tables, hence no init for extras.
INT_PTR CALLBACK TcShiftPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return StationPageProc(page, msg, wParam, lParam, kTcPage, nullptr);
}
INT_PTR CALLBACK ClosedLoopPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return StationPageProc(page, msg, wParam, lParam, kClosedLoopPage, nullptr);
}
