#include "win/PipedChild.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

/// The pid a program wrote to `file`, once it has (within 30 s); 0 when it
/// never does.
pid_t PidIn(const std::string& file) {
    if (!Within(30, [&] { return std::filesystem::exists(file); })) return 0;
    pid_t pid = 0;
    std::ifstream(file) >> pid;
    return pid;
}

/// A program that leaves a helper running in a session of its own without
/// the descriptor it holds (as a program's own subprocess may), writes the
/// helper's pid to `<report>.helper` and its own to `<report>`, and sleeps.
std::vector<std::string> LeavesAHelper(const std::string& report) {
    return Shell("setsid sleep 600 3>&- & echo $! > '" + report + ".helper.part'; mv '" + report +
                 ".helper.part' '" + report + ".helper'; echo $$ > '" + report + ".part'; mv '" +
                 report + ".part' '" + report + "'; exec sleep 600");
}

// Whatever the child left running ends with it, and the definition's lock
// stays held until the last of them has ended: after End (the child ends by
// itself once its input has ended) and after Stop.
TEST(PipedChild, WhatTheChildLeftRunningEndsWithItAndHoldsItsDescriptorTillThen) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Stop" : "End");
        test::TempDir dir;
        const std::string report = (dir / "pid").string();
        const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        PipedChild child;
        ASSERT_EQ(child.Start(Shell("setsid sleep 600 3>&- & echo $! > '" + report +
                                    ".part'; mv '" + report + ".part' '" + report + "'; exec cat"),
                              held),
                  0);
        ::close(held);
        const pid_t helper = PidIn(report);
        ASSERT_GT(helper, 0);
        EXPECT_FALSE(Lockable(dir.path()));
        if (stop) {
            child.Stop(2000);
        } else {
            EXPECT_EQ(child.End(), 0);
        }
        EXPECT_TRUE(Ended(helper)) << "the helper outlived the end of the child";
        EXPECT_TRUE(Lockable(dir.path())) << "the lock outlived the child and its helper";
        if (!Ended(helper)) ::kill(helper, SIGKILL);
    }
}

constexpr const char* ParentReport = "TAVO_PIPED_PARENT_REPORT";
constexpr const char* ParentFolder = "TAVO_PIPED_PARENT_FOLDER";

/// The program of the test below: locks the folder it is given, starts a
/// program that holds the lock and leaves a helper without it, from a thread
/// that ends at once, lets its own hold go and waits to be killed.
TEST(PipedChildParent, StartsAProgramAndWaits) {
    const char* report = std::getenv(ParentReport);
    if (report == nullptr) GTEST_SKIP() << "started by other tests only";
    const int held = ::open(std::getenv(ParentFolder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    PipedChild child;
    std::thread([&] { ASSERT_EQ(child.Start(LeavesAHelper(report), held), 0); }).join();
    ::close(held);
    std::this_thread::sleep_for(std::chrono::minutes(2));
}

// The program and the helper it left in a session of its own, without the
// lock, end with the program that started them however it ends, and the
// lock is held until both have ended.
TEST(PipedChild, AChildAndWhatItStartedEndWithTheProgramThatStartedItHoweverItEnds) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        test::TempDir dir;
        std::filesystem::create_directory(dir / "definition");
        const std::string folder = (dir / "definition").string();
        const std::string report = (dir / "pid").string();
        const pid_t parent = test::StartTestChild(
            "PipedChildParent.StartsAProgramAndWaits",
            {std::string(ParentReport) + "=" + report, std::string(ParentFolder) + "=" + folder});
        ASSERT_GT(parent, 0);
        const pid_t program = PidIn(report);
        const pid_t helper = PidIn(report + ".helper");
        ASSERT_GT(program, 0);
        ASSERT_GT(helper, 0);
        EXPECT_FALSE(Ended(program) || Ended(helper))
            << "they live while the one that started them does";
        EXPECT_FALSE(Lockable(folder));
        ::kill(parent, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(parent, &status, 0), parent);
        // The moment the lock is free, nothing of the run is left.
        const bool freed = Within(20, [&] { return Lockable(folder); });
        const bool programEnded = Ended(program);
        const bool helperEnded = Ended(helper);
        EXPECT_TRUE(freed) << "the lock was never given back";
        EXPECT_TRUE(programEnded) << "the program outlived the lock";
        EXPECT_TRUE(helperEnded) << "the helper outlived the lock";
        EXPECT_TRUE(Within(10, [&] { return Ended(program) && Ended(helper); }))
            << "they outlived the program that started them";
        for (const pid_t pid : {program, helper})
            if (!Ended(pid)) ::kill(pid, SIGKILL);
    }
}

}  // namespace
}  // namespace tavo::win
