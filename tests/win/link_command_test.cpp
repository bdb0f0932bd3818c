// Every input, output, loop, status, reset, hardware-record and temperature command against the
// station simulator: the bytes on the wire, the station's state afterwards, the values read.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "link/type_k.h"
#include "sim/thermal.h"
#include "sim/type_k.h"
#include "tests/win/link_fixture.h"

namespace {

class CommandTest : public StationTest {
protected:
    // The hex of the requests of one op since the test began.
    std::vector<std::string> RequestHex(int op) {
        // Entries keep the order on the wire, and a retry adds one of its own, so comparing the
        // whole list also shows that nothing was sent twice. Each frame is op, payload length,
        // payload and a check byte that brings the sum to 0 modulo 256: 06 + 00 + FA = 0x100.
        std::vector<std::string> hex;
        for (auto& l : Requests())
            if (l.Op == op) hex.push_back(l.Hex);
        return hex;
    }
};

TEST_F(CommandTest, PortNumbersOutsideOneToFourAndOpenPortsAreRefusedQuietly) {
    EXPECT_EQ(IsValidCommPort(0), 0u);
    EXPECT_EQ(IsValidCommPort(4), 1u);
    EXPECT_EQ(OpenCommPort(0), 0u);
    EXPECT_EQ(OpenCommPort(5), 0u);
    EXPECT_EQ(OpenCommPort(1), 0u);  // already open: the reader thread goes on
    EXPECT_EQ(CloseCommPort(0), 0u);
    EXPECT_EQ(CloseCommPort(3), 0u);  // not open
    ExpectNoBox();
    u32 status[6];
    // A read that still succeeds shows that the refused calls left the open port working.
    EXPECT_EQ(ReadControllerStatus(0, status), 0u);
}

TEST_F(CommandTest, DigitalInputsInInputOrder) {
    u32 in[13];
    ASSERT_EQ(ReadDigitalInput(0, in), 0u);
    // At rest: head home (0), slide home (0), safety closed, solenoid lock, no overheat.
    const u32 rest[13] = {0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(in[i], rest[i]) << "input " << i + 1;

    ASSERT_TRUE(SimOk(SimCommand("press up")));
    ASSERT_TRUE(SimOk(SimCommand("press next")));
    ASSERT_TRUE(SimOk(SimCommand("input 7 1")));
    ASSERT_TRUE(SimOk(SimCommand("input 11 1")));
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_EQ(ReadDigitalInput(0, in), 0u);
    // Compared with the row at rest, inputs 3 and 4 change places because the slide is out, and
    // inputs 7, 9, 11 and 12 go to 1. The index is the input number less one.
    const u32 pressed[13] = {0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(in[i], pressed[i]) << "input " << i + 1;

    // Starts at a value no input has, so a read that stores nothing cannot pass.
    u32 one = 7;
    ASSERT_EQ(ReadDigitalInput(10, &one), 0u);
    EXPECT_EQ(one, 0u);
    ASSERT_EQ(ReadDigitalInput(9, &one), 0u);
    EXPECT_EQ(one, 1u);
    for (const char* c : {"release up", "release next", "input 7 auto", "input 11 auto", "slide home"})
        SimCommand(c);
    // Two reads of the whole set and two of a single input send the same empty request: the
    // station returns all inputs and the single one is picked out here.
    EXPECT_EQ(RequestHex(6), std::vector<std::string>(4, "06 00 FA"));
}

TEST_F(CommandTest, DigitalOutputsCarryTheWholeShadow) {
    // The first frame expected below holds only output 8's bit, so the shadow must start out
    // clear, whatever an earlier command left in it.
    ResetOutputShadowsForTest();
    ASSERT_EQ(SetDigitalOutput(8, 1), 0u);
    ASSERT_EQ(SetDigitalOutput(0, 1), 0u);
    ASSERT_EQ(SetDigitalOutput(14, 1), 0u);
    ASSERT_EQ(SetDigitalOutput(13, 1), 0u);
    EXPECT_EQ(SimCommand("get outputs"), "ok 02 84 01");
    ASSERT_EQ(SetDigitalOutput(0, 0), 0u);
    ASSERT_EQ(ResetDigitalOutputs(), 0u);
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 04 00");
    // Each call sends all three bytes, not just its own bit. Output 8 gives 00 04 00, output 0
    // adds 02 to the first byte, 14 adds 01 to the third and 13 adds 80 to the second. The output
    // number is therefore not the bit number. The final reset turns 00 84 01 into 00 04 00: output
    // 8's bit stays on.
    EXPECT_EQ(RequestHex(7), (std::vector<std::string>{
                                 "07 03 00 04 00 F2", "07 03 02 04 00 F0", "07 03 02 04 01 EF",
                                 "07 03 02 84 01 6F", "07 03 00 84 01 71", "07 03 00 04 00 F2"}));
    ExpectNoBox();
}

TEST_F(CommandTest, AnalogOutputsRepeatTheOtherChannels) {
    ResetOutputShadowsForTest();
    ASSERT_EQ(SetAnalogOutput(0, 1.0f), 0u);
    ASSERT_EQ(SetAnalogOutput(1, 0.5f), 0u);
    ASSERT_EQ(SetAnalogOutput(4, 0.1f), 0u);
    // A level of 0 to 1 is scaled by 255 and cut, not rounded: 0.5 gives 127.5 and goes out as 7F,
    // 0.1 gives 25.5 and goes out as 19.
    EXPECT_EQ(SimCommand("get analog"), "ok FF 7F 00 00 19");
    EXPECT_EQ(RequestHex(8), (std::vector<std::string>{"08 05 FF 00 00 00 00 F4",
                                                       "08 05 FF 7F 00 00 00 75",
                                                       "08 05 FF 7F 00 00 19 5C"}));
}

TEST_F(CommandTest, LoopSetPointsAndTuning) {
    ASSERT_EQ(SetLoopSetPoint(3, -300.0f), 0u);
    ASSERT_EQ(SetLoopSetPoint(2, 150.0f), 0u);
    ASSERT_EQ(SetLoopTuning(2, 1.5f, 0.25f), 0u);
    ASSERT_EQ(SetLoopTuningMode(4, 2.0f, 0.5f, 0), 0u);
    std::vector<std::string> sp = RequestHex(10);
    ASSERT_EQ(sp.size(), 2u);
    // The five payload bytes are the loop number and the set point as a little-endian float:
    // -300.0 is C3960000, sent as 00 00 96 C3.
    EXPECT_EQ(sp[0], "0A 05 03 00 00 96 C3 95");
    std::string loops = SimCommand("get loops");
    EXPECT_NE(loops.find("2:sp=150.0,mode=1,gain=1.500,int=0.250"), std::string::npos) << loops;
    EXPECT_NE(loops.find("3:sp=-300.0"), std::string::npos) << loops;
    // Loop 4 gets no set point in this test, so its -300.0 is what the station already held. Its
    // mode=0 comes from the last argument of SetLoopTuningMode; loop 2, tuned without one, shows
    // mode=1.
    EXPECT_NE(loops.find("4:sp=-300.0,mode=0,gain=2.000,int=0.500"), std::string::npos) << loops;
}

TEST_F(CommandTest, ControllerStatusAndReset) {
    u32 all[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(ReadControllerStatus(0, all), 0u);
    for (u32 v : all) EXPECT_EQ(v, 0u);

    DWORD start = GetTickCount();
    ASSERT_EQ(ResetController(), 0u);
    DWORD took = GetTickCount() - start;
    // The two pauses make 1200 ms; the bound is 50 ms lower because GetTickCount moves in coarse
    // steps.
    EXPECT_GE(took, 1150u);  // 600 ms before the frame and 600 ms after its acknowledgement
    EXPECT_LT(took, 2500u);
    EXPECT_EQ(RequestHex(12), std::vector<std::string>{"0C 00 F4"});

    u32 waiting = 0;
    ASSERT_EQ(ReadControllerStatus(1, &waiting), 0u);
    EXPECT_EQ(waiting, 1u);  // back in the boot monitor: 0x80
    // Reading all six flags and reading one send the same request; the argument only chooses what
    // is handed back.
    EXPECT_EQ(RequestHex(1), (std::vector<std::string>{"01 00 FF", "01 00 FF"}));
}

TEST_F(CommandTest, HardwareRecordBothWays) {
    ASSERT_EQ(HardwareRecordSize(), 32u);
    u8 record[32];
    std::string hex = "set hw ";
    for (int i = 0; i < 32; ++i) {
        char b[4];
        // The factor 37 is odd, so the 32 bytes all differ modulo 256 and a shifted or swapped
        // byte shows. They begin 05, 2A, 4F, and i = 7 gives 264, which wraps to 08.
        snprintf(b, sizeof b, "%02X", (i * 37 + 5) & 0xFF);
        hex += b;
    }
    ASSERT_TRUE(SimOk(SimCommand(hex)));
    // The two hardware-record calls return 1 for success, where the other commands here return 0.
    ASSERT_EQ(ReadHardwareFromController(record), 1u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(record[i], (i * 37 + 5) & 0xFF) << i;

    std::string expected = "ok";
    for (int i = 0; i < 32; ++i) {
        // Runs from E0 to FF at i = 31, so it still fits a byte and differs from the record just
        // read.
        record[i] = static_cast<u8>(0xE0 + i);
        char b[4];
        snprintf(b, sizeof b, " %02X", record[i]);
        expected += b;
    }
    ASSERT_EQ(WriteHardwareToController(record), 1u);
    EXPECT_EQ(SimCommand("get hw"), expected);
    std::vector<std::string> w = RequestHex(19);
    ASSERT_EQ(w.size(), 1u);
    // 13 is op 19 and 20 the length 32, both in hex.
    EXPECT_EQ(w[0].substr(0, 12), "13 20 E0 E1 ");
}

TEST_F(CommandTest, TemperaturesConvertWithTheShiftsAndRawOnesWithout) {
    for (const char* c : {"temp 0 25.0", "temp 1 200", "temp 2 100", "temp 6 150", "temp 7 210", "temp 11 90"})
        ASSERT_TRUE(SimOk(SimCommand(c)));
    // The shifts and the offset are shared state that ReadTemperatures adds to the cold junction,
    // so they are set to known values first and put back to zero at the end.
    for (int i = 0; i < 5; ++i) TemperatureState.TcShifts[i] = 0.0f;
    TemperatureState.TcShifts[0] = 5.0f;
    TemperatureState.CjOffset = 1.0f;

    // What the station sends: the voltages of a real thermocouple pair at 200 and 100 C whose
    // cold ends sit the station's offset below the 25 C its cold-junction sensor reads.
    const double coldEnds = 25.0 - sim::ThermalModel::kDefaultTcOffset;
    f32 mv1 = static_cast<f32>(sim::TypeKReadingMillivolts(200.0, coldEnds));
    f32 mv2 = static_cast<f32>(sim::TypeKReadingMillivolts(100.0, coldEnds));

    f32 raw[17];
    raw[16] = -1234.0f;
    ASSERT_EQ(ReadRawTemperatures(0, raw), 0u);
    EXPECT_EQ(raw[16], -1234.0f);  // 16 values, no more
    EXPECT_FLOAT_EQ(raw[0], 25.0f);
    // No shifts: the cold-junction sensor's 25 C, and the offset shows (a little less than 3 C
    // at the hot end, where the wire is steeper; the table's own tolerance is 0.1).
    EXPECT_FLOAT_EQ(raw[1], static_cast<f32>(typek::ThermocoupleKToCelsius(25.0f, mv1)));
    EXPECT_NEAR(raw[1], 203.0f, 0.15f);
    EXPECT_NEAR(raw[2], 103.0f, 0.15f);
    EXPECT_FLOAT_EQ(raw[6], 150.0f);

    // ReadTemperatures leaves out channel 0, the cold-junction sensor, so channel n lands at index
    // n - 1: channel 6 is raw[6] but readings[5]. The last element is a guard against a sixteenth
    // value being written.
    f32 readings[16];
    readings[15] = -1234.0f;
    ASSERT_EQ(ReadTemperatures(0, readings), 0u);
    EXPECT_EQ(readings[15], -1234.0f);  // 15 values
    // TC1 with 25 + 5 + 1 as its cold junction, TC2 with 25 + 0 + 1.
    EXPECT_FLOAT_EQ(readings[0], static_cast<f32>(typek::ThermocoupleKToCelsius(31.0f, mv1)));
    EXPECT_FLOAT_EQ(readings[1], static_cast<f32>(typek::ThermocoupleKToCelsius(26.0f, mv2)));
    // Does not lean on the conversion function, unlike the comparison above: a cold junction 6 C
    // warmer must lift the reading well past the unshifted 203.
    EXPECT_GT(readings[0], 205.0f);
    EXPECT_FLOAT_EQ(readings[5], 150.0f);   // large preheater
    EXPECT_FLOAT_EQ(readings[6], 210.0f);   // reflow head
    EXPECT_FLOAT_EQ(readings[10], 90.0f);   // small preheater

    f32 one = 0;
    // A single reading is asked for by channel number, so 7 gives the value found at readings[6].
    ASSERT_EQ(ReadTemperatures(7, &one), 0u);
    EXPECT_FLOAT_EQ(one, 210.0f);
    for (int i = 0; i < 5; ++i) TemperatureState.TcShifts[i] = 0.0f;
    TemperatureState.CjOffset = 0.0f;
    for (const char* c : {"temp 0 auto", "temp 1 auto", "temp 2 auto", "temp 6 auto", "temp 7 auto", "temp 11 auto"})
        SimCommand(c);
    EXPECT_EQ(RequestHex(5), std::vector<std::string>(3, "05 00 FB"));
}

TEST_F(CommandTest, VacuumCheckUsesTheFixedLimit) {
    // The thresholds are chosen to contradict the results: 100.0 fails under a threshold of 500
    // and 20 passes over one of 0. The limit is 100, and a level equal to it fails.
    struct { const char* level; f32 threshold; u32 ok; } cases[] = {
        {"vacuum 99.9", 500.0f, 1}, {"vacuum 100.0", 500.0f, 0}, {"vacuum 20", 0.0f, 1}, {"vacuum 600", 1000.0f, 0}};
    for (auto& c : cases) {
        ASSERT_TRUE(SimOk(SimCommand(c.level)));
        u32 ok = 9;
        ASSERT_EQ(CheckVacuumLevel(c.threshold, &ok), 0u);
        EXPECT_EQ(ok, c.ok) << c.level;
    }
    SimCommand("vacuum auto");
}

struct TickStandIn {
    HANDLE Thread;
    u32 SawInput, SawExpected, SawTimeout;
};
TickStandIn gTick;
// Plays the tick thread's side of one wait. A non-zero InputWaitInput means that a wait is posted,
// and it is looked for every 10 ms for about 5 seconds.
DWORD WINAPI ServeOneWait(LPVOID) {
    for (int i = 0; i < 500 && LinkState.InputWaitInput.load() == 0; ++i) Sleep(10);
    gTick.SawInput = LinkState.InputWaitInput.load();
    gTick.SawExpected = LinkState.InputWaitExpected.load();
    // While a wait is posted, this field carries the time-out in; the answer then overwrites it.
    gTick.SawTimeout = LinkState.InputWaitResult.load();
    // The result must be in place before the event is set, or the woken waiter could read the 3000
    // ms time-out as its result. Clearing the input marks the wait as done.
    LinkState.InputWaitResult.store(0);
    LinkState.InputWaitInput.store(0);
    SetEvent(LinkState.InputWaitEvent);
    return 0;
}

TEST_F(CommandTest, DigitalInputWait) {
    ASSERT_TRUE(SimOk(SimCommand("input 1 1")));
    LinkState.InputWaitInput.store(0);
    EXPECT_EQ(WaitForDigitalInput(1, 1, 0), 0u);
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForDigitalInput(1, 0, 0), 105u);  // at once, no wait posted
    EXPECT_LT(GetTickCount() - start, 500u);
    EXPECT_EQ(LinkState.InputWaitInput.load(), 0u);

    // With a time-out the wait goes to the tick thread; a stand-in answers it.
    gTick = {};
    // Started first, because the call below blocks until someone sets the event.
    gTick.Thread = CreateThread(NULL, 0, ServeOneWait, NULL, 0, NULL);
    EXPECT_EQ(WaitForDigitalInput(1, 0, 3000), 0u);
    WaitForSingleObject(gTick.Thread, 5000);
    CloseHandle(gTick.Thread);
    EXPECT_EQ(gTick.SawInput, 1u);
    EXPECT_EQ(gTick.SawExpected, 0u);
    EXPECT_EQ(gTick.SawTimeout, 3000u);
    SimCommand("input 1 auto");
    ExpectNoBox();
}

TEST_F(CommandTest, AfterAFatalReportCommandsTouchNothing) {
    AppState.FatalError.store(1);
    u32 v[13];
    f32 t[16];
    u8 record[32] = {};
    EXPECT_EQ(ReadDigitalInput(0, v), 101u);
    EXPECT_EQ(SetDigitalOutput(3, 1), 101u);
    EXPECT_EQ(ResetDigitalOutputs(), 101u);
    EXPECT_EQ(SetAnalogOutput(2, 1.0f), 101u);
    EXPECT_EQ(SetLoopSetPoint(3, 100.0f), 101u);
    EXPECT_EQ(SetLoopTuning(3, 1.0f, 1.0f), 101u);
    EXPECT_EQ(ReadControllerStatus(0, v), 101u);
    EXPECT_EQ(ResetController(), 101u);
    EXPECT_EQ(WaitForDigitalInput(1, 0, 100), 101u);
    EXPECT_EQ(CheckVacuumLevel(0.0f, v), 101u);
    EXPECT_EQ(ReadTemperatures(0, t), 101u);
    EXPECT_EQ(ReadRawTemperatures(0, t), 101u);
    // Here the hardware-record calls return 101 like the rest, whereas a failed exchange of their
    // own returns 0. Only 1 means success for them.
    EXPECT_EQ(WriteHardwareToController(record), 101u);
    EXPECT_EQ(ReadHardwareFromController(record), 101u);
    ExpectNoBox();
    // A read once the program is well again: had anything gone out before it, it would stand
    // ahead of it in the transcript.
    AppState.FatalError.store(0);
    ASSERT_EQ(ReadDigitalInput(0, v), 0u);
    std::vector<TranscriptLine> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Op, 6);
}

TEST_F(CommandTest, ReplyTimeOutSurvivesTheTickCountWrap) {
    // 200 ms before the wrap, a reply 600 ms late must still be waited for.
    SetTickOffsetForTest(0xFFFFFFFFu - 200u - GetTickCount());
    ASSERT_TRUE(SimOk(SimCommand("fault delay 600 op=6")));
    u32 in = 9;
    // Measured with the system's own count, which the test offset does not shift.
    DWORD start = GetTickCount();
    EXPECT_EQ(ReadDigitalInput(1, &in), 0u);
    DWORD took = GetTickCount() - start;
    SetTickOffsetForTest(0);
    EXPECT_GE(took, 550u);
    EXPECT_LT(took, 1500u);  // one try, no pause
    EXPECT_EQ(RequestHex(6).size(), 1u);
    ExpectNoBox();
}

}  // namespace
