// What broken files and failed writes do: the boxes they show, and that the process, the
// profile and the file already on disk stay as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>

#include "base/app_state.h"
#include "failing_writes.h"
#include "files_dialog_driver.h"
#include "files_profile_buffers.h"
#include "base/disk_file.h"
#include "process/instruction_viewer.h"
#include "process/process_files.h"
#include "profile/display_defaults.h"
#include "profile/profile_file_format.h"
#include "profile/profile_files.h"

namespace {

// Compared in full with what the boxes show. In these tests number 1 goes with process files, read
// or saved, and 3 with profile files; 5 comes up for an unknown process version, ahead of 1.
const char FileError1[] = "File Error (1) - Please see the Troubleshooting Section of the Operator's Manual.";
const char FileError3[] = "File Error (3) - Please see the Troubleshooting Section of the Operator's Manual.";
const char SystemError5[] = "System Error (5) - Please contact Technical Support.";

// Runs call on this thread, with prelude (driving a file dialog, say) and then the box
// answering on a helper thread.
template <typename Call, typename Prelude>
std::vector<SeenBox> BoxesOf(Call call, u32* result, Prelude prelude) {
    // Filled by the helper alone and read here only after the join, so it needs no lock; done is
    // atomic because both threads use it while running.
    std::vector<SeenBox> boxes;
    std::atomic<bool> done{false};
    std::thread helper([&] {
        // The prelude has to be through with the file dialog first, since the answering loop
        // leaves file dialogs alone and call would wait on one for good.
        prelude();
        boxes = AnswerBoxesUntil(done);
    });
    *result = call();
    // Set only once call is back: a box it shows has to be answered before it can return, so
    // ending the answering earlier could leave both threads stuck.
    done = true;
    helper.join();
    return boxes;
}

template <typename Call>
std::vector<SeenBox> BoxesOf(Call call, u32* result) {
    // For calls that open no file dialog: the helper goes straight to answering boxes.
    return BoxesOf(call, result, [] {});
}

// The file dialog's part: name the file and press OK.
auto Choose(const std::string& path) {
    // The path is captured by value because the lambda outlives this call and the argument may be
    // a temporary string.
    return [path] { AcceptFileDialog(WaitForDialog(30000), path); };
}

// Since it also checks captions, this suits only lists made up of error boxes; the failed save,
// which gets an overwrite prompt as well, looks at its boxes one by one.
std::vector<std::string> Texts(const std::vector<SeenBox>& boxes) {
    std::vector<std::string> texts;
    for (const SeenBox& b : boxes) {
        EXPECT_EQ(b.Caption, "Error");   // the reporter's boxes carry the system's own caption
        texts.push_back(b.Text);
    }
    return texts;
}

}  // namespace

