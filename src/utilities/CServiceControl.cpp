/*
 * Inspects and controls a systemd service by running systemctl and parsing the name=value lines it
 * prints. Open is the common gate: it rejects another machine, an empty name and an unknown unit,
 * and fetches the properties asked for. RefreshServiceStatus turns them into the cached fields.
 * ServiceStart and ServiceStop queue a job through Request, then poll in WaitWhile until the state
 * is no longer pending. The steps share lastError_, which is cleared before Open, so that after a
 * wait an empty text means no step has explained the outcome yet.
 */
#include "utilities/CServiceControl.h"

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "host/Host.h"
#include "utilities/CSysMessage.h"
#include "vb/Strings.h"
#include "win/Process.h"
#include "win/Registry.h"

namespace tavo {
namespace {

using Properties = std::map<std::string, std::string>;

constexpr long ErrServiceDoesNotExist = 1060;
constexpr long ErrMachineUnavailable = 1722;

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

/// A line without its CR and without blanks at either end.
std::string Trim(std::string line) {
    // The CR goes first, since blanks may stand before it: "a \r" becomes "a " and then "a".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return vb::Trim(line);
}

/// Runs systemctl with `args`. True when it ended with 0; otherwise `text`
/// explains why (its first line on standard error, or why it did not run).
bool Systemctl(const std::vector<std::string>& args, std::string& out, std::string& text) {
    std::vector<std::string> argv{"systemctl"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string err;
    int exitCode = 0;
    int rc = win::Process::Run(argv, out, err, exitCode);
    // A non-zero rc means the program did not run, so exitCode says something only below this
    // point.
    if (rc != 0) {
        text = "systemctl could not be started: " + Trim(CSysMessage::GetMessage(rc));
        return false;
    }
    if (exitCode == 0) return true;
    std::istringstream lines(err);
    std::string line;
    while (std::getline(lines, line)) {
        if (!Trim(line).empty()) {
            text = Trim(line);
            return false;
        }
    }
    text = "systemctl ended with exit code " + std::to_string(exitCode) + ".";
    return false;
}

Properties ParseProperties(const std::string& out) {
    Properties props;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // Split at the first "=" only, because a value may hold more of them, as ExecStart does
        // with "path=" and "argv[]=". emplace keeps the first value when a name is repeated, and
        // lines without "=" are skipped.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        props.emplace(line.substr(0, eq), Trim(line.substr(eq + 1)));
    }
    return props;
}

/// The state number of systemd's ActiveState; a queued job counts as pending.
int StateOf(const std::string& activeState, const std::string& job, bool starting) {
    const bool jobQueued = !job.empty() && job != "0";
    int state = 0;
    if (activeState == "inactive" || activeState == "failed") state = 1;
    if (activeState == "activating") state = 2;
    if (activeState == "deactivating") state = 3;
    if (activeState == "active" || activeState == "reloading") state = 4;
    // A job may be queued before ActiveState changes. Without these two lines WaitWhile would take
    // "inactive" just after a start request, or "active" just after a stop request, for the final
    // state. With job 812 queued, "inactive" gives 2 when starting and "active" gives 3 when
    // stopping. An ActiveState not named above stays 0.
    if (jobQueued && starting && state == 1) state = 2;
    if (jobQueued && !starting && state == 4) state = 3;
    return state;
}

/// The command line of the first ExecStart entry ("{ path=... ; argv[]=... ; ... }").
std::string CommandLineOf(const std::string& execStart) {
    const auto at = execStart.find("argv[]=");
    if (at == std::string::npos) return "";
    // Searched from argv on, so the separator after "path=" is not met: "{ path=/bin/x ;
    // argv[]=/bin/x -v ; }" gives "/bin/x -v". The 7 below is the length of "argv[]=", and without
    // a separator the rest of the text is taken.
    const auto end = execStart.find(" ;", at);
    return Trim(execStart.substr(at + 7, end == std::string::npos ? end : end - at - 7));
}

void AppendWords(const std::string& list, std::vector<std::string>& out) {
    std::istringstream words(list);
    std::string word;
    while (words >> word) out.push_back(word);
}

void Pause() {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(static_cast<int>(CServiceControl::PollMilliseconds)));
}

}  // namespace

void CServiceControl::MachineName(const std::string& value) {
    const std::string upper = Upper(value);
    machineName_ = upper == "LOCAL" || upper == "(LOCAL)" ? "" : value;
}

std::string CServiceControl::ServiceDependentsServiceName(long Index) const {
    if (Index < 1 || Index > ServiceDependentsCount()) return "";
    return dependents_[static_cast<std::size_t>(Index - 1)];
}

const std::string& CServiceControl::ServiceStatus() const {
    return status_.empty() ? lastError_ : status_;
}

bool CServiceControl::IsRunning() const {
    // Relies on the wording of StatusText, where only the sentence of state 4 contains "running";
    // keep the two in step. It reads the cached sentence, so a start or stop shows only after the
    // next RefreshServiceStatus.
    return !serviceName_.empty() && Upper(status_).find("RUNNING") != std::string::npos;
}

std::string CServiceControl::StatusText(int state) {
    switch (state) {
        case 1:
            return "The service is stopped.";
        case 2:
            return "The service is being started.";
        case 3:
            return "The service is in the process of being stopped.";
        case 4:
            return "The service is running.";
        case 5:
            return "The service is in the process of being continued.";
        case 6:
            return "The service is in the process of being paused.";
        case 7:
            return "The service is paused.";
        default:
            return "The service is an unknown state.";
    }
}

