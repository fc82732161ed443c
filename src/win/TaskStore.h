#pragma once

#include <string>
#include <vector>

#include "win/Registry.h"
#include "win/TaskScheduler.h"

/// The scheduled tasks of the account: one key per task under
/// `SOFTWARE\TAVO\Admin\Scheduled Tasks` of the user hive, named by the
/// task's stored name (the connection's prefix and the task's name).
namespace tavo::win::TaskStore {

inline constexpr const char* TasksKey = "SOFTWARE\\TAVO\\Admin\\Scheduled Tasks";
inline constexpr const char* SchedulerKey = "SOFTWARE\\TAVO\\Admin\\Scheduler";
inline constexpr const char* DidNotFinish = "Did not finish";

std::string TaskKey(const std::string& storedName);

/// The record of a task from its key's values; `name` is the stored name.
ScheduledTask FromValues(const std::string& storedName, const std::vector<RegData>& values);

/// Writes the task's definition values (not the run values).
long WriteDefinition(Registry::Batch& batch, const std::string& storedName,
                     const ScheduledTask& task);

/// Every task of the store, read in one transaction; each `name` is the
/// stored name.
long ReadAll(std::vector<ScheduledTask>& tasks);

/// The start time of a live process as /proc gives it (clock ticks since
/// boot); "" when there is no such process.
std::string ProcessStartTime(long pid);

/// True while the runner recorded for the task is alive: its pid is a live
/// process whose start time is the recorded one.
bool IsRunning(const ScheduledTask& task);

/// `text` cut to at most `limit` characters (UTF-8 sequences kept whole).
std::string CutText(const std::string& text, std::size_t limit);

}  // namespace tavo::win::TaskStore
