#include "DefinitionHolder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "processing/CDefinitionLock.h"
#include "testsupport/TestChild.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* HolderFolder = "TAVO_HOLDER_FOLDER";
constexpr const char* HolderSignals = "TAVO_HOLDER_SIGNALS";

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

}  // namespace

DefinitionHolder::DefinitionHolder(const fs::path& folder)
    : signals_(fs::temp_directory_path() /
               ("tavo-holder-" + std::to_string(::getpid()) + "-" +
                std::to_string(Clock::now().time_since_epoch().count()))) {
    fs::create_directories(signals_);
    std::ofstream(signals_ / "hold");
    pid_ = StartTestChild("DefinitionHolderChild.HoldsTheLock",
                          {std::string(HolderFolder) + "=" + folder.string(),
                           std::string(HolderSignals) + "=" + signals_.string()});
    const bool held =
        pid_ > 0 && WaitFor([&] {
            std::error_code ec;
            return fs::exists(signals_ / "held", ec) || fs::exists(signals_ / "failed", ec);
        });
    EXPECT_TRUE(held && fs::exists(signals_ / "held"))
        << "the other process did not take the lock of " << folder;
}

DefinitionHolder::~DefinitionHolder() {
    Release();
    std::error_code ec;
    fs::remove_all(signals_, ec);
}

void DefinitionHolder::Release() {
    if (pid_ <= 0) return;
    std::error_code ec;
    fs::remove(signals_ / "hold", ec);
    int status = 0;
    if (!WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) != 0; })) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

/// The other process of `DefinitionHolder`; skipped when not started so.
TEST(DefinitionHolderChild, HoldsTheLock) {
    const char* folder = std::getenv(HolderFolder);
    const char* signals = std::getenv(HolderSignals);
    if (folder == nullptr || signals == nullptr) GTEST_SKIP() << "started by other tests only";
    CDefinitionLock lock;
    std::string reason;
    if (lock.Take(folder, reason) != CDefinitionLock::Result::Taken) {
        std::ofstream(fs::path(signals) / "failed") << reason;
        FAIL() << reason;
    }
    std::ofstream(fs::path(signals) / "held");
    // Held until the test lets it go (at most ten minutes).
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(10);
    while (fs::exists(fs::path(signals) / "hold") && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace tavo::test
