// The profile run's state as Process Run's step thread reads it.
#include "process/profile_link.h"

#include <atomic>

#include "profile/run_core.h"

i32 ProfileRunZone() { return std::atomic_ref<i32>(ProfileRunState.CurrentZone).load(); }
