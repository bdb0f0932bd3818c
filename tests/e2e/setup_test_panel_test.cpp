// The Test page at full access on the simulated station: inputs and readings followed live,
// every output driven by hand, the heaters' interlocks, and the safe state after each way the
// sheet is closed, followed by the loop download.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/e2e/setup_driver.h"
#include "tests/tools/service_provision.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

#include <prsht.h>

namespace {

const int kTestPage = 4;

// The bytes of a "get outputs" / "get analog" reply.
std::vector<int> ReplyBytes(const std::string& command) {
    std::string reply = SimCommand(command);
    std::vector<int> bytes;
    if (reply.rfind("ok ", 0) != 0) return bytes;
    const char* p = reply.c_str() + 3;
    char* end = nullptr;
    for (long b = strtol(p, &end, 16); end != p; b = strtol(p, &end, 16)) {
        bytes.push_back(static_cast<int>(b));
        p = end;
    }
    return bytes;
}

// Seven outputs a byte from bit 1 up, as the controller numbers them.
bool OutputOn(const std::vector<int>& bytes, int output) {
    if (bytes.size() < 3) return false;
    const int byte = output < 7 ? 0 : 1;
    return (bytes[byte] >> (output % 7 + 1)) & 1;
}

// "ok 2:sp=...,mode=..." for loop 2, 3 or 4: its set point.
double LoopSetPoint(int loop) {
    std::string reply = SimCommand("get loops");
    std::string key = " " + std::to_string(loop) + ":sp=";
    size_t at = reply.find(key);
    return at == std::string::npos ? 99999.0 : atof(reply.c_str() + at + key.size());
}

std::string Outputs(const std::vector<int>& bytes, std::initializer_list<int> outputs) {
    std::string s;
    for (int o : outputs) s += OutputOn(bytes, o) ? '1' : '0';
    return s;
}

class TestPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        primed_ = PrimeSettings("panel_prime") && ProvisionServicePassword(3, "svc-three-333");
        DWORD one = 1;
        primed_ = primed_ && WriteSetting("Operator", &one, sizeof one);
    }
    void SetUp() override {
        ASSERT_TRUE(primed_);
        program_ = new TorvikProgram(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(WriteUserList(*program_, "anna", "tulip7", 1));
        ASSERT_TRUE(program_->Start());
        ASSERT_TRUE(LoginAs(*program_, "Qmark", "svc-three-333")) << DescribeBoxes(program_->Pid());
    }
    void TearDown() override {
        if (program_) {
            EXPECT_TRUE(ExitFromMenu(*program_, 30000)) << DescribeBoxes(program_->Pid());
            delete program_;
        }
    }
    // The sheet on its Test page.
    HWND OpenTestPage(HWND* sheet) {
        *sheet = OpenSystemSetup(*program_, 20000);
        if (!*sheet) return NULL;
        return ShowSheetPage(*sheet, kTestPage);
    }
    bool TextBecomes(HWND page, int id, const std::string& want, DWORD ms = 5000) {
        return WaitUntil([&] { return WindowText(GetDlgItem(page, id)) == want; }, ms);
    }

    TorvikProgram* program_ = nullptr;
    static bool primed_;
};
bool TestPanel::primed_ = false;

