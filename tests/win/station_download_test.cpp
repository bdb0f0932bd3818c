// The controller program download against the simulator: the blocks of Main.251 on the wire,
// resends of a failed block, the failure codes, damaged and missing files, the start frame.
#include <cstdio>
#include <string>

#include "link/hex_blocks.h"
#include "tests/tools/files.h"
#include "link/station.h"
#include "tests/win/link_fixture.h"
#include "tests/win/station_frames.h"

namespace {

std::string Program(const char* path) {
    std::string text;
    hexdl::ReadProgramFile(path, &text);
    return text;
}

// A program file of its own in the temporary folder.
std::string WriteProgram(const char* name, const std::string& text) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string path = std::string(dir) + name;
    WriteWholeFile(path, text);
    return path;
}

// Two blocks: one at 0x8000 and, after an address gap, one at 0x9000.
const char* const TwoBlocks =
    ":1080000002820000112233445566778899AABBCCBE\n"
    ":04900000DEADBEEF34\n"
    ":00000001FF\n";
// One block only, so that it is the one sent at the end record.
const char* const OneBlock = ":0480000002820000F8\n:00000001FF\n";

class Download : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        // Every test starts with the controller waiting for its program.
        ASSERT_TRUE(SimOk(SimCommand("program boot")));
    }
    // A fresh start for one case of a table: no failure yet, no fault, a mark of its own.
    void Restart(int caseNo) {
        LinkTest::SetUp();
        ASSERT_TRUE(SimOk(SimCommand("fault clear")));
        ASSERT_TRUE(SimOk(SimCommand("program boot")));
        mark_ = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".case") +
                std::to_string(caseNo);
        ASSERT_TRUE(SimOk(SimCommand("mark " + mark_)));
    }
};

TEST_F(Download, TheShippedProgramGoesOutInMergedBlocksAndStartsLast) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string beside = exe;
    beside = beside.substr(0, beside.rfind('\\') + 1) + "Main.251";
    hexdl::DownloadPlan plan = hexdl::PlanDownload(Program(beside.c_str()));
    ASSERT_EQ(hexdl::ParseResult::Ok, plan.Result);
    ASSERT_GT(plan.Blocks.size(), 100u);

    // The file is found beside the program, not in the current directory.
    SetCurrentDirectoryA("C:\\");
    ASSERT_EQ(0u, DownloadFirmware("Main.251", 1));
    ExpectNoBox();

    std::vector<TranscriptLine> requests = Requests();
    ASSERT_EQ(plan.Blocks.size() + 1, requests.size());
    size_t gaps = 0;
    for (size_t i = 0; i < plan.Blocks.size(); ++i) {
        ASSERT_EQ(Hex(plan.Blocks[i]), requests[i].Hex) << "block " << i;
        const auto& b = plan.Blocks[i];
        EXPECT_LE(b[1], 228) << "block " << i;
        if (i > 0) {
            const auto& p = plan.Blocks[i - 1];
            if (((p[2] << 8) | p[3]) + p[1] - 2 != ((b[2] << 8) | b[3])) ++gaps;
        }
    }
    EXPECT_EQ(2u, gaps);
    EXPECT_EQ(226, plan.Blocks[0][1]);
    EXPECT_EQ("03 02 82 00 79", requests.back().Hex);
    EXPECT_EQ("ok 00", SimCommand("get status"));
    // What the controller holds is the program's first bytes: the jump to 0x8200.
    EXPECT_EQ("ok 02 82 00", SimCommand("get program 8000 3"));
}

TEST_F(Download, ARefusedBlockIsResentUpToFiveTimes1010MsApart) {
    std::string path = WriteProgram("two.hex", TwoBlocks);
    // Refused five times: the fifth resend goes through.
    ASSERT_TRUE(SimOk(SimCommand("fault refuse E2 5 op=2")));
    ASSERT_EQ(0u, DownloadFirmware(path.c_str(), 1));
    ExpectNoBox();
    std::vector<TranscriptLine> blocks = OfOp(Requests(), 2);
    ASSERT_EQ(7u, blocks.size());
    for (size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(blocks[0].Hex, blocks[i].Hex);
        double gap = blocks[i].T - blocks[i - 1].T;
        EXPECT_GE(gap, 1.0) << i;
        EXPECT_LT(gap, 1.3) << i;
    }
    EXPECT_EQ(1u, OfOp(Requests(), 3).size());
}

