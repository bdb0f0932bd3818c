// The Vision Control Panel: lamp levels with their blinking modulation, focus and zoom sent
// when the user lets go of a trackbar, the picture saved or copied by the TV-window library,
// and a process step's camera and lamp settings stored and applied.
#include "vision/vision_panel.h"

#include <commctrl.h>

#include <cstring>

#include "base/app_state.h"
#include "base/creation.h"
#include "base/messages.h"
#include "base/texts.h"
#include "link/devices.h"
#include "platform/tvwnd.h"
#include "base/process_model.h"
#include "resources/vision_ids.h"
#include "vision/vision.h"

namespace {

// One timer id serves the start, the tick and WM_CLOSE. The timer runs from WM_CREATE on, whether
// or not a modulation box is checked; the tick itself looks at the boxes.
const UINT_PTR kModulationTimer = 15;
// The camera takes a while to settle after a focus move before it zooms.
const DWORD kFocusToZoomPauseMs = 500;

// Null until CreateVisionPanelControls has stored the window. The value PanelControlCount is no
// index here, so a result of Which has to be tested before it is passed on.
HWND Control(PanelControl c) { return VisionState.PanelControls[c]; }
int Position(PanelControl c) { return static_cast<int>(SendMessageA(Control(c), TBM_GETPOS, 0, 0)); }
// TBM_SETPOS sends no WM_HSCROLL back, so moving a thumb this way changes no lamp and no camera:
// the caller has to send the level itself, as ApplySettings does.
void SetPosition(PanelControl c, int position) { SendMessageA(Control(c), TBM_SETPOS, TRUE, position); }
bool Checked(PanelControl c) { return SendMessageA(Control(c), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// One row per control. TextId 0 means no caption, and Id 0 marks a control whose commands
// OnCommand does not tell apart.
struct ControlSpec {
    PanelControl Which;
    const char* Class;
    DWORD Style;
    int Id;
    UINT TextId;
};

const DWORD kLampTrackbar = TBS_AUTOTICKS | TBS_ENABLESELRANGE;
// Rows are stored by their Which value, not by their place in the table. The creation check walks
// this same table, so a PanelControl without a row would keep a null handle unnoticed.
const ControlSpec kControls[PanelControlCount] = {
    {PanelTitle, "STATIC", SS_CENTER, 0, IDS_VISION_PANEL_TITLE},
    {PanelLightingGroup, "BUTTON", BS_GROUPBOX, 0, IDS_LIGHTING_CONTROL},
    {PanelTopLampText, "STATIC", SS_LEFT, 0, IDS_TOP_LAMP},
    {PanelTopLamp, TRACKBAR_CLASSA, kLampTrackbar, IdTopLamp, 0},
    {PanelBottomLampText, "STATIC", SS_LEFT, 0, IDS_BOTTOM_LAMP},
    {PanelBottomLamp, TRACKBAR_CLASSA, kLampTrackbar, IdBottomLamp, 0},
    {PanelTopModulation, "BUTTON", BS_AUTOCHECKBOX, IdTopModulation, IDS_TOP_MODULATION},
    {PanelBottomModulation, "BUTTON", BS_AUTOCHECKBOX, IdBottomModulation, IDS_BOTTOM_MODULATION},
    {PanelModulationText, "STATIC", SS_LEFT, 0, IDS_MODULATION_FREQUENCY},
    {PanelModulationFrequency, TRACKBAR_CLASSA, kLampTrackbar, IdModulationFrequency, 0},
    {PanelCameraGroup, "BUTTON", BS_GROUPBOX, 0, IDS_CAMERA_CONTROL},
    {PanelFocusText, "STATIC", SS_LEFT, 0, IDS_FOCUS},
    {PanelFocus, TRACKBAR_CLASSA, TBS_NOTICKS, IdFocus, 0},
    {PanelZoomText, "STATIC", SS_LEFT, 0, IDS_ZOOM},
    {PanelZoom, TRACKBAR_CLASSA, TBS_NOTICKS, IdZoom, 0},
    {PanelRestoreDefaults, "BUTTON", BS_PUSHBUTTON, IdRestoreDefaults, IDS_RESTORE_DEFAULTS},
    {PanelSaveImage, "BUTTON", BS_PUSHBUTTON, IdSaveImage, IDS_SAVE_IMAGE},
    {PanelCopyImage, "BUTTON", BS_PUSHBUTTON, IdCopyImage, IDS_COPY_IMAGE},
};

bool IsTrackbar(PanelControl c) {
    return c == PanelTopLamp || c == PanelBottomLamp || c == PanelModulationFrequency || c == PanelFocus ||
           c == PanelZoom;
}

HWND MakeControl(const ControlSpec& spec, PanelRect r, HWND parent) {
    char text[128] = "";
    if (spec.TextId) LoadText(spec.TextId, text, sizeof text);
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of WM_COMMAND's wParam.
    HWND control = CreateWindowExA(0, spec.Class, text, WS_CHILD | WS_VISIBLE | spec.Style, r.X, r.Y, r.Width,
                                   r.Height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.Id)),
                                   AppWindows.ResourceModule, nullptr);
    // A new control draws in the system font until it is told otherwise. Trackbars show no text
    // and are left out.
    if (control && !IsTrackbar(spec.Which))
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return control;
}

// The redraw is held back until the last message, which also puts the thumb at the low end of the
// new range.
void SetRange(PanelControl c, int low, int high, int page) {
    SendMessageA(Control(c), TBM_SETRANGEMIN, FALSE, low);
    SendMessageA(Control(c), TBM_SETRANGEMAX, FALSE, high);
    SendMessageA(Control(c), TBM_SETPAGESIZE, 0, page);
    SendMessageA(Control(c), TBM_SETPOS, TRUE, low);
}

// Room a control keeps beside its text: a check box's mark, a push button's edges.
constexpr int kCheckMarkRoom = 20;
constexpr int kButtonEdges = 8;

// Pixels the present caption takes on one line, plus the room given. It reads the text back from
// the control, so the control must already exist.
int TextNeed(PanelControl c, int room) {
    char text[128] = "";
    GetWindowTextA(Control(c), text, sizeof text);
    return ControlTextSize(Control(c), text).cx + room;
}

PanelRect RectOf(PanelControl c) {
    RECT r;
    GetWindowRect(Control(c), &r);
    // Turns screen coordinates into the parent's client coordinates, the ones MoveWindow expects,
    // so a rectangle from here can go straight to Place. Rectangles of controls with different
    // parents cannot be compared without adding the parent's offset.
    MapWindowPoints(nullptr, GetParent(Control(c)), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Nothing is repainted here. That suits placement during creation; a call on a visible panel would
// also have to invalidate it.
void Place(PanelControl c, PanelRect r) { MoveWindow(Control(c), r.X, r.Y, r.Width, r.Height, FALSE); }

void WrapOntoTwoLines(PanelControl c) {
    SetWindowLongA(Control(c), GWL_STYLE, GetWindowLongA(Control(c), GWL_STYLE) | BS_MULTILINE);
}

// In a panel too narrow for the layout's rectangles (a 5:4 screen leaves it about 125 pixels)
// the texts take the least room that shows them: wider where the panel has room, else on two
// lines, with what lies below them moved down just enough.
void FitPanelTexts(int w, int c, int gw) {
    // Here w is the panel's client width, c the height of a text line and gw the lighting group's
    // client width. Each step starts from the rectangle a control has now, so all controls must
    // have been created and placed before.
    Place(PanelTitle, CentreOnText(RectOf(PanelTitle), TextNeed(PanelTitle, 2), w));

    const PanelRect group = RectOf(PanelLightingGroup);
    const int margin = gw / 16;
    // The lower box's position from the layout is the floor for the upper one. With the upper box
    // at Y 100, 30 high, and the lower at Y 120, the upper is cut to a height of 20.
    const PanelRect bottomBox = RectOf(PanelBottomModulation);
    for (PanelControl box : {PanelTopModulation, PanelBottomModulation}) {
        int lines = 1;
        // The right limit includes group.X because the boxes are measured in the panel's
        // coordinates. The frequency label below is measured within the group, so its limit is gw
        // - margin alone.
        PanelRect r = WidenToText(RectOf(box), TextNeed(box, kCheckMarkRoom), group.X + gw - margin, &lines);
        if (lines == 2) {
            WrapOntoTwoLines(box);
            // The upper box reaches into the lower one: its second line would be painted over.
            if (box == PanelTopModulation && r.Y + r.Height > bottomBox.Y) r.Height = bottomBox.Y - r.Y;
        }
        Place(box, r);
    }

    int lines = 1;
    PanelRect text = WidenToText(RectOf(PanelModulationText), TextNeed(PanelModulationText, 2), gw - margin, &lines);
    if (lines == 2) {
        text.Height = 2 * c;
        PanelRect bar = RectOf(PanelModulationFrequency);
        // Adding group.Y brings the label's bottom into the trackbar's coordinates. With group.Y
        // 60, text.Y 90 and c 13 this is 60 + 90 + 26 = 176: a bar at 170 moves down to 176, one
        // at 180 stays.
        const int below = group.Y + text.Y + text.Height;
        if (bar.Y < below) {
            bar.Y = below;
            Place(PanelModulationFrequency, bar);
        }
    }
    Place(PanelModulationText, text);

    PanelRect save = RectOf(PanelSaveImage), copy = RectOf(PanelCopyImage);
    if (FitButtonPair(&save, &copy, TextNeed(PanelSaveImage, kButtonEdges), TextNeed(PanelCopyImage, kButtonEdges), w) ==
        2) {
        for (PanelControl b : {PanelSaveImage, PanelCopyImage}) WrapOntoTwoLines(b);
        // Both buttons get the same height even if just one caption is too long; with c 13 it is 2
        // * 13 + 8 = 34.
        save.Height = copy.Height = 2 * c + kButtonEdges;
    }
    Place(PanelSaveImage, save);
    Place(PanelCopyImage, copy);
}

// The title, the groups and the buttons first: the rest is placed within the groups' sizes.
u32 CreateVisionPanelControls(HWND panel) {
    RECT rc;
    GetClientRect(panel, &rc);
    const int w = rc.right, h = rc.bottom, c = AppWindows.GuiCharHeight;
    for (const ControlSpec& spec : kControls) {
        PanelControl which = spec.Which;
        if (which == PanelTitle || which == PanelLightingGroup || which == PanelCameraGroup ||
            which == PanelRestoreDefaults || which == PanelSaveImage || which == PanelCopyImage)
            VisionState.PanelControls[which] = MakeControl(spec, PanelOuterRect(which, w, h, c), panel);
    }
    // The inner controls are laid out from these sizes. If a group could not be created its size
    // stays 0, and the check further down ends the creation.
    RECT group = {}, camera = {};
    GetClientRect(Control(PanelLightingGroup), &group);
    GetClientRect(Control(PanelCameraGroup), &camera);
    for (const ControlSpec& spec : kControls) {
        PanelControl which = spec.Which;
        // A handle already stored marks a control of the first pass, so the inner controls'
        // entries must be null when the panel is created.
        if (Control(which)) continue;
        // Controls report to their parent window. A trackbar or button that OnHScroll or OnCommand
        // serves must therefore be a child of the panel, not of a group box.
        HWND parent = panel;
        if (which == PanelFocusText || which == PanelZoomText) parent = Control(PanelCameraGroup);
        else if (InGroupBox(which)) parent = Control(PanelLightingGroup);
        PanelRect r = PanelInnerRect(which, w, h, c, group.right, group.bottom, camera.right, camera.bottom);
        VisionState.PanelControls[which] = MakeControl(spec, r, parent);
    }
    // One missing control fails the whole panel: the 0 becomes -1 in WM_CREATE, and the panel's
    // CreateWindowExA then returns null.
    for (const ControlSpec& spec : kControls)
        if (!CheckWindow(Control(spec.Which), "Vision Control Panel control")) return 0;

    for (PanelControl lamp : {PanelTopLamp, PanelBottomLamp, PanelModulationFrequency}) {
        SetRange(lamp, 0, LampRangeMax, 16);
        SendMessageA(Control(lamp), TBM_SETTICFREQ, 16, 0);
    }
    SetRange(PanelFocus, FocusRangeMin, FocusRangeMax, 32);
    SetRange(PanelZoom, ZoomRangeMin, ZoomRangeMax, 32);
    FitPanelTexts(w, c, group.right);
    return 1;
}

void StartModulationTimer(HWND panel, UINT periodMs) {
    // On the first call there is no timer yet, and KillTimer merely fails. Later calls start a
    // full new period.
    KillTimer(panel, kModulationTimer);
    SetTimer(panel, kModulationTimer, periodMs, nullptr);
}

// The two lamps blink in opposite phases; an unchecked lamp is left as it is.
void OnModulationTick() {
    // Phase 1 darkens the top lamp and lights the bottom one, phase 0 the reverse, so a full blink
    // takes two timer periods. The lit level is read from the trackbar at each tick and follows a
    // moved thumb.
    VisionState.ModulationPhase = 1 - VisionState.ModulationPhase;
    if (Checked(PanelTopModulation))
        SetLampLevel(VisionState.ModulationPhase == 1 ? 0.0f : PanelLampLevel(PanelTopLamp), 1);
    if (Checked(PanelBottomModulation))
        SetLampLevel(VisionState.ModulationPhase == 0 ? 0.0f : PanelLampLevel(PanelBottomLamp), 0);
}

// Gives PanelControlCount for a window that is none of the panel's controls.
PanelControl Which(HWND control) {
    for (int i = 0; i < PanelControlCount; ++i)
        if (VisionState.PanelControls[i] == control) return static_cast<PanelControl>(i);
    return PanelControlCount;
}

void OnHScroll(HWND panel, WPARAM wParam, LPARAM lParam) {
    PanelControl which = Which(reinterpret_cast<HWND>(lParam));
    switch (LOWORD(wParam)) {
    // Only during the drag does the high word hold the position. A thumb at 51 gives 51 / 255 =
    // 0.2; the cast to f32 keeps this from being an integer division. A blinking lamp takes the
    // level at once, even in its dark phase, until the next tick.
    case TB_THUMBTRACK:
        // The lamps follow the drag; focus and zoom wait for the end.
        if (which == PanelTopLamp || which == PanelBottomLamp)
            SetLampLevel(static_cast<f32>(static_cast<i16>(HIWORD(wParam))) / LampRangeMax, which == PanelTopLamp);
        break;
    // Also sent when a key is released or a click beside the thumb ends, so those moves take
    // effect here. The message carries no position, hence the reads from the trackbar.
    case TB_ENDTRACK:
        switch (which) {
        case PanelFocus: SetCameraFocus(static_cast<f32>(Position(PanelFocus))); break;
        case PanelZoom: SetCameraZoom(static_cast<f32>(Position(PanelZoom))); break;
        case PanelTopLamp: SetLampLevel(PanelLampLevel(PanelTopLamp), 1); break;
        case PanelBottomLamp: SetLampLevel(PanelLampLevel(PanelBottomLamp), 0); break;
        case PanelModulationFrequency:
            StartModulationTimer(panel, ModulationPeriodMs(Position(PanelModulationFrequency)));
            break;
        default: break;
        }
        break;
    default: break;
    }
}

// Lamps, modulation, focus, a pause, then zoom: for Restore Defaults and for a step's settings.
void ApplySettings(HWND panel, f32 top, f32 bottom, f32 focus, f32 zoom) {
    // Must come first: a box left checked would let the next tick overwrite the lamp levels set
    // below.
    UncheckModulation();
    SetPosition(PanelTopLamp, LampPosition(top));
    // The level is read back from the trackbar, so the lamp gets exactly what the thumb shows, in
    // steps of the trackbar.
    SetLampLevel(PanelLampLevel(PanelTopLamp), 1);
    SetPosition(PanelBottomLamp, LampPosition(bottom));
    SetLampLevel(PanelLampLevel(PanelBottomLamp), 0);
    SetPosition(PanelModulationFrequency, ModulationDefault);
    StartModulationTimer(panel, ModulationDefaultPeriodMs);
    // The camera gets the position the trackbar shows, so a value from a file that lies
    // outside the camera's range (or is no number) is never sent as it stands.
    SetPosition(PanelFocus, CameraPosition(focus, FocusRangeMin, FocusRangeMax));
    SetCameraFocus(static_cast<f32>(Position(PanelFocus)));
    // This blocks the thread, so for half a second the panel handles no messages, modulation ticks
    // included.
    Sleep(kFocusToZoomPauseMs);
    SetPosition(PanelZoom, CameraPosition(zoom, ZoomRangeMin, ZoomRangeMax));
    SetCameraZoom(static_cast<f32>(Position(PanelZoom)));
}

void SaveImage() {
    char fileName[255] = ".jpg";
    char title[255] = "";
    LoadText(IDS_SAVE_IMAGE_AS, title, sizeof title);
    // The record holds the addresses of the two local buffers, which are valid only until this
    // function returns.
    TvSaveRecord save = {TvPointerWord(fileName), sizeof fileName, TvPointerWord(title),
                         sizeof title, {12, 0, 32, 0, 2, 0}};
    TvWindowQuery(VisionState.TvWindow, TvSavePicture, &save);
}

void CopyImage() {
    // Stays null if the library gives no window; the copy request then goes out with an area of
    // zero size.
    HWND picture = nullptr;
    TvWindowQuery(VisionState.TvWindow, TvPictureWindow, &picture);
    RECT rc = {};
    if (picture) GetClientRect(picture, &rc);
    TvCopyRecord area = {static_cast<TvWord>(rc.left), static_cast<TvWord>(rc.top),
                         static_cast<TvWord>(rc.right - rc.left), static_cast<TvWord>(rc.bottom - rc.top), 0, 0};
    TvWindowSet(VisionState.TvWindow, TvCopyPicture, &area);
}

// A lamp whose blinking is switched off while it is in its dark phase takes its trackbar's
// level again; it would stay dark while the trackbar shows it lit.
void OnModulationBox(HWND box) {
    const PanelControl which = Which(box);
    if (which != PanelTopModulation && which != PanelBottomModulation) return;
    // An automatic check box has already changed its mark when the click arrives, so this reads
    // the new state. A box just checked needs nothing here: the next tick starts the blinking.
    if (Checked(which)) return;
    const bool top = which == PanelTopModulation;
    SetLampLevel(PanelLampLevel(top ? PanelTopLamp : PanelBottomLamp), top ? 1 : 0);
}

void OnCommand(HWND panel, WPARAM wParam, LPARAM lParam) {
    // Runs for a click on any button; OnModulationBox drops those that are not modulation boxes.
    if (HIWORD(wParam) == BN_CLICKED) OnModulationBox(reinterpret_cast<HWND>(lParam));
    switch (LOWORD(wParam)) {
    case IdRestoreDefaults:
        ApplySettings(panel, VisionState.PanelDefaults[DefaultTopLamp], VisionState.PanelDefaults[DefaultBottomLamp],
                      VisionState.PanelDefaults[DefaultFocus], VisionState.PanelDefaults[DefaultZoom]);
        break;
    case IdSaveImage: SaveImage(); break;
    case IdCopyImage: CopyImage(); break;
    default: break;
    }
}

void StoreSettings(ProcessStep* step) {
    if (!step) return;
    // Taken from the trackbar and not from the lamp, so a lamp caught in its dark phase is stored
    // with its lit level. Whether it blinks is not stored.
    step->TopLampLevel = PanelLampLevel(PanelTopLamp);
    step->BottomLampLevel = PanelLampLevel(PanelBottomLamp);
    step->CameraFocus = static_cast<f32>(Position(PanelFocus));
    step->CameraZoom = static_cast<f32>(Position(PanelZoom));
}

void LoadSettings(HWND panel, WPARAM keepAsDefaults, const ProcessStep* step) {
    if (!step) return;
    // A nonzero wParam makes these the values for Restore Defaults too. They are kept as the step
    // has them and limited to the trackbars' ranges when applied.
    if (keepAsDefaults) {
        VisionState.PanelDefaults[DefaultTopLamp] = step->TopLampLevel;
        VisionState.PanelDefaults[DefaultBottomLamp] = step->BottomLampLevel;
        VisionState.PanelDefaults[DefaultFocus] = step->CameraFocus;
        VisionState.PanelDefaults[DefaultZoom] = step->CameraZoom;
    }
    ApplySettings(panel, step->TopLampLevel, step->BottomLampLevel, step->CameraFocus, step->CameraZoom);
    // Comes after the trackbars are set, because the vision window's show handler lights the lamps
    // from their positions.
    if (AppWindows.VisionWindowHandle) ShowWindow(AppWindows.VisionWindowHandle, SW_SHOW);
}

void ShowControls(int how) {
    for (HWND control : VisionState.PanelControls)
        if (control) ShowWindow(control, how);
}

}  // namespace

f32 PanelLampLevel(PanelControl lamp) {
    // A missing trackbar counts as a dark lamp, since the vision window can ask for levels when
    // there is no panel.
    return Control(lamp) ? static_cast<f32>(Position(lamp)) / LampRangeMax : 0.0f;
}

// BM_SETCHECK raises no click, so OnModulationBox does not run and a lamp in its dark phase stays
// dark until the caller sets its level, as ApplySettings and the vision window do.
void UncheckModulation() {
    for (PanelControl box : {PanelTopModulation, PanelBottomModulation})
        if (Control(box)) SendMessageA(Control(box), BM_SETCHECK, BST_UNCHECKED, 0);
}

// WM_COMMAND and WM_CLOSE go on to DefWindowProcA after their own work; for WM_CLOSE that is what
// destroys the window. The two settings messages carry a ProcessStep pointer in lParam, which has
// to stay valid during the call.
LRESULT CALLBACK VisionPanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        if (!CreateVisionPanelControls(hwnd)) return -1;
        StartModulationTimer(hwnd, ModulationDefaultPeriodMs);
        return 0;
    case WM_TIMER:
        if (wParam == kModulationTimer) OnModulationTick();
        return 0;
    case WM_HSCROLL: OnHScroll(hwnd, wParam, lParam); return 0;
    case WM_COMMAND: OnCommand(hwnd, wParam, lParam); break;
    case MsgStoreVisionSettings: StoreSettings(reinterpret_cast<ProcessStep*>(lParam)); return 0;
    case MsgLoadVisionSettings: LoadSettings(hwnd, wParam, reinterpret_cast<const ProcessStep*>(lParam)); return 0;
    case MsgShowPanelControls: ShowControls(SW_SHOW); return 0;
    case MsgHidePanelControls: ShowControls(SW_HIDE); return 0;
    case WM_CLOSE: KillTimer(hwnd, kModulationTimer); break;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
