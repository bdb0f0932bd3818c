// The Setup wizard's page walk: moving between tabs, loading a step's page, and each page's
// answer to navigation, its controls and finished motions.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "process/setup_wizard_core.h"

using namespace SetupWizard;

namespace {

SetupWizardHost* H() { return Host(); }

void ShowGauge() {
    for (SetupControl c : {SetupControl::VacuumGauge, SetupControl::VacuumValue, SetupControl::VacuumLabel})
        H()->ShowControl(c, 0, 1);
}

// A text field of a record as read from a file may fill its array without an end.
void ShowField(SetupControl control, const char* field, u32 size) {
    char text[256];
    // Either the whole field fits with room for the terminator, or the copy is cut to 255
    // characters. A 31 byte field has its terminator put at text[31]. The copy reads size bytes
    // whatever they hold, so size must not exceed the real field.
    const u32 n = size < sizeof text ? size : sizeof text - 1;
    std::memcpy(text, field, n);
    text[n] = '\0';
    H()->SetRawText(control, text);
}

// A record that does not exist reads as method 0, so callers need no check of their own.
// FluxDipPagePasses depends on this at the ends of the step list.
u32 PickupMethodAt(ProcessStep* step, i32 offset) {
    ProcessStep* record = StepAt(step, offset);
    return record ? record->PickupMethod : 0;
}

void Pass() { Walk().Pass(); }
void JogModes(u32 fineCode, u32 coarseCode, u32 mode) { Walk().JogModes(fineCode, coarseCode, mode); }
void ShowJogControls(u32 enable) { Walk().ShowJogControls(enable); }

// The ids are read in step with the radios, so the second list must be at least as long as the
// first. The selection is a zero-based index into the radios. An index past the last one leaves
// them all unchecked, for example 3 with three radios.
void ShowRadios(std::initializer_list<SetupControl> radios, std::initializer_list<u32> ids, u32 selected) {
    u32 i = 0;
    const u32* id = ids.begin();
    for (SetupControl radio : radios) {
        H()->ShowControl(radio, *id++, 1);
        H()->SetChecked(radio, i++ == selected);
    }
}

// Returns 0 on an output failure (the call then ends without the focus step).
u32 ManualDispatch(ProcessStep* step, u32 mode) {
    // Carries out the command last given on the manual page. The puff time is read once, up front,
    // so the test for zero and the wait below use the same value.
    const u32 puff = H()->PuffTime();
    // The comparison uses the low 16 bits alone, so whatever the upper half carries does not
    // affect the choice.
    switch (SetupWizardState.LastCommand & 0xFFFF) {
    case 3033:
    case 3034:
    case 3053: {
        // Radio2 decides both whether the jog controls are enabled and which motion is requested.
        // Motion 10 is requested in either mode, but 15 and 14 are left out when the call comes
        // with SetupNavigation.
        const u32 fine = H()->IsChecked(SetupControl::Radio2);
        Walk().EnableJogControls(fine);
        H()->Beep();
        if (fine) H()->MotionRequest(10, 0);
        else if (mode != SetupNavigation) H()->MotionRequest(H()->IsChecked(SetupControl::Radio12) ? 15 : 14, 0);
        return 1;
    }
    // This command and the next two each name the same four outputs, VP1, AV4, AV1 and S1. Nothing
    // set by an earlier choice is carried over into the new one, so an output added to one list
    // belongs in all three.
    case 3045:
        return SwitchOutputs({{VP1, 0}, {AV4, 0}, {AV1, 0}, {S1, 1}});
    case 3046:
        return SwitchOutputs({{S1, 0}, {AV4, 1}, {AV1, 0}, {VP1, 1}});
    case 3047:
        return SwitchOutputs({{S1, 1}, {VP1, 1}, {AV4, 0}, {AV1, 1}});
    case 3048:
        // A command that arrives while its radio is not checked switches nothing and still counts
        // as success. The VacOnRadio case below does the same.
        if (!H()->IsChecked(SetupControl::VacOffRadio)) return 1;
        if (!SwitchOutputs({{VP2, 0}, {AV2, 1}, {AV5, 1}})) return 0;
        // VP2 is switched on just for the length of the puff, with AV2 and AV5 already on. A puff
        // time of zero skips both the pulse and the wait.
        if (puff) {
            if (!SwitchOutputs({{VP2, 1}})) return 0;
            H()->Wait(puff);
        }
        return SwitchOutputs({{VP2, 0}, {AV5, 0}, {AV2, 0}});
    case 3049:
        if (!H()->IsChecked(SetupControl::VacOnRadio)) return 1;
        return SwitchOutputs({{AV5, 0}, {AV2, 0}, {VP2, 1}});
    case 3052:
        DropComponent();
        // A completed drop leaves S1 off, VP1 and AV4 on, and VP2 off. The radios are brought into
        // line with that, each set by itself because the drop did not come from clicking one of
        // them.
        H()->SetChecked(SetupControl::TubeUpRadio, 1);
        H()->SetChecked(SetupControl::VacOffRadio, 1);
        H()->SetChecked(SetupControl::TubeLockRadio, 0);
        H()->SetChecked(SetupControl::TubeFreeRadio, 0);
        H()->SetChecked(SetupControl::VacOnRadio, 0);
        return 1;
    // Any other command lands here, including the 0 that PageEntered leaves in LastCommand.
    default:
        StartManualProfile(step);
        return 1;
    }
}

// 0: the call ends without the focus step (result 0); 1: go on; 2: the wizard closes.
u32 HandlePage(ProcessStep* step, u32 mode) {
    // Runs for the current page on navigation, commands and finished motions alike, so a case may
    // be entered many times during one visit. Cases that react to a particular control must look
    // at LastCommand or at the control's state.
    switch (step->Kind) {
    case InitializeSystem:
        H()->RehomeReflowHead();
        SetupInitSystem();
        return 1;
    case ProcessInformation:
        if ((SetupWizardState.LastCommand & 0xFFFF) == 3057) H()->ChooseInstructionPdf();
        return 1;
    case AttachCupNozzle: {
        // Radio1 is the one LoadStep checks when the step is in use, so the seven cup and nozzle
        // controls can be worked on just when the step will be stored as used.
        const u32 yes = H()->IsChecked(SetupControl::Radio1);
        for (SetupControl c : {SetupControl::UserPromptEdit, SetupControl::UserPromptLabel, SetupControl::CupEdit,
                               SetupControl::NozzleEdit, SetupControl::CupLabel, SetupControl::NozzleLabel,
                               SetupControl::SelectNextText})
            H()->EnableControl(c, yes);
        return 1;
    }
    case CameraOut:
    case SecondCameraOut:
        Walk().CameraSlidePage(1);
        return 1;
    case CameraHome:
        Walk().CameraSlidePage(0);
        return 1;
    case CameraSettings:
    case FeederCameraSettings:
        // The camera pages jog with codes 11 and 3, and the nozzle and profile pages below with 10
        // and 4, fine code first.
        JogModes(11, 3, mode);
        return 1;
    case MoveNozzle:
    case PickupComponent:
    case MoveComponent:
    case SecondMoveNozzle:
    case FeederPickupComponent:
    case MoveNozzleAlt:
        JogModes(10, 4, mode);
        return 1;
    case RemovalProfile:
    case PlacementProfile:
        JogModes(10, 4, mode);
        StartSetupProfile(step);
        return 1;
    case VacuumLeakage: {
        // The threshold can be edited with Radio2 alone. With Radio1 checked, StoreStep ignores
        // the up-down position and writes 0.5.
        const u32 variable = H()->IsChecked(SetupControl::Radio2);
        H()->EnableControl(SetupControl::ThresholdEdit, variable);
        H()->EnableControl(SetupControl::ThresholdUpDown, variable);
        return 1;
    }
    case ReflowHome:
        Walk().HomePage(mode);
        return 1;
    case Finish:
        // The wizard closes once the file has been saved. If saving reports failure, the result is
        // 1 and the page stays open.
        return H()->SaveProcessFile() ? 2 : 1;
    case SecondPickupComponent:
        // HasTab was worked out by LoadStep for this visit, so the page must have been loaded
        // first. A flux dip page without a tab showed nothing and is passed over at once.
        // SecondReflowHome and RemoveFluxPlate follow the same rule.
        if (step->HasTab) JogModes(10, 4, mode);
        else Pass();
        return 1;
    case SecondReflowHome:
        if (step->HasTab) Walk().HomePage(mode);
        else Pass();
        return 1;
    case RemoveFluxPlate:
        if (!step->HasTab) Pass();
        return 1;
    case Manual:
        return ManualDispatch(step, mode);
    case ManualFinish:
        return 2;
    case VisionPlaceholder:
        Pass();
        return 1;
    // These pages have nothing to do while they are open. They are listed so that they do not
    // reach the default and get traced as bad steps. Choices such as the lift and pickup methods
    // are read from the controls when StoreStep runs.
    case LiftMethod:
    case ReleaseComponent:
    case PlaceFixture:
    case ReplaceComponent:
    case NozzleBackstepHeight:
    case ManualSpare:
    case PickupMethod:
        return 1;
    default: {
        // An unexpected kind is traced and the walk goes on, since 0 would end the call and 2
        // would close the wizard.
        TraceBadStep("Wizard", step);
        return 1;
    }
    }
}

u32 LoadManualPage(ProcessStep* step) {
    u32 cameraSwitch = 0;
    // Read before anything is shown, so a failed input reports its error and leaves the page
    // unbuilt.
    if (!H()->ReadDigitalInput(4, &cameraSwitch)) {
        H()->ReportError(6, 7);
        return 0;
    }
    H()->ShowControl(SetupControl::Radio12, 386, 1);
    H()->ShowControl(SetupControl::Radio1, 78, 1);
    H()->ShowControl(SetupControl::Radio2, 79, 1);
    for (SetupControl c : {SetupControl::PuffTrackbar, SetupControl::PuffValue, SetupControl::PotLabel,
                           SetupControl::LplTrackbar, SetupControl::LplValue, SetupControl::LplLabel})
        H()->ShowControl(c, 0, 1);
    ShowGauge();
    // The page opens with the fine choice off and the jog controls disabled. The choice left is
    // between Radio12 and Radio1, made below.
    H()->SetChecked(SetupControl::Radio2, 0);
    ShowJogControls(0);
    // Radio12 needs both a head position below 6.5 and a camera switch reading 0. Position 5.0
    // with switch 0 requests motion 15. With switch 1 any position requests 3, and position 7.0
    // with switch 0 requests 14. ManualDispatch uses the same pairing of 15 with Radio12 and 14
    // without it.
    const u32 fast = H()->HeadPosition() < 6.5f && cameraSwitch == 0;
    H()->SetChecked(SetupControl::Radio12, fast);
    H()->SetChecked(SetupControl::Radio1, !fast);
    H()->MotionRequest(fast ? 15 : cameraSwitch == 1 ? 3 : 14, 0);
    H()->SetCalProfileMode(0);
    H()->StoreZones(step);
    H()->ShowControl(SetupControl::ManualStartButton, 102, 1);
    H()->ShowControl(SetupControl::ManualCycleAdvanceButton, 0, 0);
    // The radios are set here without switching an output. They start at TubeLock and VacOff, so
    // the outputs are expected to be in that state already. StoreStep puts them at S1 on and the
    // others off when the page is left.
    H()->SetChecked(SetupControl::TubeLockRadio, 1);
    H()->SetChecked(SetupControl::TubeUpRadio, 0);
    H()->SetChecked(SetupControl::TubeFreeRadio, 0);
    H()->ShowControl(SetupControl::TubeGroup, 381, 1);
    H()->ShowControl(SetupControl::TubeLockRadio, 414, 1);
    H()->ShowControl(SetupControl::TubeUpRadio, 92, 1);
    H()->ShowControl(SetupControl::TubeFreeRadio, 380, 1);
    H()->SetChecked(SetupControl::VacOffRadio, 1);
    H()->SetChecked(SetupControl::VacOnRadio, 0);
    H()->ShowControl(SetupControl::VacGroup, 382, 1);
    H()->ShowControl(SetupControl::VacOffRadio, 384, 1);
    H()->ShowControl(SetupControl::VacOnRadio, 383, 1);
    H()->ShowControl(SetupControl::DropButton, 385, 1);
    return 1;
}

u32 LoadCameraSettings(ProcessStep* step, u32 prompt) {
    ShowCoarseFineForSetup(0, 1);
    H()->ShowControl(SetupControl::PromptText, prompt, 1);
    if (!H()->SetLamps(1, step->TopLampLevel, step->BottomLampLevel)) return 0;
    H()->LoadVisionSettings(SetupWizardState.KeepVisionDefaults, step);
    // The flag holds for one load. It is cleared after use, and a lamp failure above returns
    // before this line, so the request survives for the next attempt.
    SetupWizardState.KeepVisionDefaults = 0;
    return 1;
}

void LoadProfilePage(ProcessStep* step, u32 placement) {
    H()->SetCalProfileMode(0);
    H()->StoreZones(step);
    H()->ShowControl(SetupControl::PromptText, 70, 1);
    H()->ShowControl(SetupControl::StartButton, 102, 1);
    H()->ShowControl(SetupControl::CycleAdvanceButton, 0, 0);
    // A placement page gets jog controls, a removal page the vacuum gauge.
    if (placement) ShowCoarseFineForSetup(1, 0);
    else ShowGauge();
}

void LoadHomePage() {
    // Must come after ShowPageButtons, which LoadStep calls first. HandlePage later hands both
    // homing pages to Walk().HomePage.
    H()->EnableControl(SetupControl::NextButton, 0);
    H()->ShowControl(SetupControl::PromptText, 43, 1);
    ShowGauge();
}

// The method is used directly as the radio index, 0 to 2 for Radio1 to Radio3. StorePlaceFixture
// reads the radios back in the same order, so the two must change together.
void ShowPickupRadios(u32 method) {
    H()->ShowControl(SetupControl::PromptText, 97, 1);
    ShowRadios({SetupControl::Radio1, SetupControl::Radio2, SetupControl::Radio3}, {62, 63, 64}, method);
}

// The Setup pages as the page engine walks them.
class SetupPages : public WizardPageHost<SetupWizardHost, SetupControl> {
public:
    SetupPages() : WizardPageHost(&SetupWizard::Host) {}
    PageWalkState& State() override { return SetupWizardState; }
    void HidePageControls() override { H()->HideSetupPageControls(); }
    // The qualified names here and in the next two overrides are needed: a plain LoadStep or
    // HandlePage would find the member itself and recurse without end.
    u32 StoreStep(ProcessStep* step, u32 forward) override { return SetupWizard::StoreStep(step, forward); }
    u32 LoadStep(ProcessStep* step, u32 forward) override { return SetupWizard::LoadStep(step, forward); }
    u32 HandlePage(ProcessStep* step, u32 mode) override { return ::HandlePage(step, mode); }
    // A flux-dip page of a process that does not dip is passed, not taught: the operator is not
    // asked to bring the head to a dip the process does not make.
    u32 PageTeaches(ProcessStep* step) override { return !FluxDipPagePasses(step); }
    void PageEntered() override {
        // Commands pressed on the page left behind must not replay on this one.
        SetupWizardState.LastCommand = 0;
        SetupProfileVisitStarts();
    }
    // What the Next command does with a failed walk.
    void CloseAfterFailedWalk() override { H()->CloseProcessSetup(); }
    // The pickup pages say which height the head goes to.
    void ShowTeachPrompts(ProcessStep* step, u32 forward, u32 prompt) override {
        // Going forward, the prompt passed in is replaced by one chosen by the step's kind, 161,
        // 162 or 145. Going back, the caller's prompt is kept.
        if (forward) prompt = step->Kind == PickupComponent ? 161 : step->Kind == SecondPickupComponent ? 162 : 145;
        H()->SetText(SetupControl::PromptText, prompt);
        H()->SetText(SetupControl::Prompt2Text, 157);
        H()->ShowControl(SetupControl::Prompt2Text, 0, 1);
        H()->ShowControl(SetupControl::PromptText, 0, 1);
    }
    void SetPrompt(u32 id) override { H()->SetText(SetupControl::PromptText, id); }
};

// Objects in one source file are constructed in the order they are defined, so Pages must stand
// before SetupWalk, which is given a reference to it.
SetupPages Pages;
PageWalk SetupWalk(Pages);

}  // namespace

