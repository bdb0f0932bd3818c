// No controller answers the probe (COM1 and COM2 silent, COM3 absent, the controller on COM4
// told to go silent): the not-found dialog's Quit, Select, Retry and Offline.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

// The box texts are compared in full, so a changed wording shows up as a box that does not come in
// time. This text names the port, because the failure comes while COM3 is being opened during the
// probe.
const char kCom3Failure[] =
    "Communications Failure (30: COM3) - Please see the Troubleshooting Section of the Operator's Manual.";
const char kNoPortFailure[] =
    "Communications Failure (34) - Please see the Troubleshooting Section of the Operator's Manual.";
// Expected when a port has opened but its status request goes unanswered; the text above it
// belongs to going on with no port at all.
const char kSilentFailure[] =
    "Communications Failure (7) - Please see the Troubleshooting Section of the Operator's Manual.";
const char kNotFound[] = "Torvik Controller Not Found";

// The not-found dialog's buttons and the port dialog's radios.
const int kOffline = 1015, kQuit = 1016, kRetry = 1013, kSelect = 1014;
// The radio ids are not consecutive: COM3 is 1005, not 1003. An id therefore cannot be worked out
// from the port number.
const int kCom1 = 1001, kCom2 = 1002, kCom3 = 1005, kCom4 = 1006;

// Keeps transcript order, so element 0 is the first request that reached the port. FramesOf picks
// by direction and leaves the ports mixed.
std::vector<TranscriptLine> RequestsOn(const std::vector<TranscriptLine>& lines, int port) {
    std::vector<TranscriptLine> out;
    for (const TranscriptLine& l : lines)
        if (l.Port == port && l.Dir == "in") out.push_back(l);
    return out;
}

// COM4 got the status request first and then the start of the controller program.
void ExpectProgramStartedOnCom4(const std::vector<TranscriptLine>& since) {
    std::vector<TranscriptLine> com4 = RequestsOn(since, 4);
    // A fatal failure here returns from this helper alone. The calling tests carry on to
    // ExitFromMenu, so the program is still closed in the usual way.
    ASSERT_GE(com4.size(), 2u);
    EXPECT_EQ(com4[0].Hex, "01 00 FF");
    // The start may come after other requests, so the whole list is searched for it; only the
    // status request has a fixed place, at index 0.
    bool started = false;
    for (const TranscriptLine& l : com4) started = started || l.Hex == "03 02 82 00 79";
    EXPECT_TRUE(started) << "the controller program was not started on COM4";
}

