// What Process Run needs of the profile run: the zone the run has reached and the senders that
// prepare the air for a profile step.
#pragma once

#include "base/types.h"
#include "profile/setpoint_senders.h"

// ProfileRunState.CurrentZone as the run has it now: -1 before the first tick, 0 to 4 while
// running (4 once cooling has started), 5 when over. Written on the thread of the windows.
i32 ProfileRunZone();