namespace SetupWizard {

PageWalk& Walk() { return SetupWalk; }

void PressPageButton(u32 next) { SetupWalk.PressPageButton(next); }

u32 Wizard(i32 delta, u32 mode) { return SetupWalk.Walk(delta, mode); }

// Nonzero means the page is to be skipped. This is the single test for flux dip pages: LoadStep
// derives HasTab from it, and PageTeaches uses it to leave such pages untaught.
u32 FluxDipPagePasses(ProcessStep* step) {
    // The pickup step whose method the page follows, from the page's place in the template.
    i32 pickup;
    // The offsets mirror those in StorePlaceFixture. With PlaceFixture at index 10 the pickup is
    // at 11 and the three flux pages are at 14, 16 and 17, which gives -3, -5 and -6. Inserting a
    // step between them breaks both places.
    switch (step->Kind) {
    case SecondPickupComponent: pickup = -3; break;
    case SecondReflowHome: pickup = -5; break;
    case RemoveFluxPlate: pickup = -6; break;
    default: return 0;
    }
    // Method 2 is the one that dips. A missing pickup step reads as 0, so its page is passed.
    return PickupMethodAt(step, pickup) != 2;
}

u32 LoadStep(ProcessStep* step, u32 forward) {
    SetupWizardHost* host = H();
    // The page buttons come first because some cases below then disable Back or Next, or give Next
    // another text.
    Walk().ShowPageButtons();
    switch (step->Kind) {
    case InitializeSystem:
        Walk().LoadInitializePage();
        return 1;
    case ProcessInformation: {
        const ProcessHeader& h = CurrentProcess.Header;
        host->ShowControl(SetupControl::PromptText, 154, 1);
        host->ShowControl(SetupControl::ChipLabel, 0, 1);
        ShowField(SetupControl::ChipEdit, h.ChipPackage, sizeof h.ChipPackage);
        host->ShowControl(SetupControl::ChipEdit, 0, 1);
        host->ShowControl(SetupControl::ComponentLabel, 0, 1);
        ShowField(SetupControl::ComponentEdit, h.ComponentRef, sizeof h.ComponentRef);
        host->ShowControl(SetupControl::ComponentEdit, 0, 1);
        host->ShowControl(SetupControl::PcbLabel, 0, 1);
        ShowField(SetupControl::PcbEdit, h.PcbDescription, sizeof h.PcbDescription);
        host->ShowControl(SetupControl::PcbEdit, 0, 1);
        host->ShowControl(SetupControl::InstructionButton, 0, 1);
        return 1;
    }
    case AttachCupNozzle: {
        // Used selects index 0, Radio1, and unused index 1, so the value is turned round for
        // ShowRadios. The stored texts are filled in even when the step is unused, so earlier part
        // numbers are still there if the operator switches it on.
        const u32 use = step->Use ? 1 : 0;
        host->ShowControl(SetupControl::PromptText, 36, 1);
        ShowRadios({SetupControl::Radio1, SetupControl::Radio2}, {50, 51}, use ? 0 : 1);
        ShowField(SetupControl::UserPromptEdit, step->Prompt, sizeof step->Prompt);
        ShowField(SetupControl::CupEdit, step->CupPartNumber, sizeof step->CupPartNumber);
        ShowField(SetupControl::NozzleEdit, step->NozzlePartNumber, sizeof step->NozzlePartNumber);
        for (SetupControl c : {SetupControl::UserPromptLabel, SetupControl::UserPromptEdit, SetupControl::SelectNextText,
                               SetupControl::CupLabel, SetupControl::CupEdit, SetupControl::NozzleLabel,
                               SetupControl::NozzleEdit})
            host->ShowControl(c, 0, use);
        return 1;
    }
    case CameraOut:
        // Switched on going forward alone. StoreStep turns both off again when this page is left
        // backward or a MoveNozzle page is left forward.
        if (forward && !SwitchOutputs({{VP1, 1}, {AV1, 1}})) return 0;
        Walk().WatchSlide(forward ? 18 : 108);
        return 1;
    case SecondCameraOut:
        Walk().WatchSlide(forward ? 18 : 163);
        return 1;
    case CameraHome:
        Walk().WatchSlide(forward ? 29 : 109);
        return 1;
    case CameraSettings:
        return LoadCameraSettings(step, CurrentProcess.Header.Type == ProcessRemoval ? 24 : 38);
    case FeederCameraSettings:
        return LoadCameraSettings(step, 398);
    case MoveNozzle:
    case MoveNozzleAlt:
        host->ShowControl(SetupControl::PromptText, 41, 1);
        host->ShowControl(SetupControl::OperatorControlCheck, 0, 1);
        host->SetChecked(SetupControl::OperatorControlCheck, 0);
        ShowCoarseFineForSetup(1, 0);
        return 1;
    case SecondMoveNozzle:
        host->ShowControl(SetupControl::PromptText, 41, 1);
        host->ShowControl(SetupControl::OperatorControlCheck, 0, 1);
        host->SetChecked(SetupControl::OperatorControlCheck, 0);
        // This page opens in fine mode: index 1 checks Radio2, the jog controls are enabled, and
        // motion 10 is requested, the same one ManualDispatch requests for fine.
        ShowRadios({SetupControl::Radio1, SetupControl::Radio2}, {78, 79}, 1);
        ShowJogControls(1);
        host->MotionRequest(10, 0);
        return 1;
    case NozzleBackstepHeight:
        host->ShowControl(SetupControl::PromptText, 41, 1);
        host->ShowControl(SetupControl::UseStepCheck, 375, 1);
        host->SetChecked(SetupControl::UseStepCheck, step->Use ? 1 : 0);
        ShowGauge();
        host->ShowControl(SetupControl::Radio2, 79, 1);
        host->SetChecked(SetupControl::Radio2, 1);
        // The label and the trackbar are both started at 1 so that they show the same jog length.
        host->ShowLength(SetupControl::JogLabel, 1);
        host->SetPosition(SetupControl::JogTrackbar, 1);
        ShowJogControls(1);
        host->ShowControl(SetupControl::FreeButton, 380, 1);
        host->MotionRequest(10, 0);
        // Entering forward switches VP2 on, entering backward switches it off. The page load fails
        // if the output does.
        return SwitchOutputs({{VP2, forward ? 1u : 0u}});
    case VacuumLeakage: {
        host->ShowControl(SetupControl::PromptText, 31, 1);
        ProcessStep* profile = StepAt(step, 2);
        // The threshold belongs to the profile two steps on and is handled in tenths. A stored 0.8
        // becomes 8, which checks Radio2 and sets the up-down to 8. A stored 0.5 becomes 5 and
        // checks Radio1, as does a missing profile. Rounding matters because a float just under a
        // tenth would lose a whole unit if cut off.
        const long v = profile ? std::lround(profile->VacuumThreshold * 10.0f) : 5;
        const u32 variable = v != 5;
        ShowRadios({SetupControl::Radio1, SetupControl::Radio2}, {98, 99}, variable);
        host->ShowControl(SetupControl::ThresholdEdit, 0, variable);
        host->ShowControl(SetupControl::ThresholdUpDown, 0, variable);
        if (variable) host->SetPosition(SetupControl::ThresholdUpDown, static_cast<u32>(v));
        return 1;
    }
    case LiftMethod: {
        ProcessStep* profile = StepAt(step, 1);
        host->ShowControl(SetupControl::PromptText, 74, 1);
        // The radios stand for methods 0, 1, 2 and 3 in this order, so Radio6 is method 3.
        // StoreStep maps them back the same way.
        ShowRadios({SetupControl::Radio1, SetupControl::Radio2, SetupControl::Radio3, SetupControl::Radio6},
                   {60, 61, 425, 413}, profile ? profile->LiftMethod : 0);
        return 1;
    }
    case RemovalProfile:
        LoadProfilePage(step, 0);
        return 1;
    case PlacementProfile:
        LoadProfilePage(step, 1);
        return 1;
    case ReflowHome:
        LoadHomePage();
        return 1;
    case SecondReflowHome:
        // Worked out again on each load, since the pickup method may have been changed on an
        // earlier page.
        step->HasTab = !FluxDipPagePasses(step);
        if (step->HasTab) LoadHomePage();
        return 1;
    case PreReleaseComponent:
        host->ShowControl(SetupControl::PromptText, 44, 1);
        // StoreStep runs the release on leaving this page without looking at the direction, so
        // with Back enabled, going back would release as well.
        host->EnableControl(SetupControl::BackButton, 0);
        ShowGauge();
        return 1;
    case ReleaseComponentAlt:
        host->ShowControl(SetupControl::PromptText, 44, 1);
        host->EnableControl(SetupControl::BackButton, 0);
        return 1;
    case Finish:
    case ManualFinish:
        host->ShowControl(SetupControl::PromptText, 45, 1);
        host->ShowControl(SetupControl::NextButton, 67, 1);
        return 1;
    case PlaceFixture:
        ShowPickupRadios(PickupMethodAt(step, 1));
        return 1;
    case PickupMethod: {
        ProcessStep* pickup = StepAt(step, 5);
        ShowPickupRadios(PickupMethodAt(step, 5));
        host->ShowControl(SetupControl::UseStepCheck, 397, 1);
        // The box is derived from the kind of the record five steps on: checked when that record
        // exists and is not a PickupComponent. StoreStep hands the box to RewritePickupSteps.
        host->SetChecked(SetupControl::UseStepCheck, pickup && pickup->Kind != PickupComponent);
        return 1;
    }
    case PickupComponent:
        host->ShowControl(SetupControl::PromptText, 117, 1);
        ShowCoarseFineForSetup(0, 0);
        ShowGauge();
        // On leaving, StoreStep switches VP1 and AV1 off again for pickup methods 0 and 1. With
        // method 2 they stay on for the pages that follow.
        return SwitchOutputs({{VP2, 0}, {VP1, 1}, {AV1, 1}});
    case FeederPickupComponent:
        host->ShowControl(SetupControl::PromptText, 400, 1);
        ShowCoarseFineForSetup(1, 0);
        return SwitchOutputs({{VP2, 0}, {VP1, 1}, {AV1, 1}});
    case ReplaceComponent:
        host->ShowControl(SetupControl::PromptText, forward ? 26 : 158, 1);
        return 1;
    case RemoveFluxPlate:
        step->HasTab = !FluxDipPagePasses(step);
        if (step->HasTab) host->ShowControl(SetupControl::PromptText, forward ? 26 : 158, 1);
        return 1;
    case SecondPickupComponent: {
        step->HasTab = !FluxDipPagePasses(step);
        // Returns before a control is shown. StoreStep makes the same HasTab test, so a passed
        // page is neither shown nor stored.
        if (!step->HasTab) return 1;
        ProcessStep* dip = StepAt(step, 1);
        host->ShowControl(SetupControl::PromptText, 96, 1);
        host->ShowControl(SetupControl::OperatorControlCheck, 0, 1);
        // The box reflects Use of the following step, the same field StoreStep writes it to.
        host->SetChecked(SetupControl::OperatorControlCheck, dip && dip->Use);
        ShowCoarseFineForSetup(0, 0);
        ShowGauge();
        return 1;
    }
    case MoveComponent:
        host->ShowControl(SetupControl::PromptText, 49, 1);
        for (SetupControl c : {SetupControl::PuffTrackbar, SetupControl::PuffValue, SetupControl::PuffLabel})
            host->ShowControl(c, 0, 1);
        ShowGauge();
        ShowCoarseFineForSetup(1, 0);
        // Back from the drop: the component is held again.
        if (!forward) PickupVacuumOn();
        return 1;
    case Manual:
        return LoadManualPage(step);
    case ManualSpare:
    case VisionPlaceholder:
        return 1;
    default: {
        // The page then has no controls beyond its buttons, but the walk can still move on.
        TraceBadStep("LoadStep", step);
        return 1;
    }
    }
}

}  // namespace SetupWizard
