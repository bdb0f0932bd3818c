// Driving the Calibration wizard from outside: the System Setup choice, the wizard window and
// the station around it.
#include "tests/e2e/calibration_driver.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <cstdlib>

#include "tests/e2e/setup_driver.h"
#include "tests/tools/service_provision.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/station_idle.h"
#include "tests/tools/win/transcript.h"

namespace {

// Drives the wizard through two channels: window messages to the running program, and text
// commands to the simulated station, whose replies and transcript show what the program did. A
// scenario runs in order: Start primes both sides and logs in, Choose opens a calibration, Press
// and its relatives step through the pages, and WaitHomeScreen sees the end. Steps wait on a
// visible state with a timeout and report failure as false. The free functions at the end read
// back records, outputs and writes for a test to compare.
const char kServicePassword[] = "svc-cal-3141";

// Sends a message to another process's window but gives up after 10 seconds, so a hung program
// fails a test instead of blocking it. A timeout leaves the result at its initial 0, which a
// caller cannot tell from a real answer of 0; Checked then reads it as not checked.
LRESULT SendBounded(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(hwnd, msg, wParam, lParam, SMTO_NORMAL, 10000, &result);
    return static_cast<LRESULT>(result);
}

// Where each calibration is chosen: the Calibration page (3) offers Optical and Head Alignment,
// the Temperature Calibrations page (9) the others, as the program's own templates show them
// (Thermo Couples is on both, hidden).
struct Choice {
    unsigned Type;
    int Page;
    int Radio;
};
const Choice kChoices[] = {
    {CalOptical, 3, 1158}, {CalHeadAlignment, 3, 1186}, {CalFlowHead, 9, 1006}, {CalFlowPreheater, 9, 1157},
    {CalTempHead, 9, 1002}, {CalTempPreheater, 9, 1005}, {CalThermoCouples, 9, 1185},
};

// WaitPrompt compares this text for equality with the window's first static control, so each space
// and full stop counts. The two adjacent literals join into one line.
const char* IntroPrompt(unsigned type) {
    if (type == CalOptical)
        return "Place Calibration fixture in board holder with top plate removed and insert vacuum nozzle, p/n "
               "QHT-47 into vacuum tube.";
    return "To start calibration procedure press Next.";
}

// Picks the frames the controller received after the mark that have this operation and begin with
// prefix, in transcript order, and returns what follows the prefix. With the prefix "write analog
// outputs ", the meaning "write analog outputs 00 00 8F 00 00" gives "00 00 8F 00 00".
std::vector<std::string> WritesSince(const std::string& mark, int op, const char* prefix) {
    std::vector<std::string> out;
    const std::string p = prefix;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in"))
        if (l.Op == op && l.Meaning.rfind(p, 0) == 0) out.push_back(l.Meaning.substr(p.size()));
    return out;
}

}  // namespace

CalScenario::CalScenario(const std::string& name) : name_(name), program_(name) {}

// The zero timeout only asks whether the program has already exited, so one that closed by itself
// is left alone and one still running is killed at once.
CalScenario::~CalScenario() {
    if (program_.Pid() && !program_.WaitForExit(0)) program_.Kill();
}

bool CalScenario::Start() {
    DWORD one = 1;
    if (!SimOk(SimCommand("restart"))) return false;
    if (!PrimeSettings(name_ + "_prime") || !ProvisionServicePassword(3, kServicePassword) ||
        !WriteSetting("Operator", &one, sizeof one))
        return false;
    // This second restart has to come before the record is set below: a restart brings the station
    // back to the record it was started with and would undo "set hw".
    if (!SimOk(SimCommand("restart"))) return false;
    std::string hex = PrimedRecord();
    std::string packed;
    // PrimedRecord separates its bytes with spaces, while the command takes one unbroken word: "00
    // 14" becomes "0014".
    for (char c : hex)
        if (c != ' ') packed += c;
    if (!SimOk(SimCommand("set hw " + packed))) return false;
    if (!WriteUserList(program_, "anna", "tulip7", 1) || !program_.Start()) return false;
    if (!LoginAs(program_, "Qmark", kServicePassword)) return false;
    // Read after the login and before any test moves the head. HoldTo uses this height when it is
    // asked for 0.0.
    homeHeight_ = Head();
    return true;
}

