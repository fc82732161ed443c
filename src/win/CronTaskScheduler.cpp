/*
 * Schedules tasks by keeping their definitions in the registry-like TaskStore and mirroring the
 * enabled ones as lines of a marked block in the account's crontab. The store is the source:
 * RegenerateBlock rebuilds the whole block from it, ReplaceBlock swaps it into the table, and
 * InstallCrontab hands the result to the crontab program. Callers open a connection first and pass
 * its handle to the other task calls; its prefix goes before each task name in the store. Listing
 * and information calls read a snapshot kept per connection, while edits, removals and runs read
 * the store afresh. Editing and removing hold CrontabLock around the rewrite, and failures leave
 * their text in reason_.
 */
#include "win/CronTaskScheduler.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/Host.h"
#include "win/CronSchedule.h"
#include "win/Process.h"
#include "win/Process_p.h"
#include "win/Registry.h"
#include "win/TaskStore.h"

namespace tavo::win {
namespace {

// Length limits GetTaskInformation hands to TaskStore::CutText: InfoLimit for the comment and the
// last result, ScheduleLimit for the schedule text.
constexpr std::size_t InfoLimit = 127;
constexpr std::size_t ScheduleLimit = 1023;
constexpr const char* LineBreakRefused = "A path that holds a line break cannot go into the crontab.";

// A value that is missing, unreadable or empty gives the fallback, so clearing a setting has the
// same effect as never having made it.
std::string MachineValue(const char* name, const std::string& fallback) {
    RegData data;
    if (Registry::QueryValue(Hive::LocalMachine, TaskStore::SchedulerKey, name, data) == RegOk &&
        !data.text.empty())
        return data.text;
    return fallback;
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char holds for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The size test comes first so that a text shorter than the prefix is no match; an empty prefix
// matches every text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

/// A random 32-digit hexadecimal token.
std::string NewTaskId() {
    unsigned char bytes[16] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
        else if (errno != EINTR) break;
    }
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // The high half of the byte comes first, so 0xA7 adds "a7". Sixteen bytes give 32 digits,
        // all of which pass the hexadecimal test RegenerateBlock makes before it writes an id into
        // a line.
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

// Looks up the effective user, and gives "" when the user database has no entry for it. AddTask
// then refuses any user id that is not empty.
std::string AccountName() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_name ? pw->pw_name : "";
}

/// Why a name cannot be a task's name; "" when it can.
std::string NameProblem(const std::string& name) {
    if (name.empty()) return "A task needs a name.";
    if (name.size() > 255) return "A task name has at most 255 characters.";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // The control character test must stay ahead of strchr: strchr also finds the terminating
        // zero of its list, so a zero byte would count as found there too.
        if (u < 0x20 || u == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr)
            return "A task name cannot hold a control character or any of \\ / : * ? \" < > |.";
    }
    return "";
}

/// "YYYY-MM-DD HH:MM:SS" as the short date of the regional settings and a
/// 24-hour time; "Never" for no time.
std::string DisplayTime(const std::string& iso) {
    vb::Date d;
    // An empty time and one that does not parse are shown alike, so a damaged time in the store
    // reads as "Never" rather than as an error.
    if (iso.empty() || !vb::ParseIsoDateTime(iso, d)) return "Never";
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", vb::Hour(d), vb::Minute(d));
    return host::FormatDateForDisplay(d) + " " + time;
}

/// Whether two schedules are the same, however each is written.
bool SameSchedule(const std::string& a, const std::string& b) {
    // Equal texts are the same even when neither parses. Otherwise both must parse, and their
    // joined fields are compared, so "0  2 * * *" equals "0 2 * * *"; a text that does not parse
    // differs from every other text.
    if (a == b) return true;
    CronSchedule pa, pb;
    std::string error;
    return CronSchedule::Parse(a, pa, error) && CronSchedule::Parse(b, pb, error) &&
           pa.Expression() == pb.Expression();
}

/// `stored` with the definition values that `edited` changed from `read`.
ScheduledTask WithChanges(const ScheduledTask& stored, const ScheduledTask& read,
                          const ScheduledTask& edited) {
    // Starting from the stored task keeps what another program changed meanwhile. If the user
    // edits only the comment while another program sets a new schedule, the result has both; if
    // both changed the same value, the user's wins. Name, task id and run results always stay as
    // stored.
    ScheduledTask task = stored;
    if (edited.application != read.application) task.application = edited.application;
    if (edited.parameters != read.parameters) task.parameters = edited.parameters;
    if (edited.workingDirectory != read.workingDirectory)
        task.workingDirectory = edited.workingDirectory;
    if (edited.comment != read.comment) task.comment = edited.comment;
    // Compared as schedules and not as text, because EditTask has already rewritten the edited one
    // with single blanks. A plain comparison would take that for a change and overwrite a schedule
    // stored meanwhile.
    if (!SameSchedule(edited.schedule, read.schedule)) task.schedule = edited.schedule;
    if (edited.enabled != read.enabled) task.enabled = edited.enabled;
    return task;
}

/// Holds the exclusive lock on the crontab of this account while it lives.
class CrontabLock {
  public:
    // Waits without a time limit until the lock is free. Failure does not throw: Held() is false
    // and Reason() tells why, so callers must test Held() before they touch the crontab. The lock
    // belongs to this one opening of the file, so a second CrontabLock made on the same thread
    // while the first lives would wait forever.
    CrontabLock() {
        int error = 0;
        const auto dir = Registry::UserDir();
        if (!Registry::MakePrivateFolder(dir, error)) {
            reason_ = "Cannot make the folder " + dir.string() + ": " + std::strerror(error);
            return;
        }
        const auto file = dir / "crontab.lock";
        // O_CLOEXEC keeps the descriptor out of the programs started while the lock is held. An
        // inherited copy would keep the lock alive after the destructor has closed this one.
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            reason_ = "Cannot open " + file.string() + ": " + std::strerror(errno);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                // The text is made before the close, which may change errno.
                reason_ = "Cannot lock " + file.string() + ": " + std::strerror(errno);
                ::close(fd_);
                // Makes Held() false and keeps the destructor from closing the same number again,
                // which might by then belong to another file.
                fd_ = -1;
                return;
            }
        }
    }
    ~CrontabLock() {
        // Closing the descriptor releases the lock. The file itself stays, so that later holders
        // lock the same one.
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time and end the lock early.
    CrontabLock(const CrontabLock&) = delete;
    CrontabLock& operator=(const CrontabLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    const std::string& Reason() const { return reason_; }

  private:
    int fd_ = -1;
    std::string reason_;
};

/// The line without the blanks, tabs and carriage returns at its end.
std::string_view WithoutTrailingBlanks(std::string_view line) {
    // Lets a marker line still count after an editor has added blanks or a Windows line end.
    // Blanks before the marker are not removed, so an indented marker is not recognised.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

/// The schedules of the block's lines by task id.
std::map<std::string, std::string> BlockLines(const std::string& crontab) {
    // Lines outside the markers are ignored. Inside, "0  2 * * 1 '/opt/run' --task ab12
    // --config-dir '/x'" gives the entry ab12 with "0 2 * * 1".
    std::map<std::string, std::string> lines;
    std::istringstream in(crontab);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (WithoutTrailingBlanks(line) == CronTaskScheduler::BeginMarker) {
            inside = true;
        } else if (WithoutTrailingBlanks(line) == CronTaskScheduler::EndMarker) {
            inside = false;
        } else if (inside) {
            std::istringstream words(line);
            std::string schedule;
            std::string w;
            // Joins the first five words with single blanks, the form CronSchedule::Expression()
            // has, so that GetTaskInformation can compare the two as plain text.
            for (int i = 0; i < 5 && words >> w; ++i) schedule += (i ? " " : "") + w;
            const std::size_t task = line.find(" --task ");
            if (task == std::string::npos) continue;
            // The 8 is the length of " --task " with both its blanks; the id runs from there to
            // the next blank.
            std::istringstream rest(line.substr(task + 8));
            std::string id;
            rest >> id;
            lines[id] = schedule;
        }
    }
    return lines;
}

}  // namespace

