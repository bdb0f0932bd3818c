// Holding back the error reports of a thread while it holds the link mutex: the reporter
// sends messages to the main window, whose thread may be waiting for that mutex.
#pragma once

// Nestable. While held, ReportError queues instead of showing.
void HoldReports();
// Ends one hold; at the outermost, makes the queued reports in the order raised.
void ReleaseHeldReports();
