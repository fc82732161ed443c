/*
 * Drives CMainController without a window: a memory view records what would be shown, a memory
 * environment plays the data-source store, the database and the start-up steps, and a scripted
 * host answers message boxes. A data source's DSN picks the outcome: "good" opens, "unreachable"
 * gives no connection and "closed" gives one that is not open. Tests fill the environment, run the
 * load sequence, then act through selector clicks, tree clicks or Activate, with registered
 * callbacks in place of windows. They judge the result by boxes, step log, open count, caption and
 * tree. Boxes and counters add up during a test, so many checks compare with a value taken
 * beforehand.
 */
#include "shell/CMainController.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "host/Scripted.h"
#include "platform/MAdoHelper.h"
#include "shell/MNavigationMenu.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using test::MemoryEnvironment;
using test::MemoryMainView;

// The last field is the table prefix: it is what turns TAVOClient into "dbo.TAVOClient" in the
// table viewer test.
DataSourceInfo Source(const std::string& dsn, const std::string& password = "secret") {
    return {dsn, "admin", password, "", "dbo."};
}

// The controller is given references to view and env, so it is declared after them and is
// destroyed first. The scripted host comes before all three, so it is in place for their whole
// life.
class MainController : public testing::Test {
  protected:
    // Holds the texts of all boxes since the start of the test or since shown was last cleared,
    // oldest first.
    std::vector<std::string> Prompts() const { return host.msgBox->Prompts(); }
    /// The box of a load that could not connect to "Main": `failure`, then how
    /// to go on.
    static std::string LoadFailure(const std::string& failure) {
        // The text names "Main" outright, so it fits only tests whose stored default has that
        // name.
        return failure +
               "\n\nNo data source is in use. Choose one under \"Select TAVO Data Source\" "
               "(choosing \"Main\" again tries it again), or double-click \"Select TAVO Data "
               "Source\" to change the data sources in TAVO Data Source Maintenance.";
    }
    /// A controller after its load sequence.
    CMainController& Loaded() {
        // The sequence works with the store as it is at this moment, so data sources, default and
        // keyboard state must be set before the call.
        controller.ConnectAndRefresh();
        return controller;
    }
    // The busy state has four marks, and all must be gone. Status must be empty, so a test that
    // set its own status text has to check for that text instead.
    void ExpectIdle() const {
        EXPECT_EQ(view.status, "");
        EXPECT_FALSE(view.timer);
        EXPECT_TRUE(view.controls);
        EXPECT_FALSE(view.waitCursor);
    }

    host::ScopedScriptedHost host;
    MemoryMainView view;
    MemoryEnvironment env;
    CMainController controller{view, env};
};

// ---- Connection and start-up sequence --------------------------------------

TEST_F(MainController, LoadWithoutDataSourcesShowsNothingAndBuildsNoTree) {
    // No data source is not an error: there is no box, no connection object and no step, and the
    // caption carries no data-source name.
    Loaded();
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(controller.ConnectionMember(), nullptr);
    EXPECT_EQ(view.TreeCount(), 0);
    EXPECT_EQ(view.caption, "TAVO Administrator");
    EXPECT_TRUE(env.stepLog.empty());
    EXPECT_EQ(controller.AdoConnectionString(), "");
}

TEST_F(MainController, LoadConnectsRunsTheStepsInOrderAndBuildsTheTree) {
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    Loaded();
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
    EXPECT_EQ(env.stepLog, (std::vector<std::string>{"one", "two"}));
    // 93 is the size of the full tree for the environment's default database type, and the other
    // tests use it as the sign of a complete build. Database type 3 gives 94.
    EXPECT_EQ(view.TreeCount(), 93);
    EXPECT_EQ(view.caption, "Main - TAVO Administrator");
    EXPECT_EQ(view.SelectorText(), "Main");
    EXPECT_EQ(view.status, "");
    EXPECT_FALSE(view.waitCursor);
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(MainController, WithoutAStoredDefaultTheFirstSourceBecomesItAndTheStepsRunOnce) {
    env.Add("First", Source("good"));
    env.Add("Second", Source("good"));
    Loaded();
    EXPECT_EQ(env.defaultId, "First");
    // Storing "First" as the default changes the store in the middle of the load. A single open
    // shows that this does not set off a second connection.
    EXPECT_EQ(env.opens, 1);
    EXPECT_EQ(env.stepLog, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(view.caption, "First - TAVO Administrator");
    EXPECT_EQ(view.TreeCount(), 93);
}

TEST_F(MainController, LeftShiftSkipsTheStepsButStillRefreshesSelectorAndCaption) {
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    // The key state is read during the load, so it must be set first. Only the steps are skipped;
    // connection, selector, caption and tree follow as usual.
    host.keyboard->shift = true;
    Loaded();
    EXPECT_TRUE(env.stepLog.empty());
    EXPECT_EQ(view.caption, "Main - TAVO Administrator");
    EXPECT_EQ(view.selector, std::vector<std::string>{"Main"});
    EXPECT_EQ(view.TreeCount(), 93);
}

TEST_F(MainController, AFailedStepShowsOneBoxAndTheNextStepStillRuns) {
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    // In a script entry the part before the first colon is the step's name and the rest is its
    // error. "two" has no colon and succeeds.
    env.stepScript = {"one:disk full", "two"};
    Loaded();
    EXPECT_EQ(env.stepLog, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Step one failed: disk full"});
    // Masking with vbCritical leaves the other style flags, such as the buttons, open.
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
    EXPECT_EQ(view.status, "");
    EXPECT_FALSE(view.waitCursor);
}

// A step that gave up waiting for another program's lock ends the steps: each
// later one would wait the time-out for it again.
TEST_F(MainController, AStepThatMetAnotherProgramsLockEndsTheStepsWithTheLockSentence) {
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    // Only the first colon separates name from error, so the step is "one" and the error keeps its
    // own colon. The box replaces this raw text with the sentence about the lock.
    env.stepScript = {"one:Err#-2147467259: database is locked (5)", "two"};
    Loaded();
    EXPECT_EQ(env.stepLog, std::vector<std::string>{"one"});
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{
                  "Step one failed: Another program kept the database locked for writing longer "
                  "than the data source's timeout; the later start-up steps were not taken. "
                  "Start again when that program has finished."});
    EXPECT_EQ(view.status, "");
    EXPECT_FALSE(view.waitCursor);
    // The lock ends the steps but not the connection, so the tree is still built in full.
    EXPECT_EQ(view.TreeCount(), 93);
}

/// An environment whose start-up's first read gives up on another program's
/// lock after the wait it was given, which is named `wait`.
class LockedEnvironment : public MemoryEnvironment {
  public:
    // The returned number is the same for both names tried below, so the wording of the box can
    // come only from waitName.
    long StartupLockWait(const std::shared_ptr<ado::Connection>&, std::string& waitName) override {
        waitName = wait;
        return 30000;
    }
    // The data source itself is "good" and opens; it is this text that makes the load give up.
    std::string OtherProgramsLock(const std::shared_ptr<ado::Connection>&) override {
        return "Err#-2147467259: [SQLite]database is locked (5)";
    }
    std::string wait;
};

// The sentence names the wait the start-up gave the other program: the data
// source's time-out only where that was the wait.
TEST(MainControllerUnderALock, TheSentenceNamesTheWaitTheStartupGave) {
    // Host, view, environment and controller are made anew in each pass, so the second pass does
    // not see the first one's box.
    for (const std::string wait :
         {"the command time-out of 30 seconds", "the data source's timeout"}) {
        host::ScopedScriptedHost host;
        MemoryMainView view;
        LockedEnvironment env;
        env.wait = wait;
        env.Add("Main", Source("good"));
        env.defaultId = "Main";
        CMainController controller{view, env};
        controller.ConnectAndRefresh();
        ASSERT_EQ(host.msgBox->Prompts().size(), 1u) << wait;
        // rfind with position 0 asks whether the box begins with this text. The advice after the
        // last sentence is left out here, as LoadFailure spells it out for other tests.
        EXPECT_EQ(host.msgBox->Prompts()[0].rfind(
                      "Unable to make a connection to the database\n\nAnother program kept the "
                      "database locked for writing longer than " +
                          wait +
                          "; nothing was read from it. Start again when that program has "
                          "finished.\n\nNo data source is in use.",
                      0),
                  0u)
            << host.msgBox->Prompts()[0];
        // Nothing may be read from or written to a locked database, so neither step runs and no
        // tree is built.
        EXPECT_TRUE(env.stepLog.empty());
        EXPECT_EQ(view.TreeCount(), 0);
        EXPECT_FALSE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
    }
}

TEST_F(MainController, AFailedOpenShowsOneBoxAndEveryLaterReadTriesAgain) {
    env.Add("Main", Source("unreachable"));
    env.defaultId = "Main";
    Loaded();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{LoadFailure("Unable to make a connection to the database")});
    EXPECT_EQ(view.TreeCount(), 0);
    EXPECT_TRUE(env.stepLog.empty());
    // After a failed open there is no connection to hand out, so this read tries once more: the
    // open count goes from 1 to 2, and a second box appears.
    controller.AdoConnection();
    EXPECT_EQ(env.opens, 2);
    EXPECT_EQ(Prompts().size(), 2u);
}

TEST_F(MainController, AFailedOpenNamesTheReasonBelowTheFirstLine) {
    env.Add("Main", Source("unreachable"));
    env.defaultId = "Main";
    // The reason has two lines of its own; the box must carry both unchanged between the first
    // line and the advice.
    env.connectionFailure =
        "Data source \"TAVO\": not defined among the user's data sources (/x/odbc.ini) nor "
        "the system's (/etc/odbc.ini).\n[unixODBC][Driver Manager]Data source name not found";
    Loaded();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{LoadFailure(
                  "Unable to make a connection to the database\n\n" + env.connectionFailure)});
}

