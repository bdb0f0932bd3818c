// Controller discovery in Automatic with COM1 silent, COM2 absent and the controller on COM3;
// the close refused while the start-up runs; the camera's start-up on the wire.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

const char kCom2Failure[] =
    "Communications Failure (30: COM2) - Please see the Troubleshooting Section of the Operator's Manual.";
const char kHomingNotice[] = "Homing Reflow Head...";
const char kFinishFirst[] = "Please finish or cancel Homing Reflow Head... before closing the program.";

std::vector<TranscriptLine> OnPort(const std::vector<TranscriptLine>& lines, int port) {
    std::vector<TranscriptLine> out;
    for (const TranscriptLine& l : lines)
        if (l.Port == port) out.push_back(l);
    return out;
}

TEST(Discovery, SilentAndAbsentPortsAreSkippedAndTheControllerIsFoundOnCom3) {
    ForgetSettings();
    TorvikProgram program("discovery");
    ASSERT_TRUE(program.Start());

    // COM1 opens but does not answer: probed quietly. COM2 cannot be opened: its box.
    UiBox com2;
    ASSERT_TRUE(program.WaitForBox("Error", kCom2Failure, 60000, &com2))
        << "no port-open box for COM2; " << DescribeBoxes(program.Pid());
    ASSERT_EQ(OpenBoxes(program.Pid()).size(), 1u) << "another box before the COM2 one";
    EXPECT_FALSE(OnPort(FramesOf(ReadTranscript(), "in"), 1).empty()) << "COM1 was not probed";

    // The start-up is under way behind the box: closing is refused with the mode notice.
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_CLOSE, 0, 0);
    UiBox refused;
    ASSERT_TRUE(program.WaitForBox(kHomingNotice, kFinishFirst, 10000, &refused)) << "close not refused";
    Click(refused.Handle, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(refused.Handle); }, 5000));
    EXPECT_FALSE(program.WaitForExit(500)) << "the program closed during start-up";

    Click(com2.Handle, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(com2.Handle); }, 5000));
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(60000, &box)) << "no home screen within 60 s";
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;

    std::vector<TranscriptLine> all = ReadTranscript();
    for (const TranscriptLine& l : OnPort(all, 1))
        if (l.Dir == "in") EXPECT_EQ(l.Meaning, "port without a controller: not answered");
        else ADD_FAILURE() << "COM1 answered: " << l.Hex;
    EXPECT_TRUE(OnPort(all, 2).empty());
    std::vector<TranscriptLine> com3 = FramesOf(OnPort(all, 3), "in");
    ASSERT_GE(com3.size(), 2u);
    EXPECT_EQ(com3[0].Hex, "01 00 FF");
    bool started = false;
    for (const TranscriptLine& l : com3) started = started || l.Hex == "03 02 82 00 79";
    EXPECT_TRUE(started) << "the controller program was not started on COM3";

    ASSERT_TRUE(ExitFromMenu(program, 15000));
    EXPECT_EQ(CountOf(ReadWholeFile(program.FilePath("Tvk.log")), " : Finish\r\n"), 1u);
}

// Runs after the discovery above, so the camera's start-up is in the same transcript.
TEST(Discovery, CameraStartsAfterItsNetworkChangeWithTheSetUpPacketsAndTheZoom) {
    std::vector<TranscriptLine> all = ReadTranscript();
    // Camera power is digital output 8 (byte 1, 0x04); the first frame that sets it.
    double powerOn = -1;
    for (const TranscriptLine& l : FramesOf(all, "in")) {
        if (l.Op != 7 || l.Hex.size() < 11) continue;
        if (std::stoul(l.Hex.substr(9, 2), nullptr, 16) & 0x04) { powerOn = l.T; break; }
    }
    ASSERT_GE(powerOn, 0) << "the camera was never switched on";

    double networkChange = -1;
    std::vector<std::string> packets;
    double firstPacket = -1;
    for (const TranscriptLine& l : all) {
        if (l.Dir == "out" && l.Op == 15 && l.Meaning == "camera message: 90 38 FF" && networkChange < 0)
            networkChange = l.T;
        if (l.Dir == "in" && l.Op == 13) {
            if (firstPacket < 0) firstPacket = l.T;
            packets.push_back(l.Meaning);
        }
    }
    ASSERT_GE(networkChange, 0) << "the network change was never read";
    const std::vector<std::string> expected = {
        "camera: 88 01 00 01 FF",
        "camera: 88 30 01 FF",
        "camera: 81 01 04 61 02 FF",
        "camera: 81 01 04 39 0B FF",
        "camera: 81 01 04 38 03 FF",
        "camera: 81 01 04 35 02 FF",           // white balance 2 (outdoor) of the first run
        "camera: 81 01 04 4B 00 00 00 0F FF",  // aperture 17 - 1, limited to 15
        "camera: 81 01 04 28 0C 00 00 00 FF",
        "camera: 81 01 04 47 01 04 00 00 FF",  // zoom 5120
    };
    EXPECT_EQ(packets, expected);
    EXPECT_LT(networkChange, firstPacket);
    // The camera gets 6.5 s from its power-on before the first packet.
    EXPECT_GE(firstPacket - powerOn, 6.5 - 0.01);
    EXPECT_LT(firstPacket - powerOn, 6.5 + 1.0);
}

}  // namespace