HWND CalScenario::Window() { return FindDescendant(Main(), "CalWindowClass"); }
HWND CalScenario::Find(const char* className) { return FindDescendant(Main(), className); }

// Looks up the page and radio for the type, and fails before opening the sheet if the type is not
// in the table. Success needs the sheet gone, the calibration window shown and the intro prompt of
// this very type, so a wrong radio whose intro differs is caught here.
bool CalScenario::Choose(unsigned type) {
    const Choice* choice = nullptr;
    for (const Choice& c : kChoices)
        if (c.Type == type) choice = &c;
    if (!choice) return false;
    HWND sheet = OpenSystemSetup(program_, 20000);
    if (!sheet) return false;
    HWND page = ShowSheetPage(sheet, choice->Page);
    if (!page) return false;
    HWND radio = GetDlgItem(page, choice->Radio);
    if (IsWindowVisible(radio) && IsWindowEnabled(radio)) {
        SendBounded(radio, BM_CLICK, 0, 0);
    } else {
        // Thermo Couples is hidden on the program's own pages (a language library's page may
        // show it); the page reads the radios as they stand when the sheet applies.
        SendBounded(GetDlgItem(page, 1001), BM_SETCHECK, BST_UNCHECKED, 0);
        // BM_SETCHECK changes this one button only and does not clear the others of its group as a
        // click does. That is why radio 1001 is unchecked first; otherwise two radios could stand
        // checked when the sheet applies.
        SendBounded(radio, BM_SETCHECK, BST_CHECKED, 0);
    }
    PressSheet(sheet, PSBTN_OK);
    if (!WaitGone(sheet, 60000)) return false;
    return WaitUntil([&] { return IsShown(Window()); }, 20000) && WaitPrompt(IntroPrompt(type));
}

std::string CalScenario::Static(int nth) { return WindowText(FindDescendant(Window(), "Static", nth)); }

HWND CalScenario::Control(int id) { return FindControl(Window(), id); }

bool CalScenario::Usable(int id) {
    HWND c = Control(id);
    return c && IsShown(c) && IsWindowEnabled(c);
}

