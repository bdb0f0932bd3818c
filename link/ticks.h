// Arithmetic on millisecond tick counts. Platform-free.
#pragma once

#include <cstdint>

// Milliseconds from earlier to later, modulo 2^32: correct across the tick count's wrap after
// 49.7 days, where comparing sums is not.
inline uint32_t TickDiff(uint32_t later, uint32_t earlier) { return later - earlier; }