TEST_F(MainController, AConnectionThatIsNotOpenGivesOneBoxPerAction) {
    env.Add("Main", Source("closed"));
    env.defaultId = "Main";
    Loaded();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{LoadFailure("Unable to make a connection to the database")});
    // Unlike an unreachable source, a closed one leaves a connection object behind, and that
    // object is what stops the retry below.
    ASSERT_NE(controller.ConnectionMember(), nullptr);
    EXPECT_TRUE(env.stepLog.empty());
    // The same string keeps the unopened connection without trying again.
    controller.AdoConnection();
    EXPECT_EQ(env.opens, 1);
}

// Everything that depends on the data source has to be replaced, not just the connection: table
// manager and settings are compared with those from before the switch.
TEST_F(MainController, ChoosingAnotherSourceStoresItReconnectsAndRebuildsEverything) {
    env.Add("Main", Source("good"));
    env.Add("Other", {"good", "other", "pw", "", "x."});
    env.defaultId = "Main";
    Loaded();
    const auto first = controller.ConnectionMember();
    const auto firstManager = controller.TableManager();
    const int settingsBefore = env.settingsMade;

    // This only marks the entry in the view, as a user's choice would; SelectorClick is what makes
    // the controller act on it.
    view.SelectorSelect(1);
    controller.SelectorClick();

    EXPECT_EQ(env.defaultId, "Other");
    EXPECT_NE(controller.ConnectionMember(), first);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
    EXPECT_NE(controller.TableManager(), firstManager);
    EXPECT_GT(env.settingsMade, settingsBefore);
    // Two steps from the load and two more for the new data source.
    EXPECT_EQ(env.stepLog.size(), 4u);
    EXPECT_EQ(view.caption, "Other - TAVO Administrator");
    EXPECT_EQ(env.preparedWithReopen.back(), 1);
}

/// How a chosen data source fails to connect.
struct FailedSwitch {
    const char* name;
    const char* dsn;        ///< "unreachable": no connection; "closed": one that is not open
    const char* firstLine;  ///< the box's first line
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const FailedSwitch& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from MainController.
class MainControllerFailedSwitch : public MainController,
                                   public testing::WithParamInterface<FailedSwitch> {};

// A chosen data source that cannot connect is not taken: the data source in
// use keeps its connection, configuration, tree, caption, selector entry and
// stored default, its start-up steps do not run again, and the box says so.
TEST_P(MainControllerFailedSwitch, KeepsTheDataSourceInUseAndSaysSo) {
    env.Add("Main", Source("good"));
    env.Add("Broken", Source(GetParam().dsn));
    env.defaultId = "Main";
    // This reason is used by the unreachable case; the box for a connection that is not open does
    // not contain it.
    env.connectionFailure = "Data source \"down\": the server is not running";
    Loaded();
    const auto connection = controller.ConnectionMember();
    const auto settings = controller.ConfigSettings();
    const auto manager = controller.TableManager();
    // A selection that differs from the load's own result makes it visible if the failed switch
    // disturbs the tree.
    view.TreeSelect("KEY_MAINT_USERS", false);
    const int writes = env.defaultWrites;

    view.SelectorSelect(1);
    controller.SelectorClick();

    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].rfind(GetParam().firstLine, 0), 0u) << Prompts()[0];
    EXPECT_NE(Prompts()[0].find("\"Broken\" is not used: the data source \"Main\" stays in use."),
              std::string::npos)
        << Prompts()[0];
    EXPECT_EQ(controller.ConnectionMember(), connection);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(connection));
    EXPECT_EQ(controller.ConfigSettings(), settings);
    EXPECT_EQ(controller.TableManager(), manager);
    // The stored default must be back at "Main" by now. If it still named "Broken", this read
    // would see another data source and try to connect.
    EXPECT_EQ(controller.AdoConnection(), connection) << "no reconnection at the next read";
    EXPECT_EQ(env.defaultId, "Main");
    EXPECT_EQ(env.defaultWrites, writes + 2) << "written for the try, and back";
    EXPECT_EQ(view.SelectorText(), "Main");
    EXPECT_EQ(view.caption, "Main - TAVO Administrator");
    EXPECT_EQ(view.TreeCount(), 93);
    EXPECT_EQ(view.selectedKey, "KEY_MAINT_USERS");
    EXPECT_EQ(env.stepLog.size(), 2u);
    // Counted a second time because the AdoConnection call above could have added a box.
    EXPECT_EQ(Prompts().size(), 1u);
    ExpectIdle();
}

