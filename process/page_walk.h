// The page engine of the two teaching wizards (Process Setup and Calibration): the walk from tab
// to tab with its self-passing pages, the teach-height prompt, coarse and fine motion, the camera
// and Home pages and the Initialize page. Each wizard drives it through a PageWalkHost: its own
// state record, its window's controls and its own pages. Platform-free.
#pragma once

#include <initializer_list>

#include "base/process_model.h"

// The fields of a teaching wizard's state that the page engine reads and writes; each wizard's
// state record starts with them and adds its own.
struct PageWalkState {
    u32 OnFirstPage;            // 1 while the wizard's first page (its choice or intro) is shown
    i32 CurrentTab;             // index of the current tab of StepTabs
    u32 LastDirectionForward;   // 1 when the last navigation moved forward
    u32 TeachPending;           // 1 while a teach-height prompt waits for the head
    u32 SlideWatch;             // 1 while a camera page reacts to camera-slide changes
    u32 SlideState;             // 0 home, 1 moving, 2 out: what the camera page acts on
    u32 ProfileRunning;         // 1 while Start/Stop stands at Stop
};

// The engine's modes: a navigation by delta tabs, a control of the page, a finished motion.
enum : u32 { WalkNavigation = 0, WalkControlEvent = 1, WalkMotionEvent = 2 };

// The controls both wizard windows have, as the engine names them.
enum class WalkControl : u32 {
    BackButton, NextButton, CancelButton, PromptText, Radio1, Radio2,
    JogTrackbar, JogLabel, UpButton, DownButton, Count
};

// The station's outputs the engine switches itself.
enum : i32 { WalkVP1 = 0, WalkAV1 = 1 };

struct WalkOutputSwitch {
    i32 Output;
    u32 On;
};

// What a wizard gives the engine.
class PageWalkHost {
public:
    virtual ~PageWalkHost() = default;
    virtual PageWalkState& State() = 0;

    // The window: tabs, the page's controls, the buttons pressed by a page.
    virtual u32 TabCount() = 0;
    virtual ProcessStep* TabStep(i32 position) = 0;
    virtual void SelectTab(i32 position) = 0;
    virtual void HidePageControls() = 0;
    virtual void ShowControl(WalkControl control, u32 id, u32 enable) = 0;
    virtual void EnableControl(WalkControl control, u32 enable) = 0;
    virtual void SetChecked(WalkControl control, u32 checked) = 0;
    virtual u32 IsChecked(WalkControl control) = 0;
    virtual void RepaintNow() = 0;
    virtual void SetInitialFocus() = 0;
    virtual void Beep() = 0;
    virtual void SetBusy(u32 on) = 0;
    virtual void PressButton(u32 next) = 0;   // WM_COMMAND 3026 (next) or 3025, outside a walk

    // The station and the motion service.
    virtual void MotionRequest(u32 code, u32 target) = 0;
    virtual void CancelMotion() = 0;
    virtual f32 HeadPosition() = 0;
    virtual u32 IsReflowHeadAt(f32 height) = 0;
    virtual u32 ReadDigitalInput(u32 input, u32* value) = 0;
    virtual void SetMainsSelectInput(u32 value) = 0;
    virtual u32 CameraSlideState() = 0;
    virtual u32 SetOutput(i32 output, u32 on) = 0;
    virtual void Wait(u32 ms) = 0;
    virtual u32 SetAirFlowLevel(u32 zoneMode) = 0;     // 1 ok
    virtual void SetBlowersOn() = 0;
    virtual void ReportError(u32 category, u32 code) = 0;
    virtual void StartProfileRun(ProcessStep* step) = 0;

    // The wizard's pages.
    virtual u32 StoreStep(ProcessStep* step, u32 forward) = 0;
    virtual u32 LoadStep(ProcessStep* step, u32 forward) = 0;
    // The page's answer: 0 the call ends without the focus step, 1 go on, 2 the wizard ends.
    virtual u32 HandlePage(ProcessStep* step, u32 mode) = 0;
    // 0 for a page that passes itself untaught: no teach-height prompt on it.
    virtual u32 PageTeaches(ProcessStep*) { return 1; }
    // A page has been entered and is about to load.
    virtual void PageEntered() {}
    // A walk of self-passing pages failed on its way forward: what Next does with a failure.
    virtual void CloseAfterFailedWalk() = 0;
    // The prompt of the teach-height wait (string id) and its second line.
    virtual void ShowTeachPrompts(ProcessStep* step, u32 forward, u32 prompt) = 0;
    // A prompt set on the page as it stands (the head is going Home).
    virtual void SetPrompt(u32 id) = 0;
    // Coarse motion of the Action buttons with the page's code.
    virtual void CoarseMotion(u32 code) { MotionRequest(code, 0); }
};

class PageWalk {
public:
    explicit PageWalk(PageWalkHost& host) : H(host) {}

    // Moves delta tabs and loads the page (navigation), or tells the current page of a control
    // or of a finished motion. 1 when a store or load failed or the wizard ends.
    u32 Walk(i32 delta, u32 mode);
    // A page presses Next (1) or Back (0) itself. Inside a walk the press is taken by the walk's
    // own loop after the page, so pages that pass by themselves do not nest.
    void PressPageButton(u32 next);
    void Pass() { PressPageButton(H.State().LastDirectionForward); }

