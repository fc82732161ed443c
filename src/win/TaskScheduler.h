#pragma once

#include <string>

/// The task-scheduler library: the functions a scheduler client calls, with
/// their result codes (1 success, anything else a failure) and handles (0 is
/// no connection).
namespace tavo::win {

/// One scheduled task as the back end keeps it. `name` is the name without
/// the connection's prefix; the run values are written by the runner.
struct ScheduledTask {
    std::string name;
    std::string taskId;
    std::string application;
    std::string parameters;
    std::string workingDirectory;
    std::string comment;
    std::string schedule;  // five-field cron expression, "" for none
    bool enabled = true;
    std::string lastRunTime;    // "YYYY-MM-DD HH:MM:SS", "" for never
    std::string lastRunResult;  // exit code, "Did not finish" or "Could not start: ..."
    long runningPid = 0;
    std::string runningStart;  // the runner's start time as /proc gives it
};

/// Lets the user change a task's record (its program, schedule...).
class ITaskEditor {
  public:
    virtual ~ITaskEditor() = default;
    /// Shows `task` for editing; true with the changed record in `task`, false
    /// when the user cancelled.
    virtual bool EditScheduledTask(ScheduledTask& task) = 0;
};

/// Result codes of the library.
enum TaskResult : long {
    TaskFailed = 0,
    TaskOk = 1,
    TaskServiceNotStarted = 2,
    TaskBadMachine = 3,
    TaskListOpen = 4,
    TaskListNotOpen = 5,
    TaskListAtEnd = 6,
    TaskCannotEdit = 7,
    TaskCannotAdd = 8,
    TaskCannotRemove = 10,
    TaskNotFound = 11,
    TaskCannotRun = 12,
};

class ITaskSchedulerLibrary {
  public:
    virtual ~ITaskSchedulerLibrary() = default;
    /// A connection to the scheduler of `machine` ("" is this machine) for the
    /// tasks whose names begin with `prefix`; 0 on failure.
    virtual long OpenConnection(const std::string& machine, const std::string& prefix,
                                long startService) = 0;
    virtual long ListTavoTasks_Open(long handle) = 0;
    /// The next name, cut to `length` characters.
    virtual long ListTavoTasks_NextTask(long handle, std::string& name, long length) = 0;
    virtual long ListTavoTasks_Close(long handle) = 0;
    virtual long GetTaskInformation(long handle, const std::string& taskName,
                                    std::string& description, std::string& status,
                                    std::string& nextRunTime, std::string& lastRunTime,
                                    std::string& lastRunResult, std::string& schedule) = 0;
    virtual long AddTask(long handle, const std::string& taskName, const std::string& application,
                         const std::string& parameters, const std::string& workingDirectory,
                         const std::string& uid, const std::string& pwd) = 0;
    virtual long EditTask(long handle, long reserved, const std::string& taskName) = 0;
    virtual long RemoveTask(long handle, const std::string& taskName) = 0;
    virtual long RunTask(long handle, const std::string& taskName) = 0;
    virtual long CloseConnection(long handle) = 0;
    /// The back end's own explanation of its last failing code; "" when it has none.
    virtual std::string LastReason() const = 0;
};

}  // namespace tavo::win
