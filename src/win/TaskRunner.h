#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace tavo::win {

/// Runs one scheduled task (the program `tavo-taskrun`, started by cron or by
/// RunTask): reads the task by its id from the user hive in `configDir`,
/// refuses to start while the task's recorded run is alive, records the run
/// (its pid and start, the time, "Did not finish") in one write, starts the
/// task's program without a shell (argv = the application and its parameters
/// split by the command-line rules, the working directory when set, standard
/// input from /dev/null, standard output and error inherited, no other
/// descriptors), waits, and records the exit code (128 + the signal for a
/// signal) with the pid cleared in one write.
class TaskRunner {
  public:
    static constexpr int UnknownTask = 2;
    static constexpr int AlreadyRunning = 3;
    static constexpr int CouldNotStart = 4;

    /// Returns the program's exit code, or one of the codes above (a line on
    /// `err` says why).
    static int Run(const std::string& taskId, const std::filesystem::path& configDir,
                   std::ostream& err);

    /// The entry of the program: `--task <id> --config-dir <folder>`.
    static int Main(int argc, char** argv, std::ostream& err);
};

}  // namespace tavo::win
