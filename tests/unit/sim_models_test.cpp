// The simulated devices: stepper moves and homing, camera messages, heaters and sensors.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "link/type_k.h"
#include "sim/type_k.h"
#include "sim_rig.h"

namespace {

std::string Echo(const std::string& line) { return line + "\r\n"; }

// The drive's live counter, read as the program reads it: the echo, then the position.
double Counter(SimRig& rig) {
    if (rig.StepperLine("PRINT POS;") != Echo("PRINT POS;")) return NAN;
    return std::atof(rig.NextStepperReply().c_str());
}

// A move's line, then polls of the counter until it stands at the move's end, as the program
// waits: the echo only says the drive has taken the line.
bool MoveAndWait(SimRig& rig, const char* line, double distance) {
    double target = Counter(rig) + distance;
    if (rig.StepperLine(line) != Echo(line)) return false;
    for (int i = 0; i < 300; ++i) {
        if (std::fabs(Counter(rig) - target) <= 0.002) return true;
        rig.Wait(0.01);
    }
    return false;
}

// The program's full homing, line for line, with its reads of input 1 after every move.
bool HomeLikeTheProgram(SimRig& rig) {
    for (const char* l : {"MUNIT = 51200/.5", "EUNIT= 2000/.25", "MRC = 60", "MAC = 60", "MHC = 20",
                          "VM=1.500000", "ACCL=20.000000", "DECL=20.000000"}) {
        if (rig.StepperLine(l) != Echo(l)) return false;
    }
    if (rig.Input(1) == 1) {
        if (rig.StepperLine("SLEW -1.200000") != Echo("SLEW -1.200000")) return false;
        double start = rig.t;
        while (rig.Input(1) != 0) {
            if (rig.t - start > 90.0) return false;
            rig.Wait(0.01);
        }
        if (rig.StepperLine("SSTP") != Echo("SSTP")) return false;
        rig.Wait(0.1);  // the stop's run-out
        Counter(rig);
    }
    for (int i = 0; rig.Input(1) == 0; ++i) {
        if (i > 100 || !MoveAndWait(rig, "MOVR +0.005000", 0.005)) return false;
    }
    for (int i = 0; rig.Input(1) == 1; ++i) {
        if (i > 200 || !MoveAndWait(rig, "MOVR -0.000488", -0.000488)) return false;
    }
    if (!MoveAndWait(rig, "MOVR -0.050000", -0.05)) return false;
    rig.StepperLine("POS=0.0");
    rig.StepperLine("SSTP");
    return Counter(rig) == 0.0;
}

// The transcript's motion events of one kind ("start", "end", "stop"), in order.
std::vector<std::string> Motions(const SimRig& rig, const char* what) {
    std::vector<std::string> found;
    std::string key = std::string("\"event\":\"move\",\"what\":\"") + what + "\"";
    for (const std::string& l : rig.transcript)
        if (l.find(key) != std::string::npos) found.push_back(l);
    return found;
}

size_t Hazards(const SimRig& rig) {
    size_t n = 0;
    for (const std::string& l : rig.transcript) n += l.find("\"event\":\"hazard\"") != std::string::npos;
    return n;
}

TEST(SimStepper, HomingConvergesFromAnyHeight) {
    for (double start : {0.0, 0.003, 3.0, 7.75}) {
        sim::Options o = SimRig::ProgramRunning();
        o.head = start;
        SimRig rig(o);
        ASSERT_TRUE(HomeLikeTheProgram(rig)) << "from " << start;
        // 0.05 above the switch's closing point, found to within one 1/2048-inch step.
        EXPECT_NEAR(rig.station.stepper().Height(), -0.05, 0.0005) << "from " << start;
        EXPECT_DOUBLE_EQ(rig.station.stepper().Counter(), 0.0);
        EXPECT_EQ(rig.Input(1), 0);
        // The end of travel is where the program counts 7.8, and not before.
        ASSERT_TRUE(MoveAndWait(rig, "MOVR +7.790000", 7.79));
        EXPECT_EQ(rig.Input(2), 1) << "from " << start;
        ASSERT_TRUE(MoveAndWait(rig, "MOVR +0.010000", 0.01));  // 7.8
        EXPECT_EQ(rig.Input(2), 0) << "from " << start;
    }
}

TEST(SimStepper, HomingFailsWhenTheSwitchNeverCloses) {
    sim::Options o = SimRig::ProgramRunning();
    o.head = 2.0;
    SimRig rig(o);
    rig.Control("fault stuck-home open");
    EXPECT_FALSE(HomeLikeTheProgram(rig));
    // The slew ended against the top hard stop instead of leaving the frame.
    EXPECT_NEAR(rig.station.stepper().Height(), sim::StepperDrive::kTopStop, 1e-9);
}

// The drive types a move back when it takes it; the move then runs in real time, and the
// transcript tells its start and its end apart from a stop.
TEST(SimStepper, MoveIsEchoedAtOnceAndRunsOnToItsTarget) {
    SimRig rig;
    EXPECT_EQ(rig.Request(11, Bytes{'M', 'O', 'V', 'R', ' ', '+', '1', '.', '0', '\r'}), (Bytes{0x06, 0x00, 0xFA}));
    EXPECT_EQ(rig.Request(14)[2] & 1, 1);  // the echo waits at once
    EXPECT_EQ(rig.NextStepperReply(), Echo("MOVR +1.0"));
    EXPECT_TRUE(rig.station.stepper().Moving());
    rig.Wait(0.3);
    double counter = Counter(rig);  // live, while the head moves
    EXPECT_GT(counter, 0.1);
    EXPECT_LT(counter, 0.9);
    EXPECT_EQ(rig.Input(1), 1);
    // 1.0 inch at 1.5 in/s with 20 in/s^2 takes about 0.74 s in all.
    rig.Wait(0.35);
    EXPECT_TRUE(rig.station.stepper().Moving());
    rig.Wait(0.1);
    EXPECT_FALSE(rig.station.stepper().Moving());
    EXPECT_EQ(rig.station.stepper().Height(), 1.0);
    EXPECT_EQ(Counter(rig), 1.0);
    ASSERT_EQ(Motions(rig, "start").size(), 1u);
    EXPECT_NE(Motions(rig, "start")[0].find("MOVR +1.0 height=0.000000"), std::string::npos);
    ASSERT_EQ(Motions(rig, "end").size(), 1u);
    EXPECT_NE(Motions(rig, "end")[0].find("height=1.000000 counter=1.000000"), std::string::npos);
    EXPECT_TRUE(Motions(rig, "stop").empty());
}

TEST(SimStepper, StopCutsAMoveShortWhereItIs) {
    SimRig rig;
    EXPECT_EQ(rig.StepperLine("MOVR +2.000000"), Echo("MOVR +2.000000"));
    rig.Wait(0.5);
    EXPECT_EQ(rig.StepperLine("SSTP"), Echo("SSTP"));
    EXPECT_TRUE(rig.station.stepper().Moving());  // decelerating: 1.5 in/s takes 75 ms
    rig.Wait(0.1);
    EXPECT_FALSE(rig.station.stepper().Moving());
    double h = rig.station.stepper().Height();
    EXPECT_GT(h, 0.3);
    EXPECT_LT(h, 1.0);
    EXPECT_NEAR(Counter(rig), h, 1e-6);
    rig.Wait(2.0);
    EXPECT_EQ(rig.station.stepper().Height(), h);  // the move does not go on
    EXPECT_TRUE(Motions(rig, "end").empty());
    ASSERT_EQ(Motions(rig, "stop").size(), 1u);
    EXPECT_NE(Motions(rig, "stop")[0].find("SSTP height="), std::string::npos);

    // A second move runs from there; a speed line takes effect with the next move.
    EXPECT_EQ(rig.StepperLine("VM=0.150000"), Echo("VM=0.150000"));
    double start = rig.t;
    EXPECT_EQ(rig.StepperLine("MOVR +0.300000"), Echo("MOVR +0.300000"));
    while (rig.station.stepper().Moving() && rig.t - start < 5.0) rig.Wait(0.01);
    EXPECT_GT(rig.t - start, 1.9);  // 0.3 inch at 0.15 in/s: about 2 s
    EXPECT_NEAR(rig.station.stepper().Height(), h + 0.3, 1e-9);

    EXPECT_EQ(rig.StepperLine("SLEW +1.0"), Echo("SLEW +1.0"));
    rig.Wait(0.5);
    EXPECT_TRUE(rig.station.stepper().Moving());
    EXPECT_EQ(rig.StepperLine("SSTP"), Echo("SSTP"));
    rig.Wait(0.1);
    EXPECT_FALSE(rig.station.stepper().Moving());
}

// The head safety switch cuts the motor: a move under way stands at once, and none runs while
// the switch is open; the drive still takes and echoes its lines.
TEST(SimStepper, OpenSafetySwitchHoldsTheHead) {
    SimRig rig;
    EXPECT_EQ(rig.StepperLine("MOVR +2.0"), Echo("MOVR +2.0"));
    rig.Wait(0.4);
    ASSERT_EQ(rig.Control("safety open"), "ok");
    double h = rig.station.stepper().Height();
    EXPECT_GT(h, 0.1);
    EXPECT_FALSE(rig.station.stepper().Moving());
    EXPECT_EQ(rig.StepperLine("MOVR -1.0"), Echo("MOVR -1.0"));
    rig.Wait(1.0);
    EXPECT_EQ(rig.station.stepper().Height(), h);
    EXPECT_NEAR(Counter(rig), h, 1e-6);
    ASSERT_EQ(Motions(rig, "stop").size(), 1u);
    EXPECT_NE(Motions(rig, "stop")[0].find("motor power cut"), std::string::npos);
    ASSERT_EQ(rig.Control("safety closed"), "ok");
    ASSERT_TRUE(MoveAndWait(rig, "MOVR -0.5", -0.5));
    EXPECT_NEAR(rig.station.stepper().Height(), h - 0.5, 1e-9);
    // Input 5 forced open acts as the switch does.
    ASSERT_EQ(rig.Control("input 5 0"), "ok");
    EXPECT_EQ(rig.StepperLine("MOVR +1.0"), Echo("MOVR +1.0"));
    rig.Wait(1.0);
    EXPECT_NEAR(rig.station.stepper().Height(), h - 0.5, 1e-9);
    // A switch that is only an input: the head moves on, open or not.
    ASSERT_EQ(rig.Control("safety cut off"), "ok");
    ASSERT_TRUE(MoveAndWait(rig, "MOVR +0.5", 0.5));
    EXPECT_NEAR(rig.station.stepper().Height(), h, 1e-9);
    EXPECT_EQ(rig.Input(5), 0);
    EXPECT_EQ(rig.Control("safety cut sideways").rfind("err", 0), 0u);
}

// Some drives put a line end before a reply: the echo then follows two other characters, and
// the position a CR LF.
TEST(SimStepper, LeadingLineEndFraming) {
    sim::Options o = SimRig::ProgramRunning();
    o.leadingLineEnd = true;
    SimRig launched(o);
    SimRig switched;
    ASSERT_EQ(switched.Control("drive framing leading"), "ok");
    for (SimRig* rig : {&launched, &switched}) {
        EXPECT_EQ(rig->StepperLine("MOVR +0.100000"), "\r\nMOVR +0.100000\r\n");
        rig->Wait(0.5);
        EXPECT_EQ(rig->StepperLine("PRINT POS;"), "\r\nPRINT POS;\r\n");
        EXPECT_EQ(rig->NextStepperReply(), "\r\n0.100000\r\n");
    }
    EXPECT_EQ(switched.Control("drive framing sideways").rfind("err", 0), 0u);
}

// A drive made to answer its position with a given text: every read until "auto" gets it.
TEST(SimStepper, PositionRepliesOfAGivenText) {
    SimRig rig;
    ASSERT_EQ(rig.Control("drive position no position here"), "ok");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rig.StepperLine("PRINT POS;"), "PRINT POS;\r\n");
        EXPECT_EQ(rig.NextStepperReply(), "no position here\r\n");
    }
    ASSERT_EQ(rig.Control("drive position auto"), "ok");
    EXPECT_EQ(rig.StepperLine("PRINT POS;"), "PRINT POS;\r\n");
    EXPECT_EQ(rig.NextStepperReply(), "0.000000\r\n");
}

