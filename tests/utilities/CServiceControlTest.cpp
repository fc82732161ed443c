/*
 * Drives CServiceControl against a fake systemctl script placed first on PATH, so that status,
 * start, stop and enable run without a real service manager. Tests steer the script through files
 * in its folder, which must be written before the call they are to affect, and then check the
 * object's answers and the logged command lines. A scripted host stands in for the real one while
 * the class waits. One test outside the fixture asks the machine's own systemctl and accepts
 * either kind of answer.
 */
#include "utilities/CServiceControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "host/Scripted.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

/// A stand-in `systemctl` first on PATH. Each `show` answers the next line of
/// "states" as ActiveState (the last line stays), plus the lines of "props";
/// "down" makes it answer as systemctl does where systemd is not running,
/// "missing" as for an unknown unit, "refuse" (its text) fails start, stop,
/// enable and disable. Every call is logged to "calls".
constexpr const char* FakeSystemctl = R"SH(#!/bin/sh
dir=$(dirname "$0")
echo "$@" >> "$dir/calls"
case "$1" in
  show)
    if [ -f "$dir/down" ]; then
      echo "System has not been booted with systemd as init system (PID 1). Can't operate." >&2
      echo "Failed to connect to bus: Host is down" >&2
      exit 1
    fi
    if [ -f "$dir/missing" ]; then echo "LoadState=not-found"; echo "ActiveState=inactive"; exit 0; fi
    state=$(head -n 1 "$dir/states")
    if [ "$(wc -l < "$dir/states")" -gt 1 ]; then sed -i 1d "$dir/states"; fi
    echo "LoadState=loaded"
    echo "ActiveState=$state"
    cat "$dir/props" 2>/dev/null
    ;;
  *)
    if [ -f "$dir/refuse" ]; then cat "$dir/refuse" >&2; exit 1; fi
    ;;
esac
exit 0
)SH";

/// A clock that jumps a minute at every read.
class MinuteClock : public host::IClock {
  public:
    // Counted from a first read of 61000, the next read is 61 seconds later and the one after it
    // 122 seconds, so a limit of 120 seconds passes without real waiting.
    double Milliseconds() override { return ms_ += 61000; }
    vb::Date Now() override { return vb::MakeDate(2026, 1, 15); }

  private:
    double ms_ = 0;
};

