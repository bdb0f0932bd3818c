// The profile step of Process Run as its scenarios drive it: a short removal with a profile
// and the transcript lines that tell its phases apart.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/transcript.h"

inline constexpr int kNext = 3026, kCancel = 3027, kStart = 3031;
inline constexpr char kHomePrompt[] = "Depress Up Action buttons until reflow head stops at Home.";

// A removal that lifts the head a quarter inch off the board when cooling starts; zones of one
// profile tick each, so that the run is short.
inline ProcessRecord ProfileProcess() {
    ProcessRecord p = RemovalWithProfile('R', {{35, 40, 45, 45, 20, -300},
                                               {40, 45, 50, 50, 40, -300},
                                               {0x201, 0x202, 0x102, 0x102, 0x302, 0x302},
                                               {2200, 2200, 2200, 2200, 30000, 2200}});
    p.StepTable[2].LiftMethod = 1;
    return p;
}

// Index of the first line matching, from start; lines.size() when none.
template <typename F>
size_t FirstOf(const std::vector<TranscriptLine>& lines, size_t start, F match) {
    for (size_t i = start; i < lines.size(); ++i)
        if (match(lines[i])) return i;
    return lines.size();
}

inline bool HeadSetPointOff(const TranscriptLine& l) { return l.Op == 10 && l.Meaning == "set point: loop 3 -300.0"; }
inline bool HeadSetPointOn(const TranscriptLine& l) {
    return l.Op == 10 && l.Meaning.rfind("set point: loop 3 ", 0) == 0 && l.Meaning != "set point: loop 3 -300.0";
}
inline bool LiftLine(const TranscriptLine& l) { return l.Op == 11 && l.Meaning == "stepper: MOVR -0.250000"; }
inline bool In(const TranscriptLine& l, int op) { return l.Dir == "in" && l.Op == op; }
// An analog write with all three blowers (channels 2, 3, 4) at rest.
inline bool BlowersStopped(const TranscriptLine& l) {
    return In(l, 8) && l.Hex.size() >= 20 && l.Hex.substr(12, 8) == "00 00 00";
}
// AV3, the reflow head's air valve: byte 0, 0x20.
inline bool ValveAv3On(const TranscriptLine& l) {
    return In(l, 7) && l.Hex.size() >= 8 && (std::stoi(l.Hex.substr(6, 2), nullptr, 16) & 0x20);
}
