// Serial port driver: opens COM1..COM4 with the controller's line settings, runs one reader
// thread per open port that fills the port's receive ring, and writes whole frames.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "link/link.h"
#include "link/rx_ring.h"
#include "link/serial_port.h"
#include "link/serial_slots.h"

namespace {

constexpr DWORD kReaderStack = 8192;
// A port whose reads fail at once (hung up) is tried again this often, not in a spin.
constexpr DWORD kFailedReadPauseMs = 2;
// The controller's line: 19200 baud, 8 data bits, no parity, one stop bit, so a byte takes ten
// bit times on it.
constexpr DWORD kBaud = CBR_19200;
// A byte's time on the line, rounded up, in microseconds.
constexpr DWORD kByteMicros = (10u * 1000000u + kBaud - 1) / kBaud;
// The most a sleep overruns at the 1 ms timer period that an open port asks for.
constexpr DWORD kSleepOverrunMicros = 1000;
// The most one read takes: a whole reply (its two header bytes, 255 of data and the check byte).
constexpr DWORD kLongestRead = 2 + 255 + 1;
// How long a discard waits for the reader to end a read it cancelled.
constexpr DWORD kReadAheadEndMs = 500;

SerialPortSlot gSlots[4];

bool ApplyLineSettings(HANDLE port) {
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb)) return false;
    dcb.BaudRate = kBaud;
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

// No read time-out: a read waits until its first byte has come, so the reader thread sleeps in
// the port's own wait until the line brings something, and the close ends that wait itself.
// Once a byte has come, a read of several ends when the line has been quiet for this long
// (40 byte times at 19200 baud): a reply cut short ends the read that waits for its rest.
constexpr DWORD kReadGapMs = 20;

bool ApplyTimeouts(HANDLE port) {
    COMMTIMEOUTS timeouts;
    if (!GetCommTimeouts(port, &timeouts)) return false;
    timeouts.ReadIntervalTimeout = kReadGapMs;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = 250;
    return SetCommTimeouts(port, &timeouts) != 0;
}

void CloseEvents(SerialPortSlot& s) {
    for (HANDLE* h : {&s.ReadDone.hEvent, &s.WriteDone.hEvent, &s.RingFilled, &s.ReaderStop, &s.ReadAheadEnded}) {
        if (*h) CloseHandle(*h);
        *h = NULL;
    }
}

// A read that failed without waiting: with abort on error a line error fails every read until
// ClearCommError clears it; a hung-up port fails on, and is tried again only after a pause (or
// at the close), so the reader does not spin on it.
void PauseAfterFailedRead(SerialPortSlot& s) {
    DWORD errors = 0;
    ClearCommError(s.Port, &errors, NULL);
    WaitForSingleObject(s.ReaderStop, kFailedReadPauseMs);
}

// Waits for count bytes (a gap in the line after the first ends the wait with fewer): how many
// are in bytes, 0 when the port is being closed or the read failed or was cancelled. The read is
// pending in the port until its bytes arrive; the close's stop event ends it, and the read is
// cancelled and its end awaited before its record or buffer go away (bytes it took meanwhile go
// with the port).
// A read ahead for the rest of a reply is started under the lock that CommDiscardInput takes, so
// that a discard either finds it pending, and cancels it, or comes before it.
DWORD WaitForBytes(SerialPortSlot& s, u8* bytes, DWORD count, bool ahead = false) {
    DWORD got = 0;
    if (ahead) {
        AcquireSRWLockExclusive(&s.DriverQueueLock);
        s.ReadAheadPending = true;
        s.ReadAheadCancelled = false;
    }
    BOOL done = ReadFile(s.Port, bytes, count, &got, &s.ReadDone);
    const DWORD error = done ? 0 : GetLastError();
    if (ahead) ReleaseSRWLockExclusive(&s.DriverQueueLock);
    SetLastError(error);
    if (!done && error == ERROR_IO_PENDING) {
        HANDLE wake[2] = {s.ReadDone.hEvent, s.ReaderStop};
        DWORD woken;
        // The event alone does not prove this read ended (an earlier one may have left it set).
        do woken = WaitForMultipleObjects(2, wake, FALSE, INFINITE);
        while (woken == WAIT_OBJECT_0 && !HasOverlappedIoCompleted(&s.ReadDone));
        if (woken != WAIT_OBJECT_0) {
            CancelIo(s.Port);
            GetOverlappedResult(s.Port, &s.ReadDone, &got, TRUE);
            return 0;
        }
        done = GetOverlappedResult(s.Port, &s.ReadDone, &got, TRUE);
    }
    // A gap after the first bytes ends a read as done, though it may say timed out.
    if (!done && GetLastError() == ERROR_TIMEOUT && got > 0) done = TRUE;
    // CommDiscardInput cancelled it: what it took is dropped with the rest.
    if (!done && GetLastError() == ERROR_OPERATION_ABORTED) return 0;
    // A read whose first byte has no time-out ends with nothing only on a port that has gone.
    if (!done || got == 0) {
        PauseAfterFailedRead(s);
        return 0;
    }
    return got;
}