class CServiceControlTest : public testing::Test {
  protected:
    void SetUp() override {
        auto script = dir_.Write("systemctl", FakeSystemctl);
        // The script is started by name through PATH, so it needs the execute permission.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        // The old PATH stays behind the script's folder, as the script itself calls dirname, head,
        // sed and cat.
        setenv("PATH", (dir_.path().string() + ":" + oldPath_).c_str(), 1);
        // Gives the script a state to answer with in tests that set none.
        States("inactive\n");
        svc.ServiceName("tavo-web");
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    // Each show uses up one line while more than one is left, so inactive followed by active
    // answers inactive once and then active for good. The closing newline is needed: the script
    // counts newlines, and without it the last line would never be reached.
    void States(const std::string& lines) { dir_.Write("states", lines); }
    void Props(const std::string& lines) { dir_.Write("props", lines); }
    // For down and missing the script tests only that the file exists, so an empty text will do;
    // the text of refuse is what it prints as its error.
    void Flag(const std::string& name, const std::string& text = "") { dir_.Write(name, text); }
    std::string Calls() { return test::ReadFile(dir_ / "calls"); }

    // Members are destroyed in reverse order, so the service object goes before the scripted host
    // and the folder it works with.
    test::TempDir dir_;
    host::ScopedScriptedHost host_;
    CServiceControl svc;

  private:
    std::string oldPath_;
};

TEST_F(CServiceControlTest, RefreshReadsStateNamesStartTypeAndDependents) {
    States("active\n");
    Props(
        "Description=TAVO web service\n"
        "ExecStart={ path=/usr/sbin/tavo-web ; argv[]=/usr/sbin/tavo-web -f --port 80 ; "
        "ignore_errors=no ; start_time=[n/a] }\n"
        "UnitFileState=enabled\nRequiredBy=tavo-report.service\n"
        "WantedBy=multi-user.target tavo-feed.service\n");
    ASSERT_TRUE(svc.RefreshServiceStatus()) << svc.LastErrorMessage();
    EXPECT_TRUE(svc.ServiceExists());
    EXPECT_EQ(svc.ServiceStatus(), "The service is running.");
    EXPECT_TRUE(svc.IsRunning());
    EXPECT_EQ(svc.DisplayName(), "TAVO web service");
    // The command comes from the argv[] part and not from path=, so its arguments are included; it
    // ends before the next semicolon.
    EXPECT_EQ(svc.ServicePath(), "/usr/sbin/tavo-web -f --port 80");
    EXPECT_TRUE(svc.AutoStart());
    // RequiredBy comes first and WantedBy after it: one name plus two make three, with
    // tavo-feed.service last. Indexes start at 1, and 0 or 4 gives an empty string.
    ASSERT_EQ(svc.ServiceDependentsCount(), 3);
    EXPECT_EQ(svc.ServiceDependentsServiceName(1), "tavo-report.service");
    EXPECT_EQ(svc.ServiceDependentsServiceName(3), "tavo-feed.service");
    EXPECT_EQ(svc.ServiceDependentsServiceName(0), "");
    EXPECT_EQ(svc.ServiceDependentsServiceName(4), "");
    EXPECT_NE(Calls().find("show --property=LoadState,ActiveState"), std::string::npos);
    EXPECT_NE(Calls().find("-- tavo-web"), std::string::npos);
}

// One ActiveState with the sentence and the running flag it must lead to.
struct StateCase {
    const char* name;
    const char* activeState;
    const char* text;
    bool running;
};

// GoogleTest finds this by the argument's type and prints the case name in place of the bytes of
// the struct.
void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name;
}

class ServiceStateTest : public CServiceControlTest,
                         public testing::WithParamInterface<StateCase> {};

TEST_P(ServiceStateTest, MapsTheActiveStateToTheStatusSentence) {
    States(std::string(GetParam().activeState) + "\n");
    ASSERT_TRUE(svc.RefreshServiceStatus());
    EXPECT_EQ(svc.ServiceStatus(), GetParam().text);
    EXPECT_EQ(svc.IsRunning(), GetParam().running);
    // No props file is written here, so the script reports only the load and active states; start
    // type and dependents must then fall back to off and none.
    EXPECT_FALSE(svc.AutoStart());
    EXPECT_EQ(svc.ServiceDependentsCount(), 0);
    EXPECT_EQ(svc.ServiceDependentsServiceName(1), "");
}

