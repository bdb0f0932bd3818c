// The camera against the simulated one: start-up after power-on with the set-up packets and
// the registry's white balance and aperture, the power guard, a slow start, a camera already
// running, error and silent cameras, each packet's own answer when the camera is slow to answer
// or still drives its lens, lamps.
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
        ASSERT_TRUE(SimOk(SimCommand("mark network change taken")));
    }

    double TimeOf(int op, const std::string& meaning) {
        for (const TranscriptLine& l : Requests())
            if (l.Op == op && l.Meaning == meaning) return l.T;
        return -1.0;
    }

    // The packets and the camera messages read after TakeNetworkChange, in the order the
    // transcript has them.
    std::vector<std::string> CameraTraffic() {
        std::vector<std::string> out;
        for (const TranscriptLine& l : TranscriptSince("network change taken")) {
            if (l.Dir == "in" && l.Op == 13) out.push_back(l.Meaning);
            if (l.Dir == "out" && l.Op == 15 && l.Meaning != "no camera message") out.push_back(l.Meaning);
        }
        return out;
    }
};

const std::vector<std::string> kSetUpAndZoom = {
    "88 01 00 01 FF", "88 30 01 FF", "81 01 04 61 02 FF", "81 01 04 39 0B FF", "81 01 04 38 03 FF",
    "81 01 04 35 00 FF", "81 01 04 4B 00 00 00 0F FF", "81 01 04 28 0C 00 00 00 FF",
    "81 01 04 47 01 04 00 00 FF"};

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

// The error comes as the camera's first answer, 60 ms after the packet: the command waits for
// it instead of looking only once.
TEST_F(CameraTest, ACameraErrorReplyShowsTheCameraBoxThenTheZoomReport) {
    PowerOnAndWaitForStart();
    TakeNetworkChange();
    ASSERT_TRUE(SimOk(SimCommand("camera ack-ms 60")));
    ASSERT_TRUE(SimOk(SimCommand("fault camera-error 41")));
    EXPECT_EQ(SetCameraZoom(6144.0f), 0u);
    EXPECT_EQ(CameraPackets(), (std::vector<std::string>{"81 01 04 47 01 08 00 00 FF"}));
    ExpectReports({"Camera Error (1) : (90 61 41) - " + std::string(kAdviceSupport),
                   ReportText("Camera Error", 6, kAdviceTroubleshooting)});
}

// An error that comes after the command has stopped waiting belongs to that command's packet:
// the next command shows it before its own packet and goes on with its own answer.
TEST_F(CameraTest, AnErrorTooLateForItsPacketIsShownAndNotBlamedOnTheNext) {
    PowerOnAndWaitForStart();
    TakeNetworkChange();
    ASSERT_TRUE(SimOk(SimCommand("camera ack-ms 400")));
    ASSERT_TRUE(SimOk(SimCommand("fault camera-error 41")));
    EXPECT_EQ(SetCameraZoom(6144.0f), 1u);
    ASSERT_TRUE(SimOk(SimCommand("camera ack-ms 5")));
    ASSERT_TRUE(PumpUntil([] { return SimCommand("get camera").find("messages=1") != std::string::npos; }, 2000));
    EXPECT_EQ(SetCameraFocus(30000.0f), 1u);
    EXPECT_EQ(CameraTraffic(), (std::vector<std::string>{"camera: 81 01 04 47 01 08 00 00 FF",
                                                         "camera message: 90 61 41 FF",
                                                         "camera: 81 01 04 48 07 05 03 00 FF",
                                                         "camera message: 90 41 FF"}));
    ExpectReports({"Camera Error (1) : (90 61 41) - " + std::string(kAdviceSupport)});
}

// A zoom completes only after its lens drive; a packet sent meanwhile takes its own answer, not
// the zoom's completion that comes while it waits.
TEST_F(CameraTest, AZoomsLateCompletionIsNotTakenForTheNextPacketsAnswer) {
    PowerOnAndWaitForStart();
    TakeNetworkChange();
    // 1024 of the zoom's 16384: 150 ms of a 2.4 s travel.
    ASSERT_TRUE(SimOk(SimCommand("camera travel-ms 2400")));
    EXPECT_EQ(SetCameraZoom(1024.0f), 1u);
    ASSERT_TRUE(SimOk(SimCommand("camera ack-ms 150")));
    ASSERT_TRUE(SimOk(SimCommand("fault camera-error 41")));
    EXPECT_EQ(SetCameraFocus(30000.0f), 0u);
    EXPECT_EQ(CameraTraffic(), (std::vector<std::string>{"camera: 81 01 04 47 00 04 00 00 FF",
                                                         "camera message: 90 41 FF",
                                                         "camera: 81 01 04 48 07 05 03 00 FF",
                                                         "camera message: 90 51 FF",
                                                         "camera message: 90 61 41 FF"}));
    ExpectReports({"Camera Error (1) : (90 61 41) - " + std::string(kAdviceSupport),
                   ReportText("Camera Error", 5, kAdviceTroubleshooting)});
}

