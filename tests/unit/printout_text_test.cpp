// The printout's lines: header, numbering of the shown steps, the profile zones in both display
// units, label alignment and wrapping with a fixed-width font.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "process/printout_text.h"
#include "resources/resource_ids.h"
#include "resources/vision_ids.h"

namespace {

// Replaces the translated string lookup that the line builders take as a parameter, so the
// expected texts don't depend on resources or language.
std::string English(u32 id) {
    static const std::map<u32, std::string> texts = {
        {IDS_PRINT_PROCESS_FILE, "Process File:"}, {IDS_PRINT_PROCESS_TYPE, "Process Type:"},
        {IDS_PRINT_REMOVAL, "Removal"}, {IDS_PRINT_PLACEMENT, "Placement"}, {IDS_PRINT_CUP_PN, "Vacuum Cup PN:"},
        {IDS_PRINT_NOZZLE_PN, "Nozzle PN:"}, {IDS_PRINT_CHIP_PACKAGE, "Chip Package:"},
        {IDS_PRINT_COMPONENT_REF, "Component Ref:"}, {IDS_PRINT_PCB_DESC, "PCB Desc:"}, {IDS_PRINT_STEP, "Step"},
        {IDS_PRINT_PREHEAT_ZONE, "Preheat Zone:"}, {IDS_PRINT_SOAK_ZONE, "Soak Zone:"},
        {IDS_PRINT_RAMP_ZONE, "Ramp Zone:"}, {IDS_PRINT_REFLOW_ZONE, "Reflow Zone:"},
        {IDS_PRINT_COOLING_ZONE, "Cooling Zone:"}, {IDS_CURVE_TOP_HEAT, "Top Heat"},
        {IDS_CURVE_BOTTOM_HEAT, "Bottom Heat"}, {IDS_PRINT_AIRFLOW_RATE, "Airflow Rate"}, {IDS_PRINT_LOW, "Low"},
        {IDS_PRINT_MEDIUM, "Medium"}, {IDS_PRINT_HIGH, "High"}, {IDS_PRINT_LENGTH, "Length"},
    };
    auto it = texts.find(id);
    // An id outside the table comes back as a question mark and its number, so a wrong label shows
    // up in the failed comparison instead of as an empty text.
    return it == texts.end() ? "?" + std::to_string(id) : it->second;
}

// After the clearing, no step has Use or ShowPrompt set and none is a Finish, so a test sees only
// the steps it switches on itself. The record lives on the heap because its thirty steps make it
// almost 29 KB.
std::unique_ptr<ProcessRecord> EmptyProcess() {
    auto p = std::make_unique<ProcessRecord>();
    memset(p.get(), 0, sizeof *p);
    for (ProcessStep& s : p->StepTable) s.Kind = Manual;
    return p;
}

// A step needs both Use and ShowPrompt to be printed. strncpy adds no terminator when the prompt
// fills its limit, so the step must have been zeroed before; the untouched last byte then ends the
// text.
void Shown(ProcessStep& s, u32 kind, const char* prompt) {
    s.Kind = kind;
    s.Use = 1;
    s.ShowPrompt = 1;
    strncpy(s.Prompt, prompt, sizeof s.Prompt - 1);
}

// Folds the indent into the text as leading '>' signs, so one vector comparison covers both.
// ValueColumn is not part of the result and has to be checked on the lines themselves.
std::vector<std::string> Texts(const std::vector<PrintLine>& lines) {
    std::vector<std::string> out;
    for (const PrintLine& l : lines) out.push_back(std::string(l.Indent, '>') + l.Text);
    return out;
}

TEST(PrintoutLines, HeaderAndOnlyTheShownStepsNumberedInPrintOrderUpToFinish) {
    auto p = EmptyProcess();
    p->Header.Type = ProcessRemoval;
    strcpy(p->Header.FileName, "C:\\work\\Bga.torvik");
    strcpy(p->Header.CupPartNumber, "CUP-7");
    strcpy(p->Header.NozzlePartNumber, "NZ-2");
    memcpy(p->Header.ChipPackage, "BGA256-ABCDEFGHIJ", 16);   // no terminator within the field
    strcpy(p->Header.ComponentRef, "U12");
    strcpy(p->Header.PcbDescription, "Controller board");
    Shown(p->StepTable[2], AttachCupNozzle, "Attach the cup");
    p->StepTable[3] = p->StepTable[2];
    p->StepTable[3].ShowPrompt = 0;                            // used but not shown
    Shown(p->StepTable[4], CameraOut, "Pull the camera out");
    p->StepTable[4].Use = 0;                                   // shown but not used
    Shown(p->StepTable[5], ReflowHome, "Bring the head home");
    p->StepTable[6].Kind = Finish;
    Shown(p->StepTable[7], ReflowHome, "After the finish");
    // Printed numbers count printed steps, not table positions: entries 2 and 5 become steps 1 and
    // 2. Entries 3 and 4 each lack one flag, and entry 7 lies behind the Finish in entry 6. The
    // chip package shows its full 16 characters and doesn't run on into the next field. Seven
    // header lines and two blank ones come first, and a blank line follows each step.
    std::vector<std::string> expected = {
        "Process File: Bga.torvik", "Process Type: Removal", "Vacuum Cup PN: CUP-7", "Nozzle PN: NZ-2",
        "Chip Package: BGA256-ABCDEFGHI", "Component Ref: U12", "PCB Desc: Controller board", "", "",
        "Step 1: Attach the cup", "", "Step 2: Bring the head home", "",
    };
    EXPECT_EQ(Texts(ProcessPrintLines(p->Header, p->StepTable, English, 1)), expected);
}

TEST(PrintoutLines, ATableWithoutFinishPrintsAllShownStepsAndAManualTypeHasNoTypeText) {
    auto p = EmptyProcess();
    p->Header.Type = ProcessManual;
    // Shows entries 0, 10 and 20. With no Finish in the table the walk has to reach the later ones
    // by running through the gaps.
    for (int i = 0; i < 30; i += 10) Shown(p->StepTable[i], Manual, "m");
    std::vector<std::string> lines = Texts(ProcessPrintLines(p->Header, p->StepTable, English, 1));
    EXPECT_EQ(lines[1], "Process Type: ");
    // Nine header lines, then a text and a blank line for each of the three steps, which puts step
    // 3 at index 9 + 2 * 2 = 13.
    ASSERT_EQ(lines.size(), 9u + 6u);
    EXPECT_EQ(lines[13], "Step 3: m");
}

TEST(PrintoutLines, AProfileStepPrintsItsFiveZonesInTheDisplayUnit) {
    ProcessStep s;
    memset(&s, 0, sizeof s);
    Shown(s, RemovalProfile, "Run the profile");
    // 215.7 shows that the conversion comes before the fraction is cut: 215.7 * 1.8 + 32 = 420.26
    // prints as 420, while cutting first would give 419. In Celsius it prints as 215.
    const float head[5] = {250, 180, 215.7f, -300, 60};
    const float preheat[5] = {150, 160, 170, 180, 190};
    // The low byte selects the airflow text: 0, 1 and 2 give Low, Medium and High, and other
    // values such as 3 and 5 leave the text empty. The high byte doesn't change these lines.
    const u32 mode[5] = {0x0200, 0x0201, 0x0102, 0x0203, 0x0205};
    for (int z = 0; z < 5; ++z) {
        s.ZoneSetpoint[z].HeadSetpoint = head[z];
        s.ZoneSetpoint[z].PreheatSetpoint = preheat[z];
        s.ZoneMode[z] = mode[z];
        // Lengths are cut to whole seconds, not rounded: 30999 ms in the second zone prints as 30s
        // and 31998 ms in the third as 31s.
        s.ZoneDurationMs[z] = 30000 + 999 * z;
    }
    // The counter holds the last number used. It is raised before printing, so 4 gives "Step 5"
    // and the caller can pass the same counter on to the next step.
    u32 counter = 4;
    std::vector<PrintLine> lines = ProcessStepLines(s, &counter, English, 0);
    EXPECT_EQ(counter, 5u);
    // The display unit changes Top Heat only; Bottom Heat keeps its Celsius value. The cooling
    // zone has no Bottom Heat line, so it is one line shorter than the others.
    const std::vector<std::string> fahrenheit = {
        "Step 5: Run the profile",
        ">>Preheat Zone:", ">>>>Top Heat: 482F", ">>>>Bottom Heat: 150C", ">>>>Airflow Rate: Low", ">>>>Length: 30s",
        ">>Soak Zone:", ">>>>Top Heat: 356F", ">>>>Bottom Heat: 160C", ">>>>Airflow Rate: Medium", ">>>>Length: 30s",
        ">>Ramp Zone:", ">>>>Top Heat: 420F", ">>>>Bottom Heat: 170C", ">>>>Airflow Rate: High", ">>>>Length: 31s",
        ">>Reflow Zone:", ">>>>Top Heat: -508F", ">>>>Bottom Heat: 180C", ">>>>Airflow Rate: ", ">>>>Length: 32s",
        ">>Cooling Zone:", ">>>>Top Heat: 140F", ">>>>Airflow Rate: ", ">>>>Length: 33s",
        "",
    };
    EXPECT_EQ(Texts(lines), fahrenheit);
    EXPECT_EQ(lines[1].ValueColumn, ZoneValueColumn);
    EXPECT_EQ(lines[0].ValueColumn, StepValueColumn);
    EXPECT_EQ(lines.back().ValueColumn, StepValueColumn);
    counter = 0;
    std::vector<std::string> celsius = Texts(ProcessStepLines(s, &counter, English, 1));
    EXPECT_EQ(celsius[2], ">>>>Top Heat: 250C");
    EXPECT_EQ(celsius[12], ">>>>Top Heat: 215C");
    EXPECT_EQ(celsius[17], ">>>>Top Heat: -300C");
}

TEST(PrintoutAlignment, ValuesMoveToTheirColumnAndContinuationsStartThere) {
    struct Case {
        const char* text;
        int first;
        u16 column;
        const char* expected;   // nullptr: unchanged
    };
    // The column is a zero-based character position. "Process File:" has 13 characters, so two
    // spaces bring its value to 15. With first set to 0 the colon plays no part and the whole text
    // is moved, its own leading spaces counting towards the column. A text that already starts at
    // the column still returns true, as with "Vacuum Cup PN:"; one beyond it returns false.
    const Case cases[] = {
        {"Process File: Bga.torvik", 1, 15, "Process File:  Bga.torvik"},
        {"Vacuum Cup PN: CUP-7", 1, 15, "Vacuum Cup PN: CUP-7"},
        {"Step 1: Attach", 1, 9, "Step 1:  Attach"},
        {"Step 12: Attach", 1, 9, "Step 12: Attach"},
        {"Step 123: Attach", 1, 9, nullptr},        // already past the column
        {"Top Heat: 250C", 1, 14, "Top Heat:     250C"},
        {"Label:value", 1, 9, "Label:   value"},      // the colon stays
        {"Preheat Zone:", 1, 14, nullptr},           // nothing follows
        {"Process Type: ", 1, 15, nullptr},
        {"no colon here", 1, 9, nullptr},
        {"rest of it", 0, 9, "         rest of it"},
        {"  rest", 0, 9, "         rest"},
        {"            far", 0, 9, nullptr},
        {"   ", 0, 9, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        bool changed = PadLabelToColumn(c.text, c.first, c.column, &out);
        if (!c.expected) {
            EXPECT_FALSE(changed) << c.text << " -> " << out;
        } else {
            EXPECT_TRUE(changed) << c.text;
            EXPECT_EQ(out, c.expected);
        }
    }
}

// A fixed-width font: 10 units a character.
int Fixed(const char*, size_t length, void*) { return static_cast<int>(length) * 10; }

// Runs the alignment and the segment search together as a print loop would: the first line is
// aligned by its label, and what remains after each segment is aligned again as a continuation.
std::vector<std::string> Wrap(std::string text, int width, u16 column) {
    std::vector<std::string> out;
    std::string aligned;
    if (PadLabelToColumn(text, 1, column, &aligned)) text = aligned;
    size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    // The limit of 100 turns ends the test with failures instead of a hang if NextSegmentEnd
    // returns a position that doesn't advance.
    for (int guard = 0; p < text.size() && guard < 100; ++guard) {
        size_t end = NextSegmentEnd(text, p, width, Fixed, nullptr);
        EXPECT_GT(end, p) << "no progress";
        out.push_back(text.substr(p, end - p));
        std::string rest = text.substr(end);
        if (rest.empty()) break;
        // The padding becomes part of the text, so the next width measurement includes it and a
        // continuation has less room for words: at column 9, eleven of twenty characters.
        text = PadLabelToColumn(rest, 0, column, &aligned) ? aligned : rest;
        p = 0;
    }
    return out;
}

// The space after the last word stays with its segment and counts towards the width: "
// fixture on " is exactly 20 characters. A segment may exceed the width only when a single word
// does.
TEST(PrintoutWrapping, LongLinesWrapAtWordsAndContinueAtTheValueColumn) {
    // 20 characters a line.
    EXPECT_EQ(Wrap("Step 1: place the fixture on the board", 200, 9),
              (std::vector<std::string>{"Step 1:  place the ", "         fixture on ", "         the board"}));
    // A header field wraps to position 15.
    EXPECT_EQ(Wrap("PCB Desc: Controller board rev C", 260, 15),
              (std::vector<std::string>{"PCB Desc:      Controller ", "               board rev C"}));
    // A word wider than the line prints whole, also on a continuation, and the line moves on.
    EXPECT_EQ(Wrap("Step 2: Supercalifragilisticexpialidocious end", 200, 9),
              (std::vector<std::string>{"Step 2:  ", "         Supercalifragilisticexpialidocious ", "         end"}));
    EXPECT_EQ(Wrap("short", 200, 9), (std::vector<std::string>{"short"}));
}

}  // namespace