bool Checked(HWND dlg, int id) {
    DWORD_PTR state = 0;
    // If the dialog hangs or takes longer than 2 s, state stays 0, which reads as not checked.
    // Callers that expect a mark then fail or poll again.
    SendMessageTimeoutA(FindControl(dlg, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
    return state == BST_CHECKED;
}

// Every scenario starts with the controller silent and leaves it answering again.
class NotFound : public ::testing::Test {
protected:
    // The silence must be set before the test body starts the program, because the probe runs
    // during start-up. Forgetting the settings keeps one scenario's choices out of the next.
    void SetUp() override {
        ForgetSettings();
        ASSERT_TRUE(SimOk(SimCommand("fault silent")));
    }
    // GoogleTest runs this even after an ASSERT has ended the body early, so later tests do not
    // meet a silent controller. Clearing a second time, as after Select and Retry, is expected.
    void TearDown() override { SimCommand("fault clear"); }

    // Waits for the COM3 box, answers it, and waits for the probe's end with no other box.
    bool PastCom3Box(TorvikProgram& program) {
        UiBox com3;
        if (!program.WaitForBox("Error", kCom3Failure, 60000, &com3)) {
            ADD_FAILURE() << "no port-open box for COM3; " << DescribeBoxes(program.Pid());
            return false;
        }
        // The count includes the COM3 box itself. After Retry it also shows that the not-found
        // dialog has gone.
        EXPECT_EQ(OpenBoxes(program.Pid()).size(), 1u) << DescribeBoxes(program.Pid());
        Click(com3.Handle, IDOK);
        // Waits until the window is destroyed, otherwise the next count of open boxes could still
        // include it.
        return WaitUntil([&] { return !IsWindow(com3.Handle); }, 5000);
    }

    // Starts the program and brings it to the not-found dialog.
    bool StartToNotFound(TorvikProgram& program, UiBox* dialog) {
        // The helpers return bool because ASSERT macros need a void function. They record the
        // reason with ADD_FAILURE, and the caller's ASSERT_TRUE ends the test.
        if (!program.Start()) return false;
        if (!PastCom3Box(program)) return false;
        if (!program.WaitForBox(kNotFound, nullptr, 30000, dialog)) {
            ADD_FAILURE() << "no not-found dialog; " << DescribeBoxes(program.Pid());
            return false;
        }
        EXPECT_EQ(OpenBoxes(program.Pid()).size(), 1u) << DescribeBoxes(program.Pid());
        return true;
    }
};

TEST_F(NotFound, QuitEndsTheProgramWithoutFinish) {
    TorvikProgram program("notfound-quit");
    UiBox dialog;
    // Marked before the start, so that the transcript read below covers the whole probe.
    ASSERT_TRUE(SimOk(SimCommand("mark quit")));
    ASSERT_TRUE(StartToNotFound(program, &dialog));
    // Every port that opened was asked for its status, none answered.
    std::vector<TranscriptLine> since = TranscriptSince("quit");
    for (int port : {1, 2, 4}) EXPECT_FALSE(RequestsOn(since, port).empty()) << "COM" << port << " not probed";
    EXPECT_TRUE(RequestsOn(since, 3).empty());
    // Any reply at all is a failure, and each one is listed with its bytes.
    for (const TranscriptLine& l : FramesOf(since, "out")) ADD_FAILURE() << "answered: " << l.Hex;

    Click(dialog.Handle, kQuit);
    ASSERT_TRUE(program.WaitForExit(15000)) << DescribeBoxes(program.Pid());
    // Read after the process has ended, so a Finish line written at the last moment would be seen
    // too.
    std::string log = ReadWholeFile(program.FilePath("Tvk.log"));
    EXPECT_EQ(CountOf(log, " : Launch\r\n"), 1u) << log;
    EXPECT_EQ(CountOf(log, " : Finish\r\n"), 0u) << log;
}

TEST_F(NotFound, SelectOffersThePortsThatOpenedAndStartsOnTheChosenOne) {
    TorvikProgram program("notfound-select");
    UiBox dialog;
    ASSERT_TRUE(StartToNotFound(program, &dialog));
    Click(dialog.Handle, kSelect);
    UiBox select;
    ASSERT_TRUE(program.WaitForBox("Select Port", nullptr, 10000, &select)) << DescribeBoxes(program.Pid());

    struct Radio {
        int Id;
        bool Enabled, Marked;
    };
    // Enabled follows whether the port opened in the probe, not whether it answered: COM1 and COM2
    // are silent yet can be chosen, while COM3 is grayed.
    const Radio radios[] = {{kCom1, true, true}, {kCom2, true, false}, {kCom3, false, false}, {kCom4, true, false}};
    for (const Radio& r : radios) {
        HWND radio = FindControl(select.Handle, r.Id);
        ASSERT_NE(radio, nullptr) << r.Id;
        EXPECT_EQ(IsWindowEnabled(radio) != 0, r.Enabled) << r.Id;
        EXPECT_EQ(Checked(select.Handle, r.Id), r.Marked) << r.Id;
    }

    // The controller must answer again before OK, since the program uses the chosen port at once.
    // The mark follows so that the requests of the failed probe are not counted.
    ASSERT_TRUE(SimOk(SimCommand("fault clear")));
    ASSERT_TRUE(SimOk(SimCommand("mark selected")));
    Click(select.Handle, kCom4);
    // Without this wait OK could be handled while COM1 is still marked.
    ASSERT_TRUE(WaitUntil([&] { return Checked(select.Handle, kCom4); }, 5000));
    Click(select.Handle, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(select.Handle); }, 5000)) << "OK did not close the dialog";
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(60000, &box)) << "no home screen within 60 s";
    // The wait can also end on a box, so the null handle is what shows that the home screen was
    // reached.
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;

    // No new probe: COM4 straight away, its status read and the controller program started.
    std::vector<TranscriptLine> since = TranscriptSince("selected");
    for (int port : {1, 2, 3}) EXPECT_TRUE(RequestsOn(since, port).empty()) << "COM" << port << " used";
    ExpectProgramStartedOnCom4(since);

    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

