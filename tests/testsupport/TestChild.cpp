/*
 * Runs a single test of the current test program in a second process and lets the two processes
 * signal each other through files in a temporary folder. The parent creates `hold`, starts the
 * child and polls for `held` or `failed`; the child finds the folder through an environment
 * variable, writes one of those two and then polls `hold`. Removing `hold` lets the child go, and
 * removing `held` tells it that the parent has taken its answer.
 */
#include "TestChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace tavo::test {

pid_t StartTestChild(const std::string& test, const std::vector<std::string>& variables) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), variables.begin(), variables.end());
    // These pointers go into the strings of `env`, so `env` must be complete by now: a later
    // insertion could move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // This link leads to the running binary, whatever path or working directory it was started
    // with.
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    // EXPECT rather than ASSERT, because a fatal assertion returns no value and so does not
    // compile in a function that returns a pid.
    EXPECT_EQ(rc, 0) << "the test child " << test << " did not start";
    return rc == 0 ? pid : -1;
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* SignalsVariable = "TAVO_HOLDER_SIGNALS";

/// Waits up to half a minute for `done`.
template <typename Done>
bool WaitFor(Done done) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The path is empty in a process that no HeldByChild started, which is what InChild tests.
fs::path ChildSignals() {
    const char* signals = std::getenv(SignalsVariable);
    return signals == nullptr ? fs::path() : fs::path(signals);
}

}  // namespace

HeldByChild::HeldByChild(const std::string& test, std::vector<std::string> variables)
    : signals_(fs::temp_directory_path() /
               ("tavo-holder-" + std::to_string(::getpid()) + "-" +
                std::to_string(Clock::now().time_since_epoch().count()))) {
    fs::create_directories(signals_);
    // `hold` has to exist before the child starts, or WaitWhileChildHolds would find it missing
    // and return at once.
    std::ofstream(signals_ / "hold");
    variables.push_back(std::string(SignalsVariable) + "=" + signals_.string());
    pid_ = StartTestChild(test, variables);
    const bool answered =
        pid_ > 0 && WaitFor([&] {
            std::error_code ec;
            return fs::exists(signals_ / "held", ec) || fs::exists(signals_ / "failed", ec);
        });
    std::error_code ec;
    holds_ = answered && fs::exists(signals_ / "held", ec);
    if (holds_) {
        // Taking the answer away tells the child that this process goes on.
        fs::remove(signals_ / "held", ec);
        return;
    }
    // Without an answer there is no such file to read, and the reason stays empty.
    std::ifstream failed(signals_ / "failed");
    failure_.assign(std::istreambuf_iterator<char>(failed), std::istreambuf_iterator<char>());
    Release();
}

HeldByChild::~HeldByChild() {
    Release();
    std::error_code ec;
    fs::remove_all(signals_, ec);
}

void HeldByChild::Release() {
    holds_ = false;
    if (pid_ <= 0) return;
    std::error_code ec;
    fs::remove(signals_ / "hold", ec);
    int status = 0;
    // With WNOHANG waitpid gives 0 while the child still runs, so any other result ends the wait.
    // After half a minute the child is killed, and the blocking waitpid then reaps it.
    if (!WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) != 0; })) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    // A second call, such as the destructor's after an explicit Release, now returns early and
    // cannot signal a pid that the system has reused.
    pid_ = -1;
}

bool HeldByChild::InChild() {
    return !ChildSignals().empty();
}

void HeldByChild::ChildHolds() {
    std::ofstream(ChildSignals() / "held");
}

void HeldByChild::ChildFailed(const std::string& reason) {
    std::ofstream(ChildSignals() / "failed") << reason;
}

void HeldByChild::WaitWhileChildHolds(const std::function<bool()>& enough) {
    const fs::path hold = ChildSignals() / "hold";
    const fs::path held = ChildSignals() / "held";
    // An orphan gets a new parent, so a changed parent pid shows that the starting process has
    // ended.
    const pid_t parent = ::getppid();
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(10);
    while (fs::exists(hold) && ::getppid() == parent && Clock::now() < deadline) {
        // `enough` is asked only once `held` is gone, that is, after the parent's constructor has
        // seen the answer.
        if (enough && !fs::exists(held) && enough()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace tavo::test
