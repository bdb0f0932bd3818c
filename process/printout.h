// File > Print Instructions: a stored process printed as text on the station's printer.
#pragma once

#include <windows.h>

#include "base/types.h"
#include "base/process_model.h"

// The page of the job being printed, in the printer's device units.
struct PrintLayoutRecord {
    HDC PrinterDc;
    i32 LeftEdge, TopEdge;
    i32 RightEdge, BottomEdge;
    i32 CurrentY;
    i32 IndentUnit;
    u16 ValueColumn;
    u32 StepCounter;
    u32 NewPagePending;
};
extern PrintLayoutRecord PrintLayout;

// The page calls and the drawing the printout makes inside a job; tests put a failing printer
// in their place, or watch that nothing is drawn outside a page (which some spoolers forgive
// and a printer driver may drop).
struct PrinterPageCallsRecord {
    int(WINAPI* StartPage)(HDC);
    int(WINAPI* EndPage)(HDC);
    BOOL(WINAPI* DrawSegment)(HDC, int, int, LPCSTR, int);
};
extern PrinterPageCallsRecord PrinterPageCalls;

// Asks for a process file and a printer and prints the file; 0, or the error code of the step
// that failed (the common dialog's extended error or the system's last error).
u32 PrintProcessFile();
void PrintProcessHeader(ProcessHeader header, const ProcessStep* steps);
void PrintProcessStep(ProcessStep step, u32 first);
// 1 when the printer failed (reported), else 0.
u32 PrintWrappedLine(const char* text, int indent);
