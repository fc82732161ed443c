/*
 * Runs CWebServerRestart against a machine held in memory and checks the exact order of stop and
 * start calls, the progress reported and the text left after a failure. Each test fills the
 * service map, hands the scripted services and the progress recorder to the restart, calls Run and
 * then reads what both recorded. The restart works on the fixture's own objects, so a test can
 * change the map between runs and look at the running flags afterwards. Registry settings live in
 * hives scoped to the test.
 */
#include "datasources/CWebServerRestart.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/ConfigTestSupport.h"
#include "win/Registry.h"

namespace tavo {
namespace {

/// Services of a scripted machine: each has a state, a display name and
/// dependents; every call is recorded. A stop or start listed in `failing`
/// fails with its error text.
class ScriptedServices : public IRestartServices {
  public:
    struct Service {
        bool running = false;
        std::string display;
        std::vector<std::string> dependents;
    };
    std::map<std::string, Service> services;
    std::map<std::string, std::string> failing;  // "stop:NAME" / "start:NAME" -> text
    std::vector<std::string> calls;
    std::string machine;

    void MachineName(const std::string& name) override { machine = name; }
    void ServiceName(const std::string& name) override { name_ = name; }
    // Looks the current name up once and keeps the answer in found_, which the queries below rely
    // on. ServiceName alone does not renew it, so after a change of name this must run first;
    // otherwise at() could throw for a name the map lacks.
    bool RefreshServiceStatus() override {
        found_ = services.count(name_) > 0;
        return found_;
    }
    bool ServiceExists() const override { return found_; }
    bool IsRunning() const override { return found_ && services.at(name_).running; }
    std::string DisplayName() const override { return found_ ? services.at(name_).display : ""; }
    long ServiceDependentsCount() const override {
        return found_ ? static_cast<long>(services.at(name_).dependents.size()) : 0;
    }
    // The index counts from 1, so 1 gives dependents[0]; 0 or an index past the count makes at()
    // throw instead of returning a wrong name.
    std::string ServiceDependentsServiceName(long index) const override {
        return services.at(name_).dependents.at(static_cast<std::size_t>(index - 1));
    }
    bool ServiceStart() override { return Control("start", true); }
    bool ServiceStop() override { return Control("stop", false); }
    std::string LastErrorMessage() const override { return error_; }

  private:
    // Records the call before looking for a scripted failure, so a failing stop or start still
    // appears in calls. A failure sets the error text and leaves the running flag as it was.
    bool Control(const std::string& verb, bool running) {
        calls.push_back(verb + ":" + name_);
        if (auto f = failing.find(verb + ":" + name_); f != failing.end()) {
            error_ = f->second;
            return false;
        }
        services[name_].running = running;
        return true;
    }
    std::string name_;
    bool found_ = false;
    std::string error_;
};

// Keeps every status text but just the last maximum and value. The value starts at -1, which tells
// a reported 0 from no report at all.
class RecordingProgress : public IRestartProgress {
  public:
    void ProgressMaximum(int maximum) override { this->maximum = maximum; }
    void ProgressValue(int value) override { this->value = value; }
    void Status(const std::string& text) override { statuses.push_back(text); }
    void Yield() override { ++yields; }
    int maximum = 0, value = -1, yields = 0;
    std::vector<std::string> statuses;
};

class CWebServerRestartTest : public ::testing::Test {
  protected:
    test::ScopedHives hives;
    ScriptedServices services;
    RecordingProgress progress;

    // The server always runs here and lists W3SVC before reports.service; the expected call lists
    // depend on that order.
    void Machine(bool w3svcRunning, bool otherRunning) {
        services.services["apache2.service"] = {
            true, "Apache HTTP Server", {"W3SVC", "reports.service"}};
        services.services["W3SVC"] = {w3svcRunning, "Web Publishing", {}};
        services.services["reports.service"] = {otherRunning, "Reports", {}};
    }
};

TEST_F(CWebServerRestartTest, StopsDependentsInOrderRestartsTheServerAndStartsThemInReverse) {
    Machine(true, true);
    CWebServerRestart restart(services, progress);
    ASSERT_TRUE(restart.Run("(local)"));
    EXPECT_EQ(services.machine, "(local)");
    EXPECT_EQ(services.calls,
              (std::vector<std::string>{"stop:W3SVC", "stop:reports.service",
                                        "stop:apache2.service", "start:apache2.service",
                                        "start:reports.service", "start:W3SVC"}));
    // Two dependents give two stops and two starts, and the server adds one of each: 2 * 2 + 2 = 6
    // steps.
    EXPECT_EQ(progress.maximum, 6);
    EXPECT_EQ(progress.value, 6);
    EXPECT_EQ(progress.yields, 6);
    EXPECT_EQ(progress.statuses, (std::vector<std::string>{
                                     "Checking W3SVC service...",
                                     "Stopping W3SVC service...",
                                     "Checking reports.service service...",
                                     "Stopping reports.service service...",
                                     "Stopping Apache HTTP Server service...",
                                     "Starting Apache HTTP Server service...",
                                     "Checking reports.service service...",
                                     "Starting reports.service service...",
                                     "Checking W3SVC service...",
                                     "Starting W3SVC service...",
                                     "Ready.",
                                 }));
}

TEST_F(CWebServerRestartTest, AStoppedDependentStaysStoppedButThePublishingServiceRuns) {
    Machine(false, false);
    CWebServerRestart restart(services, progress);
    ASSERT_TRUE(restart.Run("LOCAL"));
    // Neither dependent was running, so neither is stopped; W3SVC is started all the same, while
    // reports.service is left alone.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"stop:apache2.service",
                                                        "start:apache2.service", "start:W3SVC"}));
    EXPECT_FALSE(services.services["reports.service"].running);
    EXPECT_TRUE(services.services["W3SVC"].running);
}