TEST_F(TestPanel, InputsAndReadingsFollowTheStationLive) {
    HWND sheet;
    HWND page = OpenTestPage(&sheet);
    ASSERT_NE(page, nullptr);

    // Check box, input, the raw value that checks it, the value that clears it.
    struct InputCase {
        int Box;
        int Input;
        const char* On;
        const char* Off;
    };
    const InputCase inputs[] = {{1188, 9, "1", "0"},  {1189, 10, "1", "0"}, {1190, 12, "1", "0"},
                                {1191, 1, "0", "1"},  {1192, 2, "0", "1"},  {1193, 5, "1", "0"},
                                {1194, 8, "0", "1"},  {1195, 4, "0", "1"},  {1196, 3, "0", "1"},
                                {1232, 13, "0", "1"}, {1233, 6, "0", "1"}};
    for (const InputCase& c : inputs) {
        for (const char* value : {c.On, c.Off}) {
            ASSERT_TRUE(SimOk(SimCommand("input " + std::to_string(c.Input) + " " + value)));
            const bool checked = value == c.On;
            EXPECT_TRUE(WaitUntil([&] { return IsButtonChecked(page, c.Box) == checked; }, 3000))
                << "input " << c.Input << " = " << value << ": box " << c.Box;
        }
        ASSERT_TRUE(SimOk(SimCommand("input " + std::to_string(c.Input) + " auto")));
    }

    // Raw channels: an RTD at 1000 or more reads "Error", the vacuum and the thermocouples any value.
    struct ChannelCase {
        int Edit;
        int Channel;
        const char* Value;
        const char* Shown;
    };
    const ChannelCase channels[] = {{1205, 7, "1200", "Error"},      {1205, 7, "251.5", "      251.50"},
                                    {1204, 6, "1000", "Error"},      {1240, 11, "99.25", "       99.25"},
                                    {1207, 9, "1500", "     1500.00"},
                                    // Without the record's shifts a thermocouple reads the
                                    // station's cold-junction offset (3 C) high.
                                    {1201, 1, "180", "      183.00"}};
    for (const ChannelCase& c : channels) {
        ASSERT_TRUE(SimOk(SimCommand("temp " + std::to_string(c.Channel) + " " + c.Value)));
        std::string shown;
        // A thermocouple travels as millivolts beside the cold junction: its reading comes back
        // within the table's tolerance, and the offset is a little less than 3 C at 180 C.
        const bool thermocouple = c.Channel >= 1 && c.Channel <= 5;
        auto matches = [&] {
            shown = WindowText(GetDlgItem(page, c.Edit));
            if (!thermocouple) return shown == c.Shown;
            return shown.size() == std::strlen(c.Shown) && std::abs(atof(shown.c_str()) - atof(c.Shown)) < 0.15;
        };
        EXPECT_TRUE(WaitUntil(matches, 5000)) << "channel " << c.Channel << " at " << c.Value << " shows '" << shown << "'";
        ASSERT_TRUE(SimOk(SimCommand("temp " + std::to_string(c.Channel) + " auto")));
    }
    // The RTD inputs with no sensor on them read as open ones: "Error"; "Vfl" shows its 0.
    for (int edit : {1238, 1239, 1241, 1242})
        EXPECT_TRUE(TextBecomes(page, edit, "Error")) << edit << ": '" << WindowText(GetDlgItem(page, edit)) << "'";
    EXPECT_EQ(WindowText(GetDlgItem(page, 1243)), "        0.00");
    // The poll keeps counting while another page is shown.
    const int before = atoi(WindowText(GetDlgItem(page, 1174)).c_str());
    ASSERT_NE(ShowSheetPage(sheet, 0), nullptr);
    ASSERT_NE(ShowSheetPage(sheet, kTestPage), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return atoi(WindowText(GetDlgItem(page, 1174)).c_str()) > before + 20; }, 5000));

    // A picture of the full panel, to look at.
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, sizeof exe);
    std::string picture(exe);
    picture = picture.substr(0, picture.find_last_of('\\') + 1) + "setup_test_panel.bmp";
    EXPECT_TRUE(SaveWindowPicture(sheet, picture)) << picture;

    PressSheet(sheet, PSBTN_CANCEL);
    ASSERT_TRUE(WaitGone(sheet, 60000));
}