TEST_F(Download, ABlockStillRefusedAfterFiveResendsFailsTheDownload) {
    std::string path = WriteProgram("two.hex", TwoBlocks);
    ASSERT_TRUE(SimOk(SimCommand("fault refuse E2 6 op=2")));
    ASSERT_EQ(static_cast<u32>(LinkDownloadFailed), DownloadFirmware(path.c_str(), 1));
    ExpectFatalClose(CommsText(14));
    std::vector<TranscriptLine> requests = Requests();
    EXPECT_EQ(6u, OfOp(requests, 2).size());
    EXPECT_TRUE(OfOp(requests, 3).empty()) << "a failed download must not be started";
}

// The code reported for each way a block can fail, on the first block and on the block sent at
// the end record.
TEST_F(Download, EachFailureOfABlockHasItsCode) {
    const struct {
        const char* fault;
        const char* program;
        unsigned code;
    } cases[] = {
        {"fault badcheck 6 op=2", TwoBlocks, 11},
        {"fault refuse EB 6 op=2", TwoBlocks, 13},
        {"fault refuse E2 6 op=2", OneBlock, 21},
        {"fault badcheck 6 op=2", OneBlock, 11},
    };
    int n = 0;
    for (const auto& c : cases) {
        Restart(++n);
        std::string path = WriteProgram("case.hex", c.program);
        ASSERT_TRUE(SimOk(SimCommand(c.fault)));
        EXPECT_EQ(static_cast<u32>(LinkDownloadFailed), DownloadFirmware(path.c_str(), 1)) << c.fault;
        ExpectFatalClose(CommsText(c.code));
    }
}

// A file that ends before its end record, a damaged record and a file too large to be a program
// for the controller are a failed download: nothing of them goes out.
TEST_F(Download, AProgramCutShortOrDamagedIsAFailedDownloadAndNothingIsSent) {
    std::string tooLarge = TwoBlocks;
    tooLarge.resize(hexdl::MaxProgramFileBytes + 1, '\n');
    const std::string texts[] = {
        ":0480000002820000F8\n",
        ":0480000002820000F8\n\n:04800400010203046E\n:00000001FF\n",
        ":0480000002820000F8\nnot a record\n:00000001FF\n",
        ":0480000002820000F8\n:04800400010203046F\n:00000001FF\n",
        ":0480000002820000F8\n:048004000102030G6E\n:00000001FF\n",
        tooLarge,
    };
    int n = 0;
    for (const std::string& text : texts) {
        Restart(++n);
        std::string path = WriteProgram("cut.hex", text);
        EXPECT_EQ(static_cast<u32>(LinkDownloadFailed), DownloadFirmware(path.c_str(), 1)) << n;
        ExpectFatalClose(CommsText(9));
        EXPECT_TRUE(Requests().empty()) << n;
    }
}

TEST_F(Download, AMissingFileIsTheCriticalError) {
    EXPECT_EQ(static_cast<u32>(LinkDownloadFailed), DownloadFirmware("C:\\nowhere\\Main.251", 1));
    ExpectFatalClose(std::string("Critical System Error (2) - ") + kAdviceSupport);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(Download, ARefusedStartReportsItsCodeAndFailsTheStart) {
    std::string path = WriteProgram("one.hex", OneBlock);
    ASSERT_TRUE(SimOk(SimCommand("fault refuse E3 1 op=3")));
    EXPECT_EQ(static_cast<u32>(LinkExecuteFailed), DownloadFirmware(path.c_str(), 1));
    ExpectFatalClose(CommsText(14));
    // Without start the program is only downloaded.
    Restart(2);
    EXPECT_EQ(0u, DownloadFirmware(path.c_str(), 0));
    EXPECT_TRUE(OfOp(Requests(), 3).empty());
    EXPECT_EQ("ok 80", SimCommand("get status"));
}

TEST_F(Download, WithTheFatalFlagSetNothingIsSent) {
    AppState.FatalError.store(1);
    EXPECT_EQ(static_cast<u32>(LinkLostController), DownloadFirmware("Main.251", 1));
    ExpectNoBox();
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
