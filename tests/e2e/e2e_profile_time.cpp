// Profile runs as the simulator's transcript shows them, for the accelerated-time scenarios.
#include "tests/e2e/e2e_profile_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/ui_driver.h"

namespace {

constexpr int kStart = 3031;
// HeadSetPoints matches this as a prefix, so any value after it counts, while kHeadOff is compared
// with the whole text, including its one decimal.
const char kHeadPrefix[] = "set point: loop 3 ";
const char kHeadOff[] = "set point: loop 3 -300.0";

bool IsCommandOp(int op) {
    switch (op) {
    case 2: case 3: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 19: return true;
    default: return false;
    }
}

bool IsRequest(const TranscriptLine& l, int op) { return l.Dir == "in" && l.Op == op; }

}  // namespace

// Keeps the bytes but not the times, and only the "in" direction, since "out" lines such as
// temperature replies carry op numbers too.
std::vector<std::string> StationCommands(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> out;
    for (const TranscriptLine& l : lines)
        if (l.Dir == "in" && IsCommandOp(l.Op)) out.push_back(l.Hex);
    return out;
}

// The pointers lead into `lines`, so the caller must keep that vector alive and unchanged while
// using them; a temporary would leave them dangling.
std::vector<const TranscriptLine*> HeadSetPoints(const std::vector<TranscriptLine>& lines) {
    std::vector<const TranscriptLine*> out;
    for (const TranscriptLine& l : lines)
        if (IsRequest(l, 10) && l.Meaning.rfind(kHeadPrefix, 0) == 0 && l.Meaning != kHeadOff) out.push_back(&l);
    return out;
}

const TranscriptLine* HeadOff(const std::vector<TranscriptLine>& lines, double after) {
    for (const TranscriptLine& l : lines)
        if (l.T > after && IsRequest(l, 10) && l.Meaning == kHeadOff) return &l;
    return nullptr;
}

// Hex spends three characters on a byte, so offset 12 is byte 4 counting from 0, and eight
// characters span bytes 4 to 6. The size test asks for eight bytes (8 * 3 - 1 = 23), which also
// keeps substr in range.
const TranscriptLine* BlowersOff(const std::vector<TranscriptLine>& lines, double after) {
    // Op 8 carries the five analog bytes: lamps 0 and 1, blowers 2, 3 and 4.
    for (const TranscriptLine& l : lines)
        if (l.T > after && IsRequest(l, 8) && l.Hex.size() >= 23 && l.Hex.substr(12, 8) == "00 00 00") return &l;
    return nullptr;
}

// Relies on lines being in time order: each match replaces the one before, and the scan stops at
// the first line not earlier than `before`.
double HeadTemperatureBefore(const std::vector<TranscriptLine>& lines, double before) {
    double head = NAN;
    for (const TranscriptLine& l : lines) {
        if (l.T >= before) break;
        if (l.Dir != "out" || l.Op != 5) continue;
        size_t at = l.Meaning.find(", head ");
        if (at != std::string::npos) head = std::atof(l.Meaning.c_str() + at + 7);
    }
    if (std::isnan(head)) ADD_FAILURE() << "no temperature reply before t=" << before;
    return head;
}

bool StartProfileStep(RunScenario& s, const std::string& mark) {
    if (!SimOk(SimCommand("component on"))) return false;
    if (!s.HoldTo("R1 height", "down", 1.0, 30000)) return false;
    if (!s.WaitPrompt("R2 profile")) return false;
    // Marking only after the prompt keeps the set-up traffic out of what is read since the mark.
    if (!SimOk(SimCommand("mark " + mark))) return false;
    return s.Press("R2 profile", kStart) && s.WaitPrompt("R2 running");
}