    // 1 when the page waits for the head to reach its taught height before it loads; a second
    // call (the head has arrived, or Next or Back was pressed) clears the wait.
    u32 TeachHeightPrompt(ProcessStep* step, u32 forward);

    // Pieces of the pages both wizards have.
    void ShowPageButtons();                 // Back, Next, Cancel; the motion of the page before ends
    void LoadInitializePage();
    // The vacuum pulse, the mains select input and the head's Home check of the first page.
    // mainsFirst: the mains input is read before the head switch (else after it).
    u32 InitializeStation(u32 mainsFirst);
    void WatchSlide(u32 prompt);
    // Camera pages: the slide out (outGoesOn 1) or home (0) lets the operator on; a page whose
    // condition already holds in its direction of travel passes on by itself.
    void CameraSlidePage(u32 outGoesOn);
    // The head Home before Next: passes on when it is there already.
    void HomePage(u32 mode);
    // Fine motion on Up/Down when Radio2 is selected, else coarse motion on the Action buttons;
    // in navigation the load has already asked for the coarse mode.
    void JogModes(u32 fineCode, u32 coarseCode, u32 mode);
    void ShowJogControls(u32 enable);
    void EnableJogControls(u32 enable);
    // The Coarse/Fine radios at Coarse; checkHigh: below 6.5 in the head goes up to it first.
    void ShowCoarseFine(u32 checkHigh, u32 shortCoarse);
    // A profile page's run, once its preheat blowers run: the air flow of the first zone, the
    // blowers marked on, and the heating after their spin-up. 0 when the air flow failed.
    u32 StartProfileRun(ProcessStep* step);
    // Outputs switched in order, stopping at the first failure (already reported); 1 when all did.
    u32 SwitchOutputs(std::initializer_list<WalkOutputSwitch> sequence);

private:
    u32 Once(i32 delta, u32 mode);

    PageWalkHost& H;
    // Depth of Walk calls, and a Next (+1) or Back (-1) pressed by a page inside them.
    u32 Depth = 0;
    i32 Pending = 0;
};

// A wizard's control for the engine's name of it: both windows name these controls alike.
template <class Control>
constexpr Control WizardControlOf(WalkControl c) {
    switch (c) {
    case WalkControl::BackButton: return Control::BackButton;
    case WalkControl::NextButton: return Control::NextButton;
    case WalkControl::CancelButton: return Control::CancelButton;
    case WalkControl::PromptText: return Control::PromptText;
    case WalkControl::Radio1: return Control::Radio1;
    case WalkControl::Radio2: return Control::Radio2;
    case WalkControl::JogTrackbar: return Control::JogTrackbar;
    case WalkControl::JogLabel: return Control::JogLabel;
    case WalkControl::UpButton: return Control::UpButton;
    case WalkControl::DownButton: return Control::DownButton;
    case WalkControl::Count: break;
    }
    return Control::Count;
}

// The part of a PageWalkHost that a wizard's own host (SetupWizardHost, CalWizardHost) answers
// as it is: the window's tabs and controls, the station and the motion service.
template <class Host, class Control>
class WizardPageHost : public PageWalkHost {
public:
    explicit WizardPageHost(Host* (*host)()) : Get(host) {}

    u32 TabCount() override { return Get()->TabCount(); }
    ProcessStep* TabStep(i32 position) override { return Get()->TabStep(position); }
    void SelectTab(i32 position) override { Get()->SelectTab(position); }
    void ShowControl(WalkControl c, u32 id, u32 enable) override { Get()->ShowControl(Of(c), id, enable); }
    void EnableControl(WalkControl c, u32 enable) override { Get()->EnableControl(Of(c), enable); }
    void SetChecked(WalkControl c, u32 checked) override { Get()->SetChecked(Of(c), checked); }
    u32 IsChecked(WalkControl c) override { return Get()->IsChecked(Of(c)); }
    void RepaintNow() override { Get()->RepaintNow(); }
    void SetInitialFocus() override { Get()->SetInitialFocus(); }
    void Beep() override { Get()->Beep(); }
    void SetBusy(u32 on) override { Get()->SetBusy(on); }
    void PressButton(u32 next) override { Get()->PressButton(next); }
    void MotionRequest(u32 code, u32 target) override { Get()->MotionRequest(code, target); }
    void CancelMotion() override { Get()->CancelMotion(); }
    f32 HeadPosition() override { return Get()->HeadPosition(); }
    u32 IsReflowHeadAt(f32 height) override { return Get()->IsReflowHeadAt(height); }
    u32 ReadDigitalInput(u32 input, u32* value) override { return Get()->ReadDigitalInput(input, value); }
    void SetMainsSelectInput(u32 value) override { Get()->SetMainsSelectInput(value); }
    u32 CameraSlideState() override { return Get()->CameraSlideState(); }
    u32 SetOutput(i32 output, u32 on) override { return Get()->SetOutput(output, on); }
    void Wait(u32 ms) override { Get()->Wait(ms); }
    u32 SetAirFlowLevel(u32 zoneMode) override { return Get()->SetAirFlowLevel(zoneMode); }
    void SetBlowersOn() override { Get()->SetBlowersOn(); }
    void ReportError(u32 category, u32 code) override { Get()->ReportError(category, code); }
    void StartProfileRun(ProcessStep* step) override { Get()->StartProfileRun(step); }

protected:
    static constexpr Control Of(WalkControl c) { return WizardControlOf<Control>(c); }
    Host* H() const { return Get(); }

private:
    Host* (*Get)();
};
