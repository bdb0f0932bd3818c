// The program's millisecond clock, read through one place so tests can move it.
#include "link/clock.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<uint32_t> gTickOffset{0};
}

uint32_t TickNow() { return GetTickCount() + gTickOffset.load(std::memory_order_relaxed); }

void SetTickOffsetForTest(uint32_t offset) { gTickOffset.store(offset, std::memory_order_relaxed); }