CronTaskScheduler::CronTaskScheduler(ServiceStarter starter, ITaskEditor* editor)
    : starter_(std::move(starter)), editor_(editor) {}

std::filesystem::path CronTaskScheduler::RunnerPath() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link to the running program the bare name is left. RunnerProblem refuses
    // that for a schedule because it is not absolute, while RunTask looks it up in the search
    // path.
    const std::string fallback = ec ? "tavo-taskrun" : (self.parent_path() / "tavo-taskrun").string();
    return MachineValue("TaskRunner", fallback);
}

// The checks go from form to file: line break, absolute path, existence, then a regular file this
// account may execute. EditTask calls this before it stores an enabled task with a schedule.
std::string CronTaskScheduler::RunnerProblem(const std::filesystem::path& runner) {
    const std::string shown = "The task runner " + runner.string();
    const std::string unscheduled = "; the task is not scheduled.";
    if (runner.string().find_first_of("\r\n") != std::string::npos)
        return LineBreakRefused;
    if (!runner.is_absolute()) return shown + " is not an absolute path" + unscheduled;
    struct stat st {};
    if (::stat(runner.c_str(), &st) != 0)
        return shown + " cannot be used: " + std::strerror(errno) + unscheduled;
    // The regular file test is needed beside access, because a folder usually has execute
    // permission too.
    if (!S_ISREG(st.st_mode) || ::access(runner.c_str(), X_OK) != 0)
        return shown + " is not an executable program" + unscheduled;
    return "";
}

