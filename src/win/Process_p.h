#pragma once

#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tavo::win::detail {

/// posix_spawn attributes and file actions, released on every path.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
        // The child starts with no blocked signals and SIGPIPE at its default,
        // whatever the caller set for itself.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t* actions() { return &actions_; }
    /// Adds spawn flags (POSIX_SPAWN_SETSID...) to those set above.
    void AddFlags(short flags) {
        short current = 0;
        posix_spawnattr_getflags(&attr_, &current);
        posix_spawnattr_setflags(&attr_, static_cast<short>(current | flags));
    }

    /// The child leads a new process group (its id is the child's pid).
    void NewProcessGroup() {
        posix_spawnattr_setpgroup(&attr_, 0);
        AddFlags(POSIX_SPAWN_SETPGROUP);
    }

    /// Starts `argv` (searched on PATH when its name has no "/") with only
    /// descriptors 0 to 2 of the caller. Returns 0 or the errno value.
    /// With `searchPath` False the program's name is taken as it stands.
    int Spawn(const std::vector<std::string>& argv, pid_t& pid, char** envp = environ,
              bool searchPath = true) {
        if (argv.empty() || argv.front().empty()) return ENOENT;
        // Nothing of the caller's beyond the three standard descriptors.
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        return searchPath ? posix_spawnp(&pid, args[0], &actions_, &attr_, args.data(), envp)
                          : posix_spawn(&pid, args[0], &actions_, &attr_, args.data(), envp);
    }

  private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

/// The exit code of a wait status: 128 + the signal number for a child a
/// signal ended, -1 for any other status.
inline int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace tavo::win::detail
