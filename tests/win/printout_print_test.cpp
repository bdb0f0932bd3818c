// File > Print Instructions through a real spooler: a private CUPS with a PDF queue as the
// default printer (tests/tools/printout_with_cups). The PDF is read back with pdftotext and
// turned into PNG pages with pdftoppm; the live process and settings stay as they were.
#include <memory>
#include <sstream>
#include <thread>

#include "process/printout.h"
#include "process/process_file_format.h"
#include "base/process_model.h"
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

std::string UnixPath(const std::string& windows) {
    std::string p = windows.substr(2);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// The one PDF of the job, once CUPS-PDF has written all of it (it writes the file in steps:
// it is whole once it ends with its end-of-file mark); empty when none comes.
std::string WholePrintedFile() {
    std::vector<std::string> pdfs;
    if (!WaitUntil([&] { return !(pdfs = PrintedFiles()).empty(); }, 30000)) {
        ADD_FAILURE() << "no PDF from the spooler";
        return "";
    }
    if (pdfs.size() != 1u) {
        ADD_FAILURE() << pdfs.size() << " PDFs from one job";
        return "";
    }
    if (!WaitUntil(
            [&] {
                std::string bytes;
                return TryReadWholeFile(pdfs[0], &bytes) && bytes.size() > 8 &&
                       bytes.find("%%EOF", bytes.size() - 8) != std::string::npos;
            },
            30000)) {
        ADD_FAILURE() << "the PDF is not complete";
        return "";
    }
    return pdfs[0];
}

// The page count pdfinfo gives, -1 when it gives none.
int PdfPageCount(const std::string& pdf) {
    const std::string unixPdf = UnixPath(pdf);
    RunHostProgram("/bin/sh -c \"pdfinfo '" + unixPdf + "' > '" + unixPdf + ".info'\"");
    std::string info;
    WaitUntil([&] { return TryReadWholeFile(pdf + ".info", &info) && info.find("Pages:") != std::string::npos; }, 10000);
    size_t pages = info.find("Pages:");
    if (pages == std::string::npos) ADD_FAILURE() << "pdfinfo: " << info;
    return pages == std::string::npos ? -1 : atoi(info.c_str() + pages + 6);
}

std::vector<std::string> Words(const std::vector<std::string>& lines) {
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
    }
    return words;
}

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
    const std::string pdf = WholePrintedFile();
    ASSERT_FALSE(pdf.empty());
    std::vector<std::string> lines;
    WaitUntil([&] { return !(lines = PdfLines(pdf)).empty(); }, 10000);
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
    std::string unixPdf = UnixPath(pdf);
    std::string pngBase = unixPdf + "-page";
    RunHostProgram("/usr/bin/pdftoppm -png -r 50 " + unixPdf + " " + pngBase);
    EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesA((pdf + "-page-1.png").c_str()) != INVALID_FILE_ATTRIBUTES; },
                          10000));
    EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesA((pdf + "-page-2.png").c_str()) != INVALID_FILE_ATTRIBUTES; },
                          10000));
    EXPECT_EQ(PdfPageCount(pdf), 2);
    std::vector<std::string> second = PdfLines(pdf, 2);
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

// The job's page calls and drawing as the printer driver gets them, passed on to it.
struct PageWatch {
    static bool PageOpen;
    static int Opened, Closed;
    static std::vector<std::string> OutsidePage;   // segments drawn with no page open
    static int WINAPI Start(HDC dc) {
        if (PageOpen) OutsidePage.push_back("StartPage on an open page");
        PageOpen = true;
        ++Opened;
        return StartPage(dc);
    }
    static int WINAPI End(HDC dc) {
        if (!PageOpen) OutsidePage.push_back("EndPage with no page open");
        PageOpen = false;
        ++Closed;
        return EndPage(dc);
    }
    static BOOL WINAPI Draw(HDC dc, int x, int y, LPCSTR text, int length) {
        if (!PageOpen) OutsidePage.push_back(std::string(text, length));
        return TextOutA(dc, x, y, text, length);
    }
};
bool PageWatch::PageOpen;
int PageWatch::Opened, PageWatch::Closed;
std::vector<std::string> PageWatch::OutsidePage;

