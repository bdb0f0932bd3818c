// Expected frames as the simulator's transcript writes them, and picking requests out of it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "link/frame_codec.h"
#include "link/io_codec.h"
#include "tests/tools/win/transcript.h"

// Builds the text that tests expect to find in the transcript: a payload is encoded, framed, then
// written as upper-case hex pairs with single spaces, the form held in each line's Hex. OfOp and
// HexOf work from the other side, narrowing recorded lines to one op and reducing them to that
// text, so both sides compare as plain strings.
inline std::string Hex(const std::vector<unsigned char>& bytes) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        s += b;
    }
    return s;
}

// Three bytes are added to the payload: op, length and checksum. Op 3 with payload 82 00 gives "03
// 02 82 00 79".
inline std::string FrameHex(unsigned char op, std::vector<unsigned char> payload) {
    std::vector<unsigned char> out(payload.size() + 3);
    frame::Build(op, payload.data(), static_cast<uint8_t>(payload.size()), out.data());
    return Hex(out);
}

inline std::string TuningHex(unsigned char loop, float gain, float integration) {
    std::vector<unsigned char> p(10);
    LoopTuningPayload(loop, 1, gain, integration, p.data());
    return FrameHex(9, p);
}

// Five bytes: the loop number and a four-byte float.
inline std::string SetPointHex(unsigned char loop, float setPoint) {
    std::vector<unsigned char> p(5);
    LoopSetPointPayload(loop, setPoint, p.data());
    return FrameHex(10, p);
}

inline std::vector<TranscriptLine> OfOp(const std::vector<TranscriptLine>& lines, int op) {
    std::vector<TranscriptLine> out;
    for (const auto& l : lines)
        if (l.Op == op) out.push_back(l);
    return out;
}

inline std::vector<std::string> HexOf(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.Hex);
    return out;
}
