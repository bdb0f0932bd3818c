// The process printout on a printer device context: the file read into a copy of its own, the
// print dialog, the page margins, and every logical line wrapped and paged.
#include "process/printout.h"

#include <commdlg.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/app_state.h"
#include "base/texts.h"
#include "link/link.h"
#include "process/printout_text.h"
#include "process/process_files.h"

// Turns a stored process into printed pages. PrintProcessFile reads the record and opens the job,
// PrintProcessHeader lays out the page and walks the steps, and PrintWrappedLine measures, draws
// and breaks the pages. They share PrintLayout, so PrinterDc must be set and a page open before
// PrintProcessHeader runs, and the margins must be computed before a line is drawn. The value
// column, the height on the page and a page still to be opened pass from one line to the next
// through it.
PrintLayoutRecord PrintLayout;
PrinterPageCallsRecord PrinterPageCalls = {StartPage, EndPage, TextOutA};

namespace {

// Cleared before each use, and its two global handles are freed afterwards, so no choice of
// printer carries over to the next printing.
PRINTDLGA PrintDialog;

std::string StringText(u32 id) {
    char text[256];
    LoadText(id, text, sizeof text);
    return text;
}

int PrinterExtent(const char* text, size_t length, void* context) {
    SIZE size = {};
    GetTextExtentPoint32A(static_cast<HDC>(context), text, static_cast<int>(length), &size);
    return size.cx;
}

void PrintLines(const std::vector<PrintLine>& lines) {
    for (const PrintLine& line : lines) {
        // PrintWrappedLine takes the column from the layout and not as an argument, so it has to
        // be set before the call.
        PrintLayout.ValueColumn = line.ValueColumn;
        PrintWrappedLine(line.Text.c_str(), line.Indent);
    }
}

// A spooler that fails without saying why must not pass for a job printed.
u32 FailureCode() {
    DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
}

void SetUpPage(HDC dc) {
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    PrintLayout.IndentUnit = metrics.tmAveCharWidth;
    PrintLayout.ValueColumn = HeaderValueColumn;
    const double halfX = 0.5 * GetDeviceCaps(dc, LOGPIXELSX);
    const double halfY = 0.5 * GetDeviceCaps(dc, LOGPIXELSY);
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    const int offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    // Margins are half an inch from the paper's edge, but device coordinates start at the
    // printable area, hence the offset. At 600 dpi with an offset of 100 and a width of 5100, the
    // left edge is 300 - 100 = 200 and the right edge 5100 - 300 - 100 = 4700.
    PrintLayout.LeftEdge = static_cast<i32>(halfX - offsetX);
    PrintLayout.TopEdge = static_cast<i32>(halfY - offsetY);
    PrintLayout.RightEdge = static_cast<i32>(GetDeviceCaps(dc, PHYSICALWIDTH) - halfX - offsetX);
    PrintLayout.BottomEdge = static_cast<i32>(GetDeviceCaps(dc, PHYSICALHEIGHT) - halfY - offsetY);
    PrintLayout.CurrentY = PrintLayout.TopEdge;
    // The caller has already opened the first page; a pending one here would start a second.
    PrintLayout.NewPagePending = 0;
}

}  // namespace

u32 PrintWrappedLine(const char* text, int indent) {
    HDC dc = PrintLayout.PrinterDc;
    bool failed = false;
    // A page ended at the bottom edge opens again before the next segment is drawn, also
    // in the middle of a wrapped line: text drawn between EndPage and StartPage is lost.
    auto openPendingPage = [&] {
        if (!PrintLayout.NewPagePending) return;
        PrintLayout.NewPagePending = 0;
        if (PrinterPageCalls.StartPage(dc) <= 0) failed = true;
    };
    openPendingPage();
    std::string line;
    size_t p = 0;
    // An empty text becomes one blank so that the loop below runs once and moves CurrentY down by
    // a line.
    if (!text[0]) {
        line = " ";   // a continuation: its blank stays
    } else {
        line = text;
        std::string aligned;
        if (PadLabelToColumn(line, 1, PrintLayout.ValueColumn, &aligned)) line = aligned;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    }
    // The indent narrows the line by as much as it moves its start, so the right edge stays where
    // it is.
    const int width = PrintLayout.RightEdge - PrintLayout.LeftEdge - indent * PrintLayout.IndentUnit;
    const int x = PrintLayout.LeftEdge + indent * PrintLayout.IndentUnit;
    while (!failed && p < line.size()) {
        openPendingPage();
        if (failed) break;
        size_t end = NextSegmentEnd(line, p, width, PrinterExtent, dc);
        const int length = static_cast<int>(end - p);
        PrinterPageCalls.DrawSegment(dc, x, PrintLayout.CurrentY, line.data() + p, length);
        SIZE size = {};
        GetTextExtentPoint32A(dc, line.data() + p, length, &size);
        PrintLayout.CurrentY += size.cy;
        if (end < line.size()) {
            // The remainder becomes a line of its own, with its leading blanks widened to the
            // value column. Starting again at 0 keeps those blanks in both the measuring and the
            // drawing.
            std::string rest = line.substr(end);
            std::string aligned;
            line = PadLabelToColumn(rest, 0, PrintLayout.ValueColumn, &aligned) ? aligned : rest;
            p = 0;
        } else {
            p = line.size();
        }
        // The page ends when another line of this height would cross the bottom edge. With an edge
        // of 6000 and a height of 100, a CurrentY of 5900 still leaves room for one line; 5901
        // does not.
        if (PrintLayout.CurrentY > PrintLayout.BottomEdge - size.cy) {
            // The next page is only marked here and opened when there is something to draw, so a
            // process that ends at the bottom edge leaves no blank sheet.
            if (PrinterPageCalls.EndPage(dc) > 0) PrintLayout.NewPagePending = 1;
            else failed = true;
            PrintLayout.CurrentY = PrintLayout.TopEdge;
        }
    }
    if (failed) {
        ReportError(7, 1);
        return 1;
    }
    return 0;
}

