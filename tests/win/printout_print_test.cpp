// File > Print Instructions through a real spooler: a private CUPS with a PDF queue as the
// default printer (tests/tools/printout_with_cups). The PDF is read back with pdftotext and
// turned into PNG pages with pdftoppm; the live process and settings stay as they were.
#include <memory>
#include <sstream>
#include <thread>

#include "process/printout.h"
#include "process/process_model.h"
#include "tests/win/files_dialog_driver.h"
#include "tests/win/link_fixture.h"
#include "tests/win/vision_images.h"

namespace {

const char kPrinterError[] = "Printer Error (1) - Please see the Troubleshooting Section of the Operator's Manual.";

template <typename F>
bool WaitUntil(F done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

std::string Env(const char* name) {
    char value[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? value : "";
}

std::string WindowsPath(const std::string& unix) {
    std::string p = "Z:" + unix;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// The PDFs CUPS-PDF has written for the document "Process Information".
std::vector<std::string> PrintedFiles() {
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((WindowsPath(Env("TORVIK_PDF_DIR")) + "\\Process_Information*.pdf").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do files.push_back(WindowsPath(Env("TORVIK_PDF_DIR")) + "\\" + found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    return files;
}

void ForgetPrintedFiles() {
    for (const std::string& f : PrintedFiles()) {
        for (const char* derived : {"", ".txt", ".info", "-page-1.png", "-page-2.png"})
            DeleteFileA((f + derived).c_str());
    }
}

// pdftotext gives the font's hyphen as a soft hyphen.
std::string Collapsed(std::string line) {
    for (size_t at; (at = line.find("\xC2\xAD")) != std::string::npos;) line.replace(at, 2, "-");
    std::string out;
    bool blank = false;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\f' || c == '\r') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// The PDF's text, a line each, blanks collapsed and empty lines left out.
std::vector<std::string> PdfLines(const std::string& pdf, int page = 0) {
    std::string txt = pdf + ".txt";
    DeleteFileA(txt.c_str());
    std::string unixPdf = pdf.substr(2), unixTxt = txt.substr(2);
    for (std::string* p : {&unixPdf, &unixTxt})
        for (char& c : *p)
            if (c == '\\') c = '/';
    std::string pages = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    RunHostProgram("/usr/bin/pdftotext -layout" + pages + " " + unixPdf + " " + unixTxt);
    std::string text;
    WaitUntil([&] { return TryReadWholeFile(txt, &text) && !text.empty(); }, 10000);
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string c = Collapsed(line);
        if (!c.empty()) lines.push_back(c);
    }
    return lines;
}

std::string FixturePath() { return WindowsPath(TORVIK_FIXTURES_DIR "/process_v2.torvik"); }

// Answers the open dialog with path and the print dialog with button (IDOK or IDCANCEL).
struct DialogDriver {
    std::thread Thread;
    std::string PrintCaption;
    DialogDriver(const std::string& path, int button) {
        Thread = std::thread([this, path, button] {
            HWND open = WaitForReadyFileDialog(15000);
            if (!open) return;
            AcceptFileDialog(open, path);
            HWND print = nullptr;
            WaitUntil([&] { return (print = WaitForDialog(200, open)) != nullptr && print != open; }, 15000);
            if (!print) return;
            Sleep(300);
            char caption[128] = "";
            GetWindowTextA(print, caption, sizeof caption);
            PrintCaption = caption;
            PressButton(print, button);
        });
    }
    ~DialogDriver() {
        if (Thread.joinable()) Thread.join();
    }
};

class Printout : public LinkTest {
protected:
    static void SetUpTestSuite() {
        LinkTest::SetUpTestSuite();
        SetBoxWatcherSkipsFileDialogs(true);
    }
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_FALSE(Env("TORVIK_PDF_DIR").empty()) << "run beside the scheduler (printout_with_cups)";
        ForgetPrintedFiles();
        AppSettings.UseCentigrade = 1;
    }
    u32 PrintPumping() {
        u32 result = 0;
        // The command runs modally on this thread, as on the main window's.
        result = PrintProcessFile();
        return result;
    }
};

TEST_F(Printout, AStoredProcessPrintsItsHeaderShownStepsAndZonesAndChangesNothingLive) {
    // The live process and the settings a process file's tail carries.
    auto before = std::make_unique<ProcessRecord>();
    memset(&CurrentProcess, 0x5A, sizeof CurrentProcess);
    *before = CurrentProcess;
    AppSettings.PuffTime = 500;
    AppSettings.PrehSurrSetPoint = 300;
    AppState.PreheaterType = 0;

    u32 result;
    std::string caption;
    {
        DialogDriver driver(FixturePath(), IDOK);
        result = PrintPumping();
        driver.Thread.join();
        caption = driver.PrintCaption;
    }
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(caption, "Print");
    std::vector<std::string> pdfs;
    ASSERT_TRUE(WaitUntil([&] { return !(pdfs = PrintedFiles()).empty(); }, 30000)) << "no PDF from the spooler";
    ASSERT_EQ(pdfs.size(), 1u);
    // CUPS-PDF writes the file in steps: it is whole once it ends with its end-of-file mark.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::string bytes;
            return TryReadWholeFile(pdfs[0], &bytes) && bytes.size() > 8 && bytes.find("%%EOF", bytes.size() - 8) != std::string::npos;
        },
        30000))
        << "the PDF is not complete";
    std::vector<std::string> lines;
    WaitUntil([&] { return !(lines = PdfLines(pdfs[0])).empty(); }, 10000);
    const std::vector<std::string> expected = {
        "Process File: Bga.torvik", "Process Type: Removal", "Vacuum Cup PN: CUP-15", "Nozzle PN: NZ-22",
        "Chip Package: BGA256", "Component Ref: U7", "PCB Desc: Controller board rev C",
        "Step 1: Initialize the system", "Step 2: Remove",
        "Preheat Zone:", "Top Heat: 150C", "Bottom Heat: 317C", "Airflow Rate: Medium", "Length: 10s",
        "Soak Zone:", "Top Heat: 200C", "Bottom Heat: 317C", "Airflow Rate: High", "Length: 20s",
        "Ramp Zone:", "Top Heat: 240C", "Bottom Heat: 280C", "Airflow Rate:", "Length: 30s",
        "Reflow Zone:", "Top Heat: 265C", "Bottom Heat: 25C", "Airflow Rate: High", "Length: 40s",
        "Cooling Zone:", "Top Heat: 50C", "Airflow Rate: High", "Length: 50s",
        "Step 3: Finished",
    };
    EXPECT_EQ(lines, expected);

    // The device's default font is large: the process fills one page and goes on at the top of
    // a second.
    std::string unixPdf = pdfs[0].substr(2);
    for (char& c : unixPdf)
        if (c == '\\') c = '/';
    std::string pngBase = unixPdf + "-page";
    RunHostProgram("/usr/bin/pdftoppm -png -r 50 " + unixPdf + " " + pngBase);
    EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesA((pdfs[0] + "-page-1.png").c_str()) != INVALID_FILE_ATTRIBUTES; },
                          10000));
    EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesA((pdfs[0] + "-page-2.png").c_str()) != INVALID_FILE_ATTRIBUTES; },
                          10000));
    RunHostProgram("/bin/sh -c \"pdfinfo '" + unixPdf + "' > '" + unixPdf + ".info'\"");
    std::string info;
    WaitUntil([&] { return TryReadWholeFile(pdfs[0] + ".info", &info) && info.find("Pages:") != std::string::npos; }, 10000);
    size_t pages = info.find("Pages:");
    EXPECT_EQ(pages == std::string::npos ? -1 : atoi(info.c_str() + pages + 6), 2) << info;
    std::vector<std::string> second = PdfLines(pdfs[0], 2);
    EXPECT_FALSE(second.empty());
    if (!second.empty()) {
        EXPECT_EQ(second.back(), "Step 3: Finished");
    }

    EXPECT_EQ(memcmp(before.get(), &CurrentProcess, sizeof CurrentProcess), 0) << "the live process changed";
    EXPECT_EQ(AppSettings.PuffTime, 500u);
    EXPECT_EQ(AppSettings.PrehSurrSetPoint, 300u);
    EXPECT_EQ(AppState.PreheaterType.load(), 0u);
    ExpectNoBox();
}

