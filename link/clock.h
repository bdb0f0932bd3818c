// The program's millisecond clock, read through one place so tests can move it.
#pragma once

#include <cstdint>

#include "link/ticks.h"

#ifdef _WIN32
// GetTickCount plus the test offset.
uint32_t TickNow();

// Tests only: shift the clock, e.g. to just before the tick count wraps.
void SetTickOffsetForTest(uint32_t offset);
#endif
