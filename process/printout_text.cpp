// The printout's lines and their alignment and wrapping.
#include "process/printout_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "resources/resource_ids.h"
#include "resources/vision_ids.h"

namespace {

// A text field of a record: NUL-terminated within its width when the file is sound, and never
// read past its width when it is not.
template <size_t N>
std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The tail is passed even when the format has no %s, as C ignores surplus arguments. A result
// longer than 63 characters is cut.
std::string Format(const char* format, long value, const char* tail = "") {
    char buffer[64];
    snprintf(buffer, sizeof buffer, format, value, tail);
    return buffer;
}

// Whole degrees, truncated toward zero; values no long can hold print as 0.
long WholeDegrees(f32 value) {
    // The negated test also catches NaN, for which each comparison is false. The limit lies just
    // below the largest 32-bit long, 2147483647, so the cast cannot overflow.
    if (!(std::fabs(value) < 2.0e9f)) return 0;
    return static_cast<long>(value);
}

}  // namespace

// The printout passes toDisplay as 1: a setpoint of 250 stays 250 with useCentigrade set, and
// otherwise becomes 250 * 9 / 5 + 32 = 482.
f32 ConvertDisplayTemp(f32 value, u32 toDisplay, u32 useCentigrade) {
    if (useCentigrade && !toDisplay) return (value - 32.0f) * 5.0f / 9.0f;
    if (!useCentigrade && toDisplay) return value * 9.0f / 5.0f + 32.0f;
    return value;
}

std::vector<PrintLine> ProcessHeaderLines(const ProcessHeader& header, PrintTextFn text) {
    std::string fileName = Field(header.FileName);
    // Drops the folders, so C:\jobs\a.torvik prints as a.torvik; a name without a backslash is
    // kept whole.
    size_t slash = fileName.rfind('\\');
    if (slash != std::string::npos) fileName = fileName.substr(slash + 1);
    std::string type;
    // A type other than these two leaves the value empty, and the label is printed alone.
    if (header.Type == ProcessRemoval) type = text(IDS_PRINT_REMOVAL);
    else if (header.Type == ProcessPlacement) type = text(IDS_PRINT_PLACEMENT);

    std::vector<PrintLine> lines = {
        {text(IDS_PRINT_PROCESS_FILE) + " " + fileName, 0, HeaderValueColumn},
        {text(IDS_PRINT_PROCESS_TYPE) + " " + type, 0, HeaderValueColumn},
        {text(IDS_PRINT_CUP_PN) + " " + Field(header.CupPartNumber), 0, HeaderValueColumn},
        {text(IDS_PRINT_NOZZLE_PN) + " " + Field(header.NozzlePartNumber), 0, HeaderValueColumn},
        {text(IDS_PRINT_CHIP_PACKAGE) + " " + Field(header.ChipPackage), 0, HeaderValueColumn},
        {text(IDS_PRINT_COMPONENT_REF) + " " + Field(header.ComponentRef), 0, HeaderValueColumn},
        {text(IDS_PRINT_PCB_DESC) + " " + Field(header.PcbDescription), 0, HeaderValueColumn},
        {"", 0, HeaderValueColumn},
        {"", 0, HeaderValueColumn},
    };
    return lines;
}

std::vector<PrintLine> ProcessStepLines(const ProcessStep& step, u32* counter, PrintTextFn text, u32 useCentigrade) {
    std::vector<PrintLine> lines;
    // A step that is unused or not shown returns before the counter rises, so the printed numbers
    // have no gaps: shown, hidden, shown gives steps 1 and 2.
    if (!step.Use || !step.ShowPrompt) return lines;
    ++*counter;
    lines.push_back({text(IDS_PRINT_STEP) + " " + std::to_string(*counter) + ": " + Field(step.Prompt), 0,
                     StepValueColumn});
    if (step.Kind == RemovalProfile || step.Kind == PlacementProfile) {
        static const u32 kZoneTitles[5] = {IDS_PRINT_PREHEAT_ZONE, IDS_PRINT_SOAK_ZONE, IDS_PRINT_RAMP_ZONE,
                                           IDS_PRINT_REFLOW_ZONE, IDS_PRINT_COOLING_ZONE};
        // This letter goes with the head setpoint, which is converted to the chosen unit. The
        // preheat setpoint is printed unconverted, with a fixed C.
        const char unit[2] = {useCentigrade ? 'C' : 'F', '\0'};
        for (int z = 0; z < 5; ++z) {
            lines.push_back({text(kZoneTitles[z]), 2, ZoneValueColumn});
            long head = WholeDegrees(ConvertDisplayTemp(step.ZoneSetpoint[z].HeadSetpoint, 1, useCentigrade));
            lines.push_back({text(IDS_CURVE_TOP_HEAT) + Format(": %ld%s", head, unit), 4, ZoneValueColumn});
            // The fifth zone, cooling, gets no bottom heat line.
            if (z < 4)
                lines.push_back({text(IDS_CURVE_BOTTOM_HEAT) +
                                     Format(": %ldC", WholeDegrees(step.ZoneSetpoint[z].PreheatSetpoint)),
                                 4, ZoneValueColumn});
            std::string air;
            // A flow outside 0 to 2 leaves the rate blank but still prints its label.
            switch (ZoneAirFlow(step.ZoneMode[z])) {
            case 0: air = text(IDS_PRINT_LOW); break;
            case 1: air = text(IDS_PRINT_MEDIUM); break;
            case 2: air = text(IDS_PRINT_HIGH); break;
            default: break;
            }
            lines.push_back({text(IDS_PRINT_AIRFLOW_RATE) + ": " + air, 4, ZoneValueColumn});
            // Integer division drops the part second: 90500 ms prints as 90s.
            lines.push_back({text(IDS_PRINT_LENGTH) + Format(": %lds", static_cast<long>(step.ZoneDurationMs[z] / 1000)),
                             4, ZoneValueColumn});
        }
    }
    lines.push_back({"", 0, StepValueColumn});
    return lines;
}

