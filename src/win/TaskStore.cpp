/*
 * Converts between the registry values of a task and a ScheduledTask record, and tells whether a
 * recorded run is still alive. Reading goes from the key names through EnumValues to FromValues,
 * while WriteDefinition covers just the values that define a task, so saving a definition leaves
 * the record of a current run alone. Liveness rests on the pair of pid and start time compared
 * with /proc.
 */
#include "win/TaskStore.h"

#include <fstream>
#include <sstream>

namespace tavo::win::TaskStore {

std::string TaskKey(const std::string& storedName) {
    return std::string(TasksKey) + "\\" + storedName;
}

// Values that are absent keep the defaults of ScheduledTask, so a task without an Enabled value
// counts as enabled. Unknown value names are ignored.
ScheduledTask FromValues(const std::string& storedName, const std::vector<RegData>& values) {
    ScheduledTask t;
    t.name = storedName;
    for (const RegData& v : values) {
        auto is = [&](const char* name) { return Registry::SameName(v.name, name); };
        if (is("TaskId")) t.taskId = v.text;
        else if (is("Application")) t.application = v.text;
        else if (is("Parameters")) t.parameters = v.text;
        else if (is("WorkingDirectory")) t.workingDirectory = v.text;
        else if (is("Comment")) t.comment = v.text;
        else if (is("Schedule")) t.schedule = v.text;
        else if (is("Enabled")) t.enabled = v.dword != 0;
        else if (is("LastRunTime")) t.lastRunTime = v.text;
        else if (is("LastRunResult")) t.lastRunResult = v.text;
        else if (is("RunningPid")) t.runningPid = static_cast<long>(v.dword);
        else if (is("RunningStart")) t.runningStart = v.text;
    }
    return t;
}

// Stops at the first value that fails and returns its code, for the caller's transaction to pass
// on.
long WriteDefinition(Registry::Batch& batch, const std::string& storedName,
                     const ScheduledTask& task) {
    const std::string key = TaskKey(storedName);
    const RegData values[] = {
        RegData::String("TaskId", task.taskId),
        RegData::String("Application", task.application),
        RegData::String("Parameters", task.parameters),
        RegData::String("WorkingDirectory", task.workingDirectory),
        RegData::String("Comment", task.comment),
        RegData::String("Schedule", task.schedule),
        RegData::DWord("Enabled", task.enabled ? 1 : 0),
    };
    for (const RegData& v : values) {
        if (long rc = batch.SetValue(key, v); rc != RegOk) return rc;
    }
    return RegOk;
}

long ReadAll(std::vector<ScheduledTask>& tasks) {
    tasks.clear();
    return Registry::Transact(Hive::CurrentUser, [&](Registry::Batch& batch) -> long {
        std::vector<std::string> names;
        long rc = batch.EnumKeys(TasksKey, names);
        // An account without the tasks key simply has no tasks, so this is success with an empty
        // list.
        if (rc == RegFileNotFound) return RegOk;
        if (rc != RegOk) return rc;
        for (const std::string& name : names) {
            std::vector<RegData> values;
            if (long r = batch.EnumValues(TaskKey(name), values); r != RegOk) return r;
            tasks.push_back(FromValues(name, values));
        }
        return RegOk;
    });
}

std::string ProcessStartTime(long pid) {
    if (pid <= 0) return "";
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may itself hold blanks and parentheses, as in "42 (a) b) S 1", so the last
    // parenthesis is the one that ends it.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return "";
    // After the command's closing parenthesis: field 3 (state) onwards; the
    // start time is field 22.
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // Counting starts at 3 because the first word after the parenthesis is field 3; a line that
    // ends early falls through to the empty result.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) return field;
    }
    return "";
}

// A pid can be reused by another process, hence the comparison of start times. The test for an
// empty start is needed because ProcessStartTime gives "" for a process that is gone, and two
// empty texts would match.
bool IsRunning(const ScheduledTask& task) {
    if (task.runningPid <= 0 || task.runningStart.empty()) return false;
    return ProcessStartTime(task.runningPid) == task.runningStart;
}

std::string CutText(const std::string& text, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With limit 2, "aéb"
        // (four bytes) is cut at byte 3, before the b, and gives "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == limit) return text.substr(0, i);
        ++chars;
    }
    return text;
}

}  // namespace tavo::win::TaskStore