// With no connection at all, the first line ends in a full stop and the reason follows. With a
// connection that is not open, there is no full stop and no reason.
INSTANTIATE_TEST_SUITE_P(
    Failures, MainControllerFailedSwitch,
    testing::Values(
        FailedSwitch{"NoConnection", "unreachable",
                     "Unable to connect to database.\n\nData source \"down\": the server is not "
                     "running\n\n"},
        FailedSwitch{"NotOpen", "closed", "Unable to connect to database\n\n"}),
    [](const testing::TestParamInfo<FailedSwitch>& info) { return std::string(info.param.name); });

// With no data source in use (it failed at start-up), a chosen one that fails
// as well leaves the stored default as it was; one that connects is taken.
TEST_F(MainController, WithNoSourceInUseAFailedChoiceLeavesTheStoredDefault) {
    env.Add("Down", Source("unreachable"));
    env.Add("Other", Source("unreachable"));
    env.Add("Good", Source("good"));
    env.defaultId = "Down";
    Loaded();
    ASSERT_EQ(Prompts().size(), 1u);

    // Entry 1 is "Other", as entries follow the order in which the sources were added.
    view.SelectorSelect(1);
    controller.SelectorClick();
    ASSERT_EQ(Prompts().size(), 2u);
    // The wording differs from a failed switch with an open connection: "Down" is kept as the
    // stored choice, but it is not said to be in use.
    EXPECT_NE(Prompts()[1].find("\"Other\" is not used: the data source \"Down\" stays the "
                                "administrator's data source."),
              std::string::npos)
        << Prompts()[1];
    EXPECT_EQ(env.defaultId, "Down");
    EXPECT_EQ(view.SelectorText(), "Down");
    EXPECT_EQ(view.caption, "Down - TAVO Administrator");
    EXPECT_EQ(view.TreeCount(), 0);

    view.SelectorSelect(2);
    controller.SelectorClick();
    // Still two boxes: the successful choice adds none.
    EXPECT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(env.defaultId, "Good");
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
    EXPECT_EQ(view.caption, "Good - TAVO Administrator");
    EXPECT_EQ(view.TreeCount(), 93);
    // The two failed attempts ran no steps, so both entries come from "Good".
    EXPECT_EQ(env.stepLog.size(), 2u);
}

// After a failed start-up (the server was down), choosing the same data
// source again tries it again: once it opens, the steps run and the tree is
// built; while it does not, each choice says so once.
TEST_F(MainController, ChoosingTheDataSourceThatFailedAtStartUpTriesItAgain) {
    env.Add("Main", Source("unreachable"));
    env.defaultId = "Main";
    Loaded();
    ASSERT_EQ(Prompts().size(), 1u);
    // The load has already counted its own attempt; the check below measures only what the click
    // adds.
    const int opens = env.opens;

    // The entry chosen is the one already stored as default. With no open connection this counts
    // as a request to try again, while further down, with one open, it does nothing.
    view.SelectorSelect(0);
    controller.SelectorClick();
    EXPECT_EQ(env.opens, opens + 1);
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_NE(Prompts()[1].find("(choosing \"Main\" again tries it again)"), std::string::npos)
        << Prompts()[1];
    EXPECT_EQ(view.TreeCount(), 0);

    env.sources[0].second.name = "good";  // the server is back
    view.SelectorSelect(0);
    controller.SelectorClick();
    EXPECT_EQ(Prompts().size(), 2u);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
    EXPECT_EQ(env.stepLog.size(), 2u);
    EXPECT_EQ(view.TreeCount(), 93);
    EXPECT_EQ(env.defaultId, "Main");

    // Open: choosing it again does nothing.
    const auto connection = controller.ConnectionMember();
    view.SelectorSelect(0);
    controller.SelectorClick();
    EXPECT_EQ(controller.ConnectionMember(), connection);
    EXPECT_EQ(env.stepLog.size(), 2u);
}

TEST_F(MainController, ChoosingTheDefaultInAnotherLetterCaseDoesNothing) {
    env.Add("Main", Source("good"));
    env.defaultId = "MAIN";
    Loaded();
    // "MAIN" is accepted as "Main" without regard to case, so the store is not written just to
    // change the spelling.
    EXPECT_EQ(env.defaultWrites, 0);
    const auto connection = controller.ConnectionMember();
    // No entry is selected first: the load has already set the selector to "Main", so this click
    // repeats the current choice.
    controller.SelectorClick();
    EXPECT_EQ(controller.ConnectionMember(), connection);
    EXPECT_EQ(env.stepLog.size(), 2u);
}

TEST_F(MainController, AChangeInTheStoreTakesEffectAtTheNextRead) {
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    Loaded();
    const auto first = controller.ConnectionMember();
    // Only the password differs, yet that is enough to make the open connection out of date at the
    // next read.
    env.sources[0].second.password = "changed";
    const auto second = controller.AdoConnection();
    EXPECT_NE(second, first);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(second));
    // A further read without a change returns the same connection, so reconnecting happens once
    // per change.
    EXPECT_EQ(controller.AdoConnection(), second);
}

// A list that cannot be read differs from an empty one: here the load shows a box, while with no
// data sources it stays silent.
TEST_F(MainController, TheSourceListFailureIsShownAndLeavesTheSelectorEmpty) {
    env.listFails = true;
    Loaded();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{"Unable to load TAVO Data Source list: store unreadable"});
    EXPECT_TRUE(view.selector.empty());
}

// Opened on a file that is no database: not used, and the reason said once.
TEST_F(MainController, ADatabaseThatCannotBeReadIsNamedAndLeftUnused) {
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    // The connection opens, but the check of its content fails, and the load treats that like a
    // failed connection.
    env.unreadable = "The database /data/good.db cannot be read: file is not a database";
    Loaded();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{LoadFailure("Unable to make a connection to the database\n\n"
                                                   "The database /data/good.db cannot be read: "
                                                   "file is not a database")});
    EXPECT_FALSE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
    EXPECT_TRUE(env.stepLog.empty());
    EXPECT_EQ(view.TreeCount(), 0);
    controller.NodeClick("KEY_MAINT_CLIENT");
    EXPECT_EQ(Prompts().back(), CMainController::GateText);
    // Clicking a tree entry shows the gate message without trying to connect, so the open count
    // stays at the load's single attempt.
    EXPECT_EQ(env.opens, 1);
}

// ---- Data-source set-up ----------------------------------------------------