TEST_F(Printout, ACancelledPrintDialogPrintsNothingAndSaysNothing) {
    {
        DialogDriver driver(FixturePath(), IDCANCEL);
        EXPECT_EQ(PrintPumping(), 0u);
    }
    EXPECT_FALSE(WaitUntil([] { return !PrintedFiles().empty(); }, 3000));
    ExpectNoBox();
}

TEST_F(Printout, AnUnreadableFileIsAFileError) {
    std::string folder = HostScratchFolder("printout-bad");
    std::string bad = folder + "\\bad.torvik";
    WriteWholeFile(bad, "not a process");
    std::thread driver([&] {
        if (HWND open = WaitForReadyFileDialog(15000)) AcceptFileDialog(open, bad);
    });
    EXPECT_NE(PrintPumping(), 0u);
    driver.join();
    // The reader's own reports (its version word is no known one), then the command's.
    ASSERT_TRUE(WaitForBoxes(3, 5000)) << DescribeBoxes(RecordedBoxes());
    std::vector<std::string> texts;
    for (const BoxRecord& b : RecordedBoxes()) texts.push_back(b.Text);
    const std::string file = "File Error (1) - Please see the Troubleshooting Section of the Operator's Manual.";
    EXPECT_EQ(texts, (std::vector<std::string>{"System Error (5) - Please contact Technical Support.", file, file}));
    EXPECT_TRUE(PrintedFiles().empty());
}