// OK with the marked radio left alone takes COM1, the first port that opened; it does not
// answer, and its status request is the fatal communications failure.
TEST_F(NotFound, SelectOkWithoutAChoiceTakesCom1AndItsSilenceClosesTheProgram) {
    TorvikProgram program("notfound-select-default");
    UiBox dialog;
    ASSERT_TRUE(StartToNotFound(program, &dialog));
    Click(dialog.Handle, kSelect);
    UiBox select;
    ASSERT_TRUE(program.WaitForBox("Select Port", nullptr, 10000, &select)) << DescribeBoxes(program.Pid());
    ASSERT_TRUE(SimOk(SimCommand("mark default")));
    Click(select.Handle, IDOK);

    ASSERT_NO_FATAL_FAILURE(AnswerFatalClose(program, kSilentFailure, 15000));

    std::vector<TranscriptLine> since = TranscriptSince("default");
    EXPECT_FALSE(RequestsOn(since, 1).empty()) << "COM1 was not used";
    for (int port : {2, 3, 4}) EXPECT_TRUE(RequestsOn(since, port).empty()) << "COM" << port << " used";
}

TEST_F(NotFound, RetryProbesAgainFromCom1AndFindsTheControllerOnCom4) {
    TorvikProgram program("notfound-retry");
    UiBox dialog;
    ASSERT_TRUE(StartToNotFound(program, &dialog));
    ASSERT_TRUE(SimOk(SimCommand("fault clear")));
    ASSERT_TRUE(SimOk(SimCommand("mark retry")));
    Click(dialog.Handle, kRetry);
    // The probe reopens every port, so COM3's box comes again.
    ASSERT_TRUE(PastCom3Box(program));
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(60000, &box)) << "no home screen within 60 s";
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;

    std::vector<TranscriptLine> since = TranscriptSince("retry");
    std::vector<TranscriptLine> in = FramesOf(since, "in");
    ASSERT_FALSE(in.empty());
    // This list holds the requests of every port, so its first entry shows where the new probe
    // began.
    EXPECT_EQ(in[0].Port, 1) << "the probe did not start again at COM1";
    EXPECT_FALSE(RequestsOn(since, 2).empty()) << "COM2 not probed again";
    ExpectProgramStartedOnCom4(since);

    ASSERT_TRUE(ExitFromMenu(program, 15000));
    // Leaving through the menu writes the Finish line that Quit leaves out.
    EXPECT_EQ(CountOf(ReadWholeFile(program.FilePath("Tvk.log")), " : Finish\r\n"), 1u);
}

TEST_F(NotFound, OfflineShowsNoCommPortAndTheFirstCommandClosesTheProgram) {
    TorvikProgram program("notfound-offline");
    UiBox dialog;
    ASSERT_TRUE(StartToNotFound(program, &dialog));
    ASSERT_TRUE(SimOk(SimCommand("mark offline")));
    Click(dialog.Handle, kOffline);

    ASSERT_TRUE(program.WaitForBox("Error", kNoPortFailure, 15000, nullptr)) << DescribeBoxes(program.Pid());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(FindChildByText(main, nullptr, "No Comm Port"), nullptr) << "no \"No Comm Port\" notice";
    AnswerFatalClose(program, kNoPortFailure, 5000);
    // Nothing more went to any port after the choice.
    EXPECT_TRUE(FramesOf(TranscriptSince("offline"), "in").empty());
}

}  // namespace