bool CronTaskScheduler::DaemonRunning() {
    std::ifstream in(MachineValue("CronPidFile", "/run/crond.pid"));
    long pid = 0;
    // Zero and negative ids are refused because kill would take them for process groups instead of
    // one process.
    if (!(in >> pid) || pid <= 0) return false;
    // Signal 0 sends nothing and only tests whether the process exists. EPERM also means it
    // exists, under another account, which is usual for a cron daemon run by root.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Quotes for two readers, cron first and the shell after it. Line breaks are not handled, since a
// crontab entry cannot hold them; callers must refuse them beforehand, as RegenerateBlock does.
std::string CronTaskScheduler::QuoteForCron(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped
        // quote added and the quoting opened again: it's becomes 'it'\''s'.
        if (c == '\'') quoted += "'\\''";
        else if (c == '%') quoted += "\\%";
        else quoted += c;
    }
    return quoted + "'";
}

// Works on text only and writes nothing. For the lines A, BEGIN, x, END, B it keeps A and B and
// puts the new block between them. Without markers the block goes to the end, and an empty block
// removes the markers too. A non-empty block must end with a line feed, or the END marker would
// join its last line.
bool CronTaskScheduler::ReplaceBlock(const std::string& crontab, const std::string& block,
                                     std::string& updated, std::string& reason) {
    // Lines as [begin, next) byte ranges, next past the line feed.
    struct Line {
        std::size_t begin, next;
    };
    std::vector<Line> lines;
    for (std::size_t pos = 0; pos < crontab.size();) {
        const std::size_t end = crontab.find('\n', pos);
        // A last line without a line feed ends at the end of the text; otherwise the line feed
        // belongs to the line, so the ranges cover the table without gaps.
        const std::size_t next = end == std::string::npos ? crontab.size() : end + 1;
        lines.push_back({pos, next});
        pos = next;
    }
    std::vector<std::size_t> begins, ends;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view text(crontab.data() + lines[i].begin, lines[i].next - lines[i].begin);
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        text = WithoutTrailingBlanks(text);
        if (text == BeginMarker) begins.push_back(i);
        if (text == EndMarker) ends.push_back(i);
    }
    const auto lineNumbers = [](const std::vector<std::size_t>& found) {
        std::string list;
        // Turns positions counted from 0 into line numbers counted from 1, as editors show them: 0
        // and 4 give "1, 5".
        for (std::size_t i : found) list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
        return list;
    };
    const std::string leaveAlone =
        " The crontab is left as it is; correct its marker lines with 'crontab -e'.";
    // With doubled, lone or reversed markers it is unclear which lines belong to the block, and
    // replacing a range could delete the user's own entries. Each such table is refused with a
    // reason. Past the three tests there are either no markers or one pair in order.
    if (begins.size() > 1 || ends.size() > 1) {
        reason = "The crontab holds the TAVO task block more than once (BEGIN marker on line " +
                 lineNumbers(begins) + ", END marker on line " + lineNumbers(ends) + ")." +
                 leaveAlone;
        return false;
    }
    if (begins.size() != ends.size()) {
        reason = begins.empty()
                     ? "The crontab holds the END marker of the TAVO task block on line " +
                           lineNumbers(ends) + " without its BEGIN marker."
                     : "The crontab holds the BEGIN marker of the TAVO task block on line " +
                           lineNumbers(begins) + " without its END marker.";
        reason += leaveAlone;
        return false;
    }
    if (!begins.empty() && ends.front() < begins.front()) {
        reason = "The crontab holds the END marker of the TAVO task block on line " +
                 lineNumbers(ends) + ", before its BEGIN marker on line " + lineNumbers(begins) +
                 "." + leaveAlone;
        return false;
    }
    std::string before = crontab;
    std::string after;
    if (!begins.empty()) {
        before = crontab.substr(0, lines[begins.front()].begin);
        after = crontab.substr(lines[ends.front()].next);
    }
    // Without this line feed the BEGIN marker would be joined to the user's last entry, spoiling
    // the entry and hiding the marker from the next search.
    if (!before.empty() && before.back() != '\n') before += '\n';
    updated = before;
    if (!block.empty()) updated += std::string(BeginMarker) + "\n" + block + EndMarker + "\n";
    updated += after;
    return true;
}

