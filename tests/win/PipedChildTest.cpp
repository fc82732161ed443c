#include "win/PipedChild.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"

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

using Clock = std::chrono::steady_clock;

/// True when the process `pid` has ended (gone, or only its exit status left).
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

/// Waits up to `seconds` for `done`.
template <typename Done>
bool Within(int seconds, Done done) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// Whether another open of `folder` can take its lock now.
bool Lockable(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return taken;
}

TEST(PipedChild, AHeldDescriptorIsTheChildsThirdAndKeepsItsLockWhileTheChildLives) {
    test::TempDir dir;
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    PipedChild lister;
    ASSERT_EQ(lister.Start({"/bin/ls", "/proc/self/fd"}, held), 0);
    // 0, 1, 2, the held descriptor and the one ls opens for the folder.
    EXPECT_EQ(AllLines(lister), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(lister.End(), 0);

    PipedChild holder;
    ASSERT_EQ(holder.Start({"/bin/cat"}, held), 0);
    ::close(held);
    EXPECT_FALSE(Lockable(dir.path())) << "the child holds the lock";
    EXPECT_EQ(holder.End(), 0);
    EXPECT_TRUE(Lockable(dir.path())) << "the lock ended with the child";
}

TEST(PipedChild, AChildStartedFromAThreadThatEndsLivesOn) {
    PipedChild child;
    pid_t threadId = 0;
    std::thread starter([&] {
        threadId = static_cast<pid_t>(::syscall(SYS_gettid));
        EXPECT_EQ(child.Start({"/bin/cat"}), 0);
    });
    starter.join();
    // The thread is gone for good, and whatever its end set off has happened.
    ASSERT_TRUE(Within(10, [&] {
        return !std::filesystem::exists("/proc/self/task/" + std::to_string(threadId));
    }));
    ASSERT_TRUE(child.WriteLine("still there"));
    std::string line;
    ASSERT_EQ(child.ReadLine(line, 10000), Read::Line);
    EXPECT_EQ(line, "still there");
    EXPECT_EQ(child.End(), 0);
}

constexpr const char* ParentReport = "TAVO_PIPED_PARENT_REPORT";

/// The program of the test below: starts a program that reports its pid and
/// sleeps, from a thread that ends at once, and waits to be killed.
TEST(PipedChildParent, StartsAProgramAndWaits) {
    const char* report = std::getenv(ParentReport);
    if (report == nullptr) GTEST_SKIP() << "started by other tests only";
    PipedChild child;
    std::thread([&] {
        ASSERT_EQ(child.Start(Shell(std::string("echo $$ > '") + report + ".part'; mv '" + report +
                                    ".part' '" + report + "'; exec sleep 600")),
                  0);
    }).join();
    std::this_thread::sleep_for(std::chrono::minutes(2));
}

TEST(PipedChild, AChildEndsWithTheProgramThatStartedItHoweverItEnds) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        test::TempDir dir;
        const std::string report = (dir / "pid").string();
        const pid_t parent = test::StartTestChild("PipedChildParent.StartsAProgramAndWaits",
                                                  {std::string(ParentReport) + "=" + report});
        ASSERT_GT(parent, 0);
        ASSERT_TRUE(Within(30, [&] { return std::filesystem::exists(report); }));
        pid_t program = 0;
        std::ifstream(report) >> program;
        ASSERT_GT(program, 0);
        EXPECT_FALSE(Ended(program)) << "the program lives while the one that started it does";
        ::kill(parent, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(parent, &status, 0), parent);
        const bool ended = Within(10, [&] { return Ended(program); });
        EXPECT_TRUE(ended) << "the program outlived the one that started it";
        if (!ended) ::kill(program, SIGKILL);
    }
}

}  // namespace
}  // namespace tavo::win
