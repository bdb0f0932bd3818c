// The program's millisecond clock, read through one place so tests can move it.
#pragma once

#include <cstdint>

// Milliseconds between two tick counts, modulo 2^32: correct across the tick count's wrap
// after 49.7 days, where comparing sums is not.
inline uint32_t TickDiff(uint32_t later, uint32_t earlier) { return later - earlier; }

#ifdef _WIN32
// GetTickCount plus the test offset.
uint32_t TickNow();

// Tests only: shift the clock, e.g. to just before the tick count wraps.
void SetTickOffsetForTest(uint32_t offset);
#endif
