// quorvel-board --runs: upload after upload on one line that stays open, as a virtual
// machine's serial port holds the board's slave for as long as the machine runs.

#include "ChildProcess.h"
#include "HexText.h"
#include "SlaveEnd.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

namespace quorvel::board::testing {
namespace {

using namespace std::chrono_literals;
using quorvel::testing::ChildProcess;
using quorvel::testing::HexTextOf;
using quorvel::testing::TemporaryFolder;

constexpr milliseconds kSilence{1000};

ChildProcess StartBoard(const std::string& hex, const std::string& runs) {
    return ChildProcess({QUORVEL_BOARD_PROGRAM, "--no-pacing", "--silence", "1000", "--runs", runs,
                         "--compare", hex});
}

// Waits for the announcement of the next run (the last one ends only after the silence), then
// uploads `image` and its tail.
HostRun UploadNext(SlaveEnd& slave, const Bytes& image) {
    if (!slave.ReadUntil('g', nullptr, kSilence + kPatience)) return {};
    return UploadStream(slave, StreamOf(image));
}

TEST(BoardRuns, EachRunIsAnUploadOfItsOwnOnTheSameOpenLine) {
    const TemporaryFolder folder;
    const Bytes image = PatternImage(300);
    ChildProcess board = StartBoard(folder.Write("firmware.hex", HexTextOf(image)), "3");
    const auto path = board.ReadLine(kPatience);
    ASSERT_TRUE(path);
    SlaveEnd slave(*path);
    for (int run = 1; run <= 3; ++run) {
        const HostRun host = UploadNext(slave, image);
        ASSERT_TRUE(host.announced) << "run " << run;
        EXPECT_EQ(host.requests.size(), image.size() + 63) << "run " << run;
        EXPECT_TRUE(host.requestAfterStream) << "run " << run;
    }
    EXPECT_EQ(board.Wait(kSilence + kPatience), 0);
    const std::string output = board.RemainingOutput();
    for (const char* run : {"run 1 of 3\n", "run 2 of 3\n", "run 3 of 3\n"}) {
        const std::size_t header = output.find(run);
        ASSERT_NE(header, std::string::npos) << run << output;
        const std::string lines = output.substr(header);
        EXPECT_EQ(lines.find("compare: match\n"), std::string(run).size()) << run << output;
        EXPECT_NE(lines.find("summary: 363 bytes, tail ok,"), std::string::npos) << output;
    }
}

// The run that went wrong decides the exit status, whichever run it was.
TEST(BoardRuns, AnEarlierRunThatDiffersMakesTheExitStatusOne) {
    const TemporaryFolder folder;
    const Bytes image = PatternImage(200);
    Bytes wrong = image;
    wrong[5] ^= 0x40;
    ChildProcess board = StartBoard(folder.Write("firmware.hex", HexTextOf(image)), "2");
    const auto path = board.ReadLine(kPatience);
    ASSERT_TRUE(path);
    SlaveEnd slave(*path);
    ASSERT_TRUE(UploadNext(slave, wrong).announced);
    ASSERT_TRUE(UploadNext(slave, image).announced);
    EXPECT_EQ(board.Wait(kSilence + kPatience), 1);
    const std::string output = board.RemainingOutput();
    EXPECT_NE(output.find("run 1 of 2\ncompare: differs at offset 0x0005 (5)"), std::string::npos)
        << output;
    EXPECT_NE(output.find("run 2 of 2\ncompare: match\n"), std::string::npos) << output;
}

} // namespace
} // namespace quorvel::board::testing