// A printer that refuses the next page, or the end of the full one: the line stops, the
// failure is reported, and the next line tries again.
TEST_F(Printout, APageThePrinterRefusesIsAPrinterError) {
    HDC memory = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    ASSERT_NE(memory, (HDC)nullptr);
    PrinterPageCallsRecord saved = PrinterPageCalls;
    PrinterPageCalls.StartPage = [](HDC) -> int WINAPI { return SP_ERROR; };
    PrinterPageCalls.EndPage = [](HDC) -> int WINAPI { return SP_ERROR; };
    PrintLayout = {};
    PrintLayout.PrinterDc = memory;
    PrintLayout.LeftEdge = 0;
    PrintLayout.RightEdge = 2000;
    PrintLayout.TopEdge = 0;
    PrintLayout.BottomEdge = 1000;
    PrintLayout.IndentUnit = 8;
    PrintLayout.ValueColumn = 9;
    PrintLayout.NewPagePending = 1;
    EXPECT_EQ(PrintWrappedLine("Step 1: first", 0), 1u);
    EXPECT_EQ(PrintLayout.NewPagePending, 0u);
    ASSERT_TRUE(WaitForBoxes(1, 5000));
    EXPECT_EQ(RecordedBoxes()[0].Text, kPrinterError);

    PrintLayout.CurrentY = 995;   // the line reaches the bottom: the page must end
    EXPECT_EQ(PrintWrappedLine("Step 2: second", 0), 1u);
    EXPECT_EQ(PrintLayout.CurrentY, PrintLayout.TopEdge);
    ASSERT_TRUE(WaitForBoxes(2, 5000));
    EXPECT_EQ(RecordedBoxes()[1].Text, kPrinterError);

    EXPECT_EQ(PrintWrappedLine("Step 3: third", 0), 0u);   // fits, and no page is due
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(RecordedBoxes().size(), 2u);
    PrinterPageCalls = saved;
    DeleteDC(memory);
}

}  // namespace
