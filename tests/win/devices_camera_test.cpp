// The camera against the simulated one: start-up after power-on with the set-up packets and
// the registry's white balance and aperture, the power guard, error and silent cameras, lamps.
#include "tests/win/devices_fixture.h"
#include "tests/tools/win/settings_registry.h"

namespace {

class CameraTest : public DevicesTest {
protected:
    void SetUp() override {
        DevicesTest::SetUp();
        // Every test switches the camera on itself: no guard time left from the one before.
        LastCameraPowerOn = 0;
    }

    // Power on and wait (pumping) until the camera has started and queued its message.
    void PowerOnAndWaitForStart() {
        ASSERT_EQ(CameraPowerOn(), 1u);
        ASSERT_TRUE(PumpUntil([] { return SimCommand("get camera").find("started=1") != std::string::npos; }, 4000));
    }

    // As InitCamera would: take the network change off the queue, so that each packet's single
    // look finds its own reply.
    void TakeNetworkChange() {
        CameraReplyTarget = CameraReplyBuffer;
        ASSERT_EQ(PollCameraReply(), 0u);
        ASSERT_EQ(ClassifyCameraMessage(CameraReplyBuffer), CameraNetworkChange);
        ASSERT_EQ(PollCameraReply(), 0u);  // nothing more waits
    }

    double TimeOf(int op, const std::string& meaning) {
        for (const TranscriptLine& l : Requests())
            if (l.Op == op && l.Meaning == meaning) return l.T;
        return -1.0;
    }
};

TEST_F(CameraTest, StartUpSendsTheSetUpPacketsAfterTheGuardThenTheZoom) {
    const u8 whiteBalance = 2, aperture = 10;
    ASSERT_TRUE(WriteSetting("WhiteBalance", &whiteBalance, 1));
    ASSERT_TRUE(WriteSetting("Aperature", &aperture, 1));
    ASSERT_EQ(CameraPowerOn(), 1u);
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 04 00");
    // Switching off 3 s after the power-on is ignored: the camera is starting.
    PumpUntil([] { return false; }, 3000);
    EXPECT_EQ(SetCameraPower(0), 1u);
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 04 00");

    EXPECT_EQ(InitCamera(), 1u);
    std::vector<std::string> expected = {
        "88 01 00 01 FF", "88 30 01 FF", "81 01 04 61 02 FF", "81 01 04 39 0B FF", "81 01 04 38 03 FF",
        "81 01 04 35 02 FF", "81 01 04 4B 00 00 00 09 FF", "81 01 04 28 0C 00 00 00 FF",
        "81 01 04 47 01 04 00 00 FF"};
    EXPECT_EQ(CameraPackets(), expected);
    // The network change was read before the first packet, and that went out 6.5 s after the
    // power-on.
    bool sawNetworkChange = false;
    for (const TranscriptLine& l : Replies()) {
        if (l.Meaning == "camera message: 90 38 FF") sawNetworkChange = true;
        if (l.Op == 13) break;
    }
    EXPECT_TRUE(sawNetworkChange);
    double powerOn = TimeOf(7, "write digital outputs 00 04 00");
    double first = TimeOf(13, "camera: 88 01 00 01 FF");
    ASSERT_GE(powerOn, 0.0);
    EXPECT_GE(first - powerOn, 6.45);
    EXPECT_LT(first - powerOn, 7.5);
    EXPECT_NE(SimCommand("get camera").find("zoom=5120"), std::string::npos);
    ExpectNoBox();
}

TEST_F(CameraTest, ApertureFromTheRegistryIsCappedAtFifteen) {
    struct { u8 stored; const char* iris; } cases[] = {{0, "81 01 04 4B 00 00 00 0F FF"}, {17, "81 01 04 4B 00 00 00 0F FF"}};
    const u8 whiteBalance = 0;
    ASSERT_TRUE(WriteSetting("WhiteBalance", &whiteBalance, 1));
    PowerOnAndWaitForStart();
    for (auto& c : cases) {
        ASSERT_TRUE(WriteSetting("Aperature", &c.stored, 1));
        // Each start-up needs a fresh network change: off and on again.
        LastCameraPowerOn = 0;
        ASSERT_EQ(SetCameraPower(0), 1u);
        PowerOnAndWaitForStart();
        LastCameraPowerOn = 0;
        SimCommand("mark aperture");
        EXPECT_EQ(InitCamera(), 1u);
        std::vector<std::string> packets;
        for (const TranscriptLine& l : FramesOf(TranscriptSince("aperture"), "in"))
            if (l.Op == 13) packets.push_back(l.Meaning);
        ASSERT_EQ(packets.size(), 9u);
        EXPECT_EQ(packets[5], "camera: 81 01 04 35 00 FF");
        EXPECT_EQ(packets[6], std::string("camera: ") + c.iris) << int(c.stored);
    }
    ExpectNoBox();
}

TEST_F(CameraTest, ACameraErrorReplyShowsTheCameraBoxThenTheZoomReport) {
    PowerOnAndWaitForStart();
    TakeNetworkChange();
    ASSERT_TRUE(SimOk(SimCommand("fault camera-error 41")));
    EXPECT_EQ(SetCameraZoom(6144.0f), 0u);
    EXPECT_EQ(CameraPackets(), (std::vector<std::string>{"81 01 04 47 01 08 00 00 FF"}));
    ExpectReports({"Camera Error (1) : (90 61 41) - " + std::string(kAdviceSupport),
                   ReportText("Camera Error", 6, kAdviceTroubleshooting)});
}

TEST_F(CameraTest, ACameraThatStaysSilentGivesTwoAfterItsWait) {
    ASSERT_TRUE(SimOk(SimCommand("fault camera-silent")));
    ASSERT_EQ(CameraPowerOn(), 1u);
    PumpUntil([] { return false; }, 2200);
    LastCameraPowerOn = 0;
    DWORD start = GetTickCount();
    EXPECT_EQ(InitCamera(), 0u);
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 1500u);
    EXPECT_LT(took, 3000u);
    EXPECT_TRUE(CameraPackets().empty());
    ExpectReports({ReportText("Camera Error", 2, kAdviceTroubleshooting)});
}

TEST_F(CameraTest, FocusAndLampsGoWhereTheyBelong) {
    PowerOnAndWaitForStart();
    TakeNetworkChange();
    EXPECT_EQ(SetCameraFocus(49152.0f), 1u);
    EXPECT_EQ(CameraPackets(), (std::vector<std::string>{"81 01 04 48 0C 00 00 00 FF"}));
    EXPECT_NE(SimCommand("get camera").find("focus=49152"), std::string::npos);
    EXPECT_EQ(SetLampLevel(1.0f, 1), 1u);
    EXPECT_EQ(SimCommand("get analog"), "ok FF 00 00 00 00");
    EXPECT_EQ(SetLampLevel(1.0f, 0), 1u);
    EXPECT_EQ(SimCommand("get analog"), "ok FF FF 00 00 00");
    ExpectNoBox();
}

}  // namespace