void PrintProcessStep(ProcessStep step, u32 first) {
    if (first) PrintLayout.StepCounter = 0;
    PrintLines(ProcessStepLines(step, &PrintLayout.StepCounter, StringText, AppSettings.UseCentigrade));
    // The last line printed may have left another column, such as that of the zone lines.
    PrintLayout.ValueColumn = StepValueColumn;
}

void PrintProcessHeader(ProcessHeader header, const ProcessStep* steps) {
    SetUpPage(PrintLayout.PrinterDc);
    PrintLines(ProcessHeaderLines(header, StringText));
    PrintLayout.ValueColumn = StepValueColumn;
    for (u32 i = 0; i < ProcessStepCount; ++i) {
        PrintProcessStep(steps[i], i == 0);
        // The Finish step itself is printed; what the table holds after it is not.
        if (steps[i].Kind == Finish) break;
    }
}

u32 PrintProcessFile() {
    HWND owner = AppWindows.MainWindowHandle;
    char path[255] = "";
    OPENFILENAMEA open = {};
    open.lStructSize = sizeof open;
    open.hwndOwner = owner;
    open.lpstrFilter = "Process Files (*.torvik)\0*.torvik\0";
    open.lpstrFile = path;
    open.nMaxFile = sizeof path;
    open.lpstrInitialDir = ".";
    open.lpstrDefExt = "torvik";
    open.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&open)) {
        DWORD error = CommDlgExtendedError();
        // An extended error of 0 means that the operator cancelled, which is no failure.
        if (error == 0) return 0;
        if (owner) InvalidateRect(owner, nullptr, TRUE);
        ReportError(8, 1);
        return error;
    }
    // A copy of its own: printing changes nothing of the process being edited or run, nor
    // the settings that a process file's tail carries.
    auto process = std::make_unique<ProcessRecord>();
    if (!ReadProcessFileCopy(path, process.get())) {
        if (owner) InvalidateRect(owner, nullptr, TRUE);
        ReportError(8, 1);
        return 1;
    }

    memset(&PrintDialog, 0, sizeof PrintDialog);
    PrintDialog.lStructSize = sizeof PrintDialog;
    PrintDialog.hwndOwner = owner;
    PrintDialog.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS | PD_NOSELECTION |
                        PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE;
    PrintDialog.nCopies = 1;
    PrintDialog.nFromPage = 0xFFFF;
    PrintDialog.nToPage = 0xFFFF;
    PrintDialog.nMinPage = 1;
    PrintDialog.nMaxPage = 0xFFFF;
    u32 error = 0;
    if (!PrintDlgA(&PrintDialog)) {
        error = CommDlgExtendedError();
    } else {
        PrintLayout.PrinterDc = PrintDialog.hDC;
        DOCINFOA doc = {};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = "Process Information";
        if (StartDoc(PrintDialog.hDC, &doc) <= 0) {
            error = FailureCode();
        } else if (PrinterPageCalls.StartPage(PrintDialog.hDC) <= 0) {
            // Taken before AbortDoc, which can change the last error.
            error = FailureCode();
            AbortDoc(PrintDialog.hDC);
        } else {
            PrintProcessHeader(process->Header, process->StepTable);
            // With a page pending, PrintWrappedLine has already ended the last one, and a second
            // EndPage would have no page to end.
            if (!PrintLayout.NewPagePending) PrinterPageCalls.EndPage(PrintDialog.hDC);
            EndDoc(PrintDialog.hDC);
        }
        // PD_RETURNDC makes the device context the caller's to delete.
        DeleteDC(PrintDialog.hDC);
        PrintLayout.PrinterDc = nullptr;
    }
    if (PrintDialog.hDevMode) GlobalFree(PrintDialog.hDevMode);
    if (PrintDialog.hDevNames) GlobalFree(PrintDialog.hDevNames);
    PrintDialog.hDevMode = nullptr;
    PrintDialog.hDevNames = nullptr;
    if (error) ReportError(7, 1);
    return error;
}
