// The controller link as the rest of the program sees it: the serial port, the exchange
// pattern, and the input, output and temperature commands.
#pragma once

#include <cstddef>

#include "base/app_state.h"
#include "base/error_report.h"
#include "base/messages.h"
#include "link/clock.h"
#include "link/link_state.h"
#include "link/reply_scan.h"

// ---- Serial port -------------------------------------------------------------------------

u32 IsValidCommPort(u32 port);
u32 OpenCommPort(u32 port);
u32 CloseCommPort(u32 port);
// Only while holding the link (LinkBegin).
u32 WriteFrame(u32 port, const u8* buffer, u32 count);
u32 CommBytesAvailable(u32 slot);
u8 CommReadByte(u32 slot);

// ---- Exchanges ---------------------------------------------------------------------------

// Link result codes of the controller commands.
enum LinkResult : u32 {
    LinkOk = 0,
    LinkLostController = 101,
    LinkLoopNotInAuto = 102,
    LinkStepperCantMove = 103,
    LinkDownloadFailed = 104,
    LinkDigitalTimeOut = 105,
    LinkCameraCommFailed = 106,
    LinkExecuteFailed = 107,
    LinkStepperMoveFailed = 108,
    LinkInputWaitCancelled = 109,
    LinkCameraError = 110,
    LinkSafetyOpen = 111,
    LinkStepperSpeedRefused = 112,
};

// The link's inner exchanges (hardware record transfer, stepper line, message status and
// replies) answer 1 for success, 0 for failure and 101 when a fatal error has closed the link.
// 101 is a failure too: callers test with this, never for zero.
inline bool InnerExchangeOk(u32 result) { return result == 1; }

// Every reply buffer holds this many bytes.
constexpr u32 kReplyBufferSize = 100;
constexpr u32 kReplyTimeoutMs = 2500;

// Outcome of one try of an exchange: a ReplyReadResult, or one of these.
enum ExchangeOutcome : u32 {
    ExchangeBadCheck = 5,  // a complete acknowledgement whose bytes do not sum to zero
    ExchangeShort = 6,     // verified, but with less data than the command needs
};

// A command of its own shape follows the same pattern as RunExchange:
//     if (!LinkBegin()) return LinkLostController;
//     ... ExchangeOnce, with its tries and pauses ...
//     LinkEnd();               // the held-back reports (a failed write) are made here
//     ReportError(2, code);    // then the command's own, only after the release
//
// Takes the link mutex for one exchange (without a time-out) and holds back every error report
// this thread raises until LinkEnd. Returns 0, with nothing held, when the fatal flag is set
// or the link is not started: the command then returns 101 without touching the port.
int LinkBegin();
// Releases the link mutex, then makes the reports held back since LinkBegin, in order.
void LinkEnd();

// While one lives, the thread that made it is the only one whose exchanges go out, also after
// a fatal report: the program is closing, and this thread switches the station off. Every
// other thread's command returns 101 from then on, as after a fatal report, for good.
class SafeOffLink {
public:
    SafeOffLink();
    ~SafeOffLink();
    SafeOffLink(const SafeOffLink&) = delete;
    SafeOffLink& operator=(const SafeOffLink&) = delete;
};

// Reads one reply from the port's ring into buffer (capacity bytes), waiting at most 2500 ms.
// Does not verify the check byte.
u32 ReadReply(u32 port, u8* buffer, u32 capacity = kReplyBufferSize);

// True when the reply's Status, Length, data and check byte sum to zero.
bool ReplyVerifies(const u8* reply);

// One try while holding the link: drops what the ring still holds of earlier replies, sends op
// with its payload on the port in use and reads the reply; after a failed try the ring is
// emptied again. Every request goes out through here, so no request takes another's reply.
// 0 when it verifies and carries at least minData data bytes, else a ReplyReadResult or an
// ExchangeOutcome.
u32 ExchangeOnce(u8 op, const u8* payload, u8 length, u8* reply, u32 minData = 0);

// Inside a held link: up to tries tries of ExchangeOnce, pauseMs apart (the pauses are spent
// holding the link); true at the first that succeeds.
bool TryExchange(u8 op, const u8* payload, u8 length, u8* reply, u32 minData, u32 tries,
                 u32 pauseMs);

// The whole exchange pattern: link, up to tries tries pauseMs apart, release, report
// (2, failCode) after the last failed try. 0 or 101.
u32 RunExchange(u8 op, const u8* payload, u8 length, u8* reply, u32 minData, u32 tries,
                u32 pauseMs, u32 failCode);

// An inner exchange: one try under the link; 1, 0 after reporting (2, failCode), or 101.
u32 InnerExchange(u8 op, const u8* payload, u8 length, u8* reply, u32 minData, u32 failCode);

// Copies the result's text into text (size bytes) and returns text.
char* LinkErrorText(u32 result, char* text, size_t size);

// ---- Input and output commands -------------------------------------------------------------

u32 ReadDigitalInput(i32 input, u32* out);
u32 SetDigitalOutput(i32 output, u32 on);
u32 ResetDigitalOutputs();
u32 SetAnalogOutput(i32 channel, f32 level);
u32 SetLoopSetPoint(u8 loop, f32 setPoint);
u32 SetLoopTuning(u8 loop, f32 gain, f32 integration);
u32 SetLoopTuningMode(u8 loop, f32 gain, f32 integration, u8 mode);
u32 ReadControllerStatus(i32 index, u32* out);
u32 ResetController();
u32 WaitForDigitalInput(u32 input, u32 expected, u32 timeoutMs);
u32 CheckVacuumLevel(f32 threshold, u32* ok);
u32 WriteHardwareToController(const u8* record);
u32 ReadHardwareFromController(u8* record);
u32 HardwareRecordSize();

// Tests only: forget the output shadows (all off), as at program start.
void ResetOutputShadowsForTest();

// ---- Temperatures ---------------------------------------------------------------------------

// Only while holding the link. 1 when a verified reply with all 16 channels was stored.
u32 ReadAnalogInputs();
u32 ReadTemperatures(u32 channel, f32* out);
u32 ReadRawTemperatures(u32 channel, f32* out);
