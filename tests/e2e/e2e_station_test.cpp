// What the station's state does to a start and to a running program: the migration file of an
// earlier installation, an impossible temperature at start, the camera slide, and a controller
// that stops answering.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/migration_file.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

const char kAdvice[] = "Please see the Troubleshooting Section of the Operator's Manual.";

std::string Hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
        out += b;
    }
    return out;
}

std::vector<std::string> MeaningsOf(const std::vector<TranscriptLine>& frames, int op) {
    std::vector<std::string> out;
    for (const TranscriptLine& l : frames)
        if (l.Op == op) out.push_back(l.Meaning);
    return out;
}

bool StartToHomeScreen(TorvikProgram& program, DWORD timeoutMs) {
    UiBox box;
    if (!program.Start() || !program.WaitForStartupEnd(timeoutMs, &box)) return false;
    EXPECT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;
    return box.Handle == nullptr;
}

TEST(Station, MigrationFileIsAppliedSavedAndDeleted) {
    ForgetSettings();
    ASSERT_TRUE(WriteMigrationFile(FullMigration()));
    ASSERT_TRUE(SimOk(SimCommand("mark migration")));
    TorvikProgram program("migration");
    // The imported blower delay (10 s) is waited out once at the end of the loop download.
    ASSERT_TRUE(StartToHomeScreen(program, 90000));

    // The imported tuning reaches the loops once: loop 4 gets the preheater's less 0.1.
    std::vector<TranscriptLine> frames = FramesOf(TranscriptSince("migration"), "in");
    std::vector<std::string> tuning = MeaningsOf(frames, 9);
    const std::vector<std::string> expected = {
        "loop tuning: loop 2 mode 1 gain 0.500 integration 0.200",
        "loop tuning: loop 4 mode 1 gain 0.400 integration 0.100",
        "loop tuning: loop 3 mode 1 gain 2.500 integration 0.350",
    };
    EXPECT_EQ(tuning, expected);

    // Registry and controller hold the same record: the file's values, the migration defaults
    // (20 samples, 10 s and 5 s delays, thermocouple shifts -3.0) and the rest as before.
    std::string hw;
    ASSERT_TRUE(ReadSetting("Hardware", &hw));
    EXPECT_EQ(Hex(hw),
              "00 14 0A 05 19 23 28 3C 50 28 3C 50 0A 14 1E 28 05 14 4B FB 05 F6 0A E2 E2 E2 E2 E2 00 00 00 00");
    EXPECT_EQ(SimCommand("get hw"), "ok " + Hex(hw));
    std::vector<TranscriptLine> saved;
    for (const TranscriptLine& l : frames)
        if (l.Op == 19) saved.push_back(l);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NE(saved[0].Hex.find(Hex(hw)), std::string::npos) << saved[0].Hex;
    EXPECT_FALSE(MigrationFileThere()) << "the migration file is still there";

    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

// The controller's resets as the transcript has them: each request answered, the line quiet
// for 600 ms before it and after its acknowledgement (the controller reboots meanwhile), and
// no request lost to a reboot. The times of the acknowledgements, in order.
std::vector<double> CheckResets(const std::vector<TranscriptLine>& lines) {
    std::vector<double> acks;
    const TranscriptLine* previous = nullptr;
    bool afterAck = false;
    for (const TranscriptLine& l : lines) {
        EXPECT_EQ(l.Meaning.find("not answered"), std::string::npos) << "t=" << l.T << " " << l.Meaning;
        if (l.Dir.empty()) continue;
        if (afterAck && l.Dir == "in") {
            EXPECT_GE(l.T - acks.back(), 0.6) << "a request at t=" << l.T << " came inside the pause after a reset";
            afterAck = false;
        }
        if (l.Dir == "in" && l.Op == 12 && previous) {
            EXPECT_GE(l.T - previous->T, 0.6) << "the reset at t=" << l.T << " came without the pause before it";
        }
        if (l.Dir == "out" && l.Op == 12) {
            EXPECT_EQ(l.Meaning, "ack: controller reset") << "t=" << l.T;
            acks.push_back(l.T);
            afterAck = true;
        }
        previous = &l;
    }
    return acks;
}

// Both heater readings impossible: each failed test resets the controller again, before its
// own report, and the start ends after the readings box.
TEST(Station, ImpossibleTemperaturesResetTheControllerOnceEachAndEndTheStart) {
    ForgetSettings();
    // A controller waiting for its program: the start resets it only for the readings.
    ASSERT_TRUE(SimOk(SimCommand("restart")));
    ASSERT_TRUE(SimOk(SimCommand("temp 7 900")));
    ASSERT_TRUE(SimOk(SimCommand("temp 6 -5")));
    ASSERT_TRUE(SimOk(SimCommand("mark hot")));
    TorvikProgram program("hot");
    ASSERT_TRUE(program.Start());

    // A report is shown once its reset's pause is over: its mark comes 600 ms after the reset's
    // acknowledgement at the earliest.
    const struct {
        unsigned code;
        size_t resets;
    } reports[] = {{8, 1}, {9, 2}};
    for (const auto& r : reports) {
        UiBox report;
        ASSERT_TRUE(program.WaitForBox("Error", nullptr, 60000, &report)) << "no report " << r.code;
        std::string mark = "report " + std::to_string(r.code);
        ASSERT_TRUE(SimOk(SimCommand("mark " + mark)));
        EXPECT_EQ(report.Text, "Tvk Hardware Error (" + std::to_string(r.code) + ") - " + kAdvice);
        std::vector<TranscriptLine> since = TranscriptSince("hot");
        std::vector<TranscriptLine> frames = FramesOf(since, "in");
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().Hex, "0C 00 F4") << "the report came before its reset";
        std::vector<double> acks = CheckResets(since);
        ASSERT_EQ(acks.size(), r.resets);
        double shown = 0.0;
        for (const TranscriptLine& l : since)
            if (l.Event == "mark" && l.Text == mark) shown = l.T;
        ASSERT_GT(shown, 0.0) << "no mark " << mark;
        EXPECT_GE(shown - acks.back(), 0.6) << "report " << r.code << " shown inside its reset's pause";
        EXPECT_TRUE(MeaningsOf(frames, 9).empty()) << "loops tuned despite the readings";
        Click(report.Handle, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(report.Handle); }, 5000));
    }

    UiBox readings;
    ASSERT_TRUE(program.WaitForBox("Error", nullptr, 10000, &readings)) << "no readings box";
    EXPECT_EQ(readings.Text.rfind("Current Temperature measurement is: Reflow Head  900.000000  Preheater  -5.000000  ",
                                  0),
              0u)
        << readings.Text;
    Click(readings.Handle, IDOK);

    // The start-up ends there: the program closes without a Finish line.
    ASSERT_TRUE(program.WaitForExit(15000)) << DescribeBoxes(program.Pid());
    std::string log = ReadWholeFile(program.FilePath("Tvk.log"));
    EXPECT_EQ(log.find("Finish"), std::string::npos) << log;
    EXPECT_EQ(CheckResets(TranscriptSince("hot")).size(), 2u);
    EXPECT_TRUE(SimOk(SimCommand("temp 7 auto")));
    EXPECT_TRUE(SimOk(SimCommand("temp 6 auto")));
}