TEST_F(TestPanel, DrivesEveryOutputAndKeepsTheHeatersInterlocked) {
    HWND sheet;
    HWND page = OpenTestPage(&sheet);
    ASSERT_NE(page, nullptr);

    // Radio, the outputs to look at, and their states afterwards.
    struct Click {
        int Radio;
        std::initializer_list<int> Watched;
        const char* After;
    };
    const Click clicks[] = {
        {1157, {6, 2, 3}, "001"},         {1158, {6, 2, 3}, "111"},        {1006, {6, 2, 3}, "000"},
        {1186, {7, 0, 5, 1}, "0110"},     {1198, {7, 0, 5, 1}, "1000"},    {1199, {7, 0, 5, 1}, "1101"},
        {1185, {7, 0, 5, 1}, "0000"},     {1217, {9, 10, 11}, "100"},      {1220, {9, 10, 11}, "110"},
        {1223, {9, 10, 11}, "111"},       {1007, {9, 10, 11}, "000"},      {1002, {4}, "1"},
        {1001, {4}, "0"},
        // The camera's supply is on from the start, though the box starts unchecked.
        {1226, {8}, "1"},                 {1226, {8}, "0"},                {1226, {8}, "1"},
    };
    for (const Click& c : clicks) {
        SendMessageTimeoutA(GetDlgItem(page, c.Radio), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, nullptr);
        std::string state;
        EXPECT_TRUE(WaitUntil([&] { return (state = Outputs(ReplyBytes("get outputs"), c.Watched)) == c.After; }, 3000))
            << "after " << c.Radio << ": " << state;
    }

    // Blowers and lamps: trackbar, position, analog channel, level byte (level x 255).
    struct Level {
        int Bar;
        int Position;
        int Channel;
        int Byte;
    };
    const Level levels[] = {{1197, 50, 2, 127}, {1208, 30, 3, 76}, {1244, 40, 4, 102}, {1229, 100, 0, 255}, {1231, 25, 1, 63}};
    for (const Level& l : levels) {
        ASSERT_TRUE(DragTrackbar(page, l.Bar, l.Position));
        std::vector<int> analog = ReplyBytes("get analog");
        ASSERT_EQ(analog.size(), 5u);
        EXPECT_EQ(analog[l.Channel], l.Byte) << "trackbar " << l.Bar;
    }
    EXPECT_EQ(WindowText(GetDlgItem(page, 1215)), "       50.00");

    // The head heats only with air through its heater and no nitrogen: N2 H on, then a set point.
    SendMessageTimeoutA(GetDlgItem(page, 1223), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Outputs(ReplyBytes("get outputs"), {9, 10, 11}) == "111"; }, 3000));
    ASSERT_TRUE(DragTrackbar(page, 1212, 50));
    EXPECT_DOUBLE_EQ(LoopSetPoint(3), 200.0);
    EXPECT_EQ(Outputs(ReplyBytes("get outputs"), {9, 10, 11, 4}), "0000");
    EXPECT_TRUE(IsButtonChecked(page, 1007));
    EXPECT_FALSE(IsButtonChecked(page, 1223));
    EXPECT_TRUE(IsButtonChecked(page, 1001));
    EXPECT_EQ(TrackbarPos(page, 1197), 80);
    EXPECT_EQ(ReplyBytes("get analog")[2], 204);
    EXPECT_EQ(WindowText(GetDlgItem(page, 1216)), "      200.00");
    // While it heats, Bypass and nitrogen fall back, and its air cannot go below 80 %.
    for (int radio : {1002, 1220}) {
        SendMessageTimeoutA(GetDlgItem(page, radio), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return IsButtonChecked(page, 1001) && IsButtonChecked(page, 1007); }, 3000)) << radio;
        EXPECT_EQ(Outputs(ReplyBytes("get outputs"), {9, 10, 11, 4}), "0000") << radio;
    }
    ASSERT_TRUE(DragTrackbar(page, 1197, 30));
    EXPECT_EQ(TrackbarPos(page, 1197), 80);
    EXPECT_EQ(ReplyBytes("get analog")[2], 204);

    // One preheater at a time: large at 60 % of 350, then small at 40 %. Each gets 80 % air
    // before its set point, so it never heats, not even for one exchange, without it.
    ASSERT_TRUE(SimOk(SimCommand("mark large preheater heats")));
    ASSERT_TRUE(DragTrackbar(page, 1209, 60));
    EXPECT_DOUBLE_EQ(LoopSetPoint(2), 210.0);
    EXPECT_DOUBLE_EQ(LoopSetPoint(4), -300.0);
    EXPECT_EQ(ReplyBytes("get analog")[3], 204) << "large preheater air not raised to 80 %";
    ASSERT_TRUE(DragTrackbar(page, 1244, 30));
    ASSERT_TRUE(SimOk(SimCommand("mark small preheater heats")));
    ASSERT_TRUE(DragTrackbar(page, 1245, 40));
    EXPECT_DOUBLE_EQ(LoopSetPoint(4), 140.0);
    EXPECT_DOUBLE_EQ(LoopSetPoint(2), -300.0);
    EXPECT_EQ(TrackbarPos(page, 1209), 0);
    EXPECT_EQ(WindowText(GetDlgItem(page, 1211)), "        0.00");
    EXPECT_EQ(ReplyBytes("get analog")[4], 204) << "small preheater air not raised to 80 %";
    EXPECT_EQ(TrackbarPos(page, 1244), 80);
    ASSERT_TRUE(DragTrackbar(page, 1244, 30));
    EXPECT_EQ(TrackbarPos(page, 1244), 80);
    EXPECT_EQ(ReplyBytes("get analog")[4], 204);
    // On the wire: the air write comes before the heater's first set point.
    for (const char* which : {"large", "small"}) {
        SCOPED_TRACE(which);
        const bool large = which[0] == 'l';
        std::vector<TranscriptLine> in = FramesOf(TranscriptSince(std::string(which) + " preheater heats"), "in");
        size_t air = in.size(), heat = in.size();
        for (size_t i = 0; i < in.size(); ++i) {
            const std::string& m = in[i].Meaning;
            if (air == in.size() && in[i].Op == 8 && in[i].Hex.size() >= 20 &&
                in[i].Hex.substr(large ? 15 : 18, 2) == "CC")
                air = i;
            if (heat == in.size() && in[i].Op == 10 && m == (large ? "set point: loop 2 210.0" : "set point: loop 4 140.0"))
                heat = i;
        }
        ASSERT_LT(heat, in.size());
        EXPECT_LT(air, heat);
    }

    PressSheet(sheet, PSBTN_CANCEL);
    ASSERT_TRUE(WaitGone(sheet, 60000));
}