// The head driven down into the camera slide while it is away from home is a collision: the
// transcript says so, unless the move is stopped in the time a program's interlock needs. Above
// 2.25 in of the program's count the head clears the slide.
TEST(SimStepper, SlideCollisionHazard) {
    struct Case {
        const char* name;
        double head;        // where the head starts (program count: height + 0.05)
        bool slideFirst;    // the slide is away before the move starts
        double stopAfter;   // seconds from the slide leaving to the stop; 0: never stopped
        const char* line;
        size_t hazards;
    } cases[] = {
        {"down below the clearance with the slide out", 2.45, true, 0.0, "MOVR +1.0", 1},
        {"down to the clearance with the slide out", -0.05, true, 0.0, "MOVR +2.25", 0},
        {"up with the slide out", 2.45, true, 0.0, "MOVR -1.0", 0},
        {"slide leaves, stopped within two ticks", 2.45, false, 0.2, "MOVR +2.0", 0},
        {"slide leaves, never stopped", 2.45, false, 0.0, "MOVR +2.0", 1},
    };
    for (const Case& c : cases) {
        sim::Options o = SimRig::ProgramRunning();
        o.head = c.head;
        SimRig rig(o);
        if (c.slideFirst) {
            rig.Control("slide out");
            rig.Wait(1.0);
        }
        rig.StepperLine(c.line);
        rig.Wait(0.1);
        if (!c.slideFirst) rig.Control("slide moving");
        if (c.stopAfter > 0) {
            rig.Wait(c.stopAfter);
            rig.StepperLine("SSTP");
        }
        rig.Wait(2.0);
        EXPECT_EQ(Hazards(rig), c.hazards) << c.name;
    }
}

