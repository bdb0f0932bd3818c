// The receive side of a serial port as the exchanges use it: what has arrived, waiting for
// more, and dropping what no request will claim. The slots themselves stay inside the driver.
#pragma once

#include "base/types.h"

// 1 while the port is open and its reader thread fills its ring.
u32 CommIsOpen(u32 port);
// Drops every byte received and not yet taken; a port that is not open holds none.
void CommDiscardInput(u32 port);
// Returns once the reader thread has stored bytes, or after at most ms milliseconds.
void CommWaitForInput(u32 port, u32 ms);
// 1 from when a reply is awaited until it has been taken (or given up), 0 otherwise. While a
// reply is awaited the reader thread waits on the port itself, so each byte reaches the ring
// as it arrives; a quiet port is looked at only every 2 ms.
void CommAwaitReply(u32 port, u32 awaited);