// A store that cannot be read is not mended by another offer: its fault is
// shown once at start-up, and no set-up is offered.
TEST_F(MainController, AnUnreadableStoreIsShownOnceAndOffersNoSetUp) {
    env.listFails = true;
    int shown = 0;
    // Counts the calls and returns true, as a confirmed window would. A count of 0 later shows
    // that the window was not opened.
    controller.RegisteredWindows().dataSourceMaintenance = [&] { return ++shown > 0; };
    Loaded();
    EXPECT_FALSE(controller.Activate());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{"Unable to load TAVO Data Source list: store unreadable"});
    EXPECT_TRUE(view.hidden);

    // Asked for later (the tree's data-source entry), the fault is shown again.
    EXPECT_FALSE(controller.EnsureDataSource());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Prompts().size(), 2u);
}

// The window comes first and the question after it, so one round opens the window once and shows
// one box, whose Cancel ends the attempts.
TEST_F(MainController, EnsureDataSourceGivesUpOnCancel) {
    host.msgBox->Answer(host::vbCancel);
    int shown = 0;
    // Returning true is not enough: no data source was added, so the list is still empty and the
    // round counts as failed.
    controller.RegisteredWindows().dataSourceMaintenance = [&] { return ++shown > 0; };
    EXPECT_FALSE(controller.EnsureDataSource());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{"Please configure a data source, or click Cancel to exit"});
}

TEST_F(MainController, EnsureDataSourceTriesThreeTimesAndCountsAnUnloadableListAsAFailure) {
    int shown = 0;
    // Gives false, true, false over the three rounds: cancelled, confirmed without a data source,
    // cancelled. All three fail, and the middle one shows that confirming alone does not help.
    controller.RegisteredWindows().dataSourceMaintenance = [&] { return ++shown == 2; };
    EXPECT_FALSE(controller.EnsureDataSource());
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(Prompts().size(), 3u);
}

TEST_F(MainController, EnsureDataSourceSucceedsOnceASourceExists) {
    // The callback changes the store before it returns, so the controller finds the new source
    // right after the window closes, makes it the default and connects to it.
    controller.RegisteredWindows().dataSourceMaintenance = [&] {
        env.Add("New", Source("good"));
        return true;
    };
    EXPECT_TRUE(controller.EnsureDataSource());
    EXPECT_EQ(env.defaultId, "New");
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
}

TEST_F(MainController, WithoutTheMaintenanceWindowTheOfferExplainsTheRunCommand) {
    // Answers are used up in order: OK lets the first round pass to a second one, and Cancel ends
    // that.
    host.msgBox->Answer(host::vbOK);
    host.msgBox->Answer(host::vbCancel);
    EXPECT_FALSE(controller.EnsureDataSource());
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_NE(Prompts()[0].find("scripts/run"), std::string::npos);
}

TEST_F(MainController, FirstActivationOffersTheSetUpOnlyWithoutASourceOrWithShift) {
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    Loaded();
    int shown = 0;
    controller.RegisteredWindows().dataSourceMaintenance = [&] { return ++shown > 0; };
    EXPECT_TRUE(controller.Activate());
    EXPECT_EQ(shown, 0);

    // A second controller on the same view and environment has its first activation still ahead,
    // so the effect of the shift key can be tried with a data source present.
    CMainController again{view, env};
    again.RegisteredWindows().dataSourceMaintenance = [&] { return ++shown > 0; };
    host.keyboard->shift = true;
    EXPECT_TRUE(again.Activate());
    EXPECT_EQ(shown, 1);
    // Shift is still held, yet the window does not open again: only a controller's first
    // activation offers the set-up.
    EXPECT_TRUE(again.Activate());
    EXPECT_EQ(shown, 1);
}

TEST_F(MainController, AFailedFirstSetUpHidesTheWindow) {
    host.msgBox->Answer(host::vbOK);
    host.msgBox->Answer(host::vbCancel);
    EXPECT_FALSE(controller.Activate());
    EXPECT_TRUE(view.hidden);
    // The second activation returns true without asking again, although there is still no data
    // source.
    EXPECT_TRUE(controller.Activate());
}

// ---- Tree ------------------------------------------------------------------

TEST_F(MainController, RightsTakeEffectAtTheNextRebuildAndAVanishedSelectionIsNotReplaced) {
    // Rights and the tree are separate: changing a right has no effect on the nodes until
    // RefreshTreeview runs. Without system administration 94 nodes shrink to 21, and without the
    // second right as well only the root remains, still expanded.
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    env.dbType = 3;
    view.activeMenuKey = "KEY_MAINT_CLIENT";
    Loaded();
    EXPECT_EQ(view.TreeCount(), 94);
    view.TreeSelect("KEY_MAINT_USERS", false);
    controller.AllowSysAdmin(false);
    EXPECT_EQ(view.TreeCount(), 94);
    EXPECT_TRUE(controller.RefreshTreeview());
    EXPECT_EQ(view.TreeCount(), 21);
    // The selected node is gone. The stored key KEY_MAINT_CLIENT is not used in its place, because
    // it applies to the first build alone.
    EXPECT_EQ(view.selectedKey, "");
    controller.AllowCBAdmin(false);
    controller.RefreshTreeview();
    ASSERT_EQ(view.TreeCount(), 1);
    EXPECT_TRUE(view.tree[0].expanded);
}

TEST_F(MainController, TheFirstBuildSelectsTheStoredKeyAndMakesItVisible) {
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    // The stored key lies two branches deep, so showing it means that both branches above it must
    // be expanded.
    view.activeMenuKey = "KEY_MAINT_USERS";
    Loaded();
    EXPECT_EQ(view.selectedKey, "KEY_MAINT_USERS");
    EXPECT_TRUE(view.lastSelectEnsuredVisible);
    EXPECT_TRUE(view.TreeExpanded("KEY_MENU_USERSANDGROUPS"));
    EXPECT_TRUE(view.TreeExpanded("KEY_MENU_SYSADMIN"));
    // A rebuild keeps the selection even in a collapsed branch, without the stored key.
    view.activeMenuKey = "KEY_MAINT_CLIENT";
    controller.RefreshTreeview();
    EXPECT_EQ(view.selectedKey, "KEY_MAINT_USERS");
    // The first build scrolls to its selection; a rebuild puts the selection back without doing
    // so, which leaves branches that the user closed as they were.
    EXPECT_FALSE(view.lastSelectEnsuredVisible);
    EXPECT_EQ(view.TreeCount(), 93);
}

// The two-argument TreeExpanded sets a node's state and the one-argument form reads it.
// NodeCollapsed is the event that follows a collapse; it opens the root again and leaves other
// branches closed.
TEST_F(MainController, CollapsingTheRootIsUndone) {
    env.Add("Main", Source("good"));
    env.defaultId = "Main";
    Loaded();
    view.TreeExpanded("KEY_MENU_MAIN", false);
    controller.NodeCollapsed("KEY_MENU_MAIN");
    EXPECT_TRUE(view.TreeExpanded("KEY_MENU_MAIN"));
    view.TreeExpanded("KEY_MENU_PROCESSING", false);
    controller.NodeCollapsed("KEY_MENU_PROCESSING");
    EXPECT_FALSE(view.TreeExpanded("KEY_MENU_PROCESSING"));
}

// ---- Dispatch --------------------------------------------------------------