const Bytes kAck = {0x06, 0x00, 0xFA};
const Bytes kZoomTo2000 = {0x81, 0x01, 0x04, 0x47, 0x02, 0x00, 0x00, 0x00, 0xFF};
const Bytes kZoomInquiry = {0x81, 0x09, 0x04, 0x47, 0xFF};

bool CameraMessageWaits(SimRig& rig) { return (rig.Request(14)[2] & 2) != 0; }

// Seconds from since until a camera message waits, looking as the program does (op 14); -1
// when none came within the bound from now.
double UntilCameraMessage(SimRig& rig, double bound, double since = -1.0) {
    double from = rig.t;
    if (since < 0) since = from;
    while (rig.t - from < bound) {
        double asked = rig.t;
        if (CameraMessageWaits(rig)) return asked - since;
        rig.Wait(0.001);
    }
    return -1.0;
}

// A message first found waiting by the look that followed its due time (looks are 6 ms apart).
bool DueAt(double found, double due) { return found >= due - 1e-9 && found < due + 0.0065; }

// Switches the camera on and takes its network change.
void StartCamera(SimRig& rig) {
    ASSERT_EQ(rig.Request(7, {0x00, 0x04, 0x00}), kAck);
    ASSERT_GE(UntilCameraMessage(rig, rig.station.camera().timing.startSeconds + 0.1), 0.0);
    ASSERT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x38, 0xFF}));
}