// What the waiting reply reader still lacks of the bytes it waits for; 0 when none waits.
DWORD BytesStillWanted(SerialPortSlot& s) {
    const u32 wanted = s.WakeAt.load(), held = s.Ring.Available();
    return wanted > held ? wanted - held : 0;
}

// The bytes the driver holds already, up to max; 0 when there are none. A burst is taken this
// way in one read. The read asks for no more than is queued, so it completes at once; a purge
// between the count and the read would leave it waiting, holding the next reply's first bytes
// back, so the two go under the lock that CommDiscardInput takes around its purge.
DWORD ReadQueued(SerialPortSlot& s, u8* bytes, DWORD max) {
    AcquireSRWLockExclusive(&s.DriverQueueLock);
    DWORD errors = 0, got = 0;
    COMSTAT stat = {};
    if (ClearCommError(s.Port, &errors, &stat) && stat.cbInQue > 0) {
        DWORD count = stat.cbInQue < max ? stat.cbInQue : max;
        if (!ReadFile(s.Port, bytes, count, &got, &s.ReadDone) &&
            !(GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(s.Port, &s.ReadDone, &got, TRUE)))
            got = 0;
    }
    ReleaseSRWLockExclusive(&s.DriverQueueLock);
    return got;
}

// Puts what was read in the ring: how many bytes found it full and are lost. The reply reader
// is woken once the ring holds what it waits for (the fence pairs with the one in
// CommWaitForInput: either the reader sees the bytes or this sees its new count).
DWORD PutBytes(SerialPortSlot& s, const u8* bytes, DWORD count) {
    DWORD lost = 0;
    for (DWORD i = 0; i < count; ++i)
        if (!s.Ring.Put(bytes[i])) ++lost;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const u32 wanted = s.WakeAt.load();
    if (wanted && s.Ring.Available() >= wanted) SetEvent(s.RingFilled);
    return lost;
}

// A byte lost to a full ring is reported. The report is fatal and sends to the main window: it
// is never made under the driver's queue lock, which the GUI thread may be waiting for.
void ReportLostBytes(DWORD lost) {
    if (lost) ReportError(2, 33);
}

void StoreBytes(SerialPortSlot& s, const u8* bytes, DWORD count) { ReportLostBytes(PutBytes(s, bytes, count)); }

// Sleeps while the line brings most of count bytes that the driver does not hold yet, so that
// the read that follows takes them at once and waits in the port only for the last few: the
// sleep leaves the last byte's time and a millisecond more, the most a sleep overruns at the
// timer period the open port asks for. It is no wait on the port: a close or a discard meanwhile
// finds no read to end, and the close waits for at most one reply's time.
void SleepWhileTheLineBrings(SerialPortSlot& s, DWORD count) {
    const auto sleepable = [](DWORD bytes) {
        const DWORD line = bytes > 1 ? (bytes - 1) * kByteMicros : 0;
        return line > kSleepOverrunMicros ? (line - kSleepOverrunMicros) / 1000 : 0;
    };
    if (sleepable(count) == 0) return;
    DWORD errors = 0;
    COMSTAT stat = {};
    const DWORD queued = ClearCommError(s.Port, &errors, &stat) ? stat.cbInQue : 0;
    const DWORD ms = queued < count ? sleepable(count - queued) : 0;
    if (ms > 0) Sleep(ms);
}

// Reads the rest that the waiting reply reader lacks, in one read that the line's bytes fill as
// they arrive: woken once for them, not once a byte. A discard of the input meanwhile cancels
// that read and drops what it took.
void ReadAhead(SerialPortSlot& s, u8* bytes, DWORD size, DWORD wanted) {
    const DWORD got = WaitForBytes(s, bytes, wanted < size ? wanted : size, true);
    AcquireSRWLockExclusive(&s.DriverQueueLock);
    const bool cancelled = s.ReadAheadCancelled;
    const DWORD lost = got > 0 && !cancelled ? PutBytes(s, bytes, got) : 0;
    s.ReadAheadPending = false;
    ReleaseSRWLockExclusive(&s.DriverQueueLock);
    // The discard that cancelled it waits for this.
    if (cancelled) SetEvent(s.ReadAheadEnded);
    ReportLostBytes(lost);
}

// How many bytes likely follow the byte just received, as CommExpectInput named them for it: 0
// when none were named or it does not begin what was named. The next byte takes the name.
DWORD LikelyToFollow(SerialPortSlot& s, u8 first) {
    const u32 likely = s.Likely.exchange(0);
    return likely > 1 && first == s.LikelyLead.load() ? likely - 1 : 0;
}

}  // namespace

SerialPortSlot& CommSlot(u32 slot) { return gSlots[slot]; }

u32 IsValidCommPort(u32 port) { return port >= 1 && port <= 4 ? 1 : 0; }

