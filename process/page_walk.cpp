// The teaching wizards' page engine: the walk between tabs and the pages both wizards share.
#include "process/page_walk.h"

namespace {
constexpr WalkControl JogControls[] = {WalkControl::JogTrackbar, WalkControl::JogLabel, WalkControl::UpButton,
                                       WalkControl::DownButton};
}  // namespace

void PageWalk::PressPageButton(u32 next) {
    if (Depth) Pending = next ? 1 : -1;
    else H.PressButton(next);
}

u32 PageWalk::Walk(i32 delta, u32 mode) {
    PageWalkState& s = H.State();
    Depth++;
    Pending = 0;
    u32 result = Once(delta, mode);
    // Pages that pass by themselves are walked here, one after another, not by nesting.
    while (Pending && !s.OnFirstPage && !result) {
        const i32 press = Pending;
        Pending = 0;
        // A pass past the first or last tab would load the same page for ever: it stays.
        const i32 target = s.CurrentTab + press;
        if (target < 0 || target >= static_cast<i32>(H.TabCount())) break;
        if (Once(press, WalkNavigation)) {
            // What the Next command does with a failed walk, also when a slide change, a
            // finished motion or another event of the page pressed Next; Back ignores it.
            if (press > 0) H.CloseAfterFailedWalk();
            break;
        }
    }
    Pending = 0;
    Depth--;
    return result;
}

// One step of the walk: navigation or an event, the page's load and its answer.
u32 PageWalk::Once(i32 delta, u32 mode) {
    PageWalkState& s = H.State();
    const i32 tabs = static_cast<i32>(H.TabCount());
    if (tabs <= 0) return 1;
    i32 index = s.CurrentTab;
    if (index < 0 || index >= tabs) index = 0;
    ProcessStep* step = H.TabStep(index);
    if (mode == WalkNavigation) {
        if (s.TeachPending) {
            H.CancelMotion();
            if (s.LastDirectionForward) index -= delta;
        }
        s.LastDirectionForward = delta >= 0 ? 1 : 0;
        if (!H.StoreStep(step, s.LastDirectionForward)) return 1;
        index += delta;
        if (index < 0) index = 0;
        if (index > tabs - 1) index = tabs - 1;
    }
    const u32 forward = s.LastDirectionForward;
    if (mode == WalkNavigation || (mode == WalkMotionEvent && s.TeachPending)) {
        s.CurrentTab = index;
        step = H.TabStep(index);
        H.SelectTab(index);
        H.HidePageControls();
        s.TeachPending = H.PageTeaches(step) ? TeachHeightPrompt(step, forward) : 0;
        if (s.TeachPending) return 0;
        H.PageEntered();
        if (!H.LoadStep(step, forward)) return 1;
    }
    const u32 handled = H.HandlePage(step, mode);
    if (handled == 0) return 0;
    if (handled == 2) return 1;
    H.SetInitialFocus();
    return 0;
}

u32 PageWalk::TeachHeightPrompt(ProcessStep* step, u32 forward) {
    PageWalkState& s = H.State();
    if (s.TeachPending) {
        s.TeachPending = 0;
        return 0;
    }
    const f32 height = step->TaughtHeight;
    // Below 0 is no taught height, and a height from a file that no request can carry (16 bits
    // of mils) is not taught either.
    if (!FiniteInRange(height, 0.0f, 65.535f) || H.IsReflowHeadAt(height)) return 0;
    // Forward, a page without a taught height loads where the head is; backward it goes Home.
    if (forward && height == 0.0f) return 0;
    H.MotionRequest(1, static_cast<u32>(height * 1000.0f) & 0xFFFF);
    H.ShowTeachPrompts(step, forward, height == 0.0f ? 43 : 145);
    H.ShowControl(WalkControl::BackButton, 0, 0);
    H.ShowControl(WalkControl::CancelButton, 0, 1);
    H.ShowControl(WalkControl::NextButton, 0, 1);
    return 1;
}

void PageWalk::ShowPageButtons() {
    H.ShowControl(WalkControl::BackButton, 0, 1);
    H.ShowControl(WalkControl::NextButton, 65, 1);
    H.ShowControl(WalkControl::CancelButton, 0, 1);
    H.CancelMotion();
}

void PageWalk::LoadInitializePage() {
    H.ShowControl(WalkControl::PromptText, 128, 1);
    H.EnableControl(WalkControl::BackButton, 0);
    H.EnableControl(WalkControl::NextButton, 0);
    H.RepaintNow();
}

