// The serial port slots, shared by the port driver and the reply reader inside the link.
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
    // Signalled by the reader thread after it stored bytes, so the reply reader need not poll.
    HANDLE RingFilled = NULL;
    RxRing Ring;
    std::atomic<uint32_t> Run{0};
};

// Slot = port number minus 1, 0 to 3.
SerialPortSlot& CommSlot(uint32_t slot);
