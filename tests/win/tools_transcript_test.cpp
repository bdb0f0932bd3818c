// The transcript reader fails the test that reads it when it has nothing to read: no variable,
// no file, no mark. A check that nothing was sent must never pass for want of a transcript.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/tools/files.h"
#include "tests/tools/win/transcript.h"

namespace {

// Writes a small transcript of JSON lines to a temporary file and names it in the environment
// variable that the reader looks up. One test checks which lines come back, the other that an
// absent mark, file or variable is reported as a failure. The variable belongs to the whole
// process, so TearDown clears it after each test.
class TranscriptReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side off each other's file.
        unix_ = "/tmp/torvik-transcript-" + std::to_string(GetCurrentProcessId()) + ".jsonl";
        FILE* f = fopen(WinePath(unix_).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("{\"t\":0.1,\"port\":1,\"dir\":\"in\",\"hex\":\"06 00 FA\",\"op\":6,\"meaning\":\"read digital inputs\"}\n"
              "{\"t\":0.2,\"event\":\"mark\",\"text\":\"here\"}\n"
              "{\"t\":0.3,\"port\":1,\"dir\":\"in\",\"hex\":\"01 00 FF\",\"op\":1,\"meaning\":\"read status\"}\n"
              "{\"t\":0.4,\"port\":1,\"dir\":\"out\",\"hex\":\"06 01 00 F9\",\"op\":1,\"meaning\":\"status 00\"}\n"
              "{\"t\":0.5,\"port\":1,\"dir\":\"in\",\"hex\":\"05 00 FB\"",  // still being written
              f);
        fclose(f);
        Use(unix_.c_str());
    }
    void TearDown() override {
        DeleteFileA(WinePath(unix_).c_str());
        Use("");
    }
    // An empty path leaves nothing after the equals sign, which for _putenv means removing the
    // variable.
    static void Use(const char* path) {
        std::string assignment = std::string("TORVIK_SIM_TRANSCRIPT=") + path;
        _putenv(assignment.c_str());
    }
    std::string unix_;
};

TEST_F(TranscriptReader, ReadsTheLinesAfterAMarkAndLeavesAHalfWrittenLine) {
    std::vector<TranscriptLine> all = ReadTranscript();
    // The mark counts as a line; the fifth, unfinished one does not.
    ASSERT_EQ(all.size(), 4u);
    std::vector<TranscriptLine> since = TranscriptSince("here");
    ASSERT_EQ(since.size(), 2u);
    EXPECT_EQ(since[0].Op, 1);
    EXPECT_EQ(FramesOf(since, "in").size(), 1u);
    EXPECT_EQ(FramesOf(since, "out")[0].Meaning, "status 00");
}

TEST_F(TranscriptReader, NothingToReadFailsTheTest) {
    // Passes only when the statement inside reports exactly one failure with this text. The empty
    // result satisfies the inner check, so that failure must come from the reader.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(TranscriptSince("nowhere").empty()), "no mark \"nowhere\"");
    Use("/tmp/torvik-no-such-transcript.jsonl");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(ReadTranscript().empty()), "cannot be read");
    Use("");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(ReadTranscript().empty()), "TORVIK_SIM_TRANSCRIPT is not set");
}

}  // namespace
