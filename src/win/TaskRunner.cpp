/*
 * Runs one stored task from start to end and hands back an exit code. Main turns the command line
 * into a task id and a folder for Run, which works in three stages: a transaction that finds the
 * task and claims it, the spawn and wait, and a second transaction that stores the result and
 * gives the claim up. The claim is this runner's own pid with its start time, so a later runner
 * can tell a live run from a leftover record.
 */
#include "win/TaskRunner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "host/Host.h"
#include "win/Process.h"
#include "win/Process_p.h"
#include "win/Registry.h"
#include "win/TaskStore.h"

namespace tavo::win {

int TaskRunner::Run(const std::string& taskId, const std::filesystem::path& configDir,
                    std::ostream& err) {
    // Has to come before the first registry call, because the user hive is the one in this folder.
    // The task's program inherits the variable through environ.
    setenv("TAVO_USER_DIR", configDir.c_str(), 1);
    const long pid = static_cast<long>(::getpid());
    const std::string start = TaskStore::ProcessStartTime(pid);
    ScheduledTask task;
    bool found = false;
    bool running = false;
    // The return code alone does not tell the outcomes apart, so found and running carry the
    // reason out of the lambda.
    const long rc = Registry::Transact(Hive::CurrentUser, [&](Registry::Batch& batch) -> long {
        std::vector<std::string> names;
        if (long r = batch.EnumKeys(TaskStore::TasksKey, names); r != RegOk) return r;
        for (const std::string& name : names) {
            RegData id;
            if (batch.QueryValue(TaskStore::TaskKey(name), "TaskId", id) != RegOk ||
                id.text != taskId)
                continue;
            std::vector<RegData> values;
            if (long r = batch.EnumValues(TaskStore::TaskKey(name), values); r != RegOk) return r;
            task = TaskStore::FromValues(name, values);
            found = true;
            break;
        }
        if (!found) return RegFileNotFound;
        // Check and claim belong in the same transaction; split in two, another runner could claim
        // the task in between.
        if (TaskStore::IsRunning(task)) {
            running = true;
            return RegAccessDenied;
        }
        const std::string key = TaskStore::TaskKey(task.name);
        // The unfinished result is stored before the program starts, so it stands if this runner
        // is killed. The pid is the runner's, not that of the task's program.
        for (const RegData& v : {RegData::DWord("RunningPid", static_cast<uint32_t>(pid)),
                                 RegData::String("RunningStart", start),
                                 RegData::String("LastRunTime", vb::ToIsoDateTime(host::Now())),
                                 RegData::String("LastRunResult", TaskStore::DidNotFinish)}) {
            if (long r = batch.SetValue(key, v); r != RegOk) return r;
        }
        return RegOk;
    });
    // A running task and an unknown id also leave rc different from RegOk, so the general test of
    // rc has to come last.
    if (running) {
        err << "tavo-taskrun: the task '" << task.name << "' is running already (process "
            << task.runningPid << ").\n";
        return AlreadyRunning;
    }
    if (!found) {
        err << "tavo-taskrun: no task has the id " << taskId << " in " << configDir.string()
            << ".\n";
        return UnknownTask;
    }
    if (rc != RegOk) {
        err << "tavo-taskrun: the task store cannot be written: " << Registry::LastFailureReason()
            << "\n";
        return UnknownTask;
    }

    std::vector<std::string> argv{task.application};
    // Only the parameters are split; the application stays one argument even when its path holds
    // blanks.
    for (std::string& a : Process::SplitCommandLine(task.parameters)) argv.push_back(std::move(a));
    detail::SpawnSetup setup;
    posix_spawn_file_actions_addopen(setup.actions(), 0, "/dev/null", O_RDONLY, 0);
    if (!task.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(setup.actions(), task.workingDirectory.c_str());
    pid_t child = 0;
    // The last argument is true for a bare name such as backup and false for ./backup or
    // /opt/backup.
    const int spawned = setup.Spawn(argv, child, environ,
                                    task.application.find('/') == std::string::npos);
    std::string result;
    int exitCode = 0;
    if (spawned != 0) {
        result = std::string("Could not start: ") + std::strerror(spawned);
        err << "tavo-taskrun: " << task.application << ": " << std::strerror(spawned) << "\n";
        exitCode = CouldNotStart;
    } else {
        exitCode = Process::Wait(child);
        result = std::to_string(exitCode);
    }
    const std::string key = TaskStore::TaskKey(task.name);
    // LastRunTime is not among these values, so it keeps the time at which the run began.
    Registry::Transact(Hive::CurrentUser, [&](Registry::Batch& batch) -> long {
        for (const RegData& v : {RegData::String("LastRunResult", result),
                                 RegData::DWord("RunningPid", 0),
                                 RegData::String("RunningStart", "")}) {
            if (long r = batch.SetValue(key, v); r != RegOk) return r;
        }
        return RegOk;
    });
    return exitCode;
}

int TaskRunner::Main(int argc, char** argv, std::ostream& err) {
    std::string taskId;
    std::string configDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--task") taskId = argv[i + 1];
        else if (option == "--config-dir") configDir = argv[i + 1];
    }
    // Five arguments are the program name and two pairs. Giving --task twice also makes five, but
    // then the folder is empty and the usage line appears.
    if (taskId.empty() || configDir.empty() || argc != 5) {
        err << "usage: tavo-taskrun --task <id> --config-dir <folder>\n";
        return UnknownTask;
    }
    return Run(taskId, configDir, err);
}

}  // namespace tavo::win
