// What every link test executable sets up once: the program's own resources, a recording main
// window, the box watcher and the link mutex; and per test, a program that has not failed yet.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "link/link.h"
#include "tests/tools/win/box_watcher.h"
#include "tests/tools/win/recording_window.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

extern const char kAdviceTroubleshooting[];
extern const char kAdviceSupport[];

// The text of a (category 2, code) report.
std::string CommsText(unsigned code);

class LinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // Checks that exactly the fatal pair was shown for this text: the report (default caption,
    // exclamation) and the closing notice (stop icon), both owned by the main window, with the
    // slide poll stopped before and the main window closed after.
    void ExpectFatalClose(const std::string& text);
    // Checks that no box was shown and nothing was sent to the main window.
    void ExpectNoBox();
};

// The station tests: the port in use is COM1, opened once; each test starts from a clean
// station and a mark in the transcript.
class StationTest : public LinkTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The requests the program sent since this test began.
    std::vector<TranscriptLine> Requests();
    std::vector<TranscriptLine> Replies();
    // Reopens COM1, emptying its ring (after a fault that leaves stray bytes behind).
    void ReopenPort();

    std::string mark_;
};

// A box observer: notes in gMutexFreeAtBox (1 free, 0 held, -1 no box yet) whether the link
// mutex was free when the first box appeared.
extern std::atomic<int> gMutexFreeAtBox;
void NoteWhetherLinkIsFree(const BoxRecord& box);

// Inside a held link: an analog exchange whose reply comes whole, verified, with all its data.
::testing::AssertionResult AnalogReplyComesWhole();

// Seconds between consecutive lines.
std::vector<double> Gaps(const std::vector<TranscriptLine>& lines);