// Every way of closing the sheet leaves valves, pumps, lamps and all three heaters off and the
// camera powered, having cooled with full air first, and then runs the loop download.
TEST_F(TestPanel, EveryWayOfClosingLeavesTheStationSafe) {
    const struct {
        const char* Name;
        int How;  // a sheet button, or 0 for the close box
    } ways[] = {{"ok", PSBTN_OK}, {"cancel", PSBTN_CANCEL}, {"closebox", 0}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        HWND sheet;
        HWND page = OpenTestPage(&sheet);
        ASSERT_NE(page, nullptr);
        // Everything running: pipe, cup, nitrogen, bypass, the small preheater and its air.
        for (int radio : {1199, 1158, 1223}) SendMessageTimeoutA(GetDlgItem(page, radio), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, nullptr);
        ASSERT_TRUE(DragTrackbar(page, 1244, 90));
        ASSERT_TRUE(DragTrackbar(page, 1245, 50));
        ASSERT_TRUE(WaitUntil([&] { return Outputs(ReplyBytes("get outputs"), {9, 10, 11}) == "111"; }, 3000));
        ASSERT_DOUBLE_EQ(LoopSetPoint(4), 175.0);
        // Both lamps lit, the camera's supply off (its box starts unchecked: on, then off).
        ASSERT_TRUE(DragTrackbar(page, 1229, 100));
        ASSERT_TRUE(DragTrackbar(page, 1231, 25));
        for (int click = 0; click < 2; ++click)
            SendMessageTimeoutA(GetDlgItem(page, 1226), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Outputs(ReplyBytes("get outputs"), {8}) == "0"; }, 3000));
        // With the panel heating, Windows is asked to wait before it ends the session.
        EXPECT_EQ(SendMessageA(program_->MainWindow(), WM_QUERYENDSESSION, 0, 0), FALSE);

        const std::string mark = std::string("close ") + way.Name;
        ASSERT_TRUE(SimOk(SimCommand("mark " + mark)));
        if (way.How) PressSheet(sheet, way.How);
        else PostMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(WaitGone(sheet, 60000));
        // The loop download ends the closing, after the sheet has gone.
        ASSERT_TRUE(Settled(program_->MainWindow(), 60000)) << "the work after the sheet did not end";
        ASSERT_EQ(RequestsSince(mark, 9).size(), 6u);

        // Valves and pumps closed; the vacuum solenoid (7) back in its idle state, on, from the
        // migration step that comes before the loop download.
        std::vector<int> out = ReplyBytes("get outputs");
        EXPECT_EQ(Outputs(out, {0, 1, 2, 3, 4, 5, 6, 9, 10, 11}), "0000000000");
        EXPECT_TRUE(OutputOn(out, 7));
        // The camera powered again, as the rest of the program keeps it; the lamps out.
        EXPECT_TRUE(OutputOn(out, 8));
        for (int loop : {2, 3, 4}) EXPECT_DOUBLE_EQ(LoopSetPoint(loop), -300.0) << "loop " << loop;
        std::vector<int> analog = ReplyBytes("get analog");
        ASSERT_EQ(analog.size(), 5u);
        EXPECT_EQ(analog[0], 0);
        EXPECT_EQ(analog[1], 0);
        EXPECT_EQ(analog[2], 0);
        EXPECT_EQ(analog[3], 0);
        EXPECT_EQ(analog[4], 0);

        // The page's own safe state came first: all three loops off, full air on every heater
        // twice, tuning in mode 0; then the loop download's tuning in its own mode.
        std::vector<std::string> setPoints = RequestsSince(mark, 10);
        ASSERT_GE(setPoints.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(setPoints.begin(), setPoints.begin() + 3),
                  (std::vector<std::string>{"set point: loop 3 -300.0", "set point: loop 2 -300.0",
                                            "set point: loop 4 -300.0"}));
        std::vector<std::string> analogWrites = RequestsSince(mark, 8);
        bool fullAir = false;
        for (const std::string& a : analogWrites)
            if (a.size() >= 8 && a.compare(a.size() - 8, 8, "FF FF FF") == 0) fullAir = true;
        EXPECT_TRUE(fullAir) << ::testing::PrintToString(analogWrites);
        std::vector<std::string> tuning = RequestsSince(mark, 9);
        EXPECT_NE(tuning[0].find("loop 3 mode 0"), std::string::npos) << tuning[0];
        EXPECT_NE(tuning[1].find("loop 2 mode 0"), std::string::npos) << tuning[1];
        EXPECT_NE(tuning[2].find("loop 4 mode 0"), std::string::npos) << tuning[2];
        EXPECT_NE(tuning[3].find("mode 1"), std::string::npos) << tuning[3];
        EXPECT_EQ(SendMessageA(program_->MainWindow(), WM_QUERYENDSESSION, 0, 0), TRUE);
    }
}

}  // namespace