// Sets the reason and hands the code back, so a failure can be written as one return statement.
// Success does not clear an earlier reason, so the text has meaning only after a failing code.
long CronTaskScheduler::Fail(long code, std::string reason) {
    reason_ = std::move(reason);
    return code;
}

// Gives a pointer into connections_, which must not be used once CloseConnection has erased that
// handle. On null the reason is already set, and callers just return TaskFailed.
CronTaskScheduler::Connection* CronTaskScheduler::Find(long handle) {
    auto it = connections_.find(handle);
    if (it == connections_.end()) {
        reason_ = "No connection has the handle " + std::to_string(handle) + ".";
        return nullptr;
    }
    return &it->second;
}

long CronTaskScheduler::OpenConnection(const std::string& machine, const std::string& prefix,
                                       long startService) {
    if (!Registry::IsLocalMachine(machine)) {
        reason_ = "Remote task scheduling is not supported.";
        return 0;
    }
    // The outcome of the start is not looked at: the connection opens either way, and
    // GetTaskInformation shows whether the daemon runs.
    if (startService != 0 && starter_ && !DaemonRunning())
        starter_(MachineValue("CronServiceName", "cron"));
    const long handle = nextHandle_++;
    connections_[handle].prefix = prefix;
    return handle;
}

long CronTaskScheduler::CloseConnection(long handle) {
    return connections_.erase(handle) ? TaskOk : Fail(TaskFailed, "No connection has the handle " +
                                                                      std::to_string(handle) + ".");
}

long CronTaskScheduler::ReadCrontab(std::string& text) {
    std::string err;
    int exitCode = 0;
    const int rc = Process::Run({"crontab", "-l"}, text, err, exitCode);
    if (rc == ENOENT)
        return Fail(TaskServiceNotStarted, "The crontab program is not installed (Debian package cron).");
    if (rc != 0) return Fail(TaskFailed, std::string("crontab -l: ") + std::strerror(rc));
    if (exitCode != 0) {
        // The crontab program also exits with an error when the account has no table yet. That is
        // the normal state before the first task, so it counts as an empty table.
        if (err.find("no crontab for") != std::string::npos) {
            text.clear();
            return TaskOk;
        }
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        return Fail(TaskFailed, "crontab -l: " + err);
    }
    return TaskOk;
}

std::filesystem::path CronTaskScheduler::CopyFolder() {
    return Registry::UserDir() / "crontab-copies";
}

// Callers must hold the CrontabLock, because every file found in the copy folder is deleted at the
// start. The given text replaces the account's whole table, so it must include the user's own
// lines.
long CronTaskScheduler::InstallCrontab(const std::string& text) {
    // The copy handed to crontab lives in a folder only this account can
    // enter. A copy that a killed save left there is removed first: every
    // save runs under the crontab lock, so no other save is using it.
    const std::filesystem::path folder = CopyFolder();
    int error = 0;
    if (!Registry::MakePrivateFolder(folder, error))
        return Fail(TaskFailed, "Cannot make the folder " + folder.string() + ": " +
                                    std::strerror(error));
    struct stat st {};
    // lstat does not follow a symbolic link, so a link put in the folder's place fails the S_ISDIR
    // test instead of leading the deletion below to another folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        ::chmod(folder.c_str(), 0700) != 0)
        return Fail(TaskFailed, "The folder " + folder.string() +
                                    " is not a private folder of this account.");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code removeError;
        // Failures to remove are ignored: mkstemp picks a name not in use, so a leftover does not
        // stand in the way.
        std::filesystem::remove_all(entry.path(), removeError);
    }
    // mkstemp writes the chosen name over the X characters in this string, which is why it is not
    // const.
    std::string file = (folder / "crontab.XXXXXX").string();
    const int fd = ::mkstemp(file.data());  // mode 0600
    if (fd < 0) return Fail(TaskFailed, "Cannot write " + file + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        // One write may take only part of the text, so the loop goes on from the count already
        // written and repeats a call that a signal interrupted.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Kept before close and unlink, either of which may change errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(file.c_str());
            return Fail(TaskFailed, "Cannot write " + file + ": " + why);
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    std::string out;
    std::string err;
    int exitCode = 0;
    const int rc = Process::Run({"crontab", file}, out, err, exitCode);
    ::unlink(file.c_str());
    if (rc == ENOENT)
        return Fail(TaskServiceNotStarted, "The crontab program is not installed (Debian package cron).");
    if (rc != 0) return Fail(TaskFailed, std::string("crontab: ") + std::strerror(rc));
    if (exitCode != 0) {
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        return Fail(TaskFailed, "crontab refused the new table: " + err);
    }
    return TaskOk;
}

