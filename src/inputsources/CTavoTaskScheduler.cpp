/*
 * Wraps a handle-based task-scheduler library for one machine at a time. SetMachineName must
 * succeed first: it obtains the handle that the other library calls pass on, and a handle of 0
 * stands for no connection. Task operations go through NoHandle and then Result, which turns the
 * library's number into true or false and a message. RefreshTaskList copies the task names into a
 * list that Count and TaskName serve without calling the library again.
 */
#include "inputsources/CTavoTaskScheduler.h"

#include <algorithm>
#include <cctype>

#include "utilities/CServiceControl.h"
#include "win/CronTaskScheduler.h"
#include "win/TaskStore.h"

namespace tavo {
namespace {

/// The library's text as the class reads a buffer of `limit` characters: up
/// to the first NUL and at most `limit` characters.
std::string BufferText(const std::string& text, std::size_t limit) {
    // Without a NUL, find gives npos and substr keeps the whole text, so only the limit applies.
    return win::TaskStore::CutText(text.substr(0, text.find('\0')), limit);
}

std::shared_ptr<win::ITaskSchedulerLibrary> DefaultLibrary() {
    // The back end gets service control as a callback: it passes the unit's name, and each call
    // works with its own CServiceControl object.
    return std::make_shared<win::CronTaskScheduler>([](const std::string& unit) {
        CServiceControl service;
        service.ServiceName(unit);
        service.ServiceStart();
    });
}

}  // namespace

CTavoTaskScheduler::CTavoTaskScheduler() : library_(DefaultLibrary()) {}

CTavoTaskScheduler::CTavoTaskScheduler(std::shared_ptr<win::ITaskSchedulerLibrary> library)
    : library_(std::move(library)) {}

CTavoTaskScheduler::~CTavoTaskScheduler() {
    // The library may be shared with other holders, so destroying this object does not necessarily
    // end it; the handle has to be closed explicitly.
    if (handle_ != 0) library_->CloseConnection(handle_);
}

void CTavoTaskScheduler::SetErrorFromResult(const std::string& operation, long result) {
    lastError_.clear();
    switch (result) {
        case 0: lastError_ = operation + " call failed."; break;
        case 1: return;
        case 2: lastError_ = "Task Schedule Service not started."; break;
        case 3: lastError_ = operation + ": Bad machine name."; break;
        case 4: lastError_ = "An enumeration list is already opened."; break;
        case 5: lastError_ = "An enumeration list is not opened."; break;
        case 6: lastError_ = "An enumeration list is at the end."; break;
        case 7:
        case 9: lastError_ = operation + ": Unable to edit the task."; break;
        case 8: lastError_ = operation + ": Unable to add the task."; break;
        case 10: lastError_ = operation + ": Unable to remove the task."; break;
        case 11: lastError_ = operation + ": Task not found."; break;
        case 12: lastError_ = operation + ": Unable to run the task."; break;
        default: return;
    }
    // The returns inside the switch skip this step, so a reason is only added behind a text set
    // above. Code 11 from RunTask with the reason "x" gives "RunTask: Task not found. x".
    if (std::string reason = library_->LastReason(); !reason.empty()) lastError_ += " " + reason;
}

bool CTavoTaskScheduler::Result(const std::string& operation, long result) {
    if (result == win::TaskOk) return true;
    SetErrorFromResult(operation, result);
    return false;
}

// Returns true when there is no connection and sets the message as a side effect, so callers can
// simply return false.
bool CTavoTaskScheduler::NoHandle() {
    if (handle_ != 0) return false;
    lastError_ = "Task handle not set.";
    return true;
}

bool CTavoTaskScheduler::IsTaskRunning(const std::string& TaskName) {
    std::string description, status, next, last, result, schedule;
    // False therefore means either that the task is not running or that its details could not be
    // read.
    if (!GetTaskInformation(TaskName, description, status, next, last, result, schedule))
        return false;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char beyond ASCII can have.
    std::transform(status.begin(), status.end(), status.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return status == "RUNNING";
}

std::string CTavoTaskScheduler::TaskName(long TaskIdx) const {
    // Indexes start at 1: with three names, 3 reads names_[2], while 0 and 4 give "".
    if (TaskIdx < 1 || TaskIdx > Count()) return "";
    return names_[static_cast<std::size_t>(TaskIdx - 1)];
}

bool CTavoTaskScheduler::GetTaskInformation(const std::string& TaskName, std::string& Description,
                                            std::string& Status, std::string& NextRunTime,
                                            std::string& LastRunTime, std::string& LastRunResult,
                                            std::string& Schedule) {
    if (NoHandle()) return false;
    // The library fills locals, and the caller's strings are assigned only after success, which
    // keeps them unchanged on failure.
    std::string d, s, n, l, r, sc;
    if (library_->GetTaskInformation(handle_, TaskName, d, s, n, l, r, sc) != win::TaskOk)
        return false;
    Description = BufferText(d, InfoLength);
    Status = BufferText(s, InfoLength);
    NextRunTime = BufferText(n, InfoLength);
    LastRunTime = BufferText(l, InfoLength);
    LastRunResult = BufferText(r, InfoLength);
    Schedule = BufferText(sc, ScheduleLength);
    return true;
}

bool CTavoTaskScheduler::SetMachineName(const std::string& MachineName, const std::string& Prefix,
                                        bool ForceServiceToStart) {
    // The old connection is closed before the new one is tried. If opening fails, handle_ becomes
    // 0 and later operations stop at NoHandle instead of using the closed handle. The name list is
    // not touched here; call RefreshTaskList to read the new machine's names.
    if (handle_ != 0) library_->CloseConnection(handle_);
    handle_ = library_->OpenConnection(MachineName, Prefix, ForceServiceToStart ? 1 : 0);
    if (handle_ == 0) SetErrorFromResult("SetMachineName", 0);
    return handle_ != 0;
}

bool CTavoTaskScheduler::RefreshTaskList() {
    names_.clear();
    if (NoHandle()) return false;
    if (!Result("RefreshTaskList", library_->ListTavoTasks_Open(handle_))) return false;
    for (;;) {
        // Each round starts with a new buffer of NameLength blanks, so nothing of a longer
        // previous name can remain in it.
        std::string name(NameLength, ' ');
        if (library_->ListTavoTasks_NextTask(handle_, name, NameLength) != win::TaskOk) break;
        names_.push_back(BufferText(name, NameLength));
    }
    // Ends the enumeration begun by ListTavoTasks_Open; the library has a separate result code for
    // a list that is already open.
    library_->ListTavoTasks_Close(handle_);
    return true;
}

bool CTavoTaskScheduler::EditTask(const std::string& TaskName) {
    // The short circuit keeps a handle of 0 away from the library. Result runs directly after the
    // library call, so the reason it fetches belongs to that call. AddTask, RemoveTask and RunTask
    // follow the same pattern.
    return !NoHandle() && Result("EditTask", library_->EditTask(handle_, 0, TaskName));
}

bool CTavoTaskScheduler::AddTask(const std::string& TaskName, const std::string& AppName,
                                 const std::string& Parameters,
                                 const std::string& WorkingDirectory, const std::string& UID,
                                 const std::string& PWD) {
    return !NoHandle() &&
           Result("AddTask", library_->AddTask(handle_, TaskName, AppName, Parameters,
                                               WorkingDirectory, UID, PWD));
}

bool CTavoTaskScheduler::RemoveTask(const std::string& TaskName) {
    return !NoHandle() && Result("RemoveTask", library_->RemoveTask(handle_, TaskName));
}

bool CTavoTaskScheduler::RunTask(const std::string& TaskName) {
    return !NoHandle() && Result("RunTask", library_->RunTask(handle_, TaskName));
}

}  // namespace tavo
