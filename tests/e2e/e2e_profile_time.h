// Profile runs as the simulator's transcript shows them, for the scenarios of accelerated
// profile time: the commands a run sends, its zone changes and the temperatures it read.
#pragma once

#include <string>
#include <vector>

#include "base/process_model.h"
#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/transcript.h"

// The requests that command the station, as their bytes in order: download, start and reset
// (ops 2, 3, 12), digital and analog outputs (7, 8: valves, pumps, blowers, lamps), loop tuning
// and set points (9, 10), stepper lines (11), camera packets (13) and the hardware record
// (19). The reads (ops 1, 5, 6, 14, 15, 16, 18) are left out.
std::vector<std::string> StationCommands(const std::vector<TranscriptLine>& lines);

// The head set points that start zones (loop 3, not -300), in order.
std::vector<const TranscriptLine*> HeadSetPoints(const std::vector<TranscriptLine>& lines);
// The first request after `after` seconds that switches the head off (loop 3 at -300); null when none.
const TranscriptLine* HeadOff(const std::vector<TranscriptLine>& lines, double after);
// The first analog output request after `after` seconds that leaves the three blowers at rest.
const TranscriptLine* BlowersOff(const std::vector<TranscriptLine>& lines, double after);
// The reflow head's temperature in the last temperature reply before `before` seconds; NaN
// (and a failure of the running test) when there is none.
double HeadTemperatureBefore(const std::vector<TranscriptLine>& lines, double before);

// Walks a scenario of ProfileStepProcess to its profile step and presses Start there, with a mark in the transcript
// just before; false when any of that fails.
bool StartProfileStep(RunScenario& s, const std::string& mark);