// Rebuilds the block from all stored tasks rather than changing one line, so lines lost or altered
// by hand are put right as well. Callers hold the CrontabLock and store their change first. skipId
// leaves out a task that is still stored but about to be removed; "" leaves out none. Failures
// come back as failCode, except TaskServiceNotStarted, which is passed on.
long CronTaskScheduler::RegenerateBlock(const std::string& skipId, long failCode) {
    std::vector<ScheduledTask> tasks;
    if (TaskStore::ReadAll(tasks) != RegOk)
        return Fail(failCode, "The task store cannot be read: " + Registry::LastFailureReason());
    const std::string runner = RunnerPath().string();
    const std::string configDir = Registry::UserDir().string();
    // A line break in either path would split the entry in two, and cron would read the second
    // half as an entry of its own.
    if (runner.find_first_of("\r\n") != std::string::npos ||
        configDir.find_first_of("\r\n") != std::string::npos)
        return Fail(failCode, LineBreakRefused);
    // With the pieces below, a line reads: 0 2 * * * '/opt/run' --task ab12 --config-dir '/x'.
    // BlockLines finds the id by the same " --task " text, so the two must change together.
    const std::string tail = " " + QuoteForCron(runner) + " --task ";
    const std::string config = " --config-dir " + QuoteForCron(configDir) + "\n";
    std::string block;
    for (const ScheduledTask& t : tasks) {
        if (!t.enabled || t.schedule.empty() || t.taskId == skipId) continue;
        CronSchedule parsed;
        std::string error;
        // One stored schedule that does not parse leaves out only its own task; the others still
        // get their lines.
        if (!CronSchedule::Parse(t.schedule, parsed, error)) continue;
        // The id goes into the command without quotes, so anything but hexadecimal digits, such as
        // a blank or a semicolon, could change what the shell runs. An empty id is refused too.
        bool hex = !t.taskId.empty();
        for (char c : t.taskId) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (!hex) continue;
        block += parsed.Expression() + tail + t.taskId + config;
    }
    std::string crontab;
    // ReadCrontab has already set the reason, so only the code is chosen here.
    if (long rc = ReadCrontab(crontab); rc != TaskOk) return rc == TaskServiceNotStarted ? rc : failCode;
    std::string updated, reason;
    if (!ReplaceBlock(crontab, block, updated, reason)) return Fail(failCode, reason);
    // An unchanged table is not installed again, as after an edit that touched only the comment.
    if (updated == crontab) return TaskOk;
    if (long rc = InstallCrontab(updated); rc != TaskOk) return rc == TaskServiceNotStarted ? rc : failCode;
    return TaskOk;
}

void CronTaskScheduler::Changed() {
    // Clears the flag on every connection, not just the one that made the change, since all of
    // them show the same store. The old tasks stay in place, and ListTavoTasks_NextTask does not
    // look at the flag.
    for (auto& [handle, c] : connections_) c.haveSnapshot = false;
}