u32 PageWalk::InitializeStation(u32 mainsFirst) {
    H.SetBusy(1);
    H.EnableControl(WalkControl::NextButton, 0);
    auto readMains = [this] {
        u32 mains = 0;
        if (!H.ReadDigitalInput(6, &mains)) return 0u;
        H.SetMainsSelectInput(mains);
        return 1u;
    };
    u32 ok = SwitchOutputs({{WalkVP1, 1}, {WalkAV1, 1}});
    if (ok) {
        // A short pulse clears the vacuum tube before the first page.
        H.Wait(1000);
        ok = SwitchOutputs({{WalkAV1, 0}, {WalkVP1, 0}});
    }
    if (ok && mainsFirst) ok = readMains();
    u32 headSwitch = 0;
    if (ok) ok = H.ReadDigitalInput(1, &headSwitch);
    if (ok) {
        if (headSwitch) {
            H.SetPrompt(43);
            H.MotionRequest(1, 0);
        } else {
            PressPageButton(1);
        }
    }
    if (ok && !mainsFirst) ok = readMains();
    H.SetBusy(0);
    return ok;
}

void PageWalk::WatchSlide(u32 prompt) {
    PageWalkState& s = H.State();
    H.ShowControl(WalkControl::PromptText, prompt, 1);
    s.SlideState = H.CameraSlideState();
    s.SlideWatch = 1;
}

void PageWalk::CameraSlidePage(u32 outGoesOn) {
    PageWalkState& s = H.State();
    if (s.SlideState == 1) {
        H.EnableControl(WalkControl::BackButton, 0);
        H.EnableControl(WalkControl::NextButton, 0);
        return;
    }
    if (s.SlideState != 0 && s.SlideState != 2) return;
    const u32 onward = (s.SlideState == 2) == (outGoesOn == 1);
    H.EnableControl(WalkControl::BackButton, !onward);
    H.EnableControl(WalkControl::NextButton, onward);
    if (onward == s.LastDirectionForward) {
        s.SlideWatch = 0;
        PressPageButton(onward);
    }
}

void PageWalk::HomePage(u32 mode) {
    if (mode == WalkMotionEvent) {
        PressPageButton(1);
        return;
    }
    if (mode != WalkNavigation) return;
    u32 headSwitch = 0;
    if (!H.ReadDigitalInput(1, &headSwitch)) return;
    if (headSwitch) H.MotionRequest(1, 0);
    else Pass();
}

void PageWalk::JogModes(u32 fineCode, u32 coarseCode, u32 mode) {
    const u32 fine = H.IsChecked(WalkControl::Radio2);
    EnableJogControls(fine);
    H.Beep();
    if (fine) H.MotionRequest(fineCode, 0);
    else if (mode != WalkNavigation) H.CoarseMotion(coarseCode);
}

void PageWalk::ShowJogControls(u32 enable) {
    for (WalkControl c : JogControls) H.ShowControl(c, 0, enable);
}

void PageWalk::EnableJogControls(u32 enable) {
    for (WalkControl c : JogControls) H.EnableControl(c, enable);
}

void PageWalk::ShowCoarseFine(u32 checkHigh, u32 shortCoarse) {
    H.ShowControl(WalkControl::Radio1, 78, 1);
    H.ShowControl(WalkControl::Radio2, 79, 1);
    H.SetChecked(WalkControl::Radio1, 1);
    H.SetChecked(WalkControl::Radio2, 0);
    ShowJogControls(0);
    if (checkHigh && H.HeadPosition() < 6.5f) H.MotionRequest(12, 6500);
    else H.MotionRequest(shortCoarse ? 3 : 4, 0);
}

u32 PageWalk::StartProfileRun(ProcessStep* step) {
    if (!H.SetAirFlowLevel(step->ZoneMode[0])) {
        H.ReportError(3, 6);
        return 0;
    }
    // The run's end and the cancel path switch the blowers off only when they are marked on.
    H.SetBlowersOn();
    // The blowers spin up before the heaters are given work.
    H.Wait(2000);
    H.StartProfileRun(step);
    return 1;
}

u32 PageWalk::SwitchOutputs(std::initializer_list<WalkOutputSwitch> sequence) {
    for (const WalkOutputSwitch& s : sequence)
        if (!H.SetOutput(s.Output, s.On)) return 0;
    return 1;
}