TEST(ProcessFileErrors, BrokenFilesShowTheirBoxesAndChangeNothing) {
    const std::string folder = MakeScratchFolder("broken");
    const std::string v2 = ReadWholeFile(FixturePath("process_v2.torvik"));
    // The cuts below are counted from this length: keeping 28804 of 28816 bytes drops the last 12,
    // the tail after the steps.
    ASSERT_EQ(v2.size(), 28816u);
    struct Case {
        const char* what;
        std::string bytes;   // empty: no such file
        std::vector<std::string> boxes;
    };
    // Boxes are compared in order and number, so the unknown version must show the system error
    // first and the file error second.
    const Case cases[] = {
        {"unknown version", ReadWholeFile(FixturePath("process_v7.torvik")), {SystemError5, FileError1}},
        {"cut after the steps", v2.substr(0, 28804), {FileError1}},
        {"cut inside the header", v2.substr(0, 200), {FileError1}},
        {"missing file", "", {FileError1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "\\case.torvik";
        // The cases share one path, so without this the missing-file case would find the file of
        // the case before it.
        DeleteFileA(path.c_str());
        if (!c.bytes.empty()) WriteWholeFile(path, c.bytes);
        // A fill that is not zero, so that even a partial read that stores zeros is caught by the
        // comparison with before.
        memset(&CurrentProcess, 0x3C, sizeof CurrentProcess);
        const ProcessRecord before = CurrentProcess;
        // The reader also sets these live values on success; known values beforehand show that a
        // refused file leaves them alone.
        AppState.PreheaterType = 1;
        AppSettings.PuffTime = 321;
        AppSettings.PrehSurrSetPoint = 123;
        u32 result = 9;
        std::vector<SeenBox> boxes =
            BoxesOf([&] { return ReadProcessFile(path.c_str(), &CurrentProcess.Header, CurrentProcess.StepTable); }, &result);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(Texts(boxes), c.boxes);
        EXPECT_EQ(memcmp(&CurrentProcess, &before, sizeof before), 0);
        EXPECT_EQ(AppState.PreheaterType, 1u);
        EXPECT_EQ(AppSettings.PuffTime, 321u);
        EXPECT_EQ(AppSettings.PrehSurrSetPoint, 123u);
    }
}

TEST(ProcessFileErrors, GoodFilesReadWithoutABoxAndSetTheLiveValues) {
    struct Case { const char* file; u32 preheater, puff, preh; };
    // The numbers are the live values expected after the read. As 321 and 123 are also the
    // starting values, they mean untouched, while the version 2 rows bring 750 and 280.
    const Case cases[] = {
        {"process_v0.torvik", 0, 321, 123},   // no tail: only the preheater changes
        {"process_v1.torvik", 1, 321, 123},
        {"process_v2.torvik", 1, 750, 280},
        {"process_v2_long.torvik", 1, 750, 280},   // a later version's bytes after the tail
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // None of the rows expects 7, so each file, the one without a tail included, has to set
        // the preheater type itself.
        AppState.PreheaterType = 7;
        AppSettings.PuffTime = 321;
        AppSettings.PrehSurrSetPoint = 123;
        // The record goes into buffers of the test instead of CurrentProcess, and the live values
        // are still expected to change: they do not depend on where the caller reads to.
        auto header = std::make_unique<ProcessHeader>();
        auto steps = std::make_unique<ProcessStep[]>(ProcessStepCount);
        u32 result = 0;
        std::vector<SeenBox> boxes =
            BoxesOf([&] { return ReadProcessFile(FixturePath(c.file).c_str(), header.get(), steps.get()); }, &result);
        EXPECT_EQ(result, 1u);
        // The message is evaluated only when the check fails, so boxes[0] is touched only if there
        // is a box.
        EXPECT_TRUE(boxes.empty()) << boxes[0].Text;
        EXPECT_STREQ(header->PcbDescription, "Controller board rev C");
        EXPECT_EQ(steps[1].ZoneSetpoint[3].PreheatSetpoint, 25.0f);
        EXPECT_EQ(AppState.PreheaterType, c.preheater);
        EXPECT_EQ(AppSettings.PuffTime, c.puff);
        EXPECT_EQ(AppSettings.PrehSurrSetPoint, c.preh);
    }
}

TEST(ProcessFileErrors, TheInstructionDocumentIsTheOneOfTheProcessRead) {
    const std::string folder = MakeScratchFolder("documents");
    const std::string good = folder + "\\Good.torvik", cut = folder + "\\Cut.torvik";
    const std::string whole = ReadWholeFile(FixturePath("process_v2.torvik"));
    ASSERT_TRUE(WriteWholeFile(good, whole));
    ASSERT_TRUE(WriteWholeFile(cut, whole.substr(0, 1000)));
    // Both processes get a document beside them, so an empty path after the cut file comes from
    // the failed read and not from a missing PDF.
    for (const char* pdf : {"\\Good.pdf", "\\Cut.pdf"}) ASSERT_TRUE(WriteWholeFile(folder + pdf, "%PDF-1.4"));
    // Makes a fresh copy at each call, so the checks compare the text as it is at that moment.
    auto document = [] { return std::string(AppState.InstructionPdfPath); };

    // Read directly, as Process Run's Current, Default and Last Used read: the document of the
    // file read replaces the one of the process before.
    strcpy(AppState.InstructionPdfPath, "C:\\Jobs\\Before.pdf");
    u32 result = 0;
    EXPECT_TRUE(BoxesOf([&] { return ReadCurrentProcessFile(good.c_str()); }, &result).empty());
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(document(), folder + "\\Good.pdf");
    // A file that does not read leaves no document, in both ways of reading it.
    EXPECT_EQ(BoxesOf([&] { return ReadCurrentProcessFile(cut.c_str()); }, &result).size(), 1u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(document(), "");
    // The failed read above has already emptied the path; without a new value the check after the
    // dialog would pass whatever OpenProcessFile does.
    strcpy(AppState.InstructionPdfPath, "C:\\Jobs\\Before.pdf");
    char path[260] = "*.torvik";
    EXPECT_EQ(BoxesOf([&] { return OpenProcessFile(nullptr, path, sizeof path); }, &result, Choose(cut)).size(), 1u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(document(), "");
}

TEST(ProcessFileErrors, AFailedSaveKeepsTheOldFile) {
    const std::string folder = MakeScratchFolder("failsave");
    const std::string path = folder + "\\Keep.torvik";
    const std::string old = ReadWholeFile(FixturePath("process_v2.torvik"));
    WriteWholeFile(path, old);
    // The record in memory now differs from the old file, so a save that replaced it after all
    // would show in the comparison of the bytes.
    memset(&CurrentProcess, 0, sizeof CurrentProcess);
    strcpy(CurrentProcess.Header.FileName, "Before.torvik");
    // Until the end of the test DiskWrite lets up to 1000 bytes through and then fails with
    // ERROR_DISK_FULL; the destructor puts WriteFile back for the tests that follow.
    FailingWrites failing;
    u32 result = 9;
    // The overwrite prompt, then the error.
    std::vector<SeenBox> boxes = BoxesOf([] { return SaveProcessFile(nullptr); }, &result, Choose(path));
    EXPECT_EQ(result, 0u);
    // An assertion that stops the test, because both boxes are indexed below.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].Text.find("already exists"), std::string::npos);
    EXPECT_EQ(boxes[1].Caption, "Error");
    EXPECT_EQ(boxes[1].Text, FileError1);
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(FilesIn(folder), 1u);   // the half-written successor is gone
    // A successful save puts the chosen name into the header, so after a failed one the old name
    // must still stand, not Keep.torvik.
    EXPECT_STREQ(CurrentProcess.Header.FileName, "Before.torvik");
}

TEST(ProfileFileErrors, FailedWritesKeepTheOldFileAndReport) {
    const std::string folder = MakeScratchFolder("failprofile");
    const std::string old = ReadWholeFile(FixturePath("profile_export.profile"));
    OwnedProfileState state;
    // Serves as a marker: a failed write has to leave the 2, while a successful one leaves 0.
    state.Header->Version = 2;
    char title[255] = "";
    {
        // A write that fails part way.
        strcpy(state->Path, (folder + "\\Keep.profile").c_str());
        WriteWholeFile(state->Path, old);
        // Lives only to the end of this block, so the writes in the blocks below reach the disk
        // normally.
        FailingWrites failing;
        u32 result = 9;
        // The 1 writes to state->Path without a dialog, so no prelude is needed.
        std::vector<SeenBox> boxes = BoxesOf([&] { return WriteProfileFile(state.get(), title, 255, 1); }, &result);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{FileError3});
        EXPECT_EQ(ReadWholeFile(state->Path), old);
        EXPECT_EQ(state.Header->Version, 2u);
    }
    {
        // A target that cannot be replaced: a folder of that name.
        const std::string blocked = folder + "\\Blocked.profile";
        CreateDirectoryA(blocked.c_str(), nullptr);
        strcpy(state->Path, blocked.c_str());
        u32 result = 9;
        std::vector<SeenBox> boxes = BoxesOf([&] { return WriteProfileFile(state.get(), title, 255, 1); }, &result);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{FileError3});
    }
    // FilesIn skips folders, so Blocked.profile does not count; the one file is Keep.profile, and
    // neither failed write has left a partial file beside it.
    EXPECT_EQ(FilesIn(folder), 1u);
    {
        // A folder that does not exist: nothing can be created, and that stays silent.
        strcpy(state->Path, (folder + "\\no such folder\\x.profile").c_str());
        u32 result = 9;
        std::vector<SeenBox> boxes = BoxesOf([&] { return WriteProfileFile(state.get(), title, 255, 1); }, &result);
        EXPECT_EQ(result, 0u);
        EXPECT_TRUE(boxes.empty());
    }
    {
        // And a good rewrite in place.
        strcpy(state->Path, (folder + "\\Keep.profile").c_str());
        u32 result = 0;
        std::vector<SeenBox> boxes = BoxesOf([&] { return WriteProfileFile(state.get(), title, 255, 1); }, &result);
        EXPECT_EQ(result, 1u);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(ReadWholeFile(state->Path).size(), 77324u);
        // Version has kept its 2 through the three failures above and changes only now.
        EXPECT_EQ(state.Header->Version, 0u);
    }
}

namespace {

// A full file with one field patched.
std::string PatchedProfile(size_t at, const void* value) {
    std::string bytes = ReadWholeFile(FixturePath("profile_export.profile"));
    // Replaces exactly four bytes, the size of the u32 and f32 values passed in, so at must lie at
    // least four bytes before the end. The rest of the fixture stays as it was, which leaves the
    // patched field as the reason for a refusal.
    memcpy(&bytes[at], value, 4);
    return bytes;
}

}  // namespace

TEST(ProfileFileErrors, AShortOrOutOfRangeProfileIsRefused) {
    const std::string folder = MakeScratchFolder("badprofile");
    const u32 hugeWidth = 1000000;
    // Every ordered comparison with a NaN is false, so a check that only asks whether a value is
    // too low or too high lets it through; it needs a case apart from the merely huge 1e30.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), hot = 1e30f;
    struct Case { const char* what; std::string bytes; };
    // An offset is the block's start plus record size times index plus the place in the record:
    // 76860 + 40 * 2 + 24 = 76964 is the width of curve 2, and 364 + 56 + 16 = 436 lies in sample
    // row 1. The starts fit together: (76692 - 364) / 56 gives 1363 sample rows.
    const Case cases[] = {
        {"1000 bytes", ReadWholeFile(FixturePath("profile_short.profile"))},
        {"one byte short", ReadWholeFile(FixturePath("profile_export.profile")).substr(0, 77323)},
        {"empty", ""},
        {"a curve a million pixels wide", PatchedProfile(76860 + 40 * 2 + 24, &hugeWidth)},
        {"a sample that is no number", PatchedProfile(364 + 56 + 16, &nan)},
        {"a head setpoint of 1e30", PatchedProfile(76692 + 28 + 12, &hot)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "\\bad.profile";
        WriteWholeFile(path, c.bytes);
        // Each case gets a new state, so nothing left by one file can hide what the next one does.
        OwnedProfileState state;
        // Makes every TickMs read 0x11111111; the check below looks at row 1362, the last in the
        // file, so a table overwritten up to its end is noticed as well.
        memset(state.Samples.get(), 0x11, sizeof(ProfileSample) * ProfileSampleRows);
        state->Zones[2].ZoneMode = 0x0005;
        char title[255] = "";
        u32 result = 9;
        std::vector<SeenBox> boxes =
            BoxesOf([&] { return ReadProfileFile(state.get(), title, sizeof title); }, &result, Choose(path));
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{FileError3});
        EXPECT_EQ(state->Zones[2].ZoneMode, 0x0005u);   // not even repaired: untouched
        EXPECT_EQ(state.Samples[1362].TickMs, 0x11111111u);
        // Path starts empty and is filled by a successful import, so a refused file must not leave
        // its name there.
        EXPECT_EQ(state->Path[0], 0);
    }
}

// The length check is a lower bound: one byte less than 77324 is refused, as the test above shows,
// while extra bytes at the end are accepted.
TEST(ProfileFileErrors, ALaterVersionsLongerProfileImportsWithoutABox) {
    u32 result = 0;
    char title[255] = "";
    OwnedProfileState state;
    std::vector<SeenBox> boxes = BoxesOf([&] { return ReadProfileFile(state.get(), title, sizeof title); }, &result,
                                         Choose(FixturePath("profile_long.profile")));
    EXPECT_EQ(result, 1u);
    EXPECT_TRUE(boxes.empty()) << boxes[0].Text;
    EXPECT_STREQ(title, "profile_long.profile");
    EXPECT_EQ(state.Samples[2].TickMs, 9400u);
    EXPECT_EQ(state->Zones[2].ZoneMode, 0x0205u);
    EXPECT_EQ(state->Markers[7].TimeMs, 120000u);   // the last block, just before the later bytes
}

TEST(CurveDefaultsOnWindows, EnglishNamesWhereTheStringTableHasNone) {
    // The first-run defaults are written before a language module may hold these strings.
    AppWindows.ResourceModule = nullptr;
    CurveOption curves[CurveCount];
    // Filled with a byte that is neither zero nor part of an expected name, so a name or its
    // terminator that is not written makes the comparison fail.
    memset(curves, 0x77, sizeof curves);
    SetDefaultCurveOptions(curves);
    // Listed by curve index, so the order is checked along with the wording.
    const char* names[CurveCount] = {"Top Heat", "Bottom Heat", "TC1", "TC2", "TC3",
                                     "TC4",      "TC5",         "User1", "User2", "User3"};
    for (u32 i = 0; i < CurveCount; i++) EXPECT_STREQ(curves[i].Name, names[i]);
    // RGB puts red in the lowest byte, so blue is 0x00FF0000 here and the colour of curve 3 is
    // 0x00A0A000.
    EXPECT_EQ(curves[0].Colour, static_cast<u32>(RGB(0, 0, 255)));
    EXPECT_EQ(curves[3].Colour, static_cast<u32>(RGB(0, 160, 160)));
}