// Fills a local Snapshot and moves it in at the end, so a failed read leaves the connection's
// earlier one whole.
long CronTaskScheduler::TakeSnapshot(Connection& c) {
    std::vector<ScheduledTask> all;
    if (TaskStore::ReadAll(all) != RegOk)
        return Fail(TaskFailed, "The task store cannot be read: " + Registry::LastFailureReason());
    std::string crontab;
    if (long rc = ReadCrontab(crontab); rc != TaskOk) return rc;
    Snapshot s;
    for (ScheduledTask& t : all) {
        if (!StartsWithNoCase(t.name, c.prefix)) continue;
        // Callers see names without the prefix: with the prefix "app_", a stored "App_Backup" is
        // listed as "Backup". The cut goes by length, because the match ignores case.
        t.name = t.name.substr(c.prefix.size());
        s.tasks.push_back(std::move(t));
    }
    s.lines = BlockLines(crontab);
    s.daemonRunning = DaemonRunning();
    c.snapshot = std::move(s);
    c.haveSnapshot = true;
    return TaskOk;
}

long CronTaskScheduler::ListTavoTasks_Open(long handle) {
    Connection* c = Find(handle);
    if (c == nullptr) return TaskFailed;
    if (c->listing) return Fail(TaskListOpen, "");
    // Taken anew even when a current snapshot exists, so each listing also shows what other
    // programs changed. The listing flag is set only afterwards, and a failure leaves the list
    // closed.
    if (long rc = TakeSnapshot(*c); rc != TaskOk) return rc;
    c->listing = true;
    c->next = 0;
    return TaskOk;
}

long CronTaskScheduler::ListTavoTasks_NextTask(long handle, std::string& name, long length) {
    Connection* c = Find(handle);
    if (c == nullptr) return TaskFailed;
    if (!c->listing) return Fail(TaskListNotOpen, "");
    // Reaching the end does not close the list; ListTavoTasks_Close must still be called before
    // the next open.
    if (c->next >= c->snapshot.tasks.size()) return Fail(TaskListAtEnd, "");
    name = TaskStore::CutText(c->snapshot.tasks[c->next++].name,
                              length > 0 ? static_cast<std::size_t>(length) : 0);
    return TaskOk;
}

long CronTaskScheduler::ListTavoTasks_Close(long handle) {
    Connection* c = Find(handle);
    if (c == nullptr) return TaskFailed;
    if (!c->listing) return Fail(TaskListNotOpen, "");
    // The snapshot stays, and GetTaskInformation goes on using it until a change clears its flag.
    c->listing = false;
    return TaskOk;
}

long CronTaskScheduler::GetTaskInformation(long handle, const std::string& taskName,
                                           std::string& description, std::string& status,
                                           std::string& nextRunTime, std::string& lastRunTime,
                                           std::string& lastRunResult, std::string& schedule) {
    Connection* c = Find(handle);
    if (c == nullptr) return TaskFailed;
    // An existing snapshot is used again, so asking for each listed task does not run crontab each
    // time. What another program changes shows only after a new listing or a change made through
    // this object.
    if (!c->haveSnapshot) {
        if (long rc = TakeSnapshot(*c); rc != TaskOk) return rc;
    }
    const Snapshot& s = c->snapshot;
    const ScheduledTask* task = nullptr;
    for (const ScheduledTask& t : s.tasks) {
        if (Registry::SameName(t.name, taskName)) task = &t;
    }
    if (task == nullptr) return Fail(TaskNotFound, "There is no task named '" + taskName + "'.");

    CronSchedule parsed;
    std::string error;
    const bool hasSchedule =
        !task->schedule.empty() && CronSchedule::Parse(task->schedule, parsed, error);
    auto line = s.lines.find(task->taskId);
    // The line in the crontab must carry the stored schedule. A task stored as "0 2 * * *" whose
    // line was edited by hand to "0 3 * * *" counts as not scheduled, because cron would not run
    // it at the stored time.
    const bool scheduled =
        hasSchedule && line != s.lines.end() && line->second == parsed.Expression();
    std::string state;
    // The order decides what is shown: a running task reads "Running" even if it is disabled, and
    // a disabled one reads "Disabled" whether or not it has a line.
    if (TaskStore::IsRunning(*task)) state = "Running";
    else if (!task->enabled) state = "Disabled";
    else if (!scheduled) state = "Not scheduled";
    else state = s.daemonRunning ? "Ready" : "Ready (scheduler service not running)";

    std::string next = "Never";
    vb::Date when;
    if (task->enabled && scheduled && parsed.NextRun(host::Now(), when))
        next = DisplayTime(vb::ToIsoDateTime(when));

    // The results are assigned only here, after the last failing return, so a failed call leaves
    // the caller's strings as they were.
    description = TaskStore::CutText(task->comment, InfoLimit);
    status = state;
    nextRunTime = next;
    lastRunTime = DisplayTime(task->lastRunTime);
    lastRunResult = TaskStore::CutText(task->lastRunResult, InfoLimit);
    schedule = TaskStore::CutText(hasSchedule ? parsed.Text() : std::string("Not scheduled"),
                                  ScheduleLimit);
    return TaskOk;
}

