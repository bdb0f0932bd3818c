// Error reports: (category, code) pairs turned into message boxes on the main window, the
// fatal close, and the reports a thread holds back while it holds the link mutex (the
// reporter sends messages to the main window, whose thread may be waiting for that mutex).
#pragma once

#include "base/types.h"

// Categories 1 and 2 are fatal: the first one shown closes the program.
void ReportError(u32 category, u32 code);
void ReportPortOpenError(const char* portName);
void ReportCameraError(u8 b0, u8 b1, u8 b2);
int ShowErrorBox(const char* text);

// Nestable. While held, ReportError queues instead of showing.
void HoldReports();
// Ends one hold; at the outermost, makes the queued reports in the order raised.
void ReleaseHeldReports();
