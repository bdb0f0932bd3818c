// The printout where the spooler offers no printer: nothing is printed.
#include <thread>

#include "process/printout.h"
#include "tests/win/files_dialog_driver.h"
#include "tests/win/link_fixture.h"
#include "tests/win/vision_images.h"

namespace {

class NoPrinter : public LinkTest {
protected:
    static void SetUpTestSuite() {
        LinkTest::SetUpTestSuite();
        SetBoxWatcherSkipsFileDialogs(true);
    }
};

// Wine's print dialog tells of the missing printer in a box of its own and then ends as a
// cancel would (no extended error), so the command adds nothing.
TEST_F(NoPrinter, WithoutAnyPrinterThePrintDialogSaysSoAndNothingIsPrinted) {
    std::string path = "Z:" TORVIK_FIXTURES_DIR "/process_v2.torvik";
    for (char& c : path)
        if (c == '/') c = '\\';
    std::thread driver([&] {
        if (HWND open = WaitForReadyFileDialog(15000)) AcceptFileDialog(open, path);
    });
    PrintProcessFile();
    driver.join();
    ASSERT_TRUE(WaitForBoxes(1, 5000));
    EXPECT_EQ(RecordedBoxes()[0].Caption, "Print");
    for (const BoxRecord& b : RecordedBoxes()) EXPECT_NE(b.Text.rfind("File Error", 0), 0u) << b.Text;
}

}  // namespace
