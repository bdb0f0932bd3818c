// The serial port slots: the driver's own state, seen by nothing else but its tests (the
// exchanges use the port through link/serial_port.h).
#pragma once

#include <windows.h>

#include <atomic>

#include "link/rx_ring.h"

struct SerialPortSlot {
    HANDLE Port = INVALID_HANDLE_VALUE;
    HANDLE ReaderThread = NULL;
    DWORD ReaderThreadId = 0;
    OVERLAPPED ReadDone = {};
    OVERLAPPED WriteDone = {};
    // Signalled by the reader thread once the ring holds WakeAt bytes, so the reply reader
    // need not poll: it names how many bytes it waits for (a header, then the rest of the
    // reply), so that a reply wakes it once or twice rather than once a byte.
    HANDLE RingFilled = NULL;
    std::atomic<uint32_t> WakeAt{0};   // 0 while no reply reader waits
    // How long what comes next likely is (0: not named) when its first byte is LikelyLead, as
    // CommExpectInput named it; the next byte received takes it.
    std::atomic<uint32_t> Likely{0};
    std::atomic<uint32_t> LikelyLead{0};
    // A read for the rest of what the reply reader waits for: pending, cancelled by a discard
    // (what it took is dropped), ended (the event). Under DriverQueueLock.
    bool ReadAheadPending = false;
    bool ReadAheadCancelled = false;
    HANDLE ReadAheadEnded = NULL;
    // The port asked for the 1 ms timer period while it is open.
    bool TimerPeriodAsked = false;
    RxRing Ring;
    std::atomic<uint32_t> Run{0};
    // Set by the close (manual reset): ends the reader thread's wait for the next byte.
    HANDLE ReaderStop = NULL;
    // Held around a read of what the driver has queued and around the purge of that queue.
    SRWLOCK DriverQueueLock = SRWLOCK_INIT;
};

// Slot = port number minus 1, 0 to 3.
SerialPortSlot& CommSlot(uint32_t slot);