/// Reaches the service manager and the service: false with "Error opening
/// service control manager: …" when the machine is another one or systemd
/// cannot be asked, and "Error opening service: …" (`missing` set) when no such
/// service exists.
bool CServiceControl::Open(Properties& props, const char* properties, bool& missing) {
    missing = false;
    if (!win::Registry::IsLocalMachine(machineName_)) {
        lastError_ = "Error opening service control manager: " +
                     CSysMessage::GetMessage(ErrMachineUnavailable);
        return false;
    }
    auto notFound = [&] {
        missing = true;
        lastError_ = "Error opening service: " + CSysMessage::GetMessage(ErrServiceDoesNotExist);
        return false;
    };
    if (serviceName_.empty()) return notFound();
    std::string out, text;
    // LoadState is always asked for, because systemctl show can end with 0 for a unit that does
    // not exist. The "--" ends the options, so a service name that begins with "-" is still taken
    // as a name.
    if (!Systemctl({"show", std::string("--property=LoadState,") + properties, "--", serviceName_},
                   out, text)) {
        lastError_ = "Error opening service control manager: " + text;
        return false;
    }
    props = ParseProperties(out);
    if (props["LoadState"] == "not-found") return notFound();
    return true;
}

bool CServiceControl::RefreshServiceStatus() {
    displayName_.clear();
    servicePath_.clear();
    status_.clear();
    autoStart_ = false;
    serviceExists_ = true;
    dependents_.clear();
    lastError_.clear();
    Properties p;
    bool missing = false;
    if (!Open(p, "ActiveState,Job,UnitFileState,Description,ExecStart,RequiredBy,WantedBy",
              missing)) {
        // Only a service known to be missing reads as not existing; when systemd cannot be asked,
        // the flag stays true.
        serviceExists_ = !missing;
        return false;
    }
    // With starting set, a queued job turns "stopped" into "being started", while an active
    // service with a queued job still reads as running.
    status_ = StatusText(StateOf(p["ActiveState"], p["Job"], /*starting=*/true));
    displayName_ = p["Description"];
    servicePath_ = CommandLineOf(p["ExecStart"]);
    // Only the exact word counts; other unit file states, such as "static", read as no automatic
    // start.
    autoStart_ = p["UnitFileState"] == "enabled";
    // Required units come before wanting ones, and a unit found in both lists appears twice.
    AppendWords(p["RequiredBy"], dependents_);
    AppendWords(p["WantedBy"], dependents_);
    return true;
}

bool CServiceControl::ServiceSetAutoStart(bool OnFlag) {
    lastError_.clear();
    Properties p;
    bool missing = false;
    if (!Open(p, "UnitFileState", missing)) return false;
    std::string out, text;
    if (!Systemctl({OnFlag ? "enable" : "disable", "--", serviceName_}, out, text)) {
        lastError_ = "Error changing service configuration: " + text;
        return false;
    }
    // Set only after systemctl has agreed, so a refusal keeps the former value.
    autoStart_ = OnFlag;
    return true;
}

/// Polls every PollMilliseconds while the state is `pending`, at most
/// MaxWaitMilliseconds; a failed poll or the time limit leaves its text
/// (after `prefix`) in LastErrorMessage. Returns the last state seen.
int CServiceControl::WaitWhile(int pending, const std::string& prefix, const char* tooLong) {
    const double started = host::Milliseconds();
    // Starts as pending so that at least one poll is made, whatever the service is doing.
    int state = pending;
    while (state == pending) {
        host::Yield();
        Pause();
        std::string out, text;
        if (!Systemctl({"show", "--property=ActiveState,Job", "--", serviceName_}, out, text)) {
            lastError_ = prefix + text;
            // 0 is neither of the end states the callers look for (4 and 1), and as lastError_ is
            // already set they leave its text alone.
            return 0;
        }
        auto props = ParseProperties(out);
        state = StateOf(props["ActiveState"], props["Job"], /*starting=*/pending == 2);
        // The time is tested only after a poll that still finds the state pending, so a change
        // seen by the last poll counts even when it comes past the limit.
        if (state == pending && host::Milliseconds() - started >= MaxWaitMilliseconds) {
            lastError_ = prefix + tooLong;
            break;
        }
    }
    return state;
}

/// Asks systemd to start or stop the service without waiting; false with
/// `refusedPrefix` + systemctl's text when it refuses.
bool CServiceControl::Request(const char* verb, const std::string& refusedPrefix) {
    // Tested here to give its own text; Open would report an empty name as a service that is not
    // installed.
    if (serviceName_.empty()) {
        lastError_ = "The service name was not specified.";
        return false;
    }
    lastError_.clear();
    Properties p;
    bool missing = false;
    if (!Open(p, "ActiveState", missing)) return false;
    std::string out, text;
    // With --no-block systemctl returns once the job is queued, which leaves the waiting and its
    // time limit to WaitWhile.
    if (!Systemctl({verb, "--no-block", "--", serviceName_}, out, text)) {
        lastError_ = refusedPrefix + text;
        return false;
    }
    return true;
}

bool CServiceControl::ServiceStart() {
    if (!Request("start", "")) return false;
    const int state = WaitWhile(2, "", "The service did not start within 120 seconds.");
    if (state == 4) return true;
    // Empty when the state left "pending" without an error. A service that fails at once ends in
    // state 1 and gives "The service did not start: The service is stopped."
    if (lastError_.empty()) lastError_ = "The service did not start: " + StatusText(state);
    return false;
}

bool CServiceControl::ServiceStop() {
    const std::string prefix = "Error stopping service: ";
    if (!Request("stop", prefix)) return false;
    const int state = WaitWhile(3, prefix, "the service did not stop within 120 seconds.");
    if (state == 1) return true;
    // A text from a failed poll or the time limit is kept; otherwise the state reached is named,
    // such as 4 when the service is running again.
    if (lastError_.empty()) lastError_ = prefix + StatusText(state);
    return false;
}

}  // namespace tavo
