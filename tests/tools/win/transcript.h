// Reading the station simulator's transcript (TORVIK_SIM_TRANSCRIPT, JSON lines).
#pragma once

#include <string>
#include <vector>

struct TranscriptLine {
    double T = 0;          // seconds since the simulator started
    int Port = 0;
    std::string Dir;       // "in" (a request as received) or "out" (a reply)
    std::string Hex;       // "06 00 FA"
    int Op = -1;
    std::string Meaning;
    std::string Event;     // "fault", "mark", ...
    std::string What;      // a fault's description
    std::string Text;      // a mark's text
};

// Every line written so far. A missing TORVIK_SIM_TRANSCRIPT or a transcript that cannot be
// read fails the running test (and gives no lines): a check that nothing was sent must not
// pass for want of a transcript.
std::vector<TranscriptLine> ReadTranscript();

// The lines after the last mark with this text (the simulator's "mark TEXT" command). No such
// mark fails the running test and gives no lines, not the whole transcript.
std::vector<TranscriptLine> TranscriptSince(const std::string& markText);

// Only the frames of one direction ("in" or "out").
std::vector<TranscriptLine> FramesOf(const std::vector<TranscriptLine>& lines, const std::string& dir);

// Parses one JSON line of the transcript's flat objects; false when it is not one.
bool ParseTranscriptLine(const std::string& json, TranscriptLine* out);

// The times of the input reads (op 6 requests) that were made while a relative move (MOVR) of
// the simulated drive still ran, by its motion events; a slew is left out, since it is watched
// through the switches themselves.
std::vector<double> SwitchReadsDuringMoves(const std::vector<TranscriptLine>& lines);
