/*
 * Walks one lent service controller through a stop pass, a bounce of the administration service
 * and a start pass, reporting each step to the lent progress object. The controller holds one
 * selected service, so each phase first sets ServiceName and refreshes the status before it trusts
 * ServiceExists or IsRunning. The list of dependents built at the start links the passes: the stop
 * pass marks what the start pass has to bring back.
 */
#include "datasources/CWebServerRestart.h"

#include <vector>

#include "vb/Strings.h"
#include "win/Registry.h"

namespace tavo {
namespace {

constexpr const char* AdminKey = "SOFTWARE\\TAVO\\Admin";

// A failed query and a value that is blank after trimming both give the fallback, so callers
// receive a usable name without surrounding blanks.
std::string MachineValue(const char* name, const char* fallback) {
    win::RegData data;
    if (win::Registry::QueryValue(win::Hive::LocalMachine, AdminKey, name, data) == 0 &&
        !vb::Trim(data.text).empty())
        return vb::Trim(data.text);
    return fallback;
}

struct Dependent {
    std::string name;
    bool restart = false;
};

}  // namespace

std::string CWebServerRestart::AdminServiceName() {
    return MachineValue(AdminServiceValue, DefaultAdminService);
}

std::string CWebServerRestart::PublishingServiceName() {
    return MachineValue(PublishingServiceValue, DefaultPublishingService);
}

// Call this directly after the failed stop or start, since it reads the controller's last error.
// It returns false so that Run can return its result at once.
bool CWebServerRestart::Fail(const char* title) {
    failureTitle_ = title;
    failureMessage_ = services_.LastErrorMessage() + "\r\n\r\n" + EventLogHint;
    progress_.Status("Ready.");
    return false;
}

bool CWebServerRestart::Run(const std::string& machine) {
    failureTitle_.clear();
    failureMessage_.clear();
    const std::string admin = AdminServiceName();
    const std::string publishing = vb::UCase(PublishingServiceName());
    services_.MachineName(machine);
    progress_.ProgressMaximum(1);
    progress_.ProgressValue(0);

    services_.ServiceName(admin);
    services_.RefreshServiceStatus();
    std::vector<Dependent> dependents;
    // The names are copied out before the loops below select other services, because the count and
    // the 1-based names belong to the selected service.
    for (long i = 1; i <= services_.ServiceDependentsCount(); ++i) {
        const std::string name = services_.ServiceDependentsServiceName(i);
        // The publishing service is flagged here, before its state is known; it is touched only if
        // it is listed as a dependent.
        dependents.push_back({name, vb::UCase(name) == publishing});
    }
    // Three dependents give 2 x (3 + 1) = 8 steps: three checks, one stop, one start, three
    // restarts.
    progress_.ProgressMaximum(2 * (static_cast<int>(dependents.size()) + 1));
    int value = 0;

    for (Dependent& dependent : dependents) {
        progress_.Status("Checking " + dependent.name + " service...");
        services_.ServiceName(dependent.name);
        services_.RefreshServiceStatus();
        if (services_.ServiceExists() && services_.IsRunning()) {
            dependent.restart = true;
            progress_.Status("Stopping " + dependent.name + " service...");
            if (!services_.ServiceStop()) return Fail("Stop Service");
            progress_.Yield();
        }
        progress_.ProgressValue(++value);
    }

    services_.ServiceName(admin);
    services_.RefreshServiceStatus();
    progress_.Status("Stopping " + services_.DisplayName() + " service...");
    if (services_.ServiceExists() && services_.IsRunning()) {
        if (!services_.ServiceStop()) return Fail("Stop Service");
        progress_.Yield();
    }
    progress_.ProgressValue(++value);

    // A second refresh is needed for IsRunning to reflect the stop. An administration service that
    // was not running before is started here too.
    services_.RefreshServiceStatus();
    progress_.Status("Starting " + services_.DisplayName() + " service...");
    if (services_.ServiceExists() && !services_.IsRunning()) {
        if (!services_.ServiceStart()) return Fail("Start Service");
        progress_.Yield();
    }
    progress_.ProgressValue(++value);

    for (auto it = dependents.rbegin(); it != dependents.rend(); ++it) {
        progress_.Status("Checking " + it->name + " service...");
        services_.ServiceName(it->name);
        services_.RefreshServiceStatus();
        // A dependent that is already running again by now is left alone, though its step still
        // counts.
        if (services_.ServiceExists() && it->restart && !services_.IsRunning()) {
            progress_.Status("Starting " + it->name + " service...");
            if (!services_.ServiceStart()) return Fail("Start Service");
            progress_.Yield();
        }
        progress_.ProgressValue(++value);
    }
    progress_.Status("Ready.");
    return true;
}

}  // namespace tavo