class MainDispatch : public MainController {
  protected:
    // Starts each dispatch test from a loaded controller on "Main" with two steps logged. Clearing
    // the boxes lets the tests count from zero.
    void SetUp() override {
        env.Add("Main", Source("good"));
        env.defaultId = "Main";
        Loaded();
        host.msgBox->shown.clear();
    }
};

TEST_F(MainController, WithoutAConnectionOnlyTheGateMessageShows) {
    Loaded();
    for (const char* key : {"KEY_MAINT_CLIENT", "KEY_MENU_MAIN", "KEY_MENU_CHARGEBACK"}) {
        host.msgBox->shown.clear();
        // The history is emptied along with the boxes, so that the check below shows that the gate
        // is passed or refused before any busy status is set.
        view.statusHistory.clear();
        controller.NodeClick(key);
        EXPECT_EQ(Prompts(), std::vector<std::string>{CMainController::GateText}) << key;
        EXPECT_TRUE(view.statusHistory.empty()) << key;
    }
}

TEST_F(MainController, TheSystemAdministrationBranchPassesTheGate) {
    // Nothing has been loaded, so the tree is empty and the node has to be added by hand before it
    // can be expanded.
    view.TreeAdd({"KEY_MENU_SYSADMIN", "System Administration", "", 1, 2, false});
    controller.NodeClick("KEY_MENU_SYSADMIN");
    EXPECT_TRUE(view.TreeExpanded("KEY_MENU_SYSADMIN"));
    EXPECT_TRUE(Prompts().empty());
    ExpectIdle();
}

TEST_F(MainDispatch, BranchesToggleAndTheRootStaysExpanded) {
    // Two clicks would close an ordinary branch again, as they do with KEY_MENU_DATABASE below;
    // the root is open after both.
    controller.NodeClick("KEY_MENU_MAIN");
    controller.NodeClick("KEY_MENU_MAIN");
    EXPECT_TRUE(view.TreeExpanded("KEY_MENU_MAIN"));
    controller.NodeClick("KEY_MENU_DATABASE");
    EXPECT_TRUE(view.TreeExpanded("KEY_MENU_DATABASE"));
    controller.NodeClick("KEY_MENU_DATABASE");
    EXPECT_FALSE(view.TreeExpanded("KEY_MENU_DATABASE"));
    ExpectIdle();
}

TEST_F(MainDispatch, AWindowRunsInsideTheBusyStateWhichEndsAfterIt) {
    // The expectations about the busy state are inside the callback and would be skipped if it
    // were not called, so the flag proves that it ran.
    bool ran = false;
    controller.RegisteredWindows().byKey["KEY_MAINT_CLIENT"] = [&](CMainController& main) {
        ran = true;
        EXPECT_EQ(&main, &controller);
        EXPECT_EQ(view.status, CMainController::LoadingText);
        EXPECT_TRUE(view.timer);
        EXPECT_FALSE(view.controls);
        EXPECT_TRUE(view.waitCursor);
    };
    controller.NodeClick("KEY_MAINT_CLIENT");
    EXPECT_TRUE(ran);
    ExpectIdle();
}

TEST_F(MainDispatch, TheStatusTextOfBeforeTheWindowComesBackAfterIt) {
    controller.RegisteredWindows().byKey["KEY_MAINT_CLIENT"] = [&](CMainController&) {
        EXPECT_EQ(view.status, CMainController::LoadingText);
    };
    view.StatusText("Ready");
    controller.NodeClick("KEY_MAINT_CLIENT");
    // The earlier text is put back rather than cleared, so ExpectIdle, which wants an empty
    // status, would not fit here.
    EXPECT_EQ(view.status, "Ready");
}

TEST_F(MainDispatch, AWindowThatFailsWithAnErrorStillEndsTheBusyState) {
    controller.RegisteredWindows().byKey["KEY_MAINT_USERS"] = [](CMainController&) {
        // The exception must not leave NodeClick: its text becomes the box, and the busy state is
        // ended as after a normal return.
        throw std::runtime_error("Err#5: broken");
    };
    controller.NodeClick("KEY_MAINT_USERS");
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Err#5: broken"});
    ExpectIdle();
}

TEST_F(MainDispatch, EveryWindowEntryWithoutItsWindowSaysSo) {
    // No windows are registered in this fixture, so each listed key must end in the message and,
    // just as important, leave no busy state behind.
    for (const WindowEntry& entry : CMainController::WindowEntries()) {
        host.msgBox->shown.clear();
        controller.NodeClick(entry.key);
        EXPECT_EQ(Prompts(), std::vector<std::string>{CMainController::NotAvailableText})
            << entry.key;
        ExpectIdle();
    }
}

TEST_F(MainDispatch, EveryKeyOfTheTreeHasAnAction) {
    // These four keys are handled by code of their own: they are neither branches, table viewers
    // nor window entries.
    const std::set<std::string> special{"KEY_MAINT_WEBDSN", "KEY_MAINT_RATEIDENTIFIERS",
                                        "KEY_PROCESS_CEBUILDER", "KEY_MAINT_DEPLOYREPORTIMAGE"};
    std::set<std::string> windows;
    for (const WindowEntry& entry : CMainController::WindowEntries()) windows.insert(entry.key);
    // A set drops repeats, so a key listed twice would lower this number.
    EXPECT_EQ(windows.size(), 30u);
    for (const std::string& key : MNavigationMenu::AllKeys()) {
        // A new tree key that fits none of the four groups fails here, which catches a menu entry
        // added without an action. Table id 0 means that the key opens no table viewer.
        const bool handled = MNavigationMenu::IsBranchKey(key) ||
                             MNavigationMenu::TableViewTableId(key) != 0 || special.count(key) ||
                             windows.count(key);
        EXPECT_TRUE(handled) << key;
    }
}

TEST_F(MainDispatch, TableViewersOpenTheTableWithItsPrefixOnTheDataSourcesString) {
    std::vector<std::pair<std::string, std::string>> opened;
    controller.RegisteredWindows().tableViewer = [&](const std::string& cs, const std::string& t,
                                                     QWidget* owner) {
        // The callback only records its arguments; they are compared after both clicks, when the
        // order of the calls can be checked too.
        opened.emplace_back(cs, t);
        EXPECT_EQ(owner, nullptr) << "the logic alone has no main window";
    };
    controller.NodeClick("KEY_TABLEVIEW_CLIENT");
    controller.NodeClick("KEY_TABLEVIEW_USERGROUPACCOUNT");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].second, "dbo.TAVOClient");
    EXPECT_EQ(opened[1].second, "dbo.TAVOUserGroupAccountCode");
    EXPECT_EQ(opened[0].first, controller.AdoConnectionString());
    ExpectIdle();
}

TEST_F(MainDispatch, CancelledDataSourceMaintenanceHidesAnIdleWindow) {
    // The callback reports a cancelled window, and this answers the question that follows with
    // Cancel too. The main window is then hidden although "Main" is still connected.
    host.msgBox->Answer(host::vbCancel);
    controller.RegisteredWindows().dataSourceMaintenance = [] { return false; };
    controller.NodeClick("KEY_MAINT_WEBDSN");
    EXPECT_TRUE(view.hidden);
    ExpectIdle();
}

