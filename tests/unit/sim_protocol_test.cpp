// The simulated controller's frames, refusals, boot monitor, inputs, outputs and faults.
#include <cstring>
#include <limits>

#include "link/frame_codec.h"
#include "sim_rig.h"

namespace {

// Sends frames and text commands to a simulated controller and checks its replies byte by byte. A
// request enters the station on port 1, the virtual clock is stepped on, and the reply is
// collected; control commands reach the same station directly, to set devices and faults or to
// read state back. A reply is either 0x06, a length, the data and a check byte that brings the sum
// to zero modulo 256, or the two-byte refusal 0x15 with a reason code. Time passes only when a
// test waits.
const Bytes kAck = {0x06, 0x00, 0xFA};

// The length test matters because a refusal can pass the sum as well: 0x15 + 0xEB is 0x100.
// Without it the two-byte reply to a wrong check byte would count as a good frame.
bool Verifies(const Bytes& r) { return r.size() >= 3 && frame::SumsToZero(r.data(), r.size()); }

TEST(SimFrames, RepliesAndRefusals) {
    struct Case {
        const char* what;
        Bytes request;
        Bytes reply;
    } cases[] = {
        {"status with the program running", {0x01, 0x00, 0xFF}, {0x06, 0x01, 0x00, 0xF9}},
        {"wrong check byte", {0x01, 0x00, 0xFE}, {0x15, 0xEB}},
        {"unused op 4", {0x04, 0x00, 0xFC}, {0x15, 0xE0}},
        {"unused op 17", {0x11, 0x00, 0xEF}, {0x15, 0xE0}},
        {"status with a payload", SimRig::Frame(1, {0x00}), {0x15, 0xE1}},
        {"outputs need three bytes", SimRig::Frame(7, {0x00, 0x04}), {0x15, 0xE1}},
        {"start at another address", {0x03, 0x02, 0x82, 0x01, 0x78}, {0x15, 0xE3}},
        {"stepper line without CR", SimRig::Frame(11, {'S', 'S', 'T', 'P'}), {0x15, 0xE5}},
        {"no loop 5", SimRig::Frame(10, {5, 0, 0, 0, 0}), {0x15, 0xE4}},
        {"no stepper reply waiting", {0x10, 0x00, 0xF0}, kAck},
        {"no camera message waiting", {0x0F, 0x00, 0xF1}, kAck},
        {"message status, nothing waiting", {0x0E, 0x00, 0xF2}, {0x06, 0x01, 0x00, 0xF9}},
        {"inputs at rest", {0x06, 0x00, 0xFA}, {0x06, 0x04, 0x2C, 0x01, 0x00, 0x04, 0xC5}},
    };
    for (const Case& c : cases) {
        SimRig rig;
        EXPECT_EQ(rig.Raw(c.request), c.reply) << c.what;
    }
}

TEST(SimFrames, SplitJoinedAndIncompleteFrames) {
    SimRig rig;
    const Bytes status = {0x06, 0x01, 0x00, 0xF9};
    // Two frames in one write are both answered, in order.
    EXPECT_EQ(rig.Raw({0x01, 0x00, 0xFF, 0x0E, 0x00, 0xF2}), (Bytes{0x06, 0x01, 0x00, 0xF9, 0x06, 0x01, 0x00, 0xF9}));
    // A frame that arrives in pieces within 100 ms is one frame.
    EXPECT_TRUE(rig.Raw({0x01}).empty());
    EXPECT_EQ(rig.Raw({0x00, 0xFF}), status);
    // A fragment left alone for 100 ms is dropped, so the next frame stands on its own.
    EXPECT_TRUE(rig.Raw({0x06, 0x00}).empty());
    rig.Wait(0.15);
    EXPECT_EQ(rig.Raw({0x01, 0x00, 0xFF}), status);
    bool dropped = false;
    for (const std::string& l : rig.transcript) {
        if (l.find("\"hex\":\"06 00\"") != std::string::npos && l.find("incomplete") != std::string::npos) dropped = true;
    }
    EXPECT_TRUE(dropped);
}

TEST(SimBootMonitor, DownloadStartAndReset) {
    SimRig rig{sim::Options()};
    Bytes block = {0x82, 0x00};
    for (int i = 0; i < 226; ++i) block.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(rig.Request(2, block), kAck);
    block.push_back(0);  // 229 payload bytes: one too many
    EXPECT_EQ(rig.Request(2, block), (Bytes{0x15, 0xE1}));
    EXPECT_EQ(rig.Request(2, {0xFF, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}),
              (Bytes{0x15, 0xE2}));  // past the end of 64 KiB
    EXPECT_EQ(rig.Control("get program 8200 4"), "ok 00 01 02 03");
    EXPECT_EQ(rig.Control("get program"), "ok blocks=1 bytes=226");

    EXPECT_EQ(rig.Raw({0x03, 0x02, 0x82, 0x00, 0x79}), kAck);
    EXPECT_EQ(rig.Request(1), (Bytes{0x06, 0x01, 0x00, 0xF9}));
    EXPECT_EQ(rig.Request(2, {0x82, 0x00, 0x01}), (Bytes{0x15, 0xE2}));  // not while running

    EXPECT_EQ(rig.Request(7, {0xFF, 0xFF, 0x01}), kAck);
    EXPECT_EQ(rig.Request(8, {1, 2, 3, 4, 5}), kAck);
    EXPECT_EQ(rig.Control("get outputs"), "ok FF FF 01");
    EXPECT_EQ(rig.Control("get analog"), "ok 01 02 03 04 05");
    EXPECT_EQ(rig.Request(12), kAck);
    rig.Wait(sim::Station::kRebootSeconds);
    EXPECT_EQ(rig.Request(1), (Bytes{0x06, 0x01, 0x80, 0x79}));
    EXPECT_EQ(rig.Control("get outputs"), "ok 00 00 00");
    EXPECT_EQ(rig.Control("get analog"), "ok 00 00 00 00 00");
}

// Before a program runs only the boot monitor answers: status, download, start and reset. Every
// operation of the program's is refused E6, whether it is well formed or not.
TEST(SimBootMonitor, RefusesTheProgramsOperations) {
    SimRig rig{sim::Options()};
    for (uint8_t op : {4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20}) {
        EXPECT_EQ(rig.Request(op), (Bytes{0x15, 0xE6})) << "op " << int(op);
    }
    EXPECT_EQ(rig.Request(7, {0x00, 0x04, 0x00}), (Bytes{0x15, 0xE6}));
    EXPECT_EQ(rig.Control("get outputs"), "ok 00 00 00") << "a refused request is not carried out";
    EXPECT_EQ(rig.Request(1), (Bytes{0x06, 0x01, 0x80, 0x79}));
    EXPECT_EQ(rig.Request(1, {0x00}), (Bytes{0x15, 0xE1}));
    EXPECT_EQ(rig.Request(12), kAck);
    rig.Wait(sim::Station::kRebootSeconds);
    EXPECT_EQ(rig.Raw({0x03, 0x02, 0x82, 0x00, 0x79}), kAck);
    EXPECT_EQ(rig.Request(6).size(), 7u);
    EXPECT_EQ(rig.Request(18).size(), 35u);
}

// After acknowledging a reset the controller reboots and hears nothing for a while, less than
// the 600 ms a program leaves it; a reply that is late leaves the reboot for after itself.
TEST(SimBootMonitor, RebootAfterAResetHearsNothing) {
    for (bool pace : {false, true}) {
        sim::Options o = SimRig::ProgramRunning();
        o.pace = pace;
        SimRig rig(o);
        EXPECT_EQ(rig.Request(12), kAck) << pace;
        const double acked = rig.t;
        EXPECT_TRUE(rig.Request(1).empty()) << "answered during the reboot, pace " << pace;
        EXPECT_TRUE(rig.Raw({0x01, 0x00, 0xFE}).empty()) << "a bad check byte refused while rebooting";
        rig.Wait(acked + sim::Station::kRebootSeconds - rig.t - 0.01);
        EXPECT_TRUE(rig.Request(1).empty()) << pace;
        rig.Wait(0.6 - (rig.t - acked));
        EXPECT_EQ(rig.Request(1), (Bytes{0x06, 0x01, 0x80, 0x79})) << "not back in the boot monitor by 600 ms";
        EXPECT_EQ(rig.Request(12), kAck);
        ASSERT_EQ(rig.Control("program running"), "ok");  // ends the reboot at once
        EXPECT_EQ(rig.Request(1), (Bytes{0x06, 0x01, 0x00, 0xF9}));
        size_t unheard = 0, reboots = 0;
        for (const std::string& l : rig.transcript) {
            unheard += l.find("(controller rebooting: not answered)") != std::string::npos;
            reboots += l.find("\"event\":\"reboot\"") != std::string::npos;
        }
        EXPECT_EQ(unheard, 3u);
        EXPECT_EQ(reboots, 2u);
    }
    // A reset whose acknowledgement comes late reboots once it has gone out; one refused is
    // not carried out and does not reboot.
    SimRig rig;
    rig.Control("fault delay 300 op=12");
    rig.station.Receive(1, SimRig::Frame(12).data(), 3, rig.t);
    rig.Wait(0.5);
    Bytes out;
    rig.station.TakeOutput(1, rig.t, out);
    EXPECT_EQ(out, kAck);
    EXPECT_TRUE(rig.Request(1).empty());
    rig.Wait(0.4);
    EXPECT_EQ(rig.Request(1).size(), 4u);
    rig.Control("program running");
    rig.Control("fault refuse 41 op=12");
    EXPECT_EQ(rig.Request(12), (Bytes{0x15, 0x41}));
    EXPECT_EQ(rig.Request(1), (Bytes{0x06, 0x01, 0x00, 0xF9}));
}

TEST(SimInputs, DevicesAndForcedValues) {
    SimRig rig;
    EXPECT_EQ(rig.Input(1), 0);   // head at home
    EXPECT_EQ(rig.Input(4), 0);   // slide at home
    EXPECT_EQ(rig.Input(3), 1);
    EXPECT_EQ(rig.Input(5), 1);   // safe
    EXPECT_EQ(rig.Input(13), 1);  // no overheat
    rig.Control("press up");
    rig.Control("press next");
    rig.Control("safety open");
    rig.Control("slide out");
    rig.Control("fault overtemp on");
    EXPECT_EQ(rig.Input(9), 1);
    EXPECT_EQ(rig.Input(10), 0);
    EXPECT_EQ(rig.Input(12), 1);
    EXPECT_EQ(rig.Input(5), 0);
    EXPECT_EQ(rig.Input(3), 0);
    EXPECT_EQ(rig.Input(4), 1);
    EXPECT_EQ(rig.Input(13), 0);
    // The two slide switches read 0 when reached: input 4 at home, input 3 when out. Between the
    // ends neither is reached, so both read 1.
    rig.Control("slide moving");
    EXPECT_EQ(rig.Input(3), 1);
    EXPECT_EQ(rig.Input(4), 1);
    rig.Control("input 6 1");
    rig.Control("input 12 0");
    EXPECT_EQ(rig.Input(6), 1);
    EXPECT_EQ(rig.Input(12), 0);
    // auto removes the forced value and the device shows through again; next is still pressed from
    // above, so the input reads 1.
    rig.Control("input 12 auto");
    EXPECT_EQ(rig.Input(12), 1);
    rig.Control("fault stuck-home open");
    EXPECT_EQ(rig.Input(1), 1);
    // Byte 2 never carries an input, bit 0 of byte 0 neither.
    for (int i = 1; i <= 13; ++i) rig.Control("input " + std::to_string(i) + " 1");
    // Inputs 1 to 7 fill bits 1 to 7 of the first data byte (0xFE), 8 to 10 the second (0x07) and
    // 11 to 13 the fourth (0x07).
    Bytes r = rig.Request(6);
    EXPECT_EQ(r, (Bytes{0x06, 0x04, 0xFE, 0x07, 0x00, 0x07, 0xEA}));
}

TEST(SimFaults, ReplyFaults) {
    SimRig rig;
    rig.Control("fault drop op=6");
    EXPECT_EQ(rig.Request(1).size(), 4u);  // other ops unaffected
    EXPECT_TRUE(rig.Request(6).empty());
    EXPECT_EQ(rig.Request(6).size(), 7u);  // only once

    rig.Control("fault badcheck 2");
    EXPECT_FALSE(Verifies(rig.Request(1)));
    EXPECT_FALSE(Verifies(rig.Request(6)));
    EXPECT_TRUE(Verifies(rig.Request(6)));

    rig.Control("fault refuse 41 op=7");
    EXPECT_EQ(rig.Request(7, {0, 4, 0}), (Bytes{0x15, 0x41}));
    EXPECT_EQ(rig.Control("get outputs"), "ok 00 00 00");  // a refused request is not carried out

    rig.Control("fault garbage");
    Bytes g = rig.Request(1);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_NE(g[0], 0x06);
    EXPECT_NE(g[0], 0x15);

    rig.Control("fault overlength op=5");
    Bytes o = rig.Request(5);
    ASSERT_EQ(o.size(), 258u);
    EXPECT_EQ(o[1], 0xFF);
    EXPECT_TRUE(Verifies(o));

    rig.Control("fault short op=5");
    EXPECT_EQ(rig.Request(5), kAck);

    rig.Control("fault cut 20 op=5");
    Bytes cut = rig.Request(5);
    ASSERT_EQ(cut.size(), 20u);
    EXPECT_EQ(cut[0], 0x06);
    EXPECT_EQ(cut[1], 65u);

    // A refusal of the simulator's own stays as it is under a fault that spoils replies.
    for (const char* f : {"fault badcheck", "fault overlength", "fault garbage", "fault short", "fault cut 1"}) {
        rig.Control(f);
        EXPECT_EQ(rig.Request(4), (Bytes{0x15, 0xE0})) << f;
        EXPECT_EQ(rig.Request(1).size(), 4u) << f;  // and the fault is used up
    }

    rig.Control("fault delay 3000 op=1");
    rig.station.Receive(1, SimRig::Frame(1).data(), 3, rig.t);
    Bytes late;
    rig.Wait(2.9);
    rig.station.TakeOutput(1, rig.t, late);
    EXPECT_TRUE(late.empty());
    rig.Wait(0.2);
    rig.station.TakeOutput(1, rig.t, late);
    EXPECT_EQ(late, (Bytes{0x06, 0x01, 0x00, 0xF9}));

    rig.Control("fault silent");
    EXPECT_TRUE(rig.Request(1).empty());
    rig.Control("fault clear");
    EXPECT_EQ(rig.Request(1).size(), 4u);

    int faultLines = 0;
    for (const std::string& l : rig.transcript) faultLines += l.find("\"event\":\"fault\"") != std::string::npos;
    EXPECT_GE(faultLines, 9);
}

TEST(SimControl, RestartGivesAFreshStation) {
    sim::Options launched = SimRig::ProgramRunning();
    launched.hardware[2] = 0;
    SimRig rig(launched);
    rig.Request(7, {0x02, 0x04, 0x00});
    rig.Request(19, Bytes(32, 0x11));
    rig.Control("press up");
    rig.StepperLine("MOVR +2.0");
    rig.Request(12);
    rig.Control("fault drop 5");
    EXPECT_EQ(rig.Control("restart"), "ok");
    // As launched: the program running, the launch's record, no reboot under way.
    EXPECT_EQ(rig.Control("get status"), "ok 00");
    EXPECT_EQ(rig.Control("get hw").substr(0, 15), "ok 00 00 00 05 ");
    EXPECT_EQ(rig.Control("get outputs"), "ok 00 00 00");
    EXPECT_EQ(rig.Control("get inputs"), "ok 2C 01 00 04");
    EXPECT_EQ(rig.Control("get camera").rfind("ok power=0", 0), 0u);
    EXPECT_EQ(rig.Control("get counts"), "ok");
    EXPECT_EQ(rig.Request(1), (Bytes{0x06, 0x01, 0x00, 0xF9}));  // no drop fault left
    EXPECT_EQ(rig.station.stepper().Height(), 0.0);
    bool logged = false;
    for (const std::string& l : rig.transcript) logged |= l.find("\"event\":\"restart\"") != std::string::npos;
    EXPECT_TRUE(logged);
    // The fresh drive still tells the transcript of its moves.
    rig.transcript.clear();
    rig.StepperLine("MOVR +0.1");
    rig.Wait(0.3);
    bool ended = false;
    for (const std::string& l : rig.transcript) ended |= l.find("\"event\":\"move\",\"what\":\"end\"") != std::string::npos;
    EXPECT_TRUE(ended);
}

TEST(SimControl, RefusesMalformedCommands) {
    SimRig rig;
    for (const char* bad : {"", "press left", "input 14 1", "input 3 2", "temp 16 20", "fault refuse",
                            "fault refuse 1FF", "fault drop op=x", "set hw 00", "get nothing", "frobnicate"}) {
        EXPECT_EQ(rig.Control(bad).rfind("err", 0), 0u) << bad;
    }
    std::string hw(32 * 2, '0');
    hw[1] = '7';
    EXPECT_EQ(rig.Control("set hw " + hw), "ok");
    Bytes r = rig.Request(18);
    ASSERT_EQ(r.size(), 35u);
    EXPECT_EQ(r[2], 0x07);
    EXPECT_TRUE(Verifies(r));
}

TEST(SimHardwareRecord, DefaultWriteAndRead) {
    SimRig rig;
    Bytes r = rig.Request(18);
    ASSERT_EQ(r.size(), 35u);
    EXPECT_EQ(r[1], 32);
    EXPECT_EQ(r[2 + 2], 10);     // blower delay 10 s
    EXPECT_EQ(r[2 + 3], 5);      // bypass delay 5 s
    EXPECT_EQ(r[2 + 18], 100);   // large-preheater air flow 100 %
    EXPECT_EQ(r[2 + 23], 0xE2);  // TC1 shift -3.0
    Bytes record(32, 0x11);
    EXPECT_EQ(rig.Request(19, record), kAck);
    EXPECT_EQ(rig.Request(19, Bytes(31, 0)), (Bytes{0x15, 0xE1}));
    Bytes back = rig.Request(18);
    EXPECT_EQ(Bytes(back.begin() + 2, back.end() - 1), record);
}

TEST(SimPace, BytesLeaveAt19200Baud) {
    sim::Options o = SimRig::ProgramRunning();
    o.pace = true;
    SimRig rig(o);
    rig.station.Receive(1, SimRig::Frame(6).data(), 3, rig.t);
    Bytes out;
    // The request itself takes 3 byte times to arrive, the 7-byte reply 7 more to leave.
    rig.Wait(0.0040);
    rig.station.TakeOutput(1, rig.t, out);
    EXPECT_LT(out.size(), 7u);
    rig.Wait(0.0020);
    rig.station.TakeOutput(1, rig.t, out);
    EXPECT_EQ(out.size(), 7u);
}

}  // namespace

