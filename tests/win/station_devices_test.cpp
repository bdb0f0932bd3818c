// Device actions against the simulator: the operator's box for each failure, the safe-off order,
// lamps, heaters off with a refused set point, and the blower delay.
#include <string>

#include "link/station.h"
#include "tests/win/link_fixture.h"
#include "tests/win/station_frames.h"

namespace {

class DeviceActions : public StationTest {
protected:
    void Restart(int caseNo) {
        LinkTest::SetUp();
        ResetOutputShadowsForTest();
        ASSERT_TRUE(SimOk(SimCommand("fault clear")));
        mark_ = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".case") +
                std::to_string(caseNo);
        ASSERT_TRUE(SimOk(SimCommand("mark " + mark_)));
    }
    void SetUp() override {
        StationTest::SetUp();
        ResetOutputShadowsForTest();
    }
};

// The link fails every try of the command: the fatal report and its closing notice come
// first, then the device's own box, captioned with the link result's text.
TEST_F(DeviceActions, EachFailureShowsItsDeviceTextCaptionedWithTheResult) {
    const struct {
        bool analog;
        int number;
        const char* text;
    } cases[] = {
        {false, 0, "(VP1) Vacuum pump power error."},
        {false, 1, "(AV1) Vacuum tube air valve 1 error."},
        {false, 2, "(AV2) Component pick up air valve 1 error."},
        {false, 3, "(VP2) Component pick up vacuum pump power error."},
        {false, 4, "(AV3) Reflow head air valve problem."},
        {false, 5, "(AV4) Vacuum tube air valve 2 problem."},
        {false, 6, "(AV5) Component pick up air valve 2 error."},
        {false, 7, "(S1) Vacuum pump solenoid error."},
        {false, 8, "Camera power error."},
        {false, 9, "(N2_VALVE_1) Error setting Nitrogen valve 1."},
        {false, 10, "(N2_VALVE_2) Error setting  Nitrogen valve 2."},
        {false, 11, "(N2_VALVE_3) Error setting  Nitrogen valve 3."},
        {false, 12, "Top lamp power error."},
        {false, 13, "Bottom lamp power error."},
        {true, 0, "Lamp 1 adjustment error."},
        {true, 1, "Lamp 2 adjustment error."},
        {true, 2, "Could not set reflow air flow rate."},
        {true, 3, "Could not set preheater air flow rate."},
        {true, 4, "Could not set preheater air flow rate."},
    };
    int n = 0;
    for (const auto& c : cases) {
        Restart(++n);
        ASSERT_TRUE(SimOk(SimCommand(c.analog ? "fault refuse E1 1 op=8" : "fault refuse E1 2 op=7")));
        u32 r = c.analog ? SetAnalogChecked(c.number, 0.5f) : SetOutputChecked(c.number, 1);
        EXPECT_EQ(0u, r) << c.text;
        ASSERT_TRUE(WaitForBoxes(3, 5000)) << c.text << DescribeBoxes(RecordedBoxes());
        std::vector<BoxRecord> boxes = RecordedBoxes();
        ASSERT_EQ(3u, boxes.size()) << DescribeBoxes(boxes);
        EXPECT_EQ(CommsText(c.analog ? 4 : 2), boxes[0].Text);
        EXPECT_EQ(c.text, boxes[2].Text);
        EXPECT_EQ("Lost Controller", boxes[2].Caption);
        // No icon of its own (Wine keeps an empty icon control in every box).
        EXPECT_TRUE(boxes[2].Icon == BoxIcon::None || boxes[2].Icon == BoxIcon::Other);
        EXPECT_EQ(AppWindows.MainWindowHandle, boxes[2].Owner);
        // With the link lost there is no safe-off: only the command's own tries went out.
        EXPECT_EQ(c.analog ? 1u : 2u, Requests().size()) << c.text;
    }
}

// Everything before the failed supply in the order camera, top lamp, bottom lamp, lamp 1 level,
// lamp 2 level is switched off, in that order, and nothing after it.
TEST_F(DeviceActions, SafeOffSwitchesTheSuppliesBeforeTheFailedOneInOrder) {
    const struct {
        int output, channel;
        std::vector<std::string> frames;
    } cases[] = {
        {8, -1, {}},
        {13, -1, {FrameHex(7, {0x00, 0xC0, 0x00}), FrameHex(7, {0x00, 0x80, 0x00})}},
        {-1,
         1,
         {FrameHex(7, {0x00, 0xC0, 0x00}), FrameHex(7, {0x00, 0x80, 0x00}), FrameHex(7, {0x00, 0x00, 0x00}),
          FrameHex(8, {0x00, 0xFF, 0x00, 0x00, 0x00})}},
    };
    int n = 0;
    for (const auto& c : cases) {
        Restart(++n);
        // Camera and both lamps on, both levels full.
        ASSERT_EQ(1u, SetOutputChecked(8, 1));
        ASSERT_EQ(1u, SetLamps(1, 1.0f, 1.0f));
        ASSERT_TRUE(SimOk(SimCommand("mark " + mark_ + ".off")));
        SafeOffAfterFailure(c.output, c.channel);
        EXPECT_EQ(c.frames, HexOf(FramesOf(TranscriptSince(mark_ + ".off"), "in"))) << n;
    }
    ExpectNoBox();
}