TEST(SimCamera, PowerOnStartRegistersAndErrors) {
    for (double startSeconds : {2.0, 5.0}) {
        sim::Options o;
        o.camera.startSeconds = startSeconds;
        SimRig rig(SimRig::ProgramRunning(o));
        EXPECT_EQ(rig.Request(7, {0x00, 0x04, 0x00}), kAck);
        // Packets before the start go unanswered.
        rig.Request(13, kZoomInquiry);
        double started = UntilCameraMessage(rig, 6.0);
        EXPECT_NEAR(started, startSeconds, 0.02);
        EXPECT_TRUE(CameraMessageWaits(rig));  // reading the status consumes nothing
        EXPECT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x38, 0xFF}));
        EXPECT_FALSE(CameraMessageWaits(rig));
    }

    SimRig rig;
    StartCamera(rig);
    auto answer = [&](const Bytes& packet) {
        EXPECT_EQ(rig.Request(13, packet), kAck);
        EXPECT_GE(UntilCameraMessage(rig, 0.1), 0.0);
        return rig.Request(15);
    };
    EXPECT_EQ(answer({0x88, 0x30, 0x01, 0xFF}), SimRig::Reply({0x88, 0x30, 0x02, 0xFF}));
    EXPECT_EQ(answer(kZoomTo2000), SimRig::Reply({0x90, 0x41, 0xFF}));
    EXPECT_EQ(rig.station.camera().zoom, 0x2000);
    EXPECT_EQ(answer({0x81, 0x01, 0x04, 0x48, 0x0C, 0x00, 0x00, 0x00, 0xFF}), SimRig::Reply({0x90, 0x41, 0xFF}));
    EXPECT_EQ(rig.station.camera().focus, 0xC000);
    EXPECT_EQ(answer(kZoomInquiry), SimRig::Reply({0x90, 0x50, 0x02, 0x00, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(answer({0x81, 0x01, 0x04, 0x47, 0xFF, 0x00}), SimRig::Reply({0x90, 0x60, 0x02, 0xFF}));
    rig.Control("fault camera-error 41");
    EXPECT_EQ(answer(kZoomTo2000), SimRig::Reply({0x90, 0x61, 0x41, 0xFF}));
    // IF_Clear drops what the camera still owed (the completions of the lens drives).
    EXPECT_EQ(answer({0x88, 0x01, 0x00, 0x01, 0xFF}), SimRig::Reply({0x88, 0x01, 0x00, 0x01, 0xFF}));
    rig.Wait(2.0);
    EXPECT_FALSE(CameraMessageWaits(rig));

    // Power off forgets the registers; a silent camera sends nothing after its next start.
    rig.Request(13, kZoomTo2000);
    rig.Request(7, {0x00, 0x00, 0x00});
    EXPECT_FALSE(CameraMessageWaits(rig));
    EXPECT_EQ(rig.station.camera().zoom, 0);
    rig.Control("fault camera-silent");
    rig.Request(7, {0x00, 0x04, 0x00});
    rig.Wait(3.0);
    rig.Request(13, kZoomInquiry);
    rig.Request(13, kZoomTo2000);
    rig.Wait(2.0);
    EXPECT_FALSE(CameraMessageWaits(rig));
    EXPECT_TRUE(rig.station.camera().started());
}

// A packet is acknowledged after the acknowledgement time, also while the lens still drives; a
// zoom or focus completes after its share of a full travel, anything else a moment after its
// acknowledgement; commands are carried out one after another, so completions come in order.
TEST(SimCamera, AcknowledgesAtOnceAndCompletesAfterTheTravel) {
    sim::Options o;
    o.camera.ackSeconds = 0.020;
    o.camera.travelSeconds = 1.0;
    SimRig rig(SimRig::ProgramRunning(o));
    StartCamera(rig);
    EXPECT_EQ(rig.Control("get camera"), "ok power=1 started=1 zoom=0 focus=0 messages=0");

    // Zoom across half the range: acknowledged after 20 ms, completed half a second later.
    double sent = rig.t;
    rig.Request(13, kZoomTo2000);
    EXPECT_PRED2(DueAt, UntilCameraMessage(rig, 0.5, sent), 0.020);
    EXPECT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x41, 0xFF}));
    // A focus over a sixteenth of its range while the zoom drives: acknowledged at once ...
    rig.Request(13, {0x81, 0x01, 0x04, 0x48, 0x00, 0x0B, 0x00, 0x00, 0xFF});
    EXPECT_GE(UntilCameraMessage(rig, 0.1), 0.0);
    EXPECT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x41, 0xFF}));
    // ... and completed after the zoom, a sixteenth of a travel later.
    EXPECT_PRED2(DueAt, UntilCameraMessage(rig, 1.0, sent), 0.520);
    EXPECT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x51, 0xFF}));
    EXPECT_PRED2(DueAt, UntilCameraMessage(rig, 0.5, sent), 0.520 + 0.0625);
    EXPECT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x51, 0xFF}));

    // Anything else completes an acknowledgement time after its acknowledgement.
    sent = rig.t;
    rig.Request(13, {0x81, 0x01, 0x04, 0x38, 0x03, 0xFF});
    EXPECT_GE(UntilCameraMessage(rig, 0.1), 0.0);
    EXPECT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x41, 0xFF}));
    EXPECT_PRED2(DueAt, UntilCameraMessage(rig, 0.1, sent), 0.040);
    EXPECT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x51, 0xFF}));

    // The control command sets the times until a restart: a quarter of a 4 s travel.
    EXPECT_EQ(rig.Control("camera travel-ms 4000"), "ok");
    EXPECT_EQ(rig.Control("camera ack-ms 100"), "ok");
    sent = rig.t;
    rig.Request(13, {0x81, 0x01, 0x04, 0x47, 0x01, 0x00, 0x00, 0x00, 0xFF});
    EXPECT_PRED2(DueAt, UntilCameraMessage(rig, 0.5, sent), 0.100);
    rig.Request(15);
    EXPECT_PRED2(DueAt, UntilCameraMessage(rig, 1.5, sent), 0.100 + 4.0 / 4);
    EXPECT_EQ(rig.Control("camera ack-ms -1").rfind("err", 0), 0u);
    EXPECT_EQ(rig.Control("camera speed 1").rfind("err", 0), 0u);
    ASSERT_EQ(rig.Control("restart"), "ok");
    EXPECT_DOUBLE_EQ(rig.station.camera().timing.ackSeconds, 0.020);
}

