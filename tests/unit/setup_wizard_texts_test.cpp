// The texts of the Setup wizard in the program's string table: every id it loads is there once,
// with the text the station's users know, and no id of the whole table is defined twice (the
// resource compiler takes a second definition silently).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// One expected row. The comparison is by exact characters, so the double spaces in many texts and
// the single space of id 401 are part of the expectation; tidying a text here alone makes the last
// test fail.
struct Text {
    int Id;
    const char* English;
};

// The ids the Setup window, its pages, its step defaults and its actions load.
const Text SetupTexts[] = {
    {16, "Choose the action you would like to perform."},
    {17, "Depress Action buttons to until reflow head stops at component placement height."},
    {18, "Pull out camera  and move back centering fixture to continue."},
    {19, "Vision"},
    {20, "Create Profile"},
    {21, "Select Next to continue."},
    {22, "Cup / Nozzle"},
    {23, "Nozzle Part Number:"},
    {24, "Center vacuum tube to component.  Use Motor and Camera controls to adjust focus of images.  Select Next to continue."},
    {25, "Camera"},
    {26, "Remove plate or nest and move back centering fixture.  Select Next to continue."},
    {27, "Component"},
    {28, "Vacuum"},
    {29, "Return camera Home to continue."},
    {31, "Set vacuum leakage."},
    {32, "Depress Down Action buttons until reflow head stops at default nozzle height."},
    {33, "Initialize"},
    {34, "Adjust nozzle height using motor controls.  Select Next to continue."},
    {36, "Select Yes to attach vacuum cup and reflow nozzle during Process Run and create a custom user prompt."},
    {38, "Set applicable zoom and focus on PCB using camera controls, then use down and up action buttons to move component in focus position."},
    {39, "Select Start to begin the profile."},
    {41, "Set reflow nozzle height."},
    {43, "Depress Up Action buttons until reflow head stops at Home."},
    {44, "Select Next to release the component."},
    {45, "Select Finish to save the process."},
    {47, "Select Finish to complete the process."},
    {49, "Set the height for placing the component."},
    {50, "Yes"},
    {51, "No"},
    {52, "Attach vacuum cup and reflow nozzle."},
    {54, "Remove centering plate and place the flux plate on centering fixture.  Select Next to continue."},
    {55, "Move forward centering fixture. Insert the plate or nest on centering fixture.  Select Next to continue."},
    {57, "Depress Down Action buttons to pick up component."},
    {59, "Home"},
    {60, "Retract vacuum tube"},
    {61, "Raise head"},
    {62, "Component pickup"},
    {63, "Pickup with paste"},
    {64, "Pickup with flux dip"},
    {65, "Next >"},
    {66, "< Back"},
    {67, "Finish"},
    {68, "Cancel"},
    {69, "New Placement Process"},
    {70, "Make adjustments to the profile settings in the Profile window."},
    {71, "Are you sure you want to Cancel?"},
    {72, "Adjust component height using motor controls.  Select Next to continue."},
    {73, "New Removal Process"},
    {74, "Select method of lifting component."},
    {75, "Depress Down Action buttons to place component on PCBA."},
    {76, "Insert printing plate on centering fixture.  Select Next to continue."},
    {77, "Lift"},
    {78, "Coarse - Use Action Buttons"},
    {79, "Fine - Use Up/Down Buttons"},
    {80, "Modify Existing Process"},
    {84, "User Prompt:"},
    {86, "Cup Part Number:"},
    {92, "Up"},
    {93, "Down"},
    {94, "Nozzle Height"},
    {95, "Pickup Method"},
    {96, "Move forward centering fixture. Insert flux plate on centering fixture and set height for dipping the component."},
    {97, "Select component pickup method."},
    {98, "Default"},
    {99, "Variable"},
    {101, "Center component to pads.  Use Motor and Camera controls to adjust focus of images.  Select Next to continue."},
    {102, "Start"},
    {107, "Remove the placement fixture and move back centering fixture. Select Back to continue."},
    {108, "Return camera to Home to go Back."},
    {109, "Pull camera out to go Back."},
    {117, "Move forward centering fixture, Insert plate or nest and set component pickup height."},
    {118, "Stop"},
    {119, "Depress Down Action buttons to dip component in flux."},
    {124, "Cycle Advance"},
    {127, "Depress Down Action buttons until reflow head stops at focus height."},
    {128, "Please wait while the system initializes."},
    {131, "Profile is running.  Select Stop to abort."},
    {133, "Remove"},
    {145, "Depress Action buttons until reflow head stops at preset height."},
    {148, "Chip Package:"},
    {149, "Component Ref:"},
    {150, "PCB Desc:"},
    {153, "Process Info"},
    {154, "Please enter the following information for this process:"},
    {157, "Or select Next to retain the current height."},
    {158, "Place the fixture on the centering fixture.  Select Back to continue."},
    {159, "Remove printing plate from the centering fixture.  Select Back to continue."},
    {160, "Remove the flux plate and place the adjustable centering nest on top of the centering fixture.  Select Back to continue."},
    {161, "Insert centering fixture / stencil holder.  Depress Action buttons until reflow head stops at pickup height."},
    {162, "Insert flux plate.  Depress Action buttons to dip component in flux."},
    {163, "Remove the fixture and return camera to Home to go Back."},
    {165, "Depress Action buttons until reflow head stops at focus height."},
    {166, "Depress Action buttons until reflow head stops at default nozzle height."},
    {239, "Enable operator control during process"},
    {364, "Dipping Height"},
    {365, "Adjust height for dipping the component."},
    {366, "Depress Action buttons until reflow head stops at default dipping height."},
    {374, "Nozzle BackStep Height"},
    {375, "Use this step"},
    {376, "Depress action button to perfom backstep"},
    {377, "nothing yet"},
    {379, "Manual"},
    {380, "Free"},
    {381, "Tube Control"},
    {382, "Vac Control"},
    {383, "ON"},
    {384, "OFF"},
    {385, "Drop"},
    {386, "Fast   -   Use Action Buttons"},
    {392, "Vacuum level"},
    {393, "Puff off time"},
    {395, "POT"},
    {396, "LPL"},
    {397, "Use feeder to pickup"},
    {398, "Center vacuum cup to component.  Use Motor and Camera controls to adjust focus of images.  Select Next to continue."},
    {400, "Set component pick up height"},
    {401, " "},
    {402, "Pull out camera and insert the plate or nest on centering fixture."},
    {403, "Pull out camera  and insert printing plate on centering fixture."},
    {404, "Remove the placement fixture and return camera to Home to go Back."},
    {405, "Remove printing plate from the centering fixture and return camera to Home to go Back."},
    {406, "Pull out camera and place the flux plate on centering fixture."},
    {407, "Remove the flux plate and return camera to Home to go Back."},
    {413, "Raise Head High"},
    {414, "Lock"},
    {423, "Instruction"},
    {425, "Tweezers Nozzle"},
};