TEST_F(DeviceActions, LampsOffSetBothLevelsToZeroWhateverTheLevelsGiven) {
    ASSERT_EQ(1u, SetLamps(1, 0.5f, 1.0f));
    EXPECT_EQ("ok 00 C0 00", SimCommand("get outputs"));
    ASSERT_EQ(1u, SetLamps(0, 0.7f, 0.8f));
    EXPECT_EQ("ok 00 00 00", SimCommand("get outputs"));
    EXPECT_EQ("ok 00 00 00 00 00", SimCommand("get analog"));
    ExpectNoBox();
}

// A refused set point must not leave the other heaters on: all three are sent, then the one
// failure is reported.
TEST_F(DeviceActions, TurnHeatersOffTriesEveryHeaterBeforeReporting) {
    ASSERT_EQ(0u, SetLoopSetPoint(2, 150.0f));
    ASSERT_EQ(0u, SetLoopSetPoint(4, 150.0f));
    ASSERT_TRUE(SimOk(SimCommand("mark " + mark_ + ".off")));
    ASSERT_TRUE(SimOk(SimCommand("fault refuse E4 1 op=10")));
    EXPECT_EQ(0u, TurnHeatersOff());
    std::vector<std::string> expected = {SetPointHex(3, -300.0f), SetPointHex(2, -300.0f), SetPointHex(4, -300.0f)};
    EXPECT_EQ(expected, HexOf(FramesOf(TranscriptSince(mark_ + ".off"), "in")));
    std::string loops = SimCommand("get loops");
    EXPECT_NE(std::string::npos, loops.find("2:sp=-300.0")) << loops;
    EXPECT_NE(std::string::npos, loops.find("4:sp=-300.0")) << loops;
    ExpectFatalClose(CommsText(5));
}

TEST_F(DeviceActions, BlowersRunOnForTheBlowerDelayAfterTheHeatersWentOff) {
    HardwareSettingsObject* hw = GetHardwareSettings();
    hw->SetBlowerDelay(10000);
    ASSERT_EQ(1u, SetAnalogChecked(2, 1.0f));
    ASSERT_EQ(1u, SetAnalogChecked(3, 1.0f));
    ASSERT_EQ(1u, SetAnalogChecked(4, 1.0f));
    ASSERT_EQ(1u, TurnHeatersOff());
    // As if the heaters had gone off 8 s ago: 2 s of the delay remain.
    SetTickOffsetForTest(8000);
    AppState.BlowersOn = 1;
    ASSERT_TRUE(SimOk(SimCommand("mark " + mark_ + ".blowers")));
    DWORD start = GetTickCount();
    ASSERT_EQ(1u, TurnBlowersOff());
    DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 1900u);
    EXPECT_LT(waited, 3500u);

    std::vector<TranscriptLine> frames = FramesOf(TranscriptSince(mark_ + ".blowers"), "in");
    std::vector<std::string> expected = {
        FrameHex(8, {0, 0, 255, 0, 255}), FrameHex(8, {0, 0, 255, 0, 0}), FrameHex(8, {0, 0, 0, 0, 0}),
        FrameHex(7, {0, 0, 0}),           FrameHex(7, {0, 0, 0}),         FrameHex(7, {0, 0, 0}),
    };
    EXPECT_EQ(expected, HexOf(frames));
    // The busy cursor around the wait.
    std::vector<RecordedMessage> busy;
    for (const auto& m : RecordedMessages())
        if (m.Msg == MsgBusy) busy.push_back(m);
    ASSERT_EQ(2u, busy.size());
    EXPECT_EQ(1u, busy[0].WParam);
    EXPECT_EQ(0u, busy[1].WParam);
    EXPECT_EQ(0u, AppState.BlowersOn);

    // Off already: nothing goes out.
    ASSERT_TRUE(SimOk(SimCommand("mark " + mark_ + ".again")));
    EXPECT_EQ(1u, TurnBlowersOff());
    EXPECT_TRUE(FramesOf(TranscriptSince(mark_ + ".again"), "in").empty());
    EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(DeviceActions, BlowersStopAtOnceLongAfterTheHeaters) {
    GetHardwareSettings()->SetBlowerDelay(10000);
    ASSERT_EQ(1u, TurnHeatersOff());
    SetTickOffsetForTest(20000);
    AppState.BlowersOn = 1;
    DWORD start = GetTickCount();
    ASSERT_EQ(1u, TurnBlowersOff());
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(0u, CountRecorded(MsgBusy));
}

}  // namespace