// A reset switches every output off, which takes the camera's power, or leaves the outputs
// as they are: the camera then runs on, sends no second network change and answers at once.
TEST(SimCamera, AResetPowerCyclesTheCameraUnlessItKeepsTheOutputs) {
    for (bool keep : {false, true}) {
        sim::Options o;
        o.resetKeepsOutputs = keep;
        SimRig rig(o);
        ASSERT_EQ(rig.Raw({0x03, 0x02, 0x82, 0x00, 0x79}), kAck);
        StartCamera(rig);
        rig.Request(8, {1, 2, 3, 4, 5});
        EXPECT_EQ(rig.Request(12), kAck);
        rig.Wait(0.6);  // the reboot, as the program leaves it
        EXPECT_EQ(rig.Request(1), (Bytes{0x06, 0x01, 0x80, 0x79})) << keep;
        EXPECT_EQ(rig.Control("get outputs"), keep ? "ok 00 04 00" : "ok 00 00 00");
        EXPECT_EQ(rig.Control("get analog"), keep ? "ok 01 02 03 04 05" : "ok 00 00 00 00 00");
        EXPECT_EQ(rig.Control("get loops").find("2:sp=-300.0,mode=1"), 3u);
        EXPECT_EQ(rig.station.camera().powered(), keep);
        rig.Control("program running");  // downloaded and started again
        rig.Request(7, {0x00, 0x04, 0x00});  // the program's power-on
        rig.Request(13, kZoomInquiry);
        double first = UntilCameraMessage(rig, 3.0);
        if (keep) {
            EXPECT_LT(first, 0.1);
            EXPECT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x50, 0x00, 0x00, 0x00, 0x00, 0xFF}));
            rig.Wait(3.0);
            EXPECT_FALSE(CameraMessageWaits(rig));
        } else {
            EXPECT_NEAR(first, 2.0, 0.02);
            EXPECT_EQ(rig.Request(15), SimRig::Reply({0x90, 0x38, 0xFF}));
        }
    }
}

// The 16 values of an op 5 reply as sent: thermocouples 1-5 in millivolts.
std::vector<float> AnalogValues(SimRig& rig) {
    Bytes r = rig.Request(5);
    EXPECT_EQ(r.size(), 68u);
    if (r.size() != 68u) return std::vector<float>(16, NAN);
    EXPECT_EQ(r[2], 16);
    std::vector<float> f(16);
    std::memcpy(f.data(), &r[3], 64);
    return f;
}

// Reads op 5 as a real station's voltages would read: the thermocouples back to degrees through
// the reference functions, with the voltage of their cold ends added (the default offset below
// the cold-junction sensor's reading).
std::vector<double> Readings(SimRig& rig) {
    std::vector<float> f = AnalogValues(rig);
    std::vector<double> v(f.begin(), f.end());
    const double coldEnd = f[0] - sim::Options().tcOffset;
    for (int ch = 1; ch <= 5; ++ch) v[ch] = sim::TypeKCelsius(f[ch] + sim::TypeKMillivolts(coldEnd));
    return v;
}

Bytes F32(float x) {
    Bytes b(4);
    std::memcpy(b.data(), &x, 4);
    return b;
}

void SetPoint(SimRig& rig, uint8_t loop, float value) {
    Bytes sp = {loop};
    Bytes v = F32(value);
    sp.insert(sp.end(), v.begin(), v.end());
    EXPECT_EQ(rig.Request(10, sp), (Bytes{0x06, 0x00, 0xFA}));
}

std::vector<std::string> Overheats(const SimRig& rig) {
    std::vector<std::string> found;
    for (const std::string& l : rig.transcript)
        if (l.find("\"event\":\"hazard\",\"what\":\"overheat\"") != std::string::npos) found.push_back(l);
    return found;
}

TEST(SimThermal, HeatersNeedAirAndThermocouplesConvertBack) {
    SimRig rig;
    auto f32 = [](float x) {
        Bytes b(4);
        std::memcpy(b.data(), &x, 4);
        return b;
    };
    Bytes tuning = {3, 1};
    Bytes g = f32(2.0f), in = f32(0.5f);
    tuning.insert(tuning.end(), g.begin(), g.end());
    tuning.insert(tuning.end(), in.begin(), in.end());
    EXPECT_EQ(rig.Request(9, tuning), (Bytes{0x06, 0x00, 0xFA}));
    Bytes sp = {3};
    Bytes s = f32(250.0f);
    sp.insert(sp.end(), s.begin(), s.end());
    EXPECT_EQ(rig.Request(10, sp), (Bytes{0x06, 0x00, 0xFA}));
    rig.Wait(20.0);
    EXPECT_NEAR(Readings(rig)[7], 24.0, 0.5);  // no air: the zone stays cold (its element does not)

    rig.Request(8, {0, 0, 255, 0, 0});
    rig.Wait(90.0);   // at most 4 C a second
    std::vector<double> v = Readings(rig);
    EXPECT_NEAR(v[0], 24.0, 1.0);
    EXPECT_NEAR(v[7], 250.0, 2.0);
    // The inverse reference functions are good to 0.06 degree.
    EXPECT_NEAR(v[1], rig.station.thermal().tc[0], 0.06);
    EXPECT_NEAR(v[3], rig.station.thermal().tc[2], 0.06);
    EXPECT_GT(v[1], 240.0);
    EXPECT_LT(v[3], v[1] - 20.0);  // the calibration thermocouple sits below the head
    EXPECT_NEAR(v[6], 24.0, 0.5);  // the preheaters were not asked for heat

    // A thermocouple fixed by the control command comes back as that temperature.
    rig.Control("temp 2 123.45");
    EXPECT_NEAR(Readings(rig)[2], 123.45, 0.06);
    // A sensor that reads no number: the wire carries a NaN, for a thermocouple its millivolts.
    auto onWire = [&](int ch) {
        Bytes r = rig.Request(5);
        float f = 0;
        if (r.size() == 68u) std::memcpy(&f, &r[3 + 4 * ch], sizeof f);
        return f;
    };
    for (int ch : {3, 7}) {
        EXPECT_EQ(rig.Control("temp " + std::to_string(ch) + " nan"), "ok");
        EXPECT_TRUE(std::isnan(onWire(ch))) << ch;
        EXPECT_EQ(rig.Control("temp " + std::to_string(ch) + " auto"), "ok");
        EXPECT_FALSE(std::isnan(onWire(ch))) << ch;
    }

    rig.Request(10, {3, 0x00, 0x00, 0x96, 0xC3});  // -300: heater off
    rig.Wait(30.0);
    EXPECT_LT(Readings(rig)[7], 100.0);  // full air cools it
}

