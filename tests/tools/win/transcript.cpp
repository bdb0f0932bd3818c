// Reading the station simulator's transcript through Wine's Z: drive.
#include "tests/tools/win/transcript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/tools/files.h"

namespace {

// The value of "key": a string (with its escapes undone) or a bare number.
bool Field(const std::string& json, const char* key, std::string* value) {
    // With its quotes and colon the key "t" does not match inside "text":. Nor can a quoted key
    // within a string value match, since its closing quote is escaped and a backslash stands
    // before it.
    std::string pattern = std::string("\"") + key + "\":";
    size_t at = json.find(pattern);
    if (at == std::string::npos) return false;
    at += pattern.size();
    while (at < json.size() && json[at] == ' ') ++at;
    // Cleared only once the key is found, so a missing key leaves the caller's value as it was.
    value->clear();
    if (at < json.size() && json[at] == '"') {
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            // The character after a backslash is consumed here, so an escaped quote does not end
            // the string. Apart from n and t it stands for itself, which undoes \" and \\.
            if (json[at] == '\\' && at + 1 < json.size()) {
                char e = json[++at];
                *value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                *value += json[at];
            }
        }
        return true;
    }
    while (at < json.size() && json[at] != ',' && json[at] != '}') *value += json[at++];
    return true;
}

}  // namespace

// Only the opening brace is checked. Keys that the line lacks keep their defaults, such as Op -1,
// so a line without "op" is not mistaken for op 0. On false, *out is left untouched.
bool ParseTranscriptLine(const std::string& json, TranscriptLine* out) {
    if (json.empty() || json[0] != '{') return false;
    TranscriptLine line;
    std::string v;
    if (Field(json, "t", &v)) line.T = atof(v.c_str());
    if (Field(json, "port", &v)) line.Port = atoi(v.c_str());
    if (Field(json, "op", &v)) line.Op = atoi(v.c_str());
    Field(json, "dir", &line.Dir);
    Field(json, "hex", &line.Hex);
    Field(json, "meaning", &line.Meaning);
    Field(json, "event", &line.Event);
    Field(json, "what", &line.What);
    Field(json, "text", &line.Text);
    *out = line;
    return true;
}

std::vector<TranscriptLine> ReadTranscript() {
    std::vector<TranscriptLine> lines;
    const char* path = getenv("TORVIK_SIM_TRANSCRIPT");
    if (!path || !*path) {
        ADD_FAILURE() << "TORVIK_SIM_TRANSCRIPT is not set: no transcript to read";
        return lines;
    }
    FILE* f = fopen(WinePath(path).c_str(), "rb");
    if (!f) {
        ADD_FAILURE() << "the transcript " << path << " cannot be read";
        return lines;
    }
    std::string current;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c != '\n') {
            current += static_cast<char>(c);
            continue;
        }
        TranscriptLine line;
        // Lines that are not objects, empty ones among them, are passed over without failing the
        // test.
        if (ParseTranscriptLine(current, &line)) lines.push_back(line);
        current.clear();
    }
    // A last line without its newline is still being written: left for the next read.
    fclose(f);
    return lines;
}

std::vector<TranscriptLine> TranscriptSince(const std::string& markText) {
    std::vector<TranscriptLine> all = ReadTranscript();
    // Searches from the end, so a mark text used twice gives the later one. The test comes before
    // the decrement, which lets the unsigned index reach 0 and stop there. A mark on the very last
    // line gives an empty list without a failure.
    for (size_t i = all.size(); i-- > 0;)
        if (all[i].Event == "mark" && all[i].Text == markText)
            return std::vector<TranscriptLine>(all.begin() + i + 1, all.end());
    ADD_FAILURE() << "no mark \"" << markText << "\" in the transcript (" << all.size() << " lines)";
    return {};
}

std::vector<TranscriptLine> FramesOf(const std::vector<TranscriptLine>& lines, const std::string& dir) {
    std::vector<TranscriptLine> out;
    // A line that has an event is no frame, even if it carries a direction.
    for (auto& l : lines)
        if (l.Dir == dir && l.Event.empty()) out.push_back(l);
    return out;
}

std::vector<double> SwitchReadsDuringMoves(const std::vector<TranscriptLine>& lines) {
    std::vector<double> during;
    bool moving = false;
    for (const TranscriptLine& l : lines) {
        // Each move event decides anew: the start of a MOVR switches counting on, while a move
        // event of another kind or the start of another command switches it off. Other lines leave
        // the state alone. A list that begins in the middle of a move counts nothing until the
        // next such start.
        if (l.Event == "move") moving = l.What == "start" && l.Text.rfind("MOVR", 0) == 0;
        if (moving && l.Dir == "in" && l.Op == 6) during.push_back(l.T);
    }
    return during;
}
