// A profile window's state with blocks of its own, as an Import window holds them.
#pragma once

#include <memory>

#include "profile/profile_state.h"

struct OwnedProfileState {
    std::unique_ptr<ProcessHeader> Header = std::make_unique<ProcessHeader>();
    std::unique_ptr<ProfileSample[]> Samples = std::make_unique<ProfileSample[]>(ProfileSampleRows);
    std::unique_ptr<ProfileWindowState> State = std::make_unique<ProfileWindowState>();
    OwnedProfileState() {
        *Header = {};
        *State = {};
        State->Header = Header.get();
        State->Samples = Samples.get();
    }
    ProfileWindowState* operator->() { return State.get(); }
    ProfileWindowState* get() { return State.get(); }
};