TEST(SimThermal, HeaterNeedsAutoModeSetPointAndAir) {
    struct Case {
        int loop;
        uint8_t mode;
        uint8_t blower;
        bool heats;
        uint8_t nitrogen = 0;   // output byte 1: valves 9, 10, 11 are 0x08, 0x10, 0x20
    } cases[] = {
        {3, 1, 255, true}, {3, 0, 255, false}, {3, 1, 25, false}, {3, 1, 26, true},
        {2, 1, 255, true}, {4, 1, 255, true},
        // The head heats in nitrogen with its blower off; nitrogen is no air for a preheater.
        {3, 1, 0, true, 0x08}, {3, 1, 0, true, 0x38}, {3, 0, 0, false, 0x08}, {2, 1, 0, false, 0x38},
    };
    for (const Case& c : cases) {
        SimRig rig;
        rig.Request(7, {0x00, c.nitrogen, 0x00});
        Bytes tuning(10, 0);
        tuning[0] = static_cast<uint8_t>(c.loop);
        tuning[1] = c.mode;
        rig.Request(9, tuning);
        Bytes sp = {static_cast<uint8_t>(c.loop), 0x00, 0x00, 0x48, 0x43};  // 200.0
        EXPECT_EQ(rig.Request(10, sp), (Bytes{0x06, 0x00, 0xFA}));
        Bytes blowers(5, 0);
        blowers[c.loop == 3 ? 2 : c.loop == 2 ? 3 : 4] = c.blower;
        rig.Request(8, blowers);
        rig.Wait(150.0);   // the preheaters heat at 1.5 C a second
        int channel = c.loop == 3 ? 7 : c.loop == 2 ? 6 : 11;
        double temp = Readings(rig)[channel];
        EXPECT_EQ(temp > 150.0, c.heats) << "loop " << c.loop << " mode " << int(c.mode) << " blower "
                                         << int(c.blower) << " nitrogen " << int(c.nitrogen) << ": " << temp;
    }
}

// Heating rates as a station shows them: the head a few degrees a second, the preheaters
// slower; a weak heater stops short of its set point.
TEST(SimThermal, HeatingRatesAndAWeakHeater) {
    struct Case {
        uint8_t loop;
        int channel;
        const char* limit;   // nullptr: the heater's full power
        double after5s_low, after5s_high, settled;
    } cases[] = {
        {3, 7, nullptr, 40.0, 44.5, 300.0},
        {2, 6, nullptr, 30.0, 31.6, 300.0},
        {4, 11, nullptr, 30.0, 31.6, 300.0},
        {3, 7, "60", 40.0, 44.5, 60.0},
    };
    for (const Case& c : cases) {
        SimRig rig;
        if (c.limit) {
            EXPECT_EQ(rig.Control(std::string("heater 3 limit ") + c.limit), "ok");
        }
        rig.Request(10, {c.loop, 0x00, 0x00, 0x96, 0x43});  // 300.0
        Bytes blowers(5, 0);
        blowers[c.loop == 3 ? 2 : c.loop == 2 ? 3 : 4] = 255;
        rig.Request(8, blowers);
        rig.Wait(5.0);
        double t = Readings(rig)[c.channel];
        EXPECT_GT(t, c.after5s_low) << "loop " << int(c.loop);
        EXPECT_LT(t, c.after5s_high) << "loop " << int(c.loop);
        rig.Wait(300.0);
        std::vector<double> v = Readings(rig);
        EXPECT_NEAR(v[c.channel], c.settled, 1.0) << "loop " << int(c.loop);
        if (c.loop == 3) {
            EXPECT_LT(v[3], v[7] - (c.limit ? 3.0 : 20.0));   // TC3 on the board settles below the head
        }
    }
}

// The board thermocouple TC3 between the head and the preheaters: most of either side's rise,
// so a calibration of either heater alone can bring it to its zone targets, and never hotter
// than the hotter side.
TEST(SimThermal, TheBoardThermocoupleTakesEitherSidesRise) {
    struct Case {
        float head, large, small;   // set points (-300 off)
        double board;               // where TC3 settles
    } cases[] = {
        {250, -300, -300, 24 + 0.85 * 226},
        {-300, 200, -300, 24 + 0.8 * 176},
        {-300, -300, 200, 24 + 0.8 * 176},
        {-300, 100, 250, 24 + 0.8 * 226},   // the hotter preheater
        {200, 200, -300, 200},              // both sides alike: no hotter than they are
        {250, 40, -300, 24 + 0.85 * 226 + 0.8 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "head " << c.head << " large " << c.large << " small " << c.small);
        SimRig rig;
        SetPoint(rig, 3, c.head);
        SetPoint(rig, 2, c.large);
        SetPoint(rig, 4, c.small);
        rig.Request(8, {0, 0, 255, 255, 255});
        rig.Wait(400.0);
        std::vector<double> v = Readings(rig);
        EXPECT_NEAR(v[3], c.board, 1.0);
        EXPECT_LE(v[3], std::max({v[7], v[6], v[11]}) + 0.1);
    }
}