DWORD WINAPI CommReaderThread(LPVOID param) {
    SerialPortSlot& s = gSlots[reinterpret_cast<UINT_PTR>(param)];
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    u8 bytes[kLongestRead];
    while (s.Run.load(std::memory_order_acquire)) {
        if (WaitForBytes(s, bytes, 1) == 0) continue;
        const DWORD likely = LikelyToFollow(s, bytes[0]);
        // The byte goes to the reply reader at once (a paced reply's last byte comes alone).
        StoreBytes(s, bytes, 1);
        DWORD wanted = BytesStillWanted(s);
        if (wanted == 0) {
            // Whatever came with the byte follows in one read.
            DWORD got = ReadQueued(s, bytes, sizeof bytes);
            if (got > 0) StoreBytes(s, bytes, got);
            continue;
        }
        // While the reply reader waits for more of a reply, the bytes it lacks are read ahead,
        // and with them the rest of what the byte likely begins.
        SleepWhileTheLineBrings(s, std::max(wanted, likely));
        // Unless the reply reader has given up meanwhile.
        wanted = BytesStillWanted(s);
        if (wanted > 0) ReadAhead(s, bytes, sizeof bytes, std::max(wanted, likely));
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
    s.ReaderStop = CreateEventA(NULL, TRUE, FALSE, NULL);
    s.ReadAheadEnded = CreateEventA(NULL, FALSE, FALSE, NULL);
    s.ReadAheadPending = false;
    s.WakeAt.store(0);
    s.Likely.store(0);
    s.Port = h;
    s.ReaderThread = CreateThread(NULL, kReaderStack, CommReaderThread,
                                  reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(port - 1)), 0,
                                  &s.ReaderThreadId);
    if (!s.ReaderThread || !s.ReadDone.hEvent || !s.WriteDone.hEvent || !s.RingFilled || !s.ReaderStop ||
        !s.ReadAheadEnded) {
        s.Run.store(0, std::memory_order_release);
        if (s.ReaderStop) SetEvent(s.ReaderStop);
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
    // The reader's sleeps through a reply's bytes on the line are short: they need the finest
    // timer period while the port is open (a coarse one would overrun them by many bytes).
    s.TimerPeriodAsked = timeBeginPeriod(1) == TIMERR_NOERROR;
    // The controller may still be settling after the port's lines changed.
    Sleep(1000);
    return 1;
}

u32 CloseCommPort(u32 port) {
    if (!IsValidCommPort(port)) return 0;
    SerialPortSlot& s = gSlots[port - 1];
    s.Run.store(0, std::memory_order_release);
    if (s.Port == INVALID_HANDLE_VALUE) return 0;
    // The reader waits in the port for its next byte; this ends the wait.
    SetEvent(s.ReaderStop);
    WaitForSingleObject(s.ReaderThread, INFINITE);
    CloseHandle(s.ReaderThread);
    s.ReaderThread = NULL;
    if (s.TimerPeriodAsked) timeEndPeriod(1);
    s.TimerPeriodAsked = false;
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

// What the driver holds goes too: a reply that came just before may not have reached the ring
// yet. The ring is emptied after the driver, so that bytes moved over in between are dropped as
// well. Only the consumer moves the read index, so this is lock-free like taking; the lock keeps
// the purge out of the reader's reading of what is queued.
void CommDiscardInput(u32 port) {
    if (!CommIsOpen(port)) return;
    SerialPortSlot& s = gSlots[port - 1];
    // A read for the rest of a reply that has not come whole (cut short, or given up) would take
    // the next reply's first bytes behind what it holds: it is cancelled, and what it took is
    // dropped, before the purge.
    AcquireSRWLockExclusive(&s.DriverQueueLock);
    const bool pending = s.ReadAheadPending;
    if (pending) {
        s.ReadAheadCancelled = true;
        ResetEvent(s.ReadAheadEnded);
        CancelIoEx(s.Port, &s.ReadDone);
    }
    ReleaseSRWLockExclusive(&s.DriverQueueLock);
    if (pending) WaitForSingleObject(s.ReadAheadEnded, kReadAheadEndMs);
    AcquireSRWLockExclusive(&s.DriverQueueLock);
    // A port that refuses (hung up) has nothing to drop; its next write reports.
    PurgeComm(s.Port, PURGE_RXCLEAR);
    ReleaseSRWLockExclusive(&s.DriverQueueLock);
    s.Ring.Discard();
}

void CommExpectInput(u32 port, u32 likely, u8 lead) {
    if (!CommIsOpen(port)) return;
    SerialPortSlot& s = gSlots[port - 1];
    s.LikelyLead.store(lead);
    s.Likely.store(likely);
}

void CommWaitForInput(u32 port, u32 ms, u32 wanted) {
    if (!CommIsOpen(port)) {
        Sleep(ms);
        return;
    }
    SerialPortSlot& s = gSlots[port - 1];
    const u32 want = wanted ? wanted : 1;
    s.WakeAt.store(want);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // A wake left from before (bytes stored for an earlier wait) only makes the count be looked
    // at again.
    const DWORD start = GetTickCount();
    while (s.Ring.Available() < want) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) break;
        // A port closed meanwhile has no event left to wait on: the caller looks again.
        if (WaitForSingleObject(s.RingFilled, ms - elapsed) == WAIT_FAILED) break;
    }
    // Between waits nobody waits: bytes that come then are read as they come.
    s.WakeAt.store(0);
}
