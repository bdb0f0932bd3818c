// Serial port driver: opens COM1..COM4 with the controller's line settings, runs one reader
// thread per open port that fills the port's receive ring, and writes whole frames.
#include <cstdio>

#include "link/link.h"
#include "link/rx_ring.h"
#include "link/serial_port.h"
#include "link/serial_slots.h"

namespace {

constexpr DWORD kReaderStack = 8192;
constexpr DWORD kReadTimeoutMs = 2;

SerialPortSlot gSlots[4];

bool ApplyLineSettings(HANDLE port) {
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb)) return false;
    dcb.BaudRate = CBR_19200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = TRUE;
    return SetCommState(port, &dcb) != 0;
}

bool ApplyTimeouts(HANDLE port) {
    COMMTIMEOUTS timeouts;
    if (!GetCommTimeouts(port, &timeouts)) return false;
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = kReadTimeoutMs;
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = 250;
    return SetCommTimeouts(port, &timeouts) != 0;
}

void CloseEvents(SerialPortSlot& s) {
    for (HANDLE* h : {&s.ReadDone.hEvent, &s.WriteDone.hEvent, &s.RingFilled}) {
        if (*h) CloseHandle(*h);
        *h = NULL;
    }
}

// One overlapped read of up to count bytes with the 2 ms read time-out; the number of bytes
// read, 0 for none. A time-out ends under Wine with ERROR_TIMEOUT, on Windows with success and
// no byte: both are "nothing yet".
DWORD ReadSome(SerialPortSlot& s, u8* bytes, DWORD count) {
    DWORD got = 0;
    if (ReadFile(s.Port, bytes, count, &got, &s.ReadDone)) return got;
    if (GetLastError() != ERROR_IO_PENDING) return 0;
    if (!GetOverlappedResult(s.Port, &s.ReadDone, &got, TRUE)) return 0;
    return got;
}

// The bytes the driver holds already, up to max; 0 when there are none. Asking the driver
// how much is queued costs far less than a read that times out every 2 ms, so a quiet port is
// polled this way. It also clears the error state that a line error leaves behind (with abort
// on error every read fails until it is cleared); a port that fails here, a hung-up one
// included, reads as quiet, so the reader waits out its 2 ms instead of spinning.
DWORD ReadQueued(SerialPortSlot& s, u8* bytes, DWORD max) {
    DWORD errors = 0;
    COMSTAT stat = {};
    if (!ClearCommError(s.Port, &errors, &stat) || stat.cbInQue == 0) return 0;
    return ReadSome(s, bytes, stat.cbInQue < max ? stat.cbInQue : max);
}

// Stores what was read; a byte that finds the ring full is lost and reported.
void StoreBytes(SerialPortSlot& s, const u8* bytes, DWORD count) {
    for (DWORD i = 0; i < count; ++i)
        if (!s.Ring.Put(bytes[i])) ReportError(2, 33);
    SetEvent(s.RingFilled);
}

}  // namespace

SerialPortSlot& CommSlot(u32 slot) { return gSlots[slot]; }

u32 IsValidCommPort(u32 port) { return port >= 1 && port <= 4 ? 1 : 0; }

DWORD WINAPI CommReaderThread(LPVOID param) {
    SerialPortSlot& s = gSlots[reinterpret_cast<UINT_PTR>(param)];
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    u8 bytes[64];
    while (s.Run.load(std::memory_order_acquire)) {
        DWORD got = ReadQueued(s, bytes, sizeof bytes);
        if (got == 0) {
            Sleep(kReadTimeoutMs);
            continue;
        }
        // A burst: read on at once until a read brings nothing within its 2 ms time-out.
        while (got > 0) {
            StoreBytes(s, bytes, got);
            got = ReadSome(s, bytes, 1);
            if (got > 0) got += ReadQueued(s, bytes + 1, sizeof bytes - 1);
        }
    }
    return 0;
}