TEST_F(MainDispatch, DataSourceMaintenanceChangeReconnectsRerunsTheStepsAndRebuildsTheTree) {
    const auto before = controller.ConnectionMember();
    const int loads = env.loads;
    controller.RegisteredWindows().dataSourceMaintenance = [this] {
        // The store changes while the window is open, which is how the controller sees a user's
        // edit: the data source has the same name but another password.
        env.sources[0].second.password = "changed";
        return true;
    };
    // The load has already built 93 nodes. Emptying the tree by hand means that the 93 found below
    // can only come from a rebuild.
    view.tree.clear();
    controller.NodeClick("KEY_MAINT_WEBDSN");
    EXPECT_NE(controller.ConnectionMember(), before);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
    EXPECT_GT(env.loads, loads);
    EXPECT_EQ(env.stepLog.size(), 4u);
    EXPECT_EQ(view.TreeCount(), 93);
    ExpectIdle();
}

// A confirmed window is not taken as a change in itself. With the same stored values, the
// connection object, open count and step log must all stay as they were.
TEST_F(MainDispatch, DataSourceMaintenanceWithoutAChangeKeepsTheConnection) {
    const auto before = controller.ConnectionMember();
    const int opens = env.opens;
    const std::size_t steps = env.stepLog.size();
    controller.RegisteredWindows().dataSourceMaintenance = [] { return true; };
    controller.NodeClick("KEY_MAINT_WEBDSN");
    EXPECT_EQ(controller.ConnectionMember(), before);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(before));
    EXPECT_EQ(env.opens, opens);
    EXPECT_EQ(env.stepLog.size(), steps);
    EXPECT_EQ(view.TreeCount(), 93);
    EXPECT_EQ(view.caption, "Main - TAVO Administrator");
    EXPECT_TRUE(Prompts().empty());
    ExpectIdle();
}

TEST_F(MainDispatch, DataSourceMaintenanceLeavesTheBranchesAsTheUserLeftThem) {
    controller.RegisteredWindows().dataSourceMaintenance = [] { return true; };
    // One branch is closed, one is opened and KEY_MENU_CHARGEBACK is left alone. A rebuild with
    // default states would get at least one of them wrong.
    view.TreeExpanded("KEY_MENU_PROCESSING", false);
    view.TreeExpanded("KEY_MENU_DATABASE", true);
    view.TreeSelect("KEY_MAINT_DBUPGRADE", false);
    controller.NodeClick("KEY_MAINT_WEBDSN");
    EXPECT_FALSE(view.TreeExpanded("KEY_MENU_PROCESSING"));
    EXPECT_TRUE(view.TreeExpanded("KEY_MENU_DATABASE"));
    EXPECT_TRUE(view.TreeExpanded("KEY_MENU_CHARGEBACK"));
    EXPECT_EQ(view.TreeSelectedKey(), "KEY_MAINT_DBUPGRADE");
    ExpectIdle();
}

TEST_F(MainDispatch, DataSourceMaintenanceOnAClosedConnectionShowsOneBox) {
    // The store is altered before the click, not by the window as in MainDispatchFailedChange.
    // There is then no earlier state to go back to, so the old connection is not kept and the tree
    // is emptied.
    env.sources[0].second.name = "closed";
    controller.RegisteredWindows().dataSourceMaintenance = [] { return true; };
    controller.NodeClick("KEY_MAINT_WEBDSN");
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].rfind("Unable to connect to database\n\nNo data source is in use.", 0),
              0u)
        << Prompts()[0];
    EXPECT_FALSE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
    EXPECT_EQ(view.TreeCount(), 0);
    ExpectIdle();
}

/// What the data-source maintenance window changes in the store before the
/// main window reconnects.
struct MaintenanceChange {
    const char* name;
    /// The change, made on the memory store while the window is open.
    std::function<void(MemoryEnvironment&)> change;
    /// Whether the data source in use stays in use on its open connection.
    bool keepsConnection;
    /// The box's last paragraph.
    const char* said;
    /// The stored DSN of "Main" afterwards ("" when it was removed).
    const char* storedDsn;
};

// Needed for readable output, since the struct holds a std::function.
void PrintTo(const MaintenanceChange& c, std::ostream* out) {
    *out << c.name;
}

class MainDispatchFailedChange : public MainDispatch,
                                 public testing::WithParamInterface<MaintenanceChange> {};

// A change in data-source maintenance after which the administrator's data
// source cannot be opened: where the change left the data source in use as it
// was, or was a change of that data source, its connection, settings, tree and
// stored values stay and the box says so; where nothing of it is left, the
// tree is emptied and the box names the way back.
TEST_P(MainDispatchFailedChange, KeepsWhatIsUsableAndSaysSo) {
    // Gives the removal case a next data source to fall back on, and one that fails to open. In
    // the other cases it stays unused.
    env.Add("Other", Source("unreachable"));
    env.connectionFailure = "Data source \"down\": password authentication failed";
    const auto connection = controller.ConnectionMember();
    const auto settings = controller.ConfigSettings();
    view.TreeSelect("KEY_MAINT_USERS", false);
    const std::size_t steps = env.stepLog.size();
    // The change runs inside the window's callback, so the controller already knows the old values
    // and can write them back when the new ones fail.
    controller.RegisteredWindows().dataSourceMaintenance = [&] {
        GetParam().change(env);
        return true;
    };

    controller.NodeClick("KEY_MAINT_WEBDSN");

    ASSERT_EQ(Prompts().size(), 1u);
    const std::string prompt = Prompts()[0];
    EXPECT_EQ(prompt.rfind("Unable to connect to database", 0), 0u) << prompt;
    EXPECT_NE(prompt.find(GetParam().said), std::string::npos) << prompt;
    // "wrong" is the password typed in the WrongPassword case; the box may give the reason for the
    // failure but not the value.
    EXPECT_EQ(prompt.find("wrong"), std::string::npos) << "no password in the box: " << prompt;
    DataSourceInfo main;
    env.DataSourceEntry("Main", main);
    // The stored DSN shows whether the change was undone: "good" again for a restored entry, ""
    // when "Main" has been removed.
    EXPECT_EQ(main.name, GetParam().storedDsn);
    EXPECT_EQ(env.stepLog.size(), steps) << "no start-up steps on a failed connection";
    if (GetParam().keepsConnection) {
        EXPECT_EQ(controller.ConnectionMember(), connection);
        EXPECT_TRUE(MAdoHelper::IsConnectionOpen(connection));
        EXPECT_EQ(controller.ConfigSettings(), settings);
        EXPECT_EQ(controller.AdoConnection(), connection) << "no reconnection at the next read";
        EXPECT_EQ(view.TreeCount(), 93);
        EXPECT_EQ(view.selectedKey, "KEY_MAINT_USERS");
        EXPECT_EQ(view.caption, "Main - TAVO Administrator");
        // This click shows that the kept connection really is usable. It gets past the gate and
        // ends at the message for a window that is not registered; without a connection it would
        // have given the gate text.
        controller.NodeClick("KEY_MAINT_CLIENT");
        EXPECT_EQ(Prompts().size(), 2u);
        EXPECT_EQ(Prompts().back(), CMainController::NotAvailableText);
    } else {
        EXPECT_FALSE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
        EXPECT_FALSE(MAdoHelper::IsConnectionOpen(connection)) << "the old connection is closed";
        EXPECT_EQ(view.TreeCount(), 0);
    }
    // The selector must agree with the store in both branches: "Main" where the change was undone,
    // "Other" where "Main" was removed.
    EXPECT_EQ(view.SelectorText(), env.defaultId);
    ExpectIdle();
}