// Accelerated time: a station K times faster heats and cools in 1/K of the real time what a
// real-time one does, while the stepper drive keeps real time.
TEST(SimThermal, TimeScaleSpeedsUpOnlyTheThermalModel) {
    auto heatAndCool = [](SimRig& rig, double scale) {
        rig.Request(10, {3, 0x00, 0x00, 0x96, 0x43});  // head 300.0
        rig.Request(10, {2, 0x00, 0x00, 0x48, 0x43});  // large preheater 200.0
        rig.Request(8, {0, 0, 255, 128, 0});
        rig.Wait(40.0 / scale);
        std::vector<double> hot = Readings(rig);
        rig.Request(10, {3, 0x00, 0x00, 0x96, 0xC3});  // head off
        rig.Wait(20.0 / scale);
        std::vector<double> cooled = Readings(rig);
        return std::make_pair(hot, cooled);
    };
    SimRig real;
    auto expected = heatAndCool(real, 1.0);
    sim::Options options = SimRig::ProgramRunning();
    options.timeScale = 10.0;
    SimRig launched(options);
    SimRig switched;
    ASSERT_EQ(switched.Control("time-scale 10"), "ok");
    for (SimRig* rig : {&launched, &switched}) {
        auto got = heatAndCool(*rig, 10.0);
        for (int ch : {1, 2, 3, 5, 6, 7}) {
            EXPECT_NEAR(got.first[ch], expected.first[ch], 1.0) << "channel " << ch << " hot";
            EXPECT_NEAR(got.second[ch], expected.second[ch], 1.0) << "channel " << ch << " cooled";
        }
    }
    EXPECT_GT(expected.first[7], 150.0);
    EXPECT_LT(expected.second[7], expected.first[7] - 50.0);

    // A restart keeps the factor; the drive moves in real time all the same.
    ASSERT_EQ(switched.Control("restart"), "ok");
    double start = switched.t;
    EXPECT_EQ(switched.StepperLine("MOVR +1.0"), "MOVR +1.0\r\n");
    while (switched.station.stepper().Moving() && switched.t - start < 3.0) switched.Wait(0.01);
    EXPECT_NEAR(switched.t - start, 0.74, 0.15);
    switched.Request(10, {3, 0x00, 0x00, 0x96, 0x43});
    switched.Request(8, {0, 0, 255, 0, 0});
    switched.Wait(4.0);
    EXPECT_GT(Readings(switched)[7], 150.0);  // 40 s of heating

    bool logged = false;
    for (const std::string& l : switched.transcript)
        logged |= l.find("\"event\":\"time-scale\",\"text\":\"10\"") != std::string::npos;
    EXPECT_TRUE(logged);
    for (const char* bad : {"time-scale 0", "time-scale 0.5", "time-scale 1001", "time-scale x", "time-scale"})
        EXPECT_EQ(switched.Control(bad).rfind("err", 0), 0u) << bad;
}