u32 OpenCommPort(u32 port) {
    if (!IsValidCommPort(port)) return 0;
    SerialPortSlot& s = gSlots[port - 1];
    if (s.Port != INVALID_HANDLE_VALUE) return 0;

    char name[16];
    snprintf(name, sizeof name, "COM%u", port);
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        ReportPortOpenError(name);
        return 0;
    }
    if (!ApplyLineSettings(h)) {
        ReportError(2, 31);
        CloseHandle(h);
        return 0;
    }
    if (!ApplyTimeouts(h)) {
        ReportError(2, 32);
        CloseHandle(h);
        return 0;
    }

    s.Ring.Reset();
    s.Run.store(1, std::memory_order_release);
    s.ReadDone = {};
    s.WriteDone = {};
    s.ReadDone.hEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    s.WriteDone.hEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    s.RingFilled = CreateEventA(NULL, FALSE, FALSE, NULL);
    s.Port = h;
    s.ReaderThread = CreateThread(NULL, kReaderStack, CommReaderThread,
                                  reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(port - 1)), 0,
                                  &s.ReaderThreadId);
    if (!s.ReaderThread || !s.ReadDone.hEvent || !s.WriteDone.hEvent || !s.RingFilled) {
        s.Run.store(0, std::memory_order_release);
        if (s.ReaderThread) {
            WaitForSingleObject(s.ReaderThread, INFINITE);
            CloseHandle(s.ReaderThread);
            s.ReaderThread = NULL;
        }
        CloseEvents(s);
        CloseHandle(h);
        s.Port = INVALID_HANDLE_VALUE;
        return 0;
    }
    // The controller may still be settling after the port's lines changed.
    Sleep(1000);
    return 1;
}

u32 CloseCommPort(u32 port) {
    if (!IsValidCommPort(port)) return 0;
    SerialPortSlot& s = gSlots[port - 1];
    s.Run.store(0, std::memory_order_release);
    if (s.Port == INVALID_HANDLE_VALUE) return 0;
    WaitForSingleObject(s.ReaderThread, INFINITE);
    CloseHandle(s.ReaderThread);
    s.ReaderThread = NULL;
    CloseEvents(s);
    if (!CloseHandle(s.Port)) {
        ReportError(2, 37);
        return 0;
    }
    s.Port = INVALID_HANDLE_VALUE;
    return 1;
}

u32 WriteFrame(u32 port, const u8* buffer, u32 count) {
    if (!IsValidCommPort(port)) {
        ReportError(2, 34);
        return 0;
    }
    SerialPortSlot& s = gSlots[port - 1];
    if (s.Port == INVALID_HANDLE_VALUE) {
        ReportError(2, 35);
        return 0;
    }
    DWORD written = 0;
    if (WriteFile(s.Port, buffer, count, &written, &s.WriteDone)) return 1;
    // A write that fails after going pending has failed just the same.
    if (GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(s.Port, &s.WriteDone, &written, TRUE))
        return 1;
    ReportError(2, 36);
    return 0;
}

u32 CommBytesAvailable(u32 slot) { return gSlots[slot].Ring.Available(); }

u8 CommReadByte(u32 slot) { return gSlots[slot].Ring.Take(); }

u32 CommIsOpen(u32 port) {
    return IsValidCommPort(port) && gSlots[port - 1].Port != INVALID_HANDLE_VALUE ? 1 : 0;
}

// What the driver holds goes too: the reader thread moves it into the ring only within its
// 2 ms read time-out, so a reply that came just before would otherwise survive. The ring is
// emptied after the driver, so that bytes moved over in between are dropped as well. Only the
// consumer moves the read index, so this is lock-free like taking.
void CommDiscardInput(u32 port) {
    if (!CommIsOpen(port)) return;
    SerialPortSlot& s = gSlots[port - 1];
    // A port that refuses (hung up) has nothing to drop; its next write reports.
    PurgeComm(s.Port, PURGE_RXCLEAR);
    s.Ring.Discard();
}

void CommWaitForInput(u32 port, u32 ms) {
    if (CommIsOpen(port)) WaitForSingleObject(gSlots[port - 1].RingFilled, ms);
    else Sleep(ms);
}
