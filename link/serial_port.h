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
// Names what the next bytes received likely are: `likely` bytes in all when the first of them is
// `lead`. They are then read from the port together, and a reply reader that waits for a part
// of them is woken once, when they are all in. A guess too long costs a read the line's quiet
// gap, never a byte. Only the next byte received is matched against it; 0 names nothing.
void CommExpectInput(u32 port, u32 likely, u8 lead);