namespace {

// A controller lost while the panel polls: the fatal report closes the program, sheet and all,
// without a box for each output the closing can no longer switch.
TEST_F(TestPanel, ALostControllerClosesTheSheetWithTheProgram) {
    HWND sheet;
    HWND page = OpenTestPage(&sheet);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(SimOk(SimCommand("fault silent")));
    UiBox lost;
    ASSERT_TRUE(program_->WaitForBox("Error", nullptr, 20000, &lost)) << DescribeBoxes(program_->Pid());
    // The report is that of the first request the silence meets: the panel's input read (1),
    // or the temperatures that the profile window reads beside the panel (44).
    EXPECT_TRUE(lost.Text.rfind("Communications Failure (1) - ", 0) == 0 ||
                lost.Text.rfind("Communications Failure (44) - ", 0) == 0)
        << lost.Text;
    Click(lost.Handle, IDOK);
    UiBox closing;
    ASSERT_TRUE(program_->WaitForBox("Program Closing", "The program will now close.", 10000, &closing))
        << DescribeBoxes(program_->Pid());
    Click(closing.Handle, IDOK);
    EXPECT_TRUE(program_->WaitForExit(20000)) << "still running; boxes: " << DescribeBoxes(program_->Pid());
    EXPECT_TRUE(SimOk(SimCommand("fault clear")));
    delete program_;
    program_ = nullptr;
}

}  // namespace
