// What a Setup page writes into the process when it is left, the steps it feeds, and the
// valve sequences of dropping a component and of the pick-up vacuum.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "process/setup_wizard_core.h"

namespace {

u32 Outputs(std::initializer_list<SetupWizard::OutputSwitch> sequence) { return SetupWizard::SwitchOutputs(sequence); }

// One measured height serves several steps, named by their distance from this one, with 0 for the
// step itself. Offsets that lead to no step are skipped, so a page near either end of the list
// needs no special case.
void TeachHeight(ProcessStep* step, std::initializer_list<i32> offsets, f32 height) {
    for (i32 offset : offsets)
        if (ProcessStep* target = SetupWizard::StepAt(step, offset)) target->TaughtHeight = height;
}

void SetUse(ProcessStep* step, i32 offset, u32 use) {
    if (ProcessStep* target = SetupWizard::StepAt(step, offset)) target->Use = use;
}

// The limit is the size of Prompt whichever field is passed, so the other fields used here must be
// at least that large.
void LoadText(char* field, u32 id) { SetupWizard::Host()->LoadText(id, field, sizeof(ProcessStep::Prompt)); }

// The page returns to the choice of action; the navigation then stops.
u32 BackToFirstPage() {
    SetupWizardHost* host = SetupWizard::Host();
    host->StopProcessAndHomeHead();
    host->ShowSetupFirstPage();
    return 0;
}

// Kind 18, a pickup-method page of an opened file.
void StorePlaceFixture(ProcessStep* step) {
    SetupWizardHost* host = SetupWizard::Host();
    // Clears the flux steps first, so changing from method 2 to another leaves none of them in
    // use. Method 2 then switches 4, 6 and 7 back on. Step 5 stays off here, and its Use is set by
    // the SecondPickupComponent page just before it.
    for (i32 n = 4; n <= 7; n++) SetUse(step, n, 0);
    ProcessStep* pickup = SetupWizard::StepAt(step, 1);
    // Method 2 is assumed when neither of the first two radios is checked.
    u32 method = 2;
    if (host->IsChecked(SetupControl::Radio1)) method = 0;
    else if (host->IsChecked(SetupControl::Radio2)) method = 1;
    LoadText(step->Prompt, method == 1 ? 76 : 55);
    LoadText(step->BackPrompt, method == 1 ? 159 : 107);
    if (pickup) pickup->PickupMethod = method;
    if (method == 2) {
        if (ProcessStep* flux = SetupWizard::StepAt(step, 3)) {
            LoadText(flux->Prompt, 54);
            LoadText(flux->BackPrompt, 160);
        }
        for (i32 n : {4, 6, 7})
            if (ProcessStep* fluxStep = SetupWizard::StepAt(step, n)) SetupWizard::SwitchFluxDipStepOn(fluxStep);
    }
}

void StoreCupNozzle(ProcessStep* step) {
    SetupWizardHost* host = SetupWizard::Host();
    ProcessHeader& header = CurrentProcess.Header;
    step->Use = host->IsChecked(SetupControl::Radio1);
    host->GetText(SetupControl::UserPromptEdit, step->Prompt, sizeof step->Prompt);
    // Two spaces, then "Select Next to continue." as the language has it.
    step->BackPrompt[0] = step->BackPrompt[1] = ' ';
    // The text starts after the two spaces, and the size is reduced by the same two so that it
    // cannot run past the field.
    host->LoadText(21, step->BackPrompt + 2, sizeof step->BackPrompt - 2);
    host->GetText(SetupControl::CupEdit, step->CupPartNumber, sizeof step->CupPartNumber);
    // The count is the header field's size, so the step's field must not be the smaller of the
    // two. GetText has to come first, or the header would receive the previous number.
    std::memcpy(header.CupPartNumber, step->CupPartNumber, sizeof header.CupPartNumber);
    host->GetText(SetupControl::NozzleEdit, step->NozzlePartNumber, sizeof step->NozzlePartNumber);
    std::memcpy(header.NozzlePartNumber, step->NozzlePartNumber, sizeof header.NozzlePartNumber);
}

}  // namespace

