// The instruction document a run shows at its cup-and-nozzle step is the one beside the process
// the run read, however it was chosen (Current, Select New, the Process Run button's default),
// and never the one of a process read before or of a file that did not read.
#include <gtest/gtest.h>

#include "resources/app_ids.h"
#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/settings_registry.h"
#include "tests/tools/win/sim_control.h"

namespace {

// A process whose cup-and-nozzle step shows "<tag>1 cup and nozzle".
ProcessRecord CupProcess(char tag) {
    static char prompts[4][16];
    const char* words[4] = {"init", "cup", "replace", "finish"};
    for (int i = 0; i < 4; ++i) std::snprintf(prompts[i], sizeof prompts[i], "%c%d %s", tag, i, words[i]);
    return MakeProcess({
        {InitializeSystem, 1, prompts[0]},
        {AttachCupNozzle, 1, prompts[1], 0.0f, " and nozzle"},
        {ReplaceComponent, 1, prompts[2]},
        {Finish, 1, prompts[3]},
        {EndProcess, 1, "end"},
    });
}

class RunDocument : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_.StartToHomeScreen([&] {
            log_ = s_.Program().FilePath("viewer.log");
            SetEnvironmentVariableA("TORVIK_VIEWER_LOG", log_.c_str());
            const std::string viewer = WinePath(TORVIK_VIEWER_RECORDER);
            std::string whole;
            for (char tag : {'A', 'B'}) {
                const std::string name(1, tag);
                if (!WriteProcess(Path(name + ".torvik"), CupProcess(tag)) ||
                    !WriteWholeFile(Path(name + ".pdf"), "%PDF-1.4 " + name))
                    return false;
            }
            // A file cut after its header, with a document of its own beside it.
            return TryReadWholeFile(Path("A.torvik"), &whole) && WriteWholeFile(Path("Cut.torvik"), whole.substr(0, 400)) &&
                   WriteWholeFile(Path("Cut.pdf"), "%PDF-1.4 Cut") &&
                   WriteSetting("InstructionViewer", viewer.c_str(), static_cast<DWORD>(viewer.size() + 1)) &&
                   WriteText("ProcessLastUsed", Path("A.torvik")) && WriteText("ProcessDefault", Path("A.torvik"));
        }));
    }
    void TearDown() override { EXPECT_TRUE(ExitFromMenu(s_.Program(), 30000)); }

    std::string Path(const std::string& name) { return s_.Program().FilePath(name.c_str()); }
    static bool WriteText(const char* name, const std::string& text) {
        char value[260] = {};
        std::snprintf(value, sizeof value, "%s", text.c_str());
        return WriteSetting(name, value, sizeof value);
    }
    // What the viewer was last given to show: the text of the file it was started on.
    std::string Shown() {
        std::string log, text;
        if (!TryReadWholeFile(log_, &log)) return "";
        const size_t at = log.find("arg1="), end = log.find('\n', at);
        if (at == std::string::npos || end == std::string::npos) return "";
        return TryReadWholeFile(log.substr(at + 5, end - at - 5), &text) ? text : "";
    }
    // The run reaches its cup-and-nozzle step, which shows the document; then it is cancelled.
    void ExpectCupStepShows(char tag, const std::string& document) {
        ASSERT_TRUE(s_.WaitPrompt(std::string(1, tag) + "1 cup and nozzle", 30000));
        EXPECT_TRUE(WaitUntil([&] { return Shown() == document; }, 10000)) << "shown: \"" << Shown() << "\"";
        ASSERT_TRUE(s_.WaitEnabled(3027));
        Click(s_.Run(), 3027);
        UiBox box;
        ASSERT_TRUE(s_.WaitBox("Cancel", &box));
        Click(box.Handle, IDYES);
        ASSERT_TRUE(s_.WaitHomeScreen());
        DeleteFileA(log_.c_str());
    }
    // File > Process Run > Select New, the file chosen in the open dialog.
    void SelectNew(const std::string& path) {
        PostMessageA(s_.Main(), WM_COMMAND, IDM_RUN_SELECT_NEW, 0);
        UiBox dialog;
        ASSERT_TRUE(s_.Program().WaitForBox("Open", nullptr, 30000, &dialog)) << DescribeBoxes(s_.Program().Pid());
        AcceptFileDialog(dialog.Handle, path);
    }

    RunScenario s_{"run_document"};
    std::string log_;
};

TEST_F(RunDocument, EachRunShowsTheDocumentOfTheProcessItRead) {
    // Current, read from the last used path, the first process of the program's run.
    PostMessageA(s_.Main(), WM_COMMAND, IDM_RUN_CURRENT, 0);
    ExpectCupStepShows('A', "%PDF-1.4 A");

    // Select New: another process and its own document.
    SelectNew(Path("B.torvik"));
    ExpectCupStepShows('B', "%PDF-1.4 B");

    // Select New of a file that does not read: the home screen, and no document kept from it.
    SelectNew(Path("Cut.torvik"));
    UiBox box;
    ASSERT_TRUE(s_.WaitBox("Error", &box));
    Click(box.Handle, IDOK);
    ASSERT_TRUE(s_.WaitHomeScreen());

    // The Process Run button on its default process, then Current on it: A's document each time,
    // not B's nor the cut file's.
    const u32 byDefault = 0;
    ASSERT_TRUE(WriteSetting("ProcessAction", &byDefault, sizeof byDefault));
    Click(s_.Main(), 1000);
    ExpectCupStepShows('A', "%PDF-1.4 A");
    PostMessageA(s_.Main(), WM_COMMAND, IDM_RUN_CURRENT, 0);
    ExpectCupStepShows('A', "%PDF-1.4 A");
}

}  // namespace