// The first three cases spoil the entry of "Main" and are undone: a wrong password, an empty DSN
// with a message of its own, and a database that can no longer be read. The fourth erases the
// entry, so "Other" becomes the default, fails to open, and the box names it as the one to try
// again.
INSTANTIATE_TEST_SUITE_P(
    Changes, MainDispatchFailedChange,
    testing::Values(
        MaintenanceChange{
            "WrongPassword",
            [](MemoryEnvironment& e) { e.sources[0].second = Source("unreachable", "wrong"); },
            true,
            "password authentication failed\n\nThe changes to the data source "
            "\"Main\" are not kept: it stays in use as it was.",
            "good"},
        MaintenanceChange{"NoOdbcDataSource",
                          [](MemoryEnvironment& e) { e.sources[0].second = Source(""); }, true,
                          "The data source \"Main\" names no ODBC data source.\n\nThe changes "
                          "to the data source \"Main\" are not kept",
                          "good"},
        MaintenanceChange{"ChangedAndUnreadableNow",
                          [](MemoryEnvironment& e) {
                              // Both lines are needed: the new password forces a fresh connection,
                              // and it is that connection which then meets the unreadable
                              // database.
                              e.sources[0].second.password = "changed";
                              e.unreadable = "The database is gone";
                          },
                          true,
                          "The database is gone\n\nThe changes to the data source \"Main\" are "
                          "not kept: it stays in use as it was.",
                          "good"},
        MaintenanceChange{"RemovedAndTheNextFails",
                          [](MemoryEnvironment& e) { e.sources.erase(e.sources.begin()); }, false,
                          "No data source is in use. Choose one under \"Select TAVO Data "
                          "Source\" (choosing \"Other\" again tries it again), or double-click",
                          ""}),
    [](const testing::TestParamInfo<MaintenanceChange>& info) {
        return std::string(info.param.name);
    });

// A wrong value that cannot be written back is not said to be undone: the
// store's fault is shown and nothing is in use.
TEST_F(MainDispatch, AChangeThatCannotBeUndoneLeavesNoDataSourceInUse) {
    // Makes the write-back of the old values fail. The store then still holds the wrong entry, so
    // keeping the old connection would put the window at odds with the store.
    env.restoreFails = true;
    controller.RegisteredWindows().dataSourceMaintenance = [&] {
        env.sources[0].second = Source("unreachable", "wrong");
        return true;
    };
    controller.NodeClick("KEY_MAINT_WEBDSN");
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("store is read-only\n\nNo data source is in use."),
              std::string::npos)
        << Prompts()[0];
    // The old connection is given up as well, although it was open until the click.
    EXPECT_EQ(view.TreeCount(), 0);
    EXPECT_FALSE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
}

// With nothing open before (the server was down at start-up), a change that
// still cannot be opened stays stored as the user confirmed it.
TEST_F(MainController, AFailedChangeWithNothingOpenKeepsTheChangeAndNamesTheWayBack) {
    env.Add("Main", Source("unreachable"));
    env.defaultId = "Main";
    Loaded();
    ASSERT_EQ(Prompts().size(), 1u);
    controller.RegisteredWindows().dataSourceMaintenance = [&] {
        env.sources[0].second = Source("unreachable", "typed");
        return true;
    };
    controller.NodeClick("KEY_MAINT_WEBDSN");
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_NE(Prompts()[1].find("No data source is in use."), std::string::npos) << Prompts()[1];
    // With no open connection there is nothing to protect by going back, so the user's new entry
    // stays and no restore is attempted.
    EXPECT_EQ(env.sources[0].second.password, "typed");
    EXPECT_EQ(env.restores, 0);
    EXPECT_EQ(view.TreeCount(), 0);
}

// The data source in use removed in maintenance: the next one becomes the
// default and is connected once, with one run of the start-up steps.
TEST_F(MainDispatch, ARemovedDefaultGivesWayToTheNextWhichIsConnectedOnce) {
    env.Add("Other", {"good", "other", "pw", "", "x."});
    const int opens = env.opens;
    const std::size_t steps = env.stepLog.size();
    controller.RegisteredWindows().dataSourceMaintenance = [&] {
        // Erasing the first entry leaves "Other" as the first of the list, which makes it the new
        // default.
        env.sources.erase(env.sources.begin());
        return true;
    };
    controller.NodeClick("KEY_MAINT_WEBDSN");
    // The streamed text is evaluated only when the expectation fails, so Prompts()[0] is not read
    // from an empty list.
    EXPECT_TRUE(Prompts().empty()) << Prompts()[0];
    EXPECT_EQ(env.defaultId, "Other");
    // Removal, new default and reconnection all happen in one click, yet may cost only one open
    // and one run of the two steps.
    EXPECT_EQ(env.opens, opens + 1);
    EXPECT_EQ(env.stepLog.size(), steps + 2);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(controller.ConnectionMember()));
    EXPECT_EQ(view.caption, "Other - TAVO Administrator");
    EXPECT_EQ(view.TreeCount(), 93);
}

TEST_F(MainDispatch, RateIdentifiersAskFirstAndReportTheResult) {
    int rebuilds = 0;
    bool succeed = false;
    // The callback reports its result through succeed, which the test changes between clicks. The
    // error text is set every time, so the last click also shows that it is ignored on success.
    controller.RegisteredWindows().rebuildRateIdentifiers =
        [&](const std::shared_ptr<ado::Connection>& conn, const std::shared_ptr<CConfigSettings>&,
            std::string& error) {
            EXPECT_EQ(conn, controller.AdoConnection());
            ++rebuilds;
            error = "no detail";
            return succeed;
        };
    host.msgBox->Answer(host::vbNo);
    controller.NodeClick("KEY_MAINT_RATEIDENTIFIERS");
    EXPECT_EQ(rebuilds, 0);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // vbDefaultButton2 makes No the default of the Yes/No pair, so pressing Enter does not start a
    // long rebuild.
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_NE(host.msgBox->shown[0].prompt.find("loads.\r\n\r\nThis may take"), std::string::npos);

    host.msgBox->Answer(host::vbYes);
    controller.NodeClick("KEY_MAINT_RATEIDENTIFIERS");
    EXPECT_EQ(Prompts().back(), "Rate Identifier updated failed: no detail");
    succeed = true;
    host.msgBox->Answer(host::vbYes);
    controller.NodeClick("KEY_MAINT_RATEIDENTIFIERS");
    EXPECT_EQ(Prompts().back(), "Rate Identifier Update completed.");
    // Three clicks but two rebuilds, because the first question was answered with No.
    EXPECT_EQ(rebuilds, 2);
    ExpectIdle();
}