// Each group of outputs must succeed before the next is tried. A failure returns 0 at once and the
// remaining waits and switches are left out.
u32 DropComponent() {
    SetupWizardHost* host = SetupWizard::Host();
    if (!Outputs({{VP2, 0}, {AV2, 1}, {AV5, 1}})) return 0;
    const u32 puff = host->PuffTime();
    if (puff) {
        if (!Outputs({{VP2, 1}})) return 0;
        host->Wait(puff);
    }
    if (!Outputs({{S1, 0}, {VP1, 1}, {AV4, 1}})) return 0;
    // Holds AV2 and AV5 on for a while after S1, VP1 and AV4 have changed, before the last line
    // turns them off. VP1 and AV4 are still on when the function returns.
    host->Wait(500);
    return Outputs({{AV5, 0}, {AV2, 0}, {VP2, 0}});
}

// Sets the same four outputs a finished drop leaves behind to the opposite state: VP2 and S1 on,
// AV4 and VP1 off.
u32 PickupVacuumOn() { return Outputs({{VP2, 1}, {AV4, 0}, {VP1, 0}, {S1, 1}}); }

namespace SetupWizard {

u32 SwitchOutputs(std::initializer_list<OutputSwitch> sequence) { return Walk().SwitchOutputs(sequence); }

u32 StoreStep(ProcessStep* step, u32 forward) {
    SetupWizardHost* host = Host();
    // Read before the switch, so the height is the one at which the operator left the page, ahead
    // of any drop or cancelled motion below. A result of 0 tells the caller that the step was not
    // completed.
    const f32 head = host->HeadPosition();
    const u32 operatorControl = host->IsChecked(SetupControl::OperatorControlCheck);
    switch (step->Kind) {
    case InitializeSystem:
    case Finish:
    case ReplaceComponent:
    case ManualSpare:
    case ManualFinish:
    case VisionPlaceholder:
        return 1;
    case ProcessInformation: {
        // Leaving backward discards the edits: the header is not touched, and the 0 returned stops
        // the navigation.
        if (!forward) return BackToFirstPage();
        ProcessHeader& h = CurrentProcess.Header;
        host->GetText(SetupControl::ChipEdit, h.ChipPackage, sizeof h.ChipPackage);
        host->GetText(SetupControl::ComponentEdit, h.ComponentRef, sizeof h.ComponentRef);
        host->GetText(SetupControl::PcbEdit, h.PcbDescription, 31);
        return 1;
    }
    case AttachCupNozzle:
        StoreCupNozzle(step);
        return 1;
    case CameraOut:
        if (!forward && !Outputs({{AV1, 0}, {VP1, 0}})) return 0;
        SetupWizardState.SlideWatch = 0;
        return 1;
    case CameraHome:
    case SecondCameraOut:
        SetupWizardState.SlideWatch = 0;
        return 1;
    case CameraSettings:
    case FeederCameraSettings:
        host->StoreVisionSettings(step);
        // If the lamps cannot be switched off, the function returns before any height is taught,
        // although the vision settings are already stored.
        if (!host->SetLamps(0, 0.0f, 0.0f)) return 0;
        TeachHeight(step, {1, 0, -1}, head);
        host->CancelMotion();
        host->HideVisionWindow();
        return 1;
    case MoveNozzle:
        if (forward && !Outputs({{AV1, 0}, {VP1, 0}})) return 0;
        SetUse(step, 1, operatorControl);
        TeachHeight(step, {6, 2, 1, 0}, head);
        host->CancelMotion();
        return 1;
    case VacuumLeakage:
        // Radio1 writes the fixed 0.5. Otherwise the up-down position is in tenths, so 8 is stored
        // as 0.8, and LoadStep turns it back into 8.
        if (ProcessStep* profile = StepAt(step, 2))
            profile->VacuumThreshold =
                host->IsChecked(SetupControl::Radio1) ? 0.5f : static_cast<f32>(host->UpDownPosition()) / 10.0f;
        return 1;
    case LiftMethod: {
        // Method 3 is what remains when none of the first three radios is checked, which matches
        // Radio6 in LoadStep.
        u32 method = 3;
        if (host->IsChecked(SetupControl::Radio1)) method = 0;
        else if (host->IsChecked(SetupControl::Radio2)) method = 1;
        else if (host->IsChecked(SetupControl::Radio3)) method = 2;
        if (ProcessStep* profile = StepAt(step, 1)) profile->LiftMethod = method;
        // Tweezers hold the component without the pick-up vacuum.
        if (method == 2 && !Outputs({{VP2, 0}})) return 0;
        return 1;
    }
    case RemovalProfile:
    case PlacementProfile:
        AbandonLift();
        host->StoreZones(step);
        return 1;
    case ReflowHome:
    case SecondReflowHome:
        host->CancelMotion();
        return 1;
    case PreReleaseComponent: {
        if (!Outputs({{AV2, 1}, {AV5, 1}})) return 0;
        const u32 puff = host->PuffTime();
        if (puff) host->Wait(puff);
        return Outputs({{AV5, 0}, {AV2, 0}, {VP2, 0}, {AV1, 0}, {VP1, 0}});
    }
    case PlaceFixture:
        if (forward) StorePlaceFixture(step);
        return 1;
    case PickupComponent:
    case FeederPickupComponent:
        step->TaughtHeight = head;
        host->CancelMotion();
        if (!Outputs({{VP2, forward ? 1u : 0u}})) return 0;
        // Methods 0 and 1 are finished with AV1 and VP1 after the pickup. With method 2 they stay
        // on, and the SecondPickupComponent page switches them off when it is left.
        if (step->PickupMethod == 0 || step->PickupMethod == 1) return Outputs({{AV1, 0}, {VP1, 0}});
        return 1;
    case SecondPickupComponent:
        // Passed without flux dip, the page showed nothing: the head's height and the check box
        // (hidden, as another page left it) are not this page's.
        if (!step->HasTab) return 1;
        step->TaughtHeight = head;
        SetUse(step, 1, operatorControl);
        host->CancelMotion();
        return Outputs({{AV1, 0}, {VP1, 0}});
    case MoveComponent:
        if (forward) DropComponent();
        // The height was read at the top of the function, so this is the position from before the
        // drop.
        TeachHeight(step, {1, 0}, head);
        host->CancelMotion();
        return 1;
    case SecondMoveNozzle:
    case MoveNozzleAlt:
        TeachHeight(step, {2, 1, 0}, head);
        SetUse(step, 1, operatorControl);
        host->CancelMotion();
        return 1;
    case NozzleBackstepHeight:
        step->Use = host->IsChecked(SetupControl::UseStepCheck);
        TeachHeight(step, {4, 0}, head);
        host->CancelMotion();
        return 1;
    case Manual:
        AbandonLift();
        // Whatever the operator switched by hand, the page is left with S1 on and the other six
        // outputs off. This comes before the direction is checked, so it also holds when going
        // back to the first page.
        if (!Outputs({{VP1, 0}, {AV4, 0}, {AV1, 0}, {S1, 1}, {VP2, 0}, {AV5, 0}, {AV2, 0}})) return 0;
        host->CancelMotion();
        if (!forward) return BackToFirstPage();
        return 1;
    case PickupMethod:
        // The steps are rewritten going forward alone, so backing out of the page leaves them as
        // they were.
        if (forward) RewritePickupSteps(step, host->IsChecked(SetupControl::UseStepCheck));
        return 1;
    case ReleaseComponentAlt:
        if (forward) DropComponent();
        return 1;
    default: {
        TraceBadStep("StoreStep", step);
        return 1;
    }
    }
}

}  // namespace SetupWizard