// Reads the store and not the snapshot, so that edits, removals and runs act on the current task.
// The task comes back with its full stored name, prefix included.
long CronTaskScheduler::FindTask(const Connection& c, const std::string& name,
                                 ScheduledTask& task) {
    std::vector<ScheduledTask> all;
    if (TaskStore::ReadAll(all) != RegOk)
        return Fail(TaskFailed, "The task store cannot be read: " + Registry::LastFailureReason());
    for (ScheduledTask& t : all) {
        if (Registry::SameName(t.name, c.prefix + name)) {
            task = std::move(t);
            return TaskOk;
        }
    }
    return Fail(TaskNotFound, "There is no task named '" + name + "'.");
}

long CronTaskScheduler::AddTask(long handle, const std::string& taskName,
                                const std::string& application, const std::string& parameters,
                                const std::string& workingDirectory, const std::string& uid,
                                const std::string& pwd) {
    Connection* c = Find(handle);
    if (c == nullptr) return TaskFailed;
    // The name is tested alone and again with its prefix. The first test catches an empty name,
    // which a prefix would hide; the second catches one that only the prefix makes too long, as 5
    // + 252 = 257 characters.
    if (std::string problem = NameProblem(taskName); !problem.empty())
        return Fail(TaskCannotAdd, problem);
    // Cron runs an account's table as that account, so another user cannot be honoured; the
    // account's own name is accepted because it changes nothing.
    if (!pwd.empty() || (!uid.empty() && uid != AccountName()))
        return Fail(TaskCannotAdd,
                    "Tasks run as the account that schedules them; no user id or password is stored.");
    const std::string stored = c->prefix + taskName;
    if (std::string problem = NameProblem(stored); !problem.empty())
        return Fail(TaskCannotAdd, problem);
    ScheduledTask task;
    task.taskId = NewTaskId();
    task.application = application;
    task.parameters = parameters;
    task.workingDirectory = workingDirectory;
    bool exists = false;
    // The search for the name and the write share one transaction, so that two programs adding the
    // same name do not both find it free. The exists flag tells a taken name from a real store
    // failure. No schedule is set here, so the crontab needs no change.
    const long rc = Registry::Transact(Hive::CurrentUser, [&](Registry::Batch& batch) -> long {
        std::vector<std::string> names;
        if (batch.EnumKeys(TaskStore::TasksKey, names) == RegOk) {
            for (const auto& n : names) exists = exists || Registry::SameName(n, stored);
        }
        if (exists) return RegAccessDenied;
        return TaskStore::WriteDefinition(batch, stored, task);
    });
    if (exists) return Fail(TaskCannotAdd, "A task of that name exists.");
    if (rc != RegOk)
        return Fail(TaskCannotAdd, "The task cannot be stored: " + Registry::LastFailureReason());
    Changed();
    return TaskOk;
}