std::vector<PrintLine> ProcessPrintLines(const ProcessHeader& header, const ProcessStep* steps, PrintTextFn text,
                                         u32 useCentigrade) {
    // Gathers the lines in the order in which PrintProcessHeader draws them, with a counter of its
    // own, so PrintLayout and a printer are not needed.
    std::vector<PrintLine> lines = ProcessHeaderLines(header, text);
    u32 counter = 0;
    for (u32 i = 0; i < ProcessStepCount; ++i) {
        std::vector<PrintLine> step = ProcessStepLines(steps[i], &counter, text, useCentigrade);
        lines.insert(lines.end(), step.begin(), step.end());
        if (steps[i].Kind == Finish) break;
    }
    return lines;
}

// Replaces the blanks before the value by as many as reach the column. With column 15, "Type:
// Removal" has its colon at 4 and its value at 6, so 5 characters are kept and 10 blanks added. A
// continuation "abc" with column 9 gets 9 blanks in front.
bool PadLabelToColumn(const std::string& text, int firstLine, u16 valueColumn, std::string* out) {
    size_t keep;    // characters kept before the blanks
    size_t rest;    // where the value starts in the old text
    size_t n;       // the position the value has now, as counted
    if (firstLine) {
        size_t colon = text.find(':');
        if (colon == std::string::npos) return false;
        rest = colon + 1;
        while (rest < text.size() && IsBlank(text[rest])) ++rest;
        n = rest - 1;          // the colon itself is not counted
        keep = colon + 1;      // and stays
    } else {
        rest = 0;
        while (rest < text.size() && IsBlank(text[rest])) ++rest;
        n = rest;
        keep = rest;
    }
    // Nothing changes when there is no value or it already lies beyond the column. As n is one
    // less than the value's index on a first line, a value at index 15 still passes for column 15,
    // while one at 16 is left alone.
    if (rest >= text.size() || n >= valueColumn) return false;
    if (keep > valueColumn) keep = valueColumn;
    *out = text.substr(0, keep) + std::string(valueColumn - keep, ' ') + text.substr(rest);
    return true;
}

// Example with characters 10 units wide: "ab cd ef" in a width of 60 takes "ab ", then "cd " since
// "ab cd" measures 50. "ef" is refused because the 7 characters measured give 70, so the result is
// 6.
size_t NextSegmentEnd(const std::string& text, size_t start, int width, PrintExtentFn extent, void* context) {
    size_t end = start;
    while (end < text.size() && IsBlank(text[end])) ++end;   // blanks go with the first word
    bool first = true;
    while (end < text.size()) {
        size_t wordEnd = end;
        while (wordEnd < text.size() && !IsBlank(text[wordEnd])) ++wordEnd;
        bool hasBlank = wordEnd < text.size();
        // Measured without the word's final character (its blank, when it has one).
        size_t measured = (hasBlank ? wordEnd : wordEnd - 1) - start;
        // The comparison refuses a segment exactly as wide as the line. The first word skips the
        // test, which guarantees that the caller's loop moves forward.
        if (!first && extent(text.data() + start, measured, context) >= width) break;
        // The blank stays with the word before it, so the next segment starts at the following
        // character.
        end = hasBlank ? wordEnd + 1 : wordEnd;
        first = false;
    }
    if (end == start) end = text.size();   // nothing but blanks
    return end;
}
