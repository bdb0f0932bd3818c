// The process and profile file dialogs, driven as a user would: captions, filters, owners,
// default extensions, the overwrite prompt, and the files that come out.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "base/app_state.h"
#include "files_dialog_driver.h"
#include "files_profile_buffers.h"
#include "process/process_file_format.h"
#include "process/process_files.h"
#include "profile/profile_files.h"

namespace {

// Runs script on a helper thread while call shows its dialog on this one.
template <typename Call, typename Script>
u32 WithDialog(Call call, Script script) {
    // The helper starts first because call does not return while its dialog is up; the script
    // therefore begins by waiting for a dialog that may not exist yet.
    std::thread helper(script);
    u32 result = call();
    // Joining before the return means that what the script stored through its captured references,
    // such as seen and prompt, is complete when the test reads it.
    helper.join();
    return result;
}

HWND MakeOwner() {
    // STATIC is a system class, so nothing has to be registered, and without WS_VISIBLE the window
    // stays hidden; it only lends a real handle that a dialog can report as its owner.
    return CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

TEST(FileDialogs, RecordsCarryFiltersExtensionsAndFlags) {
    char path[260] = "*.torvik";
    char title[255];
    // No window has to stand behind this handle: the test only fills the records and compares the
    // value, and opens no dialog.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    // Set before the records are built, because the process save record is expected to start in
    // this folder while the other three start in ".".
    strcpy(AppState.StartDirectory, "C:\\start");
    OPENFILENAMEA open, save, profileOpen, profileSave;
    BuildProcessOpenDialog(&open, owner, path, 260);
    BuildProcessSaveDialog(&save, owner, path, 256);
    // The last argument picks the kind of record: 0 for opening, 1 for saving, which adds the
    // overwrite prompt.
    BuildProfileDialog(&profileOpen, owner, path, 255, title, 255, 0);
    BuildProfileDialog(&profileSave, owner, path, 255, title, 255, 1);
    // A filter is a run of NUL-ended strings closed by one more NUL. The literal's own terminator
    // supplies that last one, so sizeof is 24 + 1 + 8 + 1 + 1 = 35 here, and memcmp checks past
    // the first NUL, where a string comparison would stop.
    const char processFilter[] = "Process Files (*.torvik)\0*.torvik\0";
    const char profileFilter[] = "Profiles (*.profile)\0*.profile\0";
    struct Case {
        const char* what;
        const OPENFILENAMEA& d;
        const char* filter;
        size_t filterSize;
        const char* ext;
        const char* initialDir;
        DWORD flags;
        DWORD maxFile;
    };
    // Common to all four records; Flags is compared for equality, so an additional flag fails the
    // test as surely as a lost one.
    const DWORD openFlags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const Case cases[] = {
        {"process open", open, processFilter, sizeof processFilter, "torvik", ".", openFlags, 260},
        {"process save", save, processFilter, sizeof processFilter, "torvik", "C:\\start", openFlags | OFN_OVERWRITEPROMPT, 256},
        {"profile open", profileOpen, profileFilter, sizeof profileFilter, "profile", ".", openFlags, 255},
        {"profile save", profileSave, profileFilter, sizeof profileFilter, "profile", ".", openFlags | OFN_OVERWRITEPROMPT, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.d.lStructSize, sizeof(OPENFILENAMEA));
        EXPECT_EQ(c.d.hwndOwner, owner);
        EXPECT_EQ(memcmp(c.d.lpstrFilter, c.filter, c.filterSize), 0);   // with the closing second NUL
        EXPECT_STREQ(c.d.lpstrDefExt, c.ext);
        EXPECT_STREQ(c.d.lpstrInitialDir, c.initialDir);
        EXPECT_EQ(c.d.Flags, c.flags);
        // This compares addresses, not text: the dialog has to write the chosen name into the
        // caller's own buffer.
        EXPECT_EQ(c.d.lpstrFile, path);
        EXPECT_EQ(c.d.nMaxFile, c.maxFile);
    }
    EXPECT_EQ(profileOpen.lpstrFileTitle, title);
    EXPECT_EQ(profileOpen.nMaxFileTitle, 255u);
    // AppState is shared by the tests of this process, so the folder must not carry over into the
    // next one.
    AppState.StartDirectory[0] = 0;
}

TEST(FileDialogs, ProcessSaveAndOpenThroughTheDialogs) {
    const std::string folder = MakeScratchFolder("dialogs");
    ASSERT_EQ(ReadProcessFile(FixturePath("process_v2.torvik").c_str(), &CurrentProcess.Header, CurrentProcess.StepTable), 1u);
    // Copied before the save, which changes the header's file name, and before the test alters
    // step 0.
    const ProcessRecord before = CurrentProcess;
    strcpy(AppState.StartDirectory, folder.c_str());
    HWND wizard = MakeOwner();

    SeenDialog seen;
    u32 saved = WithDialog([&] { return SaveProcessFile(wizard); }, [&] {
        HWND d = WaitForDialog(30000);
        seen = DescribeFileDialog(d);
        AcceptFileDialog(d, folder + "\\Bga Job");   // no extension typed
    });
    ASSERT_EQ(saved, 1u);
    EXPECT_EQ(seen.Caption, "Save As");
    EXPECT_EQ(seen.Filter, "Process Files (*.torvik)");
    EXPECT_EQ(seen.Owner, wizard);
    EXPECT_FALSE(seen.ReadOnlyBoxShown);
    // The dialog adds the default extension to a name typed without one, so the file is looked for
    // as Bga Job.torvik.
    const std::string written = ReadWholeFile(folder + "\\Bga Job.torvik");
    ASSERT_EQ(written.size(), 28816u);
    EXPECT_STREQ(CurrentProcess.Header.FileName, "Bga Job.torvik");
    // 14 characters and the NUL make 15 bytes. Finding them in the file shows that the new name
    // went into the header before it was written, not just into memory afterwards.
    EXPECT_EQ(memcmp(written.data() + 8, "Bga Job.torvik", 15), 0);

    // The same name again: the overwrite prompt comes up and Yes replaces the file.
    CurrentProcess.StepTable[0].TaughtHeight = 0.75f;
    std::string prompt;
    saved = WithDialog([] { return SaveProcessFile(nullptr); }, [&] {
        HWND d = WaitForDialog(30000);
        AcceptFileDialog(d, folder + "\\Bga Job.torvik");
        // The file dialog stays open behind its prompt, so it is passed as the window to skip;
        // otherwise the wait could return d again.
        HWND box = WaitForDialog(30000, d);
        prompt = BoxText(box);
        PressButton(box, IDYES);
    });
    EXPECT_EQ(saved, 1u);
    EXPECT_NE(prompt.find("already exists"), std::string::npos) << prompt;
    // Only the taught height was changed between the saves, and that must be enough to make the
    // bytes differ from the first file.
    EXPECT_NE(ReadWholeFile(folder + "\\Bga Job.torvik"), written);

    // Zeroed so that the values checked after the open can only have come from the file.
    memset(&CurrentProcess, 0, sizeof CurrentProcess);
    char path[260] = "*.torvik";
    u32 opened = WithDialog([&] { return OpenProcessFile(wizard, path, sizeof path); }, [&] {
        HWND d = WaitForDialog(30000);
        seen = DescribeFileDialog(d);
        AcceptFileDialog(d, folder + "\\Bga Job.torvik");
    });
    ASSERT_EQ(opened, 1u);
    EXPECT_EQ(seen.Caption, "Open");
    EXPECT_EQ(seen.Filter, "Process Files (*.torvik)");
    EXPECT_EQ(seen.Owner, wizard);
    EXPECT_FALSE(seen.ReadOnlyBoxShown);
    EXPECT_EQ(std::string(path), folder + "\\Bga Job.torvik");
    EXPECT_EQ(CurrentProcess.StepTable[0].TaughtHeight, 0.75f);
    // Step 0 is left out because its height was changed above; step 1 has to survive the save, the
    // clearing and the read byte for byte.
    EXPECT_EQ(memcmp(&CurrentProcess.StepTable[1], &before.StepTable[1], sizeof(ProcessStep)), 0);
    EXPECT_EQ(std::string(AppState.InstructionPdfPath), folder + "\\Bga Job.pdf");

    // Cancel: nothing read, the document path stays.
    AppState.InstructionPdfPath[0] = 0;
    // path still names the file opened before, so a cancel that went on to read would succeed and
    // set the document path again.
    opened = WithDialog([&] { return OpenProcessFile(nullptr, path, sizeof path); }, [&] {
        PressButton(WaitForDialog(30000), IDCANCEL);
    });
    EXPECT_EQ(opened, 0u);
    EXPECT_EQ(AppState.InstructionPdfPath[0], 0);
    AppState.StartDirectory[0] = 0;
    DestroyWindow(wizard);
}

TEST(FileDialogs, SaveCopiesTheInstructionDocumentBesideTheProcess) {
    const std::string from = MakeScratchFolder("pdf-from");
    const std::string to = MakeScratchFolder("pdf-to");
    // The document and the process are put in different folders, so the save has to make a copy,
    // and under the process's name: Old.pdf arrives as Bga.pdf.
    WriteWholeFile(from + "\\Old.pdf", "%PDF-1.4 instructions");
    strcpy(AppState.InstructionPdfPath, (from + "\\Old.pdf").c_str());
    u32 saved = WithDialog([] { return SaveProcessFile(nullptr); }, [&] {
        AcceptFileDialog(WaitForDialog(30000), to + "\\Bga.torvik");
    });
    ASSERT_EQ(saved, 1u);
    EXPECT_EQ(ReadWholeFile(to + "\\Bga.pdf"), "%PDF-1.4 instructions");
    EXPECT_STREQ(CurrentProcess.Header.FileName, "Bga.torvik");
    AppState.InstructionPdfPath[0] = 0;
}

TEST(FileDialogs, ProfileExportAndImportThroughTheDialogs) {
    const std::string folder = MakeScratchFolder("profiles");
    HWND mainWindow = MakeOwner();
    HWND profileWindow = MakeOwner();
    // Import is expected to take its owner from here and export from the profile's own Window; two
    // separate windows make a mix-up show.
    AppWindows.MainWindowHandle = mainWindow;

    OwnedProfileState state;
    ProcessHeader* header = state.Header.get();
    ProfileSample* samples = state.Samples.get();
    // Starts at 2 so that the 0 expected after the export is a visible change.
    header->Version = 2;
    strcpy(header->FileName, "Bga.torvik");
    state->Window = profileWindow;
    for (u32 i = 0; i < 40; i++) {
        // Times and values differ by row and curve, so shifted data is noticed: row 2 is at 5400
        // ms and its curve 3 holds 30. Rows from 40 on stay zero.
        samples[i].TickMs = 1000 + 2200 * i;
        for (u32 k = 0; k < CurveCount; k++) samples[i].Value[k] = 25.0f + i + k;
    }
    SetDefaultZones(state.get());
    for (u32 i = 0; i < CurveCount; i++) {
        snprintf(state->Curves[i].Name, 16, "C%u", i);
        state->Curves[i].Width = 1 + i % 4;   // as every curve of a window has a pen of 1 to 4
        state->Curves[i].PenStyle = i % 5;
    }
    state->StartTime = 1766000000;
    state->EndTime = 1766000300;
    for (u32 i = 0; i < TempLineCount; i++) state->TempLines[i].Temperature = 100.0f * (i + 1);
    for (u32 i = 0; i < TimeMarkerCount; i++) state->Markers[i].TimeMs = 7000 * i;

    char title[255] = "";
    SeenDialog seen;
    // The final 0 asks for the save dialog; with 1 the profile is written straight to state->Path.
    u32 written = WithDialog([&] { return WriteProfileFile(state.get(), title, sizeof title, 0); }, [&] {
        HWND d = WaitForDialog(30000);
        seen = DescribeFileDialog(d);
        AcceptFileDialog(d, folder + "\\run1");
    });
    ASSERT_EQ(written, 1u);
    EXPECT_EQ(seen.Caption, "Save As");
    EXPECT_EQ(seen.Filter, "Profiles (*.profile)");
    EXPECT_EQ(seen.Owner, profileWindow);
    EXPECT_EQ(header->Version, 0u);   // the header in memory is left as written
    EXPECT_EQ(ReadWholeFile(folder + "\\run1.profile").size(), 77324u);

    // A second set of blocks, zeroed by its constructor, so the comparisons below cannot pass
    // through shared memory.
    OwnedProfileState imported;
    ProcessHeader* header2 = imported.Header.get();
    ProfileSample* samples2 = imported.Samples.get();
    u32 read = WithDialog([&] { return ReadProfileFile(imported.get(), title, sizeof title); }, [&] {
        HWND d = WaitForDialog(30000);
        seen = DescribeFileDialog(d);
        AcceptFileDialog(d, folder + "\\run1.profile");
    });
    ASSERT_EQ(read, 1u);
    EXPECT_EQ(seen.Caption, "Open");
    EXPECT_EQ(seen.Filter, "Profiles (*.profile)");
    EXPECT_EQ(seen.Owner, mainWindow);
    EXPECT_STREQ(title, "run1.profile");
    EXPECT_EQ(std::string(imported->Path), folder + "\\run1.profile");
    EXPECT_EQ(memcmp(header, header2, sizeof(ProcessHeader)), 0);
    // The whole table is compared, so the unused rows have to come back as zeros too.
    EXPECT_EQ(memcmp(samples, samples2, sizeof(ProfileSample) * ProfileSampleRows), 0);
    EXPECT_EQ(memcmp(state->Zones, imported->Zones, sizeof state->Zones), 0);
    EXPECT_EQ(memcmp(state->Curves, imported->Curves, sizeof state->Curves), 0);
    EXPECT_EQ(imported->StartTime, state->StartTime);
    EXPECT_EQ(imported->EndTime, state->EndTime);
    for (u32 i = 0; i < TempLineCount; i++) EXPECT_EQ(imported->TempLines[i].Temperature, 100.0f * (i + 1));
    for (u32 i = 0; i < TimeMarkerCount; i++) EXPECT_EQ(imported->Markers[i].TimeMs, 7000 * i);
    DestroyWindow(mainWindow);
    DestroyWindow(profileWindow);
    AppWindows.MainWindowHandle = nullptr;
}

// The save dialog starts where the program was started, even after another dialog has moved
// the current folder: a bare name lands there.
TEST(FileDialogs, SaveStartsInTheFolderTheProgramStartedIn) {
    const std::string start = MakeScratchFolder("started-here");
    const std::string elsewhere = MakeScratchFolder("moved-here");
    char before[MAX_PATH];
    // The current folder belongs to the whole process, so it is kept here and put back after the
    // save.
    GetCurrentDirectoryA(sizeof before, before);
    ASSERT_TRUE(SetCurrentDirectoryA(start.c_str()));
    // Has to run while start is still the current folder, before the move to elsewhere below.
    KeepProgramStart();
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));
    ASSERT_EQ(ReadProcessFile(FixturePath("process_v2.torvik").c_str(), &CurrentProcess.Header, CurrentProcess.StepTable), 1u);

    u32 saved = WithDialog([] { return SaveProcessFile(nullptr); },
                           [] { AcceptFileDialog(WaitForDialog(30000), "Bare Name"); });
    SetCurrentDirectoryA(before);
    EXPECT_EQ(saved, 1u);
    EXPECT_EQ(ReadWholeFile(start + "\\Bare Name.torvik").size(), 28816u);
    // INVALID_FILE_ATTRIBUTES means that no such file is found: the save must not have followed
    // the current folder.
    EXPECT_EQ(GetFileAttributesA((elsewhere + "\\Bare Name.torvik").c_str()), INVALID_FILE_ATTRIBUTES);
    AppState.StartDirectory[0] = 0;
}
