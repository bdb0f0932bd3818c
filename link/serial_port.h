// The receive side of a serial port as the exchanges use it: what has arrived, waiting for
// more, and dropping what no request will claim. The slots themselves stay inside the driver.
#pragma once

#include "base/types.h"

// 1 while the port is open and its reader thread fills its ring.
u32 CommIsOpen(u32 port);
// Drops every byte received and not yet taken; a port that is not open holds none.
void CommDiscardInput(u32 port);
// Returns once the ring holds at least `wanted` bytes (at least 1), or after at most ms
// milliseconds.
void CommWaitForInput(u32 port, u32 ms, u32 wanted);