TEST_F(CWebServerRestartTest, WithoutDependentsOrWithoutTheServer) {
    services.services["apache2.service"] = {false, "Apache HTTP Server", {}};
    CWebServerRestart restart(services, progress);
    ASSERT_TRUE(restart.Run("(LOCAL)"));
    // Without dependents the server's own two steps remain, 2 * 0 + 2 = 2, even though a server
    // that was not running gets no stop call.
    EXPECT_EQ(progress.maximum, 2);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"start:apache2.service"}));

    // The recorders add up across runs, so they are emptied before the same restart object runs
    // again on a machine without services.
    services.services.clear();
    services.calls.clear();
    progress.statuses.clear();
    ASSERT_TRUE(restart.Run("(LOCAL)"));
    EXPECT_TRUE(services.calls.empty());
    // An unknown server has an empty display name, hence the double space, and the run still
    // succeeds without a single call.
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{"Stopping  service...", "Starting  service...", "Ready."}));
}

TEST_F(CWebServerRestartTest, AFailedStopOrStartEndsTheRunWithItsTitleAndText) {
    struct Case {
        std::string failing, title;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"stop:reports.service", "Stop Service", {"stop:W3SVC", "stop:reports.service"}},
        {"start:apache2.service",
         "Start Service",
         {"stop:W3SVC", "stop:reports.service", "stop:apache2.service", "start:apache2.service"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        ScriptedServices fresh;
        // Copying a new object over the fixture's clears services, calls and failures of the
        // previous case. The progress recorder is not reset, so the statuses of both cases pile up
        // and just the last one is compared.
        services = fresh;
        Machine(true, true);
        services.failing[c.failing] = "Error stopping service: timed out after 120 seconds";
        CWebServerRestart restart(services, progress);
        EXPECT_FALSE(restart.Run("(LOCAL)"));
        EXPECT_EQ(services.calls, c.calls);
        EXPECT_EQ(restart.FailureTitle(), c.title);
        EXPECT_EQ(restart.FailureMessage(),
                  "Error stopping service: timed out after 120 seconds\r\n\r\n"
                  "Please see the Windows Event Log for more information.");
        EXPECT_EQ(progress.statuses.back(), "Ready.");
        // What was stopped stays stopped.
        EXPECT_FALSE(services.services["W3SVC"].running);
    }
}

TEST_F(CWebServerRestartTest, TheServicesAreNamedByMachineSettings) {
    EXPECT_EQ(CWebServerRestart::AdminServiceName(), "apache2.service");
    EXPECT_EQ(CWebServerRestart::PublishingServiceName(), "W3SVC");
    win::Registry::SetValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                            win::RegData::String("WebServerService", "nginx.service"));
    win::Registry::SetValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                            win::RegData::String("WebPublishingService", "php-fpm.service"));
    services.services["nginx.service"] = {true, "nginx", {"PHP-FPM.service", "cache.service"}};
    services.services["PHP-FPM.service"] = {false, "PHP", {}};
    services.services["cache.service"] = {false, "Cache", {}};
    CWebServerRestart restart(services, progress);
    ASSERT_TRUE(restart.Run("(LOCAL)"));
    // The setting says php-fpm.service and the dependent is PHP-FPM.service: the match ignores
    // case, and the start uses the dependent's spelling. cache.service was stopped and stays so.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"stop:nginx.service", "start:nginx.service",
                                                        "start:PHP-FPM.service"}));
}

}  // namespace
}  // namespace tavo