// A heater driven without air through it: its element gets hot, and after a grace that a
// program's order of commands (a set point a moment before its blower) never uses up, the
// over-temperature sensor trips the Overheat input and the transcript names the hazard.
TEST(SimThermal, AHeaterWithoutAirOrWithTheBypassOpenOverheats) {
    struct Case {
        const char* name;
        uint8_t loop;
        float setPoint;
        uint8_t mode;
        Bytes analog;
        Bytes outputs;
        const char* hazard;  // nullptr: none
    } cases[] = {
        {"head without air", 3, 200, 1, {0, 0, 0, 0, 0}, {0, 0, 0},
         "reflow head heater (loop 3) overheated at set point 200.0: too little air: blower 0 of 255, 0 nitrogen valves open"},
        {"head at 10 % less a step", 3, 200, 1, {0, 0, 25, 0, 0}, {0, 0, 0}, "too little air: blower 25 of 255"},
        {"head at 10 %", 3, 200, 1, {0, 0, 26, 0, 0}, {0, 0, 0}, nullptr},
        {"head in nitrogen", 3, 200, 1, {0, 0, 0, 0, 0}, {0, 0x08, 0}, nullptr},
        {"head with the bypass open", 3, 200, 1, {0, 0, 255, 0, 0}, {0x20, 0, 0},
         "(loop 3) overheated at set point 200.0: the bypass valve AV3 open"},
        {"bypass open in nitrogen", 3, 200, 1, {0, 0, 0, 0, 0}, {0x20, 0x38, 0}, "the bypass valve AV3 open"},
        {"bypass open, set point 0", 3, 0, 1, {0, 0, 0, 0, 0}, {0x20, 0, 0}, nullptr},
        {"bypass open, head off", 3, -300, 1, {0, 0, 0, 0, 0}, {0x20, 0, 0}, nullptr},
        {"head in mode 0", 3, 200, 0, {0, 0, 0, 0, 0}, {0, 0, 0}, nullptr},
        {"large preheater without air", 2, 200, 1, {0, 0, 255, 0, 255}, {0, 0x38, 0},
         "large preheater heater (loop 2) overheated at set point 200.0: too little air: blower 0 of 255"},
        {"small preheater without air", 4, 150, 1, {0, 0, 255, 255, 10}, {0, 0, 0},
         "small preheater heater (loop 4) overheated at set point 150.0: too little air: blower 10 of 255"},
        {"small preheater with air", 4, 150, 1, {0, 0, 0, 0, 26}, {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimRig rig;
        rig.Request(7, c.outputs);
        rig.Request(8, c.analog);
        Bytes tuning = {c.loop, c.mode};
        for (int i = 0; i < 8; ++i) tuning.push_back(0);
        rig.Request(9, tuning);
        SetPoint(rig, c.loop, c.setPoint);
        // Well inside the grace nothing has happened yet.
        rig.Wait(10.0);
        EXPECT_EQ(rig.Input(13), 1);
        EXPECT_TRUE(Overheats(rig).empty());
        rig.Wait(20.0);
        const std::vector<std::string> found = Overheats(rig);
        const double sensor = Readings(rig)[8];
        if (!c.hazard) {
            EXPECT_TRUE(found.empty()) << found[0];
            EXPECT_EQ(rig.Input(13), 1);
            EXPECT_LT(sensor, 100.0);
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find(c.hazard), std::string::npos) << found[0];
        EXPECT_EQ(rig.Input(13), 0);
        EXPECT_GT(sensor, sim::ThermalModel::kAmbient + sim::ThermalModel::kElementTrip);
        rig.Wait(60.0);
        EXPECT_EQ(Overheats(rig).size(), 1u) << "one event for one overheating";
    }
}

// The ordinary order of a program's commands: a set point sent some seconds before its blower
// is no hazard; the trip clears once the element has cooled, and a second starving is a second
// hazard. Accelerated time shortens the grace in real time with everything else.
TEST(SimThermal, TheOverheatTripHasAGraceAndClearsWhenTheElementHasCooled) {
    for (double scale : {1.0, 25.0}) {
        SCOPED_TRACE(scale);
        sim::Options options;
        options.timeScale = scale;
        SimRig rig(SimRig::ProgramRunning(options));
        SetPoint(rig, 2, 250);
        rig.Wait(15.0 / scale);
        rig.Request(8, {0, 0, 0, 255, 0});
        rig.Wait(60.0 / scale);
        EXPECT_TRUE(Overheats(rig).empty());
        EXPECT_EQ(rig.Input(13), 1);

        rig.Request(8, {0, 0, 0, 0, 0});
        double t0 = rig.t;
        while (rig.Input(13) == 1 && rig.t - t0 < 60.0 / scale) rig.Wait(0.1 / scale);
        EXPECT_NEAR((rig.t - t0) * scale, sim::ThermalModel::kElementTrip / sim::ThermalModel::kElementRise, 1.0);
        ASSERT_EQ(Overheats(rig).size(), 1u);
        // Heater off: the element cools in still air, and the input comes back.
        SetPoint(rig, 2, -300);
        t0 = rig.t;
        while (rig.Input(13) == 0 && rig.t - t0 < 300.0 / scale) rig.Wait(0.1 / scale);
        EXPECT_EQ(rig.Input(13), 1);
        EXPECT_GT((rig.t - t0) * scale, 20.0);
        EXPECT_LT(Readings(rig)[8], sim::ThermalModel::kAmbient + sim::ThermalModel::kElementReset);
        SetPoint(rig, 2, 250);
        rig.Wait(40.0 / scale);
        EXPECT_EQ(Overheats(rig).size(), 2u);
        EXPECT_EQ(rig.Input(13), 0);
        // A restart gives a cold station.
        EXPECT_EQ(rig.Control("restart"), "ok");
        EXPECT_EQ(rig.Input(13), 1);
    }
}

// Thermocouples read through the program's own conversion: with the default shifts (-3.0) they
// read the model's temperature, without them (as the Test page reads) the offset high; an offset
// of 0 reads exact without shifts. A fixed channel travels the same way.
TEST(SimThermal, ThermocouplesReadTheOffsetHighThatTheDefaultShiftsCorrect) {
    struct Case {
        double offset;
        double shift;
        double high;  // how much above the model the reading comes
    } cases[] = {{sim::Options().tcOffset, -3.0, 0.0}, {sim::Options().tcOffset, 0.0, 3.0}, {0.0, 0.0, 0.0},
                 {0.0, -3.0, -3.0}};
    EXPECT_EQ(sim::Options().tcOffset, 3.0);  // what the default record corrects
    for (const Case& c : cases) {
        for (double temp : {24.0, 100.0, 250.0, 450.0}) {
            sim::Options options;
            options.tcOffset = c.offset;
            SimRig rig(SimRig::ProgramRunning(options));
            rig.Control("temp 3 " + std::to_string(temp));
            std::vector<float> f = AnalogValues(rig);
            const float cj = static_cast<float>(f[0] + c.shift);
            // The program's table and its straight-line cold junction, good to about 0.1 C here;
            // 3 C at the cold end is a little less at the hot end, where the wire is steeper.
            const double read = typek::ThermocoupleKToCelsius(cj, f[3]);
            EXPECT_NEAR(read, temp + c.high, c.high != 0 ? 0.3 : 0.15)
                << "offset " << c.offset << " shift " << c.shift << " at " << temp;
        }
    }
}

// Analog inputs with nothing on them: the RTD inputs 12 to 15 read as an open sensor, far above
// any temperature, channel 10 (no RTD) reads 0.
TEST(SimThermal, UnconnectedRtdInputsReadOpen) {
    SimRig rig;
    std::vector<double> v = Readings(rig);
    for (int ch = 12; ch <= 15; ++ch) EXPECT_GE(v[ch], 1000.0) << ch;
    EXPECT_EQ(v[10], 0.0);
    EXPECT_LT(v[8], 100.0);
    EXPECT_LT(v[11], 100.0);
}

TEST(SimThermal, VacuumNeedsPumpClosedValvesAndComponent) {
    struct Case {
        uint8_t outputs0;
        bool component;
        bool low;
    } cases[] = {
        {0x02, true, true},    // VP1, its valves shut
        {0x10, true, true},    // VP2, its valves shut
        {0x02, false, false},  // no component on the nozzle
        {0x06, true, false},   // AV1 open
        {0x42, true, false},   // AV4 open
        {0x18, true, false},   // AV2 open
        {0x00, true, false},   // no pump
    };
    for (const Case& c : cases) {
        SimRig rig;
        rig.Control(c.component ? "component on" : "component off");
        rig.Request(7, {c.outputs0, 0, 0});
        double vacuum = Readings(rig)[9];
        EXPECT_EQ(vacuum < 100.0, c.low) << std::hex << int(c.outputs0) << " " << vacuum;
    }
}

}  // namespace
