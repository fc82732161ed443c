#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "win/TaskScheduler.h"

namespace tavo::win {

/// The task-scheduler library over cron. The tasks of this account live in
/// the user hive (TaskStore); cron starts them through one block of lines in
/// the account's own crontab, between the BEGIN and END marker lines, each
/// line starting the runner program (`tavo-taskrun`) with the task's id. The
/// crontab is read with `crontab -l` and installed with `crontab <file>`, the
/// program found on PATH and started without a shell; every other line of
/// the crontab is written back as it was. When the marker lines are not one
/// clean BEGIN…END pair the crontab is not changed and the save fails with
/// the reason. Every change of the crontab runs under an exclusive lock on
/// "crontab.lock" in the user hive's folder.
///
/// Connections: "" and every name of this machine connect; tasks are stored
/// under the connection's prefix + their name and listed without it; names
/// compare without regard to case.
///
/// Codes: 1 success; 2 the crontab program is not installed; 8 AddTask meets
/// an existing task, a name that cannot be a task's name, or a user id or
/// password; 10 the crontab or the store refuses a removal; 11 no such task;
/// 12 the runner cannot be started; 7 no editor, or the edit cannot be
/// stored; 4/5 an enumeration already open / not open; 0 an unknown handle.
/// Each failure leaves its reason in LastReason().
///
/// EditTask writes only the values the editor changed, onto the task as it is
/// stored when the editor closes, so a change another program of this account
/// made meanwhile to another value stays; a task removed meanwhile (also one
/// that another task of its name has replaced) is not made again: 11 with
/// "The task '<name>' no longer exists.".
///
/// Information texts: Status "Running" (the recorded runner is alive),
/// "Disabled", "Not scheduled" (no schedule, or no line in the crontab),
/// "Ready", or "Ready (scheduler service not running)" while the cron daemon
/// is down; the times in the short date of the regional settings and a
/// 24-hour "HH:MM", "Never" when there is none; LastRunResult the exit code
/// (128 + the signal), "Did not finish" or "Could not start: " + the reason;
/// Schedule the readable text of CronSchedule.
///
/// Machine hive `SOFTWARE\TAVO\Admin\Scheduler`: "CronPidFile" (the cron
/// daemon's pid file, default /run/crond.pid), "CronServiceName" (default
/// "cron"), "TaskRunner" (default tavo-taskrun beside the running program,
/// where the build and the installation put it beside tavo-admin). An edit
/// that gives an enabled task a schedule is refused, nothing written, while
/// that runner is not an executable file.
class CronTaskScheduler : public ITaskSchedulerLibrary {
  public:
    /// Starts the service unit of the cron daemon (asked by OpenConnection
    /// with the start flag while the daemon is down).
    using ServiceStarter = std::function<void(const std::string& unit)>;

    static constexpr const char* BeginMarker =
        "# BEGIN TAVO scheduled tasks (managed by the TAVO Administrator, do not edit)";
    static constexpr const char* EndMarker = "# END TAVO scheduled tasks";

    explicit CronTaskScheduler(ServiceStarter starter = {}, ITaskEditor* editor = nullptr);

    void SetEditor(ITaskEditor* editor) { editor_ = editor; }

    long OpenConnection(const std::string& machine, const std::string& prefix,
                        long startService) override;
    long ListTavoTasks_Open(long handle) override;
    long ListTavoTasks_NextTask(long handle, std::string& name, long length) override;
    long ListTavoTasks_Close(long handle) override;
    long GetTaskInformation(long handle, const std::string& taskName, std::string& description,
                            std::string& status, std::string& nextRunTime,
                            std::string& lastRunTime, std::string& lastRunResult,
                            std::string& schedule) override;
    long AddTask(long handle, const std::string& taskName, const std::string& application,
                 const std::string& parameters, const std::string& workingDirectory,
                 const std::string& uid, const std::string& pwd) override;
    long EditTask(long handle, long reserved, const std::string& taskName) override;
    long RemoveTask(long handle, const std::string& taskName) override;
    long RunTask(long handle, const std::string& taskName) override;
    long CloseConnection(long handle) override;
    std::string LastReason() const override { return reason_; }

    /// `updated`: the crontab text with the block replaced by `block` (its
    /// lines without the markers; "" removes the block with its markers);
    /// every line outside the block is kept as it is. A marker line may end in
    /// blanks. False with the reason in `reason`, and `updated` untouched,
    /// when the marker lines are not one BEGIN line followed by one END line
    /// (or neither): the crontab must then not be changed.
    static bool ReplaceBlock(const std::string& crontab, const std::string& block,
                             std::string& updated, std::string& reason);
    /// The folder that holds the copy of the crontab handed to `crontab`
    /// during a save (mode 0700, in the user hive's folder); a copy left by a
    /// killed save is removed at the next save.
    static std::filesystem::path CopyFolder();
    /// `text` quoted for the shell cron runs a line with: in single quotes, a
    /// "'" written as '\'' and a "%" as "\%".
    static std::string QuoteForCron(const std::string& text);
    /// The runner program's path (machine hive value "TaskRunner").
    static std::filesystem::path RunnerPath();
    /// Why `runner` cannot go into a crontab line (a line break, not an
    /// absolute path, not there, not an executable file), naming it; "" when
    /// it can.
    static std::string RunnerProblem(const std::filesystem::path& runner);
    /// True while the cron daemon of the pid file runs.
    static bool DaemonRunning();

  private:
    struct Snapshot {
        std::vector<ScheduledTask> tasks;       // this prefix's, names without it
        std::map<std::string, std::string> lines;  // task id -> schedule in the crontab
        bool daemonRunning = false;
    };
    struct Connection {
        std::string prefix;
        bool listing = false;
        std::size_t next = 0;
        bool haveSnapshot = false;
        Snapshot snapshot;
    };

    long Fail(long code, std::string reason);
    Connection* Find(long handle);
    long TakeSnapshot(Connection& c);
    /// The task of the connection by name, read afresh from the store.
    long FindTask(const Connection& c, const std::string& name, ScheduledTask& task);
    /// Reads the crontab; 1, or a failing code with the reason set.
    long ReadCrontab(std::string& text);
    long InstallCrontab(const std::string& text);
    /// Rebuilds the block from the store (without the task of `skipId`)
    /// under the crontab lock held by the caller.
    long RegenerateBlock(const std::string& skipId, long failCode);
    void Changed();

    ServiceStarter starter_;
    ITaskEditor* editor_;
    std::map<long, Connection> connections_;
    long nextHandle_ = 1;
    std::string reason_;
};

}  // namespace tavo::win
