#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/TaskScheduler.h"

namespace tavo {

/// Connects to the task scheduler of one machine through the task-scheduler
/// library, keeps the names of its tasks, reads a task's details, and adds,
/// edits, runs and removes tasks. Every operation returns false on failure
/// with the reason in LastErrorMessage, which is set on failures only: a
/// success leaves the previous text in place. Where the library explains a
/// failing code, its reason follows the code's text after one blank.
class CTavoTaskScheduler {
  public:
    /// The prefix of the tasks that run input sources.
    static constexpr const char* InputSourceTaskPrefix = "TavoInpSrc_";

    /// Over the cron back end, which starts the cron service when asked and
    /// has no task editor.
    CTavoTaskScheduler();
    /// Over `library` (the window's, with its editor, or a test's).
    explicit CTavoTaskScheduler(std::shared_ptr<win::ITaskSchedulerLibrary> library);
    /// Closes the connection.
    ~CTavoTaskScheduler();
    CTavoTaskScheduler(const CTavoTaskScheduler&) = delete;
    CTavoTaskScheduler& operator=(const CTavoTaskScheduler&) = delete;

    long Count() const { return static_cast<long>(names_.size()); }
    /// True when the task's status, upper-cased, is "RUNNING".
    bool IsTaskRunning(const std::string& TaskName);
    /// The name at `TaskIdx` (1 to Count); "" outside that range.
    std::string TaskName(long TaskIdx) const;
    /// Reads one task's details; on failure the outputs keep their values.
    bool GetTaskInformation(const std::string& TaskName, std::string& Description,
                            std::string& Status, std::string& NextRunTime,
                            std::string& LastRunTime, std::string& LastRunResult,
                            std::string& Schedule);
    const std::string& LastErrorMessage() const { return lastError_; }
    /// Connects to the scheduler of `MachineName` ("" this machine) for the
    /// tasks of `Prefix`, closing the connection it replaces.
    bool SetMachineName(const std::string& MachineName, const std::string& Prefix,
                        bool ForceServiceToStart);
    /// Fills the task-name list (emptied first, whatever follows).
    bool RefreshTaskList();
    bool EditTask(const std::string& TaskName);
    bool AddTask(const std::string& TaskName, const std::string& AppName,
                 const std::string& Parameters, const std::string& WorkingDirectory,
                 const std::string& UID, const std::string& PWD);
    bool RemoveTask(const std::string& TaskName);
    bool RunTask(const std::string& TaskName);

    /// Name and text lengths of the library's buffers.
    static constexpr long NameLength = 1024;
    static constexpr std::size_t InfoLength = 127;
    static constexpr std::size_t ScheduleLength = 1023;

  private:
    bool NoHandle();
    void SetErrorFromResult(const std::string& operation, long result);
    bool Result(const std::string& operation, long result);

    std::shared_ptr<win::ITaskSchedulerLibrary> library_;
    long handle_ = 0;
    std::vector<std::string> names_;
    std::string lastError_;
};

}  // namespace tavo
