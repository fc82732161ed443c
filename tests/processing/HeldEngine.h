#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/TempDir.h"
#include "win/Components.h"

namespace tavo::test {

/// Calls `action` at every yield of the thread (the clicks of a user while a
/// run works).
class EveryYield : public host::IYield {
  public:
    explicit EveryYield(std::function<void()> action) : action_(std::move(action)) {}
    void Yield() override { action_(); }

  private:
    std::function<void()> action_;
};

/// The account engine as a program in /bin/sh, registered under its ProgID
/// in a classes hive of its own (the machine folder "machine" beside it,
/// `TAVO_MACHINE_DIR` while the object lives) and started by the
/// component-program client.
/// Lets are answered ok; Execute appends the engine's pid to "starts" beside
/// it, then, while `Hold` is in force, keeps a `sleep` of its own running
/// (both pids added to "pids"), in a session of its own and without the
/// descriptors beyond the standard ones (as a program's own subprocess may),
/// and does not answer; afterwards it writes the detail
/// and identifier outputs it was named and answers 0. `Deaf` makes it (and
/// its sleep) ignore SIGTERM. `Linger` makes it, once its input has ended,
/// write "input-ended" beside it and go on while "linger" is there, then
/// write "lingered" and end.
class HeldEngine {
  public:
    explicit HeldEngine(const std::filesystem::path& folder) : folder_(folder) {
        const char* old = std::getenv("TAVO_MACHINE_DIR");
        oldMachineDir_ = old ? old : "";
        setenv("TAVO_MACHINE_DIR", MachineDir().c_str(), 1);
        MProcessingEngines::SetProgramStarter({});
        const std::filesystem::path file = folder_ / MProcessingEngines::AccountEngineProgID;
        std::filesystem::create_directories(folder_);
        std::ofstream(file, std::ios::binary) << Program;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        win::Component c;
        c.progId = MProcessingEngines::AccountEngineProgID;
        c.classId = "{00000000-0000-0000-0000-000000000042}";
        c.kind = win::ComponentKind::Program;
        c.file = file;
        EXPECT_EQ(win::Components::Register(c), 0);
    }
    /// Lets a held engine go and kills those a failing test left behind.
    ~HeldEngine() {
        Release();
        StopLingering();
        for (const pid_t pid : Pids()) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
        setenv("TAVO_MACHINE_DIR", oldMachineDir_.c_str(), 1);
    }

    /// The machine folder whose classes hive registers the engine.
    std::filesystem::path MachineDir() const { return folder_ / "machine"; }
    HeldEngine(const HeldEngine&) = delete;
    HeldEngine& operator=(const HeldEngine&) = delete;

    void Hold() const { std::ofstream(folder_ / "hold"); }
    void Release() const {
        std::error_code ec;
        std::filesystem::remove(folder_ / "hold", ec);
    }
    void Deaf() const { std::ofstream(folder_ / "deaf"); }
    void Linger() const { std::ofstream(folder_ / "linger"); }
    void StopLingering() const {
        std::error_code ec;
        std::filesystem::remove(folder_ / "linger", ec);
    }
    /// True once an engine that lingers has read the end of its input.
    bool InputEnded() const { return std::filesystem::exists(folder_ / "input-ended"); }
    /// True once an engine that lingered went on to its end.
    bool Lingered() const { return std::filesystem::exists(folder_ / "lingered"); }
    /// Forgets what earlier Execute calls left.
    void Reset() const {
        std::error_code ec;
        for (const char* name : {"pids", "starts", "deaf", "linger", "input-ended", "lingered"})
            std::filesystem::remove(folder_ / name, ec);
    }
    /// The pids of each engine that held and of its sleep; empty before.
    std::vector<pid_t> Pids() const {
        std::vector<pid_t> pids;
        std::ifstream in(folder_ / "pids");
        for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
        return pids;
    }
    /// How many times Execute was called.
    int Starts() const {
        std::ifstream in(folder_ / "starts");
        int lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    }

    /// True when the process `pid` has ended (it is gone, or only its exit
    /// status is left to be collected).
    static bool Ended(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        if (!stat) return true;
        const std::string text((std::istreambuf_iterator<char>(stat)),
                               std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
    }
    /// True when `pid` has ended by now or does within `seconds`.
    static bool EndsWithin(pid_t pid, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!Ended(pid)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

  private:
    static constexpr const char* Program = R"(#!/bin/sh
here=$(dirname "$0")
[ -f "$here/deaf" ] && trap '' TERM
tab=$(printf '\t')
while IFS= read -r line; do
  case "$line" in
    "let${tab}Path${tab}"*) path=${line#*"${tab}Path${tab}"}; printf 'ok\t\n' ;;
    "let${tab}DetailFile${tab}"*) detail=${line#*"${tab}DetailFile${tab}"}; printf 'ok\t\n' ;;
    "let${tab}IdentFile${tab}"*) ident=${line#*"${tab}IdentFile${tab}"}; printf 'ok\t\n' ;;
    "call${tab}Execute${tab}"*)
      echo "$$" >> "$here/starts"
      if [ -f "$here/hold" ]; then
        setsid sleep 600 3>&- &
        echo "$$ $!" >> "$here/pids"
        while [ -f "$here/hold" ]; do sleep 0.05; done
        kill $! 2>/dev/null
      fi
      printf 'b\r\na\r\n' > "$path$detail"
      printf 'ident\r\n' > "$path$ident"
      printf 'ok\t0\n' ;;
    *) printf 'ok\t\n' ;;
  esac
done
if [ -f "$here/linger" ]; then
  : > "$here/input-ended"
  while [ -f "$here/linger" ]; do sleep 0.05; done
  : > "$here/lingered"
fi
)";

    std::filesystem::path folder_;
    std::string oldMachineDir_;
};

}  // namespace tavo::test