// Returns the whole file as one string, so that a regex can match across line ends. It returns a
// value, and gtest's ASSERT macros need a void function, so a file that can't be opened is
// reported with EXPECT. The caller then carries on with an empty text, which matches nothing,
// while the test is already marked as failed.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What ReadScript gathers over all the scripts it reaches. Entries holds a list for each id,
// because a plain map from id to text would hide the second definition that the duplicate test
// looks for.
struct StringTable {
    std::map<int, std::vector<std::string>> Entries;   // id -> every text defined for it
    // Names exactly as the include lines spell them, the root script included and headers left
    // out. It also serves as the list of scripts already visited.
    std::set<std::string> Scripts;
};

// Reads one script and, depth first, the scripts it includes. Both maps are shared by the whole
// recursion, so a macro from a header is known to every script read after it. The includes are
// handled before this script's own tables, whose ids may need those macros.
void ReadScript(const std::string& name, std::map<std::string, int>& macros, StringTable& table) {
    // A script reached a second time is skipped. Without this its entries would be added again and
    // look like duplicate ids, and scripts that include each other would recurse without end.
    if (!table.Scripts.insert(name).second) return;
    const std::string dir = std::string(TORVIK_RESOURCES_DIR) + "/";
    const std::string text = ReadFile(dir + name);
    // The raw strings use the delimiter "re" because the pattern itself contains a closing
    // parenthesis followed by a quote, which would end a plain raw string. Only quoted names
    // match, so an include in angle brackets is passed over.
    static const std::regex include(R"re(#include\s+"([^"]+)")re");
    static const std::regex define(R"re(#define\s+(\w+)\s+(\d+))re");
    for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
        const std::string file = (*it)[1];
        // The size check comes first because size() - 2 would wrap around for a one-letter name.
        if (file.size() > 2 && file.substr(file.size() - 2) == ".h") {
            // Headers are looked up by their last path part, directly in the resources directory:
            // "../res/ids.h" becomes "ids.h". With no slash, rfind gives npos, and npos + 1 is 0,
            // so the whole name is kept.
            const std::string header = ReadFile(dir + file.substr(file.rfind('/') + 1));
            // A default-made iterator marks the end for any search, so the outer loop's end serves
            // here too. If a macro is defined again, the later number wins.
            for (std::sregex_iterator d(header.begin(), header.end(), define); d != end; ++d)
                macros[(*d)[1]] = std::stoi((*d)[2]);
        } else {
            ReadScript(file, macros, table);
        }
    }
    // Entries of the string tables: an id or a macro, then a quoted text ("" is a quote).
    static const std::regex block(R"re(STRINGTABLE\s*BEGIN([\s\S]*?)\nEND)re");
    static const std::regex entry(R"re(^\s*(\w+)\s+"((?:[^"]|"")*)"\s*$)re");
    // The block pattern is lazy and stops at the first END that starts a line, so several tables
    // in one script stay separate and the word END inside a text doesn't cut one short.
    for (std::sregex_iterator b(text.begin(), text.end(), block), end; b != end; ++b) {
        std::istringstream lines((*b)[1].str());
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (!std::regex_match(line, m, entry)) continue;
            const std::string key = m[1];
            int id = -1;
            // The cast is needed because isdigit is undefined for negative char values. The count
            // check keeps macros[key] from creating an unknown macro with the value 0, which would
            // pass the check below; the id stays -1 instead.
            if (std::isdigit(static_cast<unsigned char>(key[0]))) id = std::stoi(key);
            else if (macros.count(key)) id = macros[key];
            // A failure leaves only this call of ReadScript. The calling functions go on with a
            // partly filled table.
            ASSERT_GE(id, 0) << name << ": " << key;
            // Appends, never overwrites, so an id defined twice ends up with two texts even when
            // they are equal. Doubled quotes become single ones: Press ""Yes"" is stored as Press
            // "Yes".
            table.Entries[id].push_back(std::regex_replace(m[2].str(), std::regex("\"\""), "\""));
        }
    }
}

// Parses from the root script on each call, so the tests share no state and see only scripts that
// torvik.rc reaches through its includes.
StringTable ProgramStrings() {
    std::map<std::string, int> macros;
    StringTable table;
    ReadScript("torvik.rc", macros, table);
    return table;
}

}  // namespace

TEST(SetupTexts, TheSetupScriptIsPartOfTheProgram) {
    EXPECT_TRUE(ProgramStrings().Scripts.count("setup_wizard.rc"));
}

TEST(SetupTexts, NoStringIdIsDefinedTwice) {
    const StringTable table = ProgramStrings();
    // Guards against an empty pass: if the patterns matched nothing, the loop below would have no
    // ids to check and would succeed.
    ASSERT_GT(table.Entries.size(), 100u);
    for (const auto& [id, texts] : table.Entries) EXPECT_EQ(texts.size(), 1u) << "string " << id;
}

// Checks one way only: ids in the table that SetupTexts lacks are not reported.
TEST(SetupTexts, EveryTextTheWizardLoadsIsThereAsUsersKnowIt) {
    const StringTable table = ProgramStrings();
    for (const Text& t : SetupTexts) {
        auto it = table.Entries.find(t.Id);
        // Has to be an ASSERT, since the next line dereferences the iterator. A missing id
        // therefore ends the test, while wrong texts are all reported in one run.
        ASSERT_NE(it, table.Entries.end()) << "string " << t.Id;
        // The list is never empty, because an id enters the map only together with a text. The
        // left side is a std::string, so this compares characters and not pointers.
        EXPECT_EQ(it->second.front(), t.English) << "string " << t.Id;
    }
}