// Prompts that wrap to several lines each, so that page breaks fall inside a prompt: every
// line of every prompt reaches paper, in order, and the last page is ended too.
TEST_F(Printout, LinesThatWrapAcrossAPageBreakArePrintedWhole) {
    auto process = std::make_unique<ProcessRecord>();
    memset(process.get(), 0, sizeof *process);
    process->Header.Type = ProcessRemoval;
    process->Header.Version = ProcessFileVersion;
    process->Header.VersionMinor = 1;
    strcpy(process->Header.FileName, "Long.torvik");
    std::vector<std::string> expected = {"Process", "File:", "Long.torvik", "Process", "Type:", "Removal",
                                         "Vacuum", "Cup", "PN:", "Nozzle", "PN:", "Chip", "Package:",
                                         "Component", "Ref:", "PCB", "Desc:"};
    for (u32 i = 0; i < ProcessStepCount; ++i) {
        ProcessStep& step = process->StepTable[i];
        step.Kind = i + 1 == ProcessStepCount ? Finish : ProcessInformation;
        step.Use = 1;
        step.ShowPrompt = 1;
        std::string prompt;
        if (step.Kind == Finish) {
            prompt = "Finished";
        } else {
            // 31 words of 7 characters: 247 of the field's 254.
            for (int w = 1; w <= 31; ++w) {
                char word[16];
                snprintf(word, sizeof word, "s%02uw%02d", i + 1, w);
                prompt += (w > 1 ? " " : "") + std::string(word);
            }
        }
        strcpy(step.Prompt, prompt.c_str());
        expected.push_back("Step");
        expected.push_back(std::to_string(i + 1) + ":");
        std::istringstream in(prompt);
        for (std::string w; in >> w;) expected.push_back(w);
    }
    std::vector<u8> bytes(ProcessFileMaxSize);
    size_t size = BuildProcessFile(*process, 500, 300, bytes.data());
    const std::string path = HostScratchFolder("printout-long") + "\\Long.torvik";
    ASSERT_TRUE(WriteWholeFile(path, bytes.data(), size));

    PrinterPageCallsRecord saved = PrinterPageCalls;
    PrinterPageCalls = {PageWatch::Start, PageWatch::End, PageWatch::Draw};
    {
        DialogDriver driver(path, IDOK);
        EXPECT_EQ(PrintPumping(), 0u);
    }
    PrinterPageCalls = saved;
    // Every segment on an open page, and every page ended (the spooler here forgives both,
    // a printer need not).
    EXPECT_EQ(PageWatch::OutsidePage, std::vector<std::string>{});
    EXPECT_FALSE(PageWatch::PageOpen) << "the last page was not ended";
    const std::string pdf = WholePrintedFile();
    ASSERT_FALSE(pdf.empty());
    const int pages = PdfPageCount(pdf);
    EXPECT_EQ(PageWatch::Opened, pages);
    EXPECT_EQ(PageWatch::Closed, pages);
    ASSERT_GE(pages, 3);
    std::vector<std::string> all;
    int splitBreaks = 0;
    for (int page = 1; page <= pages; ++page) {
        std::vector<std::string> lines = PdfLines(pdf, page);
        ASSERT_FALSE(lines.empty()) << "page " << page << " is empty";
        // A page that starts inside a prompt: the line before it wrapped across the break.
        if (page > 1 && lines[0].rfind("Step ", 0) != 0) ++splitBreaks;
        all.insert(all.end(), lines.begin(), lines.end());
    }
    EXPECT_GE(splitBreaks, 1) << "no page break fell inside a wrapped prompt";
    EXPECT_EQ(Words(all), expected);
    // Each prompt wraps: its continuation lines are lines of their own.
    EXPECT_GT(all.size(), 7u + 3u * (ProcessStepCount - 1));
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