bool CalScenario::Checked(int id) {
    HWND c = Control(id);
    return c && SendBounded(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Both radios are set by hand because BM_SETCHECK leaves the other one as it was. Reading the pair
// back confirms that the messages took effect; a hidden or disabled second radio fails before
// anything changes.
bool CalScenario::Choose2ndRadio() {
    HWND first = Control(3033), second = Control(3034);
    if (!IsShown(second) || !IsWindowEnabled(second)) return false;
    SendBounded(second, BM_SETCHECK, BST_CHECKED, 0);
    SendBounded(first, BM_SETCHECK, BST_UNCHECKED, 0);
    return Checked(3034) && !Checked(3033);
}

bool CalScenario::WaitPrompt(const std::string& text, DWORD timeoutMs) {
    return WaitUntil([&] { return IsShown(Window()) && Prompt() == text; }, timeoutMs);
}

// The prompt comes first because pages share button ids: without it, a press meant for the next
// page could land on the one still showing. The timeout applies to each wait separately, so the
// default can take up to 40 seconds in all.
bool CalScenario::Press(const std::string& prompt, int id, DWORD timeoutMs) {
    if (!WaitPrompt(prompt, timeoutMs) || !WaitUntil([&] { return Usable(id); }, timeoutMs)) return false;
    Click(Window(), id);
    return true;
}

bool CalScenario::DragFlow(int position) {
    HWND bar = Control(3040);
    if (!bar || !IsShown(bar)) return false;
    // Moving a trackbar by TBM_SETPOS does not notify its parent, so the scroll messages a real
    // drag would cause are sent by hand: one with the position while tracking, then one that ends
    // the drag. The bar moves first so that a handler that asks it for its position gets the new
    // value.
    SendBounded(bar, TBM_SETPOS, TRUE, position);
    SendBounded(Window(), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(bar));
    SendBounded(Window(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(bar));
    return true;
}

// Returns once Yes has been clicked, not once the wizard has closed; WaitHomeScreen waits for
// that.
bool CalScenario::CancelCalibration() {
    if (!WaitUntil([&] { return Usable(3027); }, 20000)) return false;
    Click(Window(), 3027);
    UiBox box;
    if (!program_.WaitForBox("Cancel", "Are you sure you want to Cancel?", 10000, &box)) return false;
    Click(box.Handle, IDYES);
    return true;
}

bool CalScenario::WaitHomeScreen(DWORD timeoutMs) {
    return WaitUntil([&] { return !IsShown(Window()) && IsShown(FindControl(Main(), 1000)); }, timeoutMs);
}

bool CalScenario::Slide(const char* where) {
    // The counter makes each mark's text unique, so a second "slide out" in a scenario cannot
    // match the mark of the first.
    const std::string mark = std::string("slide ") + where + " " + std::to_string(++slides_);
    if (!SimOk(SimCommand(std::string("slide ") + where)) || !SimOk(SimCommand("mark " + mark))) return false;
    // The program sees the slide through its 500 ms poll of the inputs: an input read more than
    // two poll periods after the move comes after a whole poll that read it.
    double at = -1;
    for (const TranscriptLine& l : ReadTranscript())
        if (l.Event == "mark" && l.Text == mark) at = l.T;
    if (at < 0) return false;
    return WaitUntil(
        [&] {
            // Only replies to input reads (op 6) count, and only later than 1.1 s after the mark:
            // two periods of 0.5 s and a margin of 0.1 s. With the mark at 12.0, a reply at 12.9
            // is passed over and one at 13.2 ends the wait.
            for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "out"))
                if (l.Op == 6 && l.T > at + 1.1) return true;
            return false;
        },
        15000);
}

// The 7 skips the length of "height=". A reply without that field gives -999, a height no real
// reading is expected to have.
double CalScenario::Head() {
    const std::string reply = SimCommand("get head");
    const size_t at = reply.find("height=");
    if (at == std::string::npos) return -999;
    return std::atof(reply.c_str() + at + 7);
}

bool CalScenario::HoldTo(const char* button, double inches, DWORD timeoutMs) {
    if (!SimOk(SimCommand(std::string("press ") + button))) return false;
    const bool down = std::string(button) == "down";
    // Home is where the start-up homing left the head.
    const double target = inches == 0.0 ? homeHeight_ : inches;
    // Heights grow downwards, so holding down waits for at least the target and holding up for at
    // most the target, with 0.001 inch allowed for rounding. The outcome is kept and the button
    // released before it is returned, so a timeout does not leave the button held.
    const bool reached = WaitUntil([&] { return down ? Head() >= target : Head() <= target + 0.001; }, timeoutMs);
    // The program stops the head where the release finds it and reads its position back.
    return ReleaseAndSettle(button) && reached;
}

// Compares the two records as text, so they must agree in spacing and letter case as well as in
// value. The detail is filled in either way, for a test's failure message.
bool HardwareRecord(std::string* hex, std::string* detail) {
    *hex = SettingHex("Hardware");
    const std::string controller = SimCommand("get hw");
    *detail = "registry " + *hex + "; controller " + controller;
    return !hex->empty() && controller == "ok " + *hex;
}

std::string PrimedRecord() {
    return HexBytes(std::string(reinterpret_cast<const char*>(kSetupHardware), sizeof kSetupHardware));
}

// Each byte takes two digits and a space, so byte 2 sits at characters 6 and 7 and needs a length
// of at least 8. The last of 32 bytes ends exactly at 95, as no space follows it. A string too
// short for the index gives -1, which no byte can be.
int RecordByte(const std::string& hex, int index) {
    if (hex.size() < static_cast<size_t>(index) * 3 + 2) return -1;
    return static_cast<int>(std::strtol(hex.substr(index * 3, 2).c_str(), nullptr, 16));
}

bool StationIdle(std::string* detail) {
    std::string heaters;
    const bool off = StationHeatersAndBlowersOff(&heaters);
    const std::string outputs = SimCommand("get outputs");
    *detail = heaters + "; outputs: " + outputs;
    // The outputs are matched as the whole reply, so a single extra bit switched on or off in the
    // three bytes makes the station not idle.
    return off && outputs == "ok 00 06 00";
}

std::vector<std::string> AnalogWritesSince(const std::string& mark) {
    return WritesSince(mark, 8, "write analog outputs ");
}

std::vector<std::string> OutputWritesSince(const std::string& mark) {
    return WritesSince(mark, 7, "write digital outputs ");
}
