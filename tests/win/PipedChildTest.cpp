#include "win/PipedChild.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace tavo::win {
namespace {

using Read = PipedChild::Read;

std::vector<std::string> Shell(const std::string& script) {
    return {"/bin/sh", "-c", script};
}

/// Every line the child gives until its output ends.
std::vector<std::string> AllLines(PipedChild& child) {
    std::vector<std::string> lines;
    std::string line;
    while (child.ReadLine(line, -1) == Read::Line) lines.push_back(line);
    return lines;
}

TEST(PipedChild, WritesAndReadsLines) {
    PipedChild child;
    ASSERT_EQ(child.Start({"/bin/cat"}), 0);
    EXPECT_TRUE(child.Started());
    std::string line = "stale";
    EXPECT_EQ(child.ReadLine(line, 0), Read::NothingYet);
    ASSERT_TRUE(child.WriteLine("first"));
    ASSERT_TRUE(child.WriteLine("with cr\r"));
    ASSERT_TRUE(child.WriteLine(""));
    EXPECT_EQ(child.ReadLine(line, -1), Read::Line);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(child.ReadLine(line, -1), Read::Line);
    EXPECT_EQ(line, "with cr");
    EXPECT_EQ(child.ReadLine(line, -1), Read::Line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(child.ReadLine(line, 20), Read::NothingYet);
    // Closing the input ends cat by itself.
    EXPECT_EQ(child.End(), 0);
    EXPECT_FALSE(child.Started());
    EXPECT_EQ(child.End(), 0);
    EXPECT_FALSE(child.WriteLine("after the end"));
}

TEST(PipedChild, TextAfterTheLastLineEndIsNoLine) {
    PipedChild child;
    ASSERT_EQ(child.Start(Shell("printf 'one\\ntwo\\r\\npartial'; exit 3")), 0);
    EXPECT_EQ(AllLines(child), (std::vector<std::string>{"one", "two"}));
    std::string line;
    EXPECT_EQ(child.ReadLine(line, 0), Read::Ended);
    EXPECT_EQ(child.End(), 3);
    EXPECT_EQ(child.ExitCode(), 3);
}

TEST(PipedChild, AProgramStillRunningAfterTheGraceIsKilled) {
    PipedChild child;
    // Does not read its input, so its end goes unnoticed.
    ASSERT_EQ(child.Start(Shell("exec sleep 30")), 0);
    EXPECT_EQ(child.End(/*graceMs=*/100), 128 + 9);
    EXPECT_FALSE(child.Started());
}

TEST(PipedChild, WritingToAnEndedProgramFailsWithoutEndingTheCaller) {
    PipedChild child;
    ASSERT_EQ(child.Start(Shell("exit 4")), 0);
    EXPECT_TRUE(AllLines(child).empty());
    while (!child.HasEnded()) {
        std::string line;
        child.ReadLine(line, 10);
    }
    // The reader is gone: EPIPE, and no SIGPIPE reaches this process.
    EXPECT_FALSE(child.WriteLine("anyone there?"));
    EXPECT_EQ(child.End(), 4);
}

TEST(PipedChild, ALongLineToAProgramThatAnswersWhileReadingDoesNotBlock) {
    PipedChild child;
    ASSERT_EQ(child.Start({"/bin/cat"}), 0);
    // Far more than both pipes hold together: cat writes back while the line
    // is still being written.
    const std::string big(4 * 1024 * 1024, 'x');
    ASSERT_TRUE(child.WriteLine(big));
    std::string line;
    ASSERT_EQ(child.ReadLine(line, -1), Read::Line);
    EXPECT_EQ(line.size(), big.size());
    EXPECT_EQ(child.End(), 0);
}

TEST(PipedChild, TheChildHasOnlyItsPipesAndTheCallersStandardError) {
    const int null = ::open("/dev/null", O_RDONLY);
    const int extra = ::fcntl(null, F_DUPFD, 50);
    ::close(null);
    ASSERT_GE(extra, 50);
    PipedChild child;
    ASSERT_EQ(child.Start({"/bin/ls", "/proc/self/fd"}), 0);
    ::close(extra);
    // 0, 1, 2 and the descriptor ls opens for the folder itself.
    EXPECT_EQ(AllLines(child), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(child.End(), 0);
}

TEST(PipedChild, StartFailuresGiveTheirErrno) {
    test::TempDir dir;
    const auto plain = dir.Write("not-executable", "#!/bin/sh\necho hi\n");
    PipedChild child;
    EXPECT_EQ(child.Start({plain.string()}), EACCES);
    EXPECT_EQ(child.Start({(dir / "missing").string()}), ENOENT);
    // A bare name is not searched on PATH.
    EXPECT_EQ(child.Start({"cat"}), ENOENT);
    EXPECT_EQ(child.Start({}), ENOENT);
    EXPECT_FALSE(child.Started());
    EXPECT_EQ(child.End(), -1);
    ASSERT_EQ(child.Start({"/bin/cat"}), 0);
    EXPECT_EQ(child.Start({"/bin/cat"}), EBUSY);
}

}  // namespace
}  // namespace tavo::win