// Only active counts as running; activating does not yet. A failed unit reads as stopped, just
// like an inactive one, and a state without a sentence of its own is reported as unknown.
INSTANTIATE_TEST_SUITE_P(
    States, ServiceStateTest,
    testing::Values(StateCase{"Inactive", "inactive", "The service is stopped.", false},
                    StateCase{"Failed", "failed", "The service is stopped.", false},
                    StateCase{"Activating", "activating", "The service is being started.", false},
                    StateCase{"Deactivating", "deactivating",
                              "The service is in the process of being stopped.", false},
                    StateCase{"Active", "active", "The service is running.", true},
                    StateCase{"Maintenance", "maintenance", "The service is an unknown state.",
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CServiceControlTest, UnknownServiceDoesNotExist) {
    EXPECT_FALSE(svc.ServiceExists()) << "until the first refresh";
    // The first refresh finds the unit, so the later checks can show which call takes that answer
    // back.
    ASSERT_TRUE(svc.RefreshServiceStatus());
    Flag("missing");
    EXPECT_FALSE(svc.ServiceStart());
    EXPECT_EQ(svc.LastErrorMessage(), "Error opening service: The service is not installed.\r\n");
    EXPECT_TRUE(svc.ServiceExists()) << "only a refresh tells";
    EXPECT_FALSE(svc.RefreshServiceStatus());
    EXPECT_FALSE(svc.ServiceExists());
    EXPECT_EQ(svc.LastErrorMessage(), "Error opening service: The service is not installed.\r\n");
    // After a failed refresh the status sentence repeats the error text.
    EXPECT_EQ(svc.ServiceStatus(), svc.LastErrorMessage());
}

TEST_F(CServiceControlTest, WithoutSystemdEveryOperationFailsWithItsReason) {
    Flag("down");
    // The script writes two lines of error text here; only the first is carried into the message.
    const std::string expected =
        "Error opening service control manager: System has not been booted with systemd as init "
        "system (PID 1). Can't operate.";
    EXPECT_FALSE(svc.RefreshServiceStatus());
    // No refresh came before, so the failed one itself set this to true. False after a refresh is
    // kept for a unit reported as not found.
    EXPECT_TRUE(svc.ServiceExists()) << "an unreachable manager says nothing of the service";
    EXPECT_EQ(svc.LastErrorMessage(), expected);
    EXPECT_FALSE(svc.ServiceStart());
    EXPECT_EQ(svc.LastErrorMessage(), expected);
    EXPECT_FALSE(svc.ServiceStop());
    EXPECT_EQ(svc.LastErrorMessage(), expected);
    EXPECT_FALSE(svc.ServiceSetAutoStart(true));
    EXPECT_EQ(svc.LastErrorMessage(), expected);
}

TEST(CServiceControlReal, ThisMachinesManagerAnswersOrGivesItsReason) {
    // The real systemctl: without systemd (or without systemctl) the reason
    // comes back; with systemd the unit is not found.
    CServiceControl svc;
    // Without the fixture PATH is unchanged, so the machine's own systemctl is asked.
    svc.ServiceName("tavo-no-such-unit-7f3a");
    EXPECT_FALSE(svc.RefreshServiceStatus());
    const std::string& text = svc.LastErrorMessage();
    const std::string managerPrefix = "Error opening service control manager: ";
    if (text.rfind(managerPrefix, 0) == 0) {
        // The wording differs between machines, so the test asks only for more than five
        // characters after the prefix.
        EXPECT_GT(text.size(), managerPrefix.size() + 5) << text;
        EXPECT_TRUE(svc.ServiceExists());
    } else {
        EXPECT_EQ(text, "Error opening service: The service is not installed.\r\n");
        EXPECT_FALSE(svc.ServiceExists());
    }
}

TEST_F(CServiceControlTest, AnotherMachineCannotBeReached) {
    svc.MachineName("SERVER7");
    EXPECT_FALSE(svc.RefreshServiceStatus());
    EXPECT_EQ(svc.LastErrorMessage(),
              "Error opening service control manager: The remote procedure call server is not "
              "available.\r\n");
    // The script logs every call it gets, so the missing file proves that it was never run.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "calls")) << "nothing asked of the local manager";
}

TEST_F(CServiceControlTest, LocalNamesAddressThisMachine) {
    for (const char* name : {"local", "LOCAL", "(local)", "(Local)"}) {
        svc.MachineName(name);
        EXPECT_EQ(svc.MachineName(), "") << name;
    }
    // Apart from case the match is exact: a trailing blank is enough for the name to be kept as
    // given.
    svc.MachineName("(local) ");
    EXPECT_EQ(svc.MachineName(), "(local) ");
}

TEST_F(CServiceControlTest, StartWaitsWhileTheServiceIsActivating) {
    // The service is seen as inactive, twice as activating and then as active. The last line
    // stays, so further polls do no harm.
    States("inactive\nactivating\nactivating\nactive\n");
    ASSERT_TRUE(svc.ServiceStart()) << svc.LastErrorMessage();
    EXPECT_EQ(svc.LastErrorMessage(), "");
    // With --no-block systemctl returns before the job is done, which is why the class has to poll
    // for the outcome itself.
    EXPECT_NE(Calls().find("start --no-block -- tavo-web"), std::string::npos);
    EXPECT_GE(host_.yield->count, 3);
}

TEST_F(CServiceControlTest, StartThatEndsStoppedFails) {
    // Leaving the activating state ends the wait, but only active is a success; the status
    // sentence then becomes the reason.
    States("inactive\nactivating\nfailed\n");
    EXPECT_FALSE(svc.ServiceStart());
    EXPECT_EQ(svc.LastErrorMessage(), "The service did not start: The service is stopped.");
}

TEST_F(CServiceControlTest, RefusedStartGivesSystemctlsText) {
    Flag("refuse", "Failed to start tavo-web.service: Access denied\n");
    EXPECT_FALSE(svc.ServiceStart());
    // A refused start gives the text from systemctl alone, without its newline, while a refused
    // stop puts a prefix in front. The script prints the same text for both, so the second message
    // also speaks of starting.
    EXPECT_EQ(svc.LastErrorMessage(), "Failed to start tavo-web.service: Access denied");
    EXPECT_FALSE(svc.ServiceStop());
    EXPECT_EQ(svc.LastErrorMessage(),
              "Error stopping service: Failed to start tavo-web.service: Access denied");
}

TEST_F(CServiceControlTest, StartAndStopWaitAtMostTwoMinutes) {
    // Replaces the clock of the scripted host for this test, so that both time limits are reached
    // within a few polls.
    host::SetClock(std::make_shared<MinuteClock>());
    // A single line is never used up, so the service stays in this state however often it is
    // asked.
    States("activating\n");
    EXPECT_FALSE(svc.ServiceStart());
    EXPECT_EQ(svc.LastErrorMessage(), "The service did not start within 120 seconds.");
    States("deactivating\n");
    EXPECT_FALSE(svc.ServiceStop());
    EXPECT_EQ(svc.LastErrorMessage(),
              "Error stopping service: the service did not stop within 120 seconds.");
}

TEST_F(CServiceControlTest, StopWaitsWhileTheServiceIsDeactivating) {
    // The mirror image of starting: deactivating keeps the wait going, and inactive ends it with
    // success.
    States("active\ndeactivating\ninactive\n");
    ASSERT_TRUE(svc.ServiceStop()) << svc.LastErrorMessage();
    EXPECT_NE(Calls().find("stop --no-block -- tavo-web"), std::string::npos);
}

TEST_F(CServiceControlTest, StartAndStopNeedAName) {
    svc.ServiceName("");
    EXPECT_FALSE(svc.ServiceStart());
    EXPECT_EQ(svc.LastErrorMessage(), "The service name was not specified.");
    EXPECT_FALSE(svc.ServiceStop());
    // A missing name gives the same text for both calls, without the prefix that other stop
    // failures carry.
    EXPECT_EQ(svc.LastErrorMessage(), "The service name was not specified.");
    EXPECT_FALSE(svc.IsRunning());
}

TEST_F(CServiceControlTest, SetAutoStartEnablesOrDisables) {
    ASSERT_TRUE(svc.ServiceSetAutoStart(true)) << svc.LastErrorMessage();
    // The flag follows a successful call without a refresh; the script reports no UnitFileState in
    // this test.
    EXPECT_TRUE(svc.AutoStart());
    ASSERT_TRUE(svc.ServiceSetAutoStart(false));
    EXPECT_FALSE(svc.AutoStart());
    EXPECT_NE(Calls().find("enable -- tavo-web"), std::string::npos);
    EXPECT_NE(Calls().find("disable -- tavo-web"), std::string::npos);
    Flag("refuse", "Failed to enable unit: Access denied\n");
    EXPECT_FALSE(svc.ServiceSetAutoStart(true));
    EXPECT_EQ(svc.LastErrorMessage(),
              "Error changing service configuration: Failed to enable unit: Access denied");
}

TEST_F(CServiceControlTest, NameStartingWithADashIsNotAnOption) {
    svc.ServiceName("--force");
    // The result does not matter here, only the logged command line. The -- ahead of the name ends
    // the options, so --force is taken as a unit name.
    svc.RefreshServiceStatus();
    EXPECT_NE(Calls().find("-- --force"), std::string::npos);
}

}  // namespace
}  // namespace tavo