namespace {

// Whatever arrives on the line, the controller recovers once the line has been quiet for 100 ms.
TEST(SimFrames, RecoversFromArbitraryBytes) {
    SimRig rig;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (int chunk = 0; chunk < 3000; ++chunk) {
        Bytes b(1 + next() % 16);
        for (uint8_t& x : b) x = next();
        rig.station.Receive(1, b.data(), b.size(), rig.t);
        Bytes ignored;
        rig.Wait(0.002);
        rig.station.TakeOutput(1, rig.t, ignored);
    }
    rig.Wait(0.2 + sim::Station::kRebootSeconds);  // the noise may have reset the controller
    Bytes drained;
    rig.station.TakeOutput(1, rig.t, drained);
    EXPECT_EQ(rig.Request(12), kAck);  // back to the boot monitor, whatever the noise started
    rig.Wait(sim::Station::kRebootSeconds);
    EXPECT_EQ(rig.Request(1), (Bytes{0x06, 0x01, 0x80, 0x79}));
}

TEST(SimPace, EachReplyByteIsDueAtItsOwnWireTime) {
    sim::Options o = SimRig::ProgramRunning();
    o.pace = true;
    SimRig rig(o);
    constexpr double kByte = sim::Station::kByteSeconds;
    const double sent = 0.25;
    EXPECT_EQ(rig.station.NextOutputAt(), std::numeric_limits<double>::infinity());
    rig.station.Receive(1, SimRig::Frame(5).data(), 3, sent);
    // Woken only at the times the station names, the server hands out one byte each time, each
    // at the moment its last bit crossed: the request's 3 byte times, then one per reply byte.
    Bytes out;
    std::vector<double> at;
    for (int wake = 0; wake < 200 && rig.station.NextOutputAt() < 1.0; ++wake) {
        double t = rig.station.NextOutputAt();
        size_t before = out.size();
        rig.station.TakeOutput(1, t, out);
        for (size_t i = before; i < out.size(); ++i) at.push_back(t);
    }
    ASSERT_EQ(out.size(), 3u + 65u);
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(at[i], sent + static_cast<double>(3 + i + 1) * kByte, 1e-9) << "byte " << i;
    EXPECT_EQ(rig.station.NextOutputAt(), std::numeric_limits<double>::infinity());
}

}  // namespace