// The slide poll, then the controller lost: one program run, the fatal close at its end.
TEST(Station, SlidePollShowsTheVisionWindowAndALostControllerClosesTheProgram) {
    ForgetSettings();
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    TorvikProgram program("slide");
    ASSERT_TRUE(StartToHomeScreen(program, 60000));
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND vision = FindWindowExA(main, nullptr, "VisionWindowClass", nullptr);
    ASSERT_NE(vision, nullptr);
    EXPECT_FALSE(IsShown(vision));

    struct Step {
        const char* slide;
        bool shown;
    };
    const Step steps[] = {{"out", true}, {"moving", false}, {"out", true}, {"home", false}};
    for (const Step& s : steps) {
        ASSERT_TRUE(SimOk(SimCommand(std::string("slide ") + s.slide)));
        EXPECT_TRUE(WaitUntil([&] { return IsShown(vision) == s.shown; }, 3000))
            << "slide " << s.slide << ": vision window " << (s.shown ? "not shown" : "not hidden");
    }

    ASSERT_TRUE(SimOk(SimCommand("fault silent")));
    UiBox lost;
    EXPECT_TRUE(program.WaitForBox("Error", (std::string("Communications Failure (1) - ") + kAdvice).c_str(),
                                   20000, &lost))
        << DescribeBoxes(program.Pid());
    if (lost.Handle) Click(lost.Handle, IDOK);
    UiBox closing;
    EXPECT_TRUE(program.WaitForBox("Program Closing", "The program will now close.", 10000, &closing))
        << DescribeBoxes(program.Pid());
    if (closing.Handle) Click(closing.Handle, IDOK);
    EXPECT_TRUE(program.WaitForExit(15000)) << "the program hangs after the fatal report; "
                                            << DescribeBoxes(program.Pid());
    EXPECT_EQ(CountOf(ReadWholeFile(program.FilePath("Tvk.log")), " : Finish\r\n"), 1u);
    EXPECT_TRUE(SimOk(SimCommand("fault clear")));
}

}  // namespace