long CronTaskScheduler::EditTask(long handle, long /*reserved*/, const std::string& taskName) {
    Connection* c = Find(handle);
    if (c == nullptr) return TaskFailed;
    ScheduledTask previous;
    if (long rc = FindTask(*c, taskName, previous); rc != TaskOk) return rc;
    if (editor_ == nullptr)
        return Fail(TaskCannotEdit, "No task editor is available in this program.");
    ScheduledTask edited = previous;
    edited.name = previous.name.substr(c->prefix.size());
    // False from the editor ends the call as a success with nothing stored.
    if (!editor_->EditScheduledTask(edited)) return TaskOk;
    if (!edited.schedule.empty()) {
        CronSchedule parsed;
        std::string error;
        if (!CronSchedule::Parse(edited.schedule, parsed, error))
            return Fail(TaskCannotEdit, "Schedule: " + error);
        // Stored with single blanks between the fields, the same form the crontab line gets.
        edited.schedule = parsed.Expression();
    }
    if (edited.application.empty())
        return Fail(TaskCannotEdit, "Application: a task needs a program to run.");

    // Taken only after the editor has closed; otherwise a dialog left open would block every other
    // program that wants to change the crontab.
    CrontabLock lock;
    if (!lock.Held()) return Fail(TaskCannotEdit, lock.Reason());
    // Another program of this account may have changed or removed the task
    // while the editor was open: the edit goes onto the task as stored now,
    // and a task removed meanwhile (also one another task of its name has
    // replaced) is not made again.
    ScheduledTask current;
    const long found = FindTask(*c, taskName, current);
    // The id and not the name tells whether it is still the same task, since a task removed and
    // added again under its name gets a new id.
    if (found == TaskNotFound || (found == TaskOk && current.taskId != previous.taskId))
        return Fail(TaskNotFound, "The task '" + edited.name + "' no longer exists.");
    if (found != TaskOk) return found;
    const ScheduledTask changed = WithChanges(current, previous, edited);
    // A line that cron cannot start is never written: the runner it would
    // name must be there to run.
    if (changed.enabled && !changed.schedule.empty()) {
        if (std::string problem = RunnerProblem(RunnerPath()); !problem.empty())
            return Fail(TaskCannotEdit, problem);
    }
    auto write = [&](const ScheduledTask& t) {
        return Registry::Transact(Hive::CurrentUser, [&](Registry::Batch& batch) {
            // Written under the stored name, so a name changed in the editor has no effect.
            return TaskStore::WriteDefinition(batch, current.name, t);
        });
    };
    // The store is written before the crontab because RegenerateBlock takes the lines from the
    // store.
    if (write(changed) != RegOk)
        return Fail(TaskCannotEdit, "The task cannot be stored: " + Registry::LastFailureReason());
    Changed();
    if (long rc = RegenerateBlock("", TaskCannotEdit); rc != TaskOk) {
        const std::string reason = reason_;
        // Puts the definition from before the edit back, so the store does not hold a schedule
        // that the crontab never received.
        write(current);
        return Fail(rc, reason);
    }
    return TaskOk;
}

long CronTaskScheduler::RemoveTask(long handle, const std::string& taskName) {
    Connection* c = Find(handle);
    if (c == nullptr) return TaskFailed;
    ScheduledTask task;
    if (long rc = FindTask(*c, taskName, task); rc != TaskOk) return rc;
    CrontabLock lock;
    if (!lock.Held()) return Fail(TaskCannotRemove, lock.Reason());
    // The line goes first: a task without a line is "Not scheduled", a line
    // without its task would start a runner that finds nothing.
    if (long rc = RegenerateBlock(task.taskId, TaskCannotRemove); rc != TaskOk) return rc;
    // Comes before the deletion because the crontab has already changed, even if the deletion then
    // fails.
    Changed();
    if (Registry::DeleteKey(Hive::CurrentUser, TaskStore::TaskKey(task.name)) != RegOk)
        return Fail(TaskCannotRemove, "The task cannot be removed from the store: " +
                                          Registry::LastFailureReason());
    return TaskOk;
}

// Starts the runner at once and does not wait for the task, so TaskOk means only that the runner
// was started. Neither the enabled flag nor the schedule is looked at, so a disabled task can be
// run by hand.
long CronTaskScheduler::RunTask(long handle, const std::string& taskName) {
    Connection* c = Find(handle);
    if (c == nullptr) return TaskFailed;
    ScheduledTask task;
    if (long rc = FindTask(*c, taskName, task); rc != TaskOk) return rc;
    const std::string runner = RunnerPath().string();
    detail::SpawnSetup setup;
    // A session of its own separates the runner from this program's terminal, whose hangup or
    // Ctrl+C would otherwise reach it as well.
    setup.AddFlags(POSIX_SPAWN_SETSID);
    // Descriptor 0 is opened for reading, 1 and 2 for writing, so the runner neither takes this
    // program's input nor writes into its output.
    for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(setup.actions(), fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = setup.Spawn({runner, "--task", task.taskId, "--config-dir",
                                Registry::UserDir().string()},
                               pid, environ, /*searchPath=*/runner.find('/') == std::string::npos);
    if (rc != 0)
        return Fail(TaskCannotRun, "The task runner " + runner + " cannot be started: " +
                                       std::strerror(rc));
    Process::Detach(pid);
    // The next GetTaskInformation then takes a new snapshot instead of showing the state from
    // before the run.
    Changed();
    return TaskOk;
}

}  // namespace tavo::win
