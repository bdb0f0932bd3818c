// The process printout's text: the logical lines of a process (labels, values, indents and the
// column at which values start), label alignment and line wrapping. Platform-free: the printer
// side only measures and draws.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/process_model.h"

// The string table as the printout reads it.
typedef std::string (*PrintTextFn)(u32 id);
// The width of text[0, length) in device units.
typedef int (*PrintExtentFn)(const char* text, size_t length, void* context);

struct PrintLine {
    std::string Text;
    int Indent;            // in average character widths
    u16 ValueColumn;       // where values (and continuations) start, in characters
};

// Value columns of the three kinds of line.
constexpr u16 HeaderValueColumn = 15;
constexpr u16 StepValueColumn = 9;
constexpr u16 ZoneValueColumn = 14;

// The header's seven lines and the two empty lines after them.
std::vector<PrintLine> ProcessHeaderLines(const ProcessHeader& header, PrintTextFn text);
// The lines of one step (none when it is not shown), numbering it *counter + 1.
std::vector<PrintLine> ProcessStepLines(const ProcessStep& step, u32* counter, PrintTextFn text, u32 useCentigrade);
// Header and steps up to the first Finish step (or all 30).
std::vector<PrintLine> ProcessPrintLines(const ProcessHeader& header, const ProcessStep* steps, PrintTextFn text,
                                         u32 useCentigrade);

// The text with its value moved to valueColumn: a first line aligns what follows its label's
// colon and blanks, a continuation its leading blanks. False when the text stays as it is.
bool PadLabelToColumn(const std::string& text, int firstLine, u16 valueColumn, std::string* out);

// The end of the output line that starts at start: words (each up to and including its blank)
// are taken while they fit in width; the first word, with any blanks before it, is always
// taken, so a word wider than the line is printed whole and every line makes progress.
size_t NextSegmentEnd(const std::string& text, size_t start, int width, PrintExtentFn extent, void* context);

// Celsius as the display shows it: ConvertDisplayTemp of the profile window's arithmetic.
#include "profile/profile_layout.h"
