// The instruction document shown on opening a process: which program starts, with what
// argument and where, when the paths hold spaces.
#include <gtest/gtest.h>

#include <thread>

#include "base/app_state.h"
#include "files_dialog_driver.h"
#include "process/instruction_viewer.h"
#include "process/process_files.h"
#include "tests/tools/win/settings_registry.h"

namespace {

// The size handed over counts the terminating zero, so the 25 characters of
// files_viewer_recorder.exe go in as 26 bytes. A failed ASSERT in this helper ends only the
// helper; the calling test runs on.
void SetViewerSetting(const std::string& value) {
    ASSERT_TRUE(WriteSetting("InstructionViewer", value.c_str(), static_cast<DWORD>(value.size() + 1)));
}

// The recorder's log once it has been written, or "" after timeoutMs.
std::string WaitForLog(const std::string& path, DWORD timeoutMs) {
    std::string log;
    // The recorder writes its cwd line last, so finding it means the argc and argument lines are
    // in the text too; until then the file is read again.
    if (WaitUntil([&] { return TryReadWholeFile(path, &log) && log.find("cwd=") != std::string::npos; }, timeoutMs))
        return log;
    return "";
}

u32 OpenThroughDialog(const std::string& file) {
    char path[260] = "*.torvik";
    // The helper has to be running before the dialog opens, because the call below holds this
    // thread until the dialog is answered. The lambda refers to file, so the join must come before
    // this function returns.
    std::thread helper([&] { AcceptFileDialog(WaitForDialog(30000), file); });
    u32 result = OpenProcessFile(nullptr, path, sizeof path);
    helper.join();
    return result;
}

}  // namespace

TEST(InstructionViewer, StartsTheSetViewerWithTheDocumentAsOneArgument) {
    const std::string folder = MakeScratchFolder("my jobs");
    const std::string log = folder + "\\viewer.log";
    // A child process inherits this environment, which is how the recorder learns where to write.
    SetEnvironmentVariableA("TORVIK_VIEWER_LOG", log.c_str());
    WriteWholeFile(folder + "\\Bga Job.torvik", ReadWholeFile(FixturePath("process_v2.torvik")));
    WriteWholeFile(folder + "\\Bga Job.pdf", "%PDF-1.4");
    struct Case { const char* what; std::string setting; };
    // The recorder is built beside this test program; the dialog leaves the current folder in
    // "my jobs", where a name without a folder must not be looked for.
    const Case cases[] = {
        {"plain path", WinePath(TORVIK_VIEWER_RECORDER)},
        {"path stored in quotes", "\"" + WinePath(TORVIK_VIEWER_RECORDER) + "\""},
        {"name beside the program", "files_viewer_recorder.exe"},
        {"name in quotes", "\"files_viewer_recorder.exe\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A log left by the case before would satisfy WaitForLog at once, and the case would pass
        // without a viewer having started.
        DeleteFileA(log.c_str());
        SetCurrentDirectoryA(folder.c_str());
        SetViewerSetting(c.setting);
        EXPECT_EQ(OpenThroughDialog(folder + "\\Bga Job.torvik"), 1u);
        EXPECT_EQ(std::string(AppState.InstructionPdfPath), folder + "\\Bga Job.pdf");
        EXPECT_EQ(WaitForLog(log, 10000), "argc=2\narg1=" + folder + "\\Bga Job.pdf\ncwd=C:\\\n");
    }
}

TEST(InstructionViewer, NoDocumentNoViewer) {
    const std::string folder = MakeScratchFolder("nodoc");
    const std::string log = folder + "\\viewer.log";
    SetEnvironmentVariableA("TORVIK_VIEWER_LOG", log.c_str());
    SetViewerSetting(WinePath(TORVIK_VIEWER_RECORDER));
    WriteWholeFile(folder + "\\Plain.torvik", ReadWholeFile(FixturePath("process_v2.torvik")));
    EXPECT_EQ(OpenThroughDialog(folder + "\\Plain.torvik"), 1u);
    // The path is filled in although no such PDF exists, so a non-empty path does not mean there
    // is a document.
    EXPECT_EQ(std::string(AppState.InstructionPdfPath), folder + "\\Plain.pdf");
    EXPECT_EQ(WaitForLog(log, 1500), "");
}

TEST(InstructionViewer, AQuoteInThePathStartsNothing) {
    const std::string folder = MakeScratchFolder("quote");
    const std::string log = folder + "\\viewer.log";
    SetEnvironmentVariableA("TORVIK_VIEWER_LOG", log.c_str());
    SetViewerSetting(WinePath(TORVIK_VIEWER_RECORDER));
    // Put between quotes, this path would close the first quote early and read as two arguments,
    // C:\a and C:\b.pdf.
    EXPECT_EQ(StartInstructionViewer("C:\\a\" \"C:\\b.pdf"), 0u);
    EXPECT_EQ(StartInstructionViewer(""), 0u);
    EXPECT_EQ(WaitForLog(log, 1000), "");
}