TEST_F(MainDispatch, TheConversionBuilderThatCannotRunIsNotAvailable) {
    controller.NodeClick("KEY_PROCESS_CEBUILDER");
    EXPECT_EQ(Prompts(), std::vector<std::string>{"TAVO Conversion Builder is not available."});
    // From here the environment reports that the program could be started, and a successful start
    // shows no box.
    env.conversionBuilderRuns = true;
    host.msgBox->shown.clear();
    controller.NodeClick("KEY_PROCESS_CEBUILDER");
    EXPECT_TRUE(Prompts().empty());
    ExpectIdle();
}

// The controller looks for the server folders relative to the working directory, so each test runs
// from an Admin folder inside a temporary tree, where Server is its neighbour.
class ReportImage : public MainDispatch {
  protected:
    void SetUp() override {
        // This override hides the one in MainDispatch, so it has to be called for the connection
        // to exist; without one, the click would stop at the gate.
        MainDispatch::SetUp();
        // The working directory belongs to the whole process and must be remembered for TearDown,
        // or later tests would run in the wrong place.
        previous = std::filesystem::current_path();
        std::filesystem::create_directories(dir.path() / "Admin");
        std::filesystem::current_path(dir.path() / "Admin");
    }
    // TearDown runs before the members are destroyed, so the process has left the temporary folder
    // by the time dir goes away.
    void TearDown() override { std::filesystem::current_path(previous); }
    void MakeReportingFolder() {
        std::filesystem::create_directories(dir.path() / "Server" / "Web" / "TAVOReporting");
    }
    // The file holds plain text rather than a picture; the tests need only its presence and its
    // path.
    std::filesystem::path MakeImage() {
        std::filesystem::create_directories(dir.path() / "Server" / "Web" / "images");
        return dir.Write("Server/Web/images/ReportLogo.JPG", "jpg");
    }
    test::TempDir dir;
    std::filesystem::path previous;
};

TEST_F(ReportImage, NeedsTheReportingFolderBesideTheAdministrationFolder) {
    controller.NodeClick("KEY_MAINT_DEPLOYREPORTIMAGE");
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{
                  "Please run the Administrator from the TAVO Server PC to use this option"});
    // By the time NodeClick returns the status has been cleared again, so the text can be found
    // only in the history.
    EXPECT_NE(std::find(view.statusHistory.begin(), view.statusHistory.end(),
                        "Deploying reporting services report's image...please wait."),
              view.statusHistory.end());
    ExpectIdle();
}

TEST_F(ReportImage, NamesTheMissingImage) {
    MakeReportingFolder();
    controller.NodeClick("KEY_MAINT_DEPLOYREPORTIMAGE");
    // The expected path is absolute and has no step back through Admin, although the lookup starts
    // there.
    const std::string image = (dir.path() / "Server/Web/images/ReportLogo.JPG").string();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Report image file is missing: " + image});
}

TEST_F(ReportImage, AFailureMentioning404GivesTheConnectionAdvice) {
    MakeReportingFolder();
    const auto image = MakeImage();
    // Captured by reference, so the new value given further down changes what the same callback
    // reports on the second click.
    std::string reason = "HTTP 404 Not Found";
    std::string deployed;
    controller.RegisteredWindows().deployReportImage = [&](const std::string& file,
                                                           std::string& error) {
        deployed = file;
        error = reason;
        return false;
    };
    controller.NodeClick("KEY_MAINT_DEPLOYREPORTIMAGE");
    EXPECT_EQ(deployed, image.string());
    ASSERT_EQ(Prompts().size(), 1u);
    // "404" anywhere in the reason replaces it with advice about the connection. Any other reason,
    // such as "access denied", is shown as it is.
    EXPECT_TRUE(Prompts()[0].starts_with(
        "Report image was NOT deployed due to the following condition: \r\nTAVO Server "
        "Administrator was not able to make a connection to Reporting Services."));
    reason = "access denied";
    controller.NodeClick("KEY_MAINT_DEPLOYREPORTIMAGE");
    EXPECT_EQ(Prompts()[1],
              "Report image was NOT deployed due to the following condition: \r\naccess denied");
    ExpectIdle();
}

// ---- Connection information and the status timer ---------------------------

TEST_F(MainController, ConnectionInformationMasksThePassword) {
    env.Add("Main", {"good", "", "secret", "", ""});
    env.defaultId = "Main";
    const ConnectionInformation info = controller.ConnectionInfo();
    EXPECT_EQ(info.dataSourceName, "good");
    EXPECT_EQ(info.userId, "<none>");
    EXPECT_EQ(info.password, "********");
    EXPECT_EQ(info.parameters, "<none>");
    EXPECT_EQ(info.connectionString.find("secret"), std::string::npos);
    EXPECT_NE(info.connectionString.find("********"), std::string::npos);
    EXPECT_EQ(info.connectionType, "ODBC");
    EXPECT_EQ(info.driver, "SQLite3");
    EXPECT_EQ(info.databaseFile, "/data/good.db");
}

TEST_F(MainController, ConnectionInformationMasksAPasswordAmongTheParameters) {
    // Both spellings of the password key occur, the second with spaces around the equals sign. Its
    // value is in braces, so the semicolon inside belongs to it: "{x;y}" is masked whole, while
    // "App=Tavo" stays readable.
    env.Add("Main", {"good", "\"admin", "", "App=Tavo;PWD=hidden;Password = {x;y}", ""});
    env.defaultId = "Main";
    const ConnectionInformation info = controller.ConnectionInfo();
    EXPECT_EQ(info.parameters, "App=Tavo;PWD=********;Password = ********");
    // A lone quotation mark at the start of the user name is shown unchanged; it must not upset
    // the masking of the parameters either.
    EXPECT_EQ(info.userId, "\"admin");
    for (const char* secret : {"hidden", "x;y"}) {
        EXPECT_EQ(info.connectionString.find(secret), std::string::npos) << info.connectionString;
    }
}

// While the status still reads as loading, the timer runs on until the window is visible and then
// clears the text. Any other status means that someone else has set it, so the timer stops and
// leaves it alone, even with the window visible.
TEST(MainControllerTimer, ClearsLoadingOnlyOnceTheOpenedWindowIsVisible) {
    using Tick = CMainController::LoadingTick;
    EXPECT_EQ(CMainController::DecideLoadingTick(CMainController::LoadingText, 1, false),
              Tick::KeepRunning);
    EXPECT_EQ(CMainController::DecideLoadingTick(CMainController::LoadingText, 2, false),
              Tick::KeepRunning);
    EXPECT_EQ(CMainController::DecideLoadingTick(CMainController::LoadingText, 2, true),
              Tick::ClearAndStop);
    EXPECT_EQ(CMainController::DecideLoadingTick("Ready", 3, true), Tick::Stop);
}

}  // namespace
}  // namespace tavo
