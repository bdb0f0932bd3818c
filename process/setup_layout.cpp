// The Setup window's control layout.
#include "process/setup_layout.h"

namespace {

// Fractional factors of the layout in hundredths, so that 5.35 W is exactly 535 W / 100 and a
// product that is a whole number is not lost to rounding.
constexpr i32 T(i32 hundredths, i32 unit) { return hundredths * unit / 100; }

}  // namespace

// Must agree with SetupControlRect: the controls listed here get rectangles measured from their
// group's own corner, while the window's controls are measured from the client area. Moving a
// control into or out of a group means changing both functions. FreeButton has window coordinates
// and so falls to the default.
SetupControl SetupControlParent(SetupControl control) {
    switch (control) {
    case SetupControl::TubeLockRadio:
    case SetupControl::TubeUpRadio:
    case SetupControl::TubeFreeRadio:
        return SetupControl::TubeGroup;
    case SetupControl::VacOffRadio:
    case SetupControl::VacOnRadio:
    case SetupControl::DropButton:
        return SetupControl::VacGroup;
    default:
        return SetupControl::StepTabs;
    }
}

// Integer division drops the remainder: a client width of 804 gives 160 - 9 = 151. Below 50 the
// result is zero or negative.
i32 SetupTabWidth(i32 clientRight) { return clientRight / 5 - 9; }

// The rectangle is a copy, and its left edge stays put. With charWidth 8, a 40 pixel text needs
// 56, so a 120 wide button shrinks to 56. A 110 pixel text needs 126, and the button stays at 120
// because it is not widened.
SetupRect FitButtonToText(SetupRect r, i32 textWidth, i32 charWidth) {
    const i32 needed = textWidth + 2 * charWidth;
    if (needed < r.Width) r.Width = needed;
    return r;
}

SetupRect SetupControlRect(SetupControl control, i32 R, i32 B, i32 charWidth, i32 charHeight) {
    const i32 W = 15 * charWidth;
    // Multiplying before dividing keeps the fraction: charHeight 13 gives 91 / 4 = 22, not 7 * 3 =
    // 21.
    const i32 H = (7 * charHeight) / 4;
    // Row k starts one row down, which leaves the top H pixels free for the tabs. With H = 28,
    // row(0) is 28 and row(3) is 112.
    auto row = [H](i32 k) { return (k + 1) * H; };
    const i32 buttons = B - 5 - H;
    const i32 right = R - 5;
    using C = SetupControl;
    switch (control) {
    case C::StepTabs: return {0, 0, R, B};
    // Back and Next touch, and a quarter column separates Next from Cancel. With W = 120 and right
    // = 795 they start at 405, 525 and 675.
    case C::BackButton: return {right - 3 * W - W / 4, buttons, W, H};
    case C::NextButton: return {right - 2 * W - W / 4, buttons, W, H};
    case C::CancelButton: return {right - W, buttons, W, H};
    case C::InstructionButton: return {5 + 4 * W, buttons, W, H};
    case C::PromptText: return {5, row(0), R - 10, H};
    case C::Prompt2Text: return {5, row(1), R - 10, H};
    case C::ChipLabel: return {5, row(1), 3 * W / 2, H};
    case C::ChipEdit: return {5 + 3 * W / 2, row(1), W, H};
    case C::ComponentLabel: return {5, row(2), 3 * W / 2, H};
    case C::ComponentEdit: return {5 + 3 * W / 2, row(2), W, H};
    case C::PcbLabel: return {5, row(3), 3 * W / 2, H};
    case C::PcbEdit: return {5 + 3 * W / 2, row(3), 2 * W, H};
    case C::UserPromptLabel: return {5 + 3 * W, row(1), 2 * W, H};
    case C::UserPromptEdit: return {5 + 5 * W, row(1), 3 * W, H};
    case C::SelectNextText: return {10 + 8 * W, row(1), 3 * W, H};
    case C::CupLabel: return {5 + 3 * W, row(2), 2 * W, H};
    case C::CupEdit: return {5 + 5 * W, row(2), W, H};
    case C::NozzleLabel: return {5 + 3 * W, row(3), 2 * W, H};
    case C::NozzleEdit: return {5 + 5 * W, row(3), W, H};
    case C::Radio12: return {5, row(0), 3 * W, H};
    case C::Radio1: return {5, row(1), 3 * W, H};
    // As wide as the radios above and below it: any wider it lies over the label beside it on
    // the cup and nozzle page, and every text this radio shows fits in three columns.
    case C::Radio2: return {5, row(2), 3 * W, H};
    case C::Radio3: return {5, row(3), 3 * W, H};
    case C::Radio6: return {5 + 3 * W, row(1), 3 * W, H};
    case C::JogTrackbar: return {15 + 3 * W, row(2), W, T(80, H)};
    case C::JogLabel: return {25 + 4 * W, row(2), W, T(80, H)};
    case C::ThresholdEdit: return {10 + 3 * W, row(2), W / 2, H};
    case C::ThresholdUpDown: return {5 + 3 * W, row(2), W / 4, H};
    case C::UpButton: return {5, row(3), W / 2, H};
    case C::DownButton: return {5 + W / 2, row(3), W / 2, H};
    case C::StartButton:
    case C::ManualStartButton: return {5 + 2 * W, row(3), W, H};
    case C::CycleAdvanceButton:
    case C::ManualCycleAdvanceButton: return {5 + 3 * W, row(3), T(150, W), H};
    case C::OperatorControlCheck:
    case C::UseStepCheck: return {(R - 5) / 2, row(1), 4 * W, H};
    // Ends at about 5 + 6.95 W, just short of VacGroup at 5 + 7 W. Widening either factor makes
    // the boxes overlap.
    case C::TubeGroup: return {5 + T(535, W), row(0), T(160, W), 4 * H};
    case C::VacGroup: return {5 + 7 * W, row(0), T(150, W), 4 * H};
    // Offsets inside the group box. With H = 28 the three lines start at 21, 47 and 75, and the
    // last ends at 103, within the box height of 112.
    case C::TubeLockRadio:
    case C::VacOffRadio: return {T(20, W), T(75, H), W, H};
    case C::TubeUpRadio:
    case C::VacOnRadio: return {T(20, W), T(70, H) + H, W, H};
    case C::TubeFreeRadio:
    case C::DropButton: return {T(20, W), T(70, H) + 2 * H, W, H};
    case C::FreeButton: return {5 + T(535, W), T(70, H) + 2 * H, W, H};
    case C::VacuumLabel: return {right - 6 * W - W / 2, row(2), 2 * W, H};
    case C::VacuumValue: return {right - 5 * W - W / 4, row(2), W / 2, H};
    case C::VacuumGauge: return {right - 6 * W - W / 2, H + T(325, H), 3 * W, H / 2};
    case C::LplTrackbar: return {right - T(250, W) - W / 4, H + T(130, H), 2 * W, T(70, H)};
    case C::LplLabel: return {right - T(325, W), row(1), W / 2, H};
    case C::LplValue: return {right - T(60, W), row(1), W / 2, H};
    case C::PuffTrackbar: return {right - T(250, W) - W / 4, H + T(220, H), 2 * W, T(70, H)};
    case C::PuffLabel: return {right - T(460, W), H + T(190, H), T(150, W), H};
    case C::PotLabel: return {right - T(325, W), H + T(190, H), W / 2, H};
    case C::PuffValue: return {right - T(60, W), H + T(190, H), W / 2, H};
    case C::Count: break;
    }
    // Reached for Count or a value outside the enumeration: an empty rectangle.
    return {0, 0, 0, 0};
}