// The wait for the network change lasts at least 1500 ms, and as long as the camera has from
// its power-on to start; a camera that says nothing, not even to the zoom inquiry, gives (6,2).
TEST_F(CameraTest, ACameraThatStaysSilentGivesTwoAfterItsWait) {
    struct { bool justPoweredOn; DWORD atLeast, below; } cases[] = {{false, 1500, 3000}, {true, 6500, 8000}};
    ASSERT_TRUE(SimOk(SimCommand("fault camera-silent")));
    ASSERT_EQ(CameraPowerOn(), 1u);
    DWORD poweredOn = GetTickCount();
    for (auto& c : cases) {
        SimCommand("mark silent");
        if (c.justPoweredOn) {
            LastCameraPowerOn = 0;
            ASSERT_EQ(SetCameraPower(0), 1u);
            ASSERT_EQ(CameraPowerOn(), 1u);
            poweredOn = GetTickCount();
        } else {
            PumpUntil([] { return false; }, 2200);
            LastCameraPowerOn = 0;
        }
        DWORD start = c.justPoweredOn ? poweredOn : GetTickCount();
        EXPECT_EQ(InitCamera(), 0u);
        DWORD took = GetTickCount() - start;
        EXPECT_GE(took, c.atLeast) << c.justPoweredOn;
        EXPECT_LT(took, c.below) << c.justPoweredOn;
        std::vector<std::string> packets;
        for (const TranscriptLine& l : FramesOf(TranscriptSince("silent"), "in"))
            if (l.Op == 13) packets.push_back(l.Meaning);
        EXPECT_EQ(packets, (std::vector<std::string>{"camera: 81 09 04 47 FF"}));
    }
    ExpectReports({ReportText("Camera Error", 2, kAdviceTroubleshooting),
                   ReportText("Camera Error", 2, kAdviceTroubleshooting)});
}

// A camera that starts 5 s after its power-on, set up right after the power-on: the wait for
// its network change runs to the end of the guard time, not 1500 ms.
TEST_F(CameraTest, ASlowStartIsWaitedForUntilTheGuardTimeEnds) {
    const u8 zero = 0;
    ASSERT_TRUE(WriteSetting("WhiteBalance", &zero, 1));
    ASSERT_TRUE(WriteSetting("Aperature", &zero, 1));
    ASSERT_TRUE(SimOk(SimCommand("camera start-ms 5000")));
    ASSERT_EQ(CameraPowerOn(), 1u);
    EXPECT_EQ(InitCamera(), 1u);
    EXPECT_EQ(CameraPackets(), kSetUpAndZoom);
    double powerOn = TimeOf(7, "write digital outputs 00 04 00");
    double first = TimeOf(13, "camera: 88 01 00 01 FF");
    EXPECT_GE(first - powerOn, 6.45);
    EXPECT_LT(first - powerOn, 7.5);
    ExpectNoBox();
}

// A camera that runs already (a controller reset that left its power on) sends no network
// change; it answers the zoom inquiry and is set up.
TEST_F(CameraTest, ACameraAlreadyRunningAnswersTheInquiryAndIsSetUp) {
    const u8 zero = 0;
    ASSERT_TRUE(WriteSetting("WhiteBalance", &zero, 1));
    ASSERT_TRUE(WriteSetting("Aperature", &zero, 1));
    PowerOnAndWaitForStart();
    TakeNetworkChange();
    LastCameraPowerOn = 0;
    SimCommand("mark running");
    EXPECT_EQ(InitCamera(), 1u);
    std::vector<std::string> packets;
    for (const TranscriptLine& l : FramesOf(TranscriptSince("running"), "in"))
        if (l.Op == 13) packets.push_back(l.Meaning.substr(8));
    std::vector<std::string> expected = {"81 09 04 47 FF"};
    expected.insert(expected.end(), kSetUpAndZoom.begin(), kSetUpAndZoom.end());
    EXPECT_EQ(packets, expected);
    EXPECT_NE(SimCommand("get camera").find("zoom=5120"), std::string::npos);
    ExpectNoBox();
}

TEST_F(CameraTest, FocusAndLampsGoWhereTheyBelong) {
    PowerOnAndWaitForStart();
    TakeNetworkChange();
    // The lens drives for 1.5 s: the command takes the acknowledgement, looks once for the
    // completion and does not wait for it.
    DWORD start = GetTickCount();
    EXPECT_EQ(SetCameraFocus(49152.0f), 1u);
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(CameraTraffic(), (std::vector<std::string>{"camera: 81 01 04 48 0C 00 00 00 FF",
                                                         "camera message: 90 41 FF"}));
    EXPECT_NE(SimCommand("get camera").find("focus=49152"), std::string::npos);
    EXPECT_EQ(SetLampLevel(1.0f, 1), 1u);
    EXPECT_EQ(SimCommand("get analog"), "ok FF 00 00 00 00");
    EXPECT_EQ(SetLampLevel(1.0f, 0), 1u);
    EXPECT_EQ(SimCommand("get analog"), "ok FF FF 00 00 00");
    ExpectNoBox();
}

}  // namespace
