/*
 * Tests the scheduler window from the list of tasks down to the line written to the crontab. Each
 * test gets its own folder with a replacement crontab command, a user directory and a table file,
 * and the environment is pointed there before the window is used. Tasks are prepared through the
 * back end, then the window is shown with ShowForm(1) and everything is done inside the handler
 * that the script runs for it. The handler has to close the window with OK for ShowForm to return.
 * Results are read from the list, the messages, the registry and the crontab text.
 */
#include "inputsources/forms/CFInpSrcScheduler.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "InpSrcWindowTest.h"
#include "TaskSchedulerFixture.h"
#include "ado/Connection.h"
#include "inputsources/CTableInpSrcCatSource.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"
#include "win/CronTaskScheduler.h"
#include "win/Registry.h"
#include "win/TaskStore.h"

namespace tavo {
namespace {

using test::Find;


// Answers the back end's request to edit a task without opening a window: it fills in the schedule
// and a comment and accepts. The name it receives has no storage prefix, which is why Beta's
// comment reads Collects Beta.
class SchedulerEdit : public win::ITaskEditor {
  public:
    bool EditScheduledTask(win::ScheduledTask& task) override {
        task.schedule = schedule;
        task.comment = "Collects " + task.name;
        return true;
    }
    std::string schedule = "0 2 * * *";
};

class SchedulerWindow : public test::InpSrcWindowTest {
  protected:
    void SetUp() override {
        InpSrcWindowTest::SetUp();
        if (IsSkipped()) return;
        // PATH has to stay first, because saved_[0] is used below as the old search path.
        for (const char* name : {"PATH", "TAVO_USER_DIR", "TAVO_TEST_CRONTAB"}) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? v : "");
        }
        // This local path hides the fixture's window script of the same name until SetUp ends.
        auto script = dir_.Write("crontab", test::FakeCrontab);
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // Putting the folder in front makes a search for crontab find the replacement before the
        // system's own command, so the user's real table is left alone. The old path stays behind
        // it for other programs.
        setenv("PATH", (dir_.path().string() + ":" + saved_[0].second).c_str(), 1);
        setenv("TAVO_USER_DIR", (dir_ / "user").c_str(), 1);
        setenv("TAVO_TEST_CRONTAB", (dir_ / "table").c_str(), 1);
        SetScheduler("TaskRunner", TAVO_TASKRUN_EXE);
        // Nothing here creates this file, which fits the status text the first test expects, that
        // the scheduler service is not running.
        SetScheduler("CronPidFile", (dir_ / "cron.pid").string());
        window.AdoConnectionRef(conn);
        window.ConfigSettingsRef(settings);
    }
    void TearDown() override {
        // Restored before the base class cleans up. After a skipped SetUp the list is empty and
        // nothing is changed.
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        InpSrcWindowTest::TearDown();
    }
    static void SetScheduler(const std::string& name, const std::string& value) {
        win::Registry::SetValue(win::Hive::LocalMachine, win::TaskStore::SchedulerKey,
                                win::RegData::String(name, value));
    }
    /// Tasks scheduled beforehand through the back end.
    void Schedule(const std::vector<std::string>& names) {
        // Declared before the scheduler that holds a pointer to it, so it is destroyed after it.
        SchedulerEdit edit;
        win::CronTaskScheduler lib({}, &edit);
        // The prefix is joined to each name in storage: Beta is kept as TavoInpSrc_Beta. The tests
        // use the same prefix when they read tasks from the registry.
        const long h = lib.OpenConnection("", "TavoInpSrc_", 0);
        for (const std::string& name : names) {
            // Adding gives the task its program, and the edit that follows gives it a schedule. A
            // failed ASSERT leaves this helper, not the calling test, which then finds too few
            // rows in the list.
            ASSERT_EQ(lib.AddTask(h, name, "/bin/true", "", "", "", ""), win::TaskOk);
            ASSERT_EQ(lib.EditTask(h, 0, name), win::TaskOk) << lib.LastReason();
        }
    }
    // Empty when the table file has not been written yet.
    std::string Crontab() const {
        return std::filesystem::exists(dir_ / "table") ? test::ReadFile(dir_ / "table") : "";
    }
    static CKeyedList* List(QWidget& w) { return Find<CKeyedList>(&w, "lvwScheduledSources"); }
    static void Click(QWidget& w, const char* name) { Find<QPushButton>(&w, name)->click(); }
    static QTimer* Timer(QWidget& w) { return w.findChild<QTimer*>("Timer1"); }
    static std::string Status(QWidget& w) {
        return Find<QStatusBar>(&w, "StatusBar1")->currentMessage().toStdString();
    }
    /// The result the task runner recorded for the task's last run, once the
    /// run has ended (a running task is waited for up to 30 seconds).
    static std::string RunResult(const std::string& name) {
        win::ScheduledTask task;
        for (int i = 0; i < 600; ++i) {
            // A fresh list for every poll, so values from the previous reading are not mixed in.
            std::vector<win::RegData> values;
            const std::string stored = "TavoInpSrc_" + name;
            win::Registry::EnumValues(win::Hive::CurrentUser, win::TaskStore::TaskKey(stored),
                                      values);
            task = win::TaskStore::FromValues(stored, values);
            // All three conditions are needed: no process is recorded as running, a result is
            // present, and it is not the mark for a run that did not finish. If the time runs out,
            // the last reading is returned and the caller's comparison fails instead of hanging.
            if (task.runningPid == 0 && !task.lastRunResult.empty() &&
                task.lastRunResult != win::TaskStore::DidNotFinish)
                break;
            ::usleep(50 * 1000);
        }
        return task.lastRunResult;
    }
    static void SelectTask(QWidget& w, const std::string& name) {
        // Rows are keyed by T and the task name without the storage prefix, for example TGamma.
        ASSERT_TRUE(List(w)->SelectKey(QString::fromStdString("T" + name))) << name;
    }

    test::TempDir dir_;
    test::WindowScript script;
    CFInpSrcScheduler window;

  private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(SchedulerWindow, ListsTasksAndAddsOneForAPickedInputSource) {
    Schedule({"Beta", "Alpha", "Gamma"});
    Register("a-id", "Alpha source");
    CTableInpSrcCategory categories;
    categories.SetAdoConnectionRef(conn);
    categories.SetConfigSettingsRef(settings.get());
    int32_t apps = 0;
    ASSERT_TRUE(categories.AddCategory(0, "Apps", apps));
    CTableInpSrcCatSource members;
    members.SetAdoConnectionRef(conn);
    members.SetConfigSettingsRef(settings.get());
    // The source is both registered and filed under Apps: the category tree offers it from here,
    // while the registration holds the program to run.
    ASSERT_TRUE(members.AddSource(apps, "a-id", "Alpha in Apps", "TESTBOX"));

    script.When("FInpSrcScheduler", [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle().toStdString(), "Input Sources Scheduler");
        EXPECT_EQ(Find<QComboBox>(&w, "cmbMachineList")->currentText().toStdString(), "(local)");
        CKeyedList* list = List(w);
        ASSERT_EQ(list->Count(), 3);
        const int beta = list->Row("TBeta");
        ASSERT_GE(beta, 0);
        EXPECT_EQ(list->Text(beta, 1).toStdString(), "Collects Beta");
        EXPECT_EQ(list->Text(beta, 2).toStdString(), "Ready (scheduler service not running)");
        EXPECT_EQ(list->Text(beta, 4).toStdString(), "Never");
        EXPECT_EQ(list->Text(beta, 6).toStdString(), "At 02:00 every day");
        // The timer starts at 12 seconds, given in milliseconds.
        EXPECT_EQ(Timer(w)->interval(), 12000);
        EXPECT_TRUE(Timer(w)->isActive());
        // The selected row stays selected across a refresh.
        SelectTask(w, "Gamma");
        Find<QAction>(&w, "mnuViewRefresh")->trigger();
        EXPECT_EQ(list->SelectedKey().toStdString(), "TGamma");
        test::SaveScreenshot({&w}, "FInpSrcScheduler");

        // The next three steps are prepared before the click, since Add Task opens the picker, the
        // name box and the editor in turn and returns after the last one.
        script.When("FSelectInpSrcFromCat", [&](QWidget& picker) {
            auto* tree = Find<QTreeWidget>(&picker, "tvwCategory");
            // From the root to its first category, Apps, and on to the first source in it.
            tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
            Click(picker, "btnOK");
        });
        script.AnswerInputBox("Nightly Alpha");
        script.When("FScheduledTaskEdit", [&](QWidget& edit) {
            EXPECT_EQ(edit.windowTitle().toStdString(), "Scheduled Task - Nightly Alpha");
            EXPECT_FALSE(Timer(w)->isActive());  // no refresh under the editor
            Click(edit, "btnOK");
        });
        Click(w, "btnAddTask");
        ASSERT_EQ(list->Count(), 4);
        const int added = list->Row("TNightly Alpha");
        ASSERT_GE(added, 0);
        // The editor was closed with OK and nothing changed, so daily at 02:00 is the schedule it
        // offers for a new task.
        EXPECT_EQ(list->Text(added, 6).toStdString(), "At 02:00 every day");
        EXPECT_TRUE(Timer(w)->isActive());
        Click(w, "btnOK");
    });
    window.ShowForm(1);
    // Called on the spot, so the task is read once after the window has closed and can be held as
    // a constant.
    const win::ScheduledTask stored = [] {
        std::vector<win::RegData> values;
        win::Registry::EnumValues(win::Hive::CurrentUser,
                                  win::TaskStore::TaskKey("TavoInpSrc_Nightly Alpha"), values);
        return win::TaskStore::FromValues("TavoInpSrc_Nightly Alpha", values);
    }();
    EXPECT_EQ(stored.application, "/opt/a-id");
    // The crontab line starts the task runner, not the program itself, and names the task by its
    // id. The runner's path is quoted.
    EXPECT_NE(Crontab().find("0 2 * * * '" + std::string(TAVO_TASKRUN_EXE) + "' --task " +
                             stored.taskId + " --config-dir "),
              std::string::npos)
        << Crontab();
    EXPECT_TRUE(Prompts().empty());
}

// Add Task when the categories cannot be read: the picker says why and does
// not open over a tree of the root alone; no task is added.
TEST_P(SchedulerWindow, AddTaskOverCategoriesThatCannotBeReadOpensNoPicker) {
    Schedule({"Beta"});
    script.When("FInpSrcScheduler", [&](QWidget& w) {
        // Renaming the table makes the next read of the categories fail while the window is
        // already open. It gets its name back right after the click, so the rest of the test works
        // on a complete database.
        conn->Execute("ALTER TABLE TAVOInpSrcCategory RENAME TO ZZCategories");
        Click(w, "btnAddTask");  // the script fails the test for a picker shown
        conn->Execute("ALTER TABLE ZZCategories RENAME TO TAVOInpSrcCategory");
        EXPECT_EQ(List(w)->Count(), 1);
        // The timer must run again even though adding ended early, otherwise the list would stop
        // refreshing after one failure.
        EXPECT_TRUE(Timer(w)->isActive());
        Click(w, "btnOK");
    });
    window.ShowForm(1);
    // The reason alone, as the category window gives it.
    ASSERT_EQ(Prompts().size(), 1u);
    // The wording comes from the database, so the test asks just for some text.
    EXPECT_FALSE(Prompts()[0].empty());
}

// A machine name of 255 characters (the longest the list takes) is cut in the
// machine box: the window keeps its designed width, so it stays within every
// screen that holds that width.
TEST_P(SchedulerWindow, ALongMachineNameKeepsTheDesignedWidth) {
    ListMachine(std::string(255, 'm'));
    // Filled in by the handler and compared after the window has closed.
    int width = 0, minimum = 0;
    script.When("FInpSrcScheduler", [&](QWidget& w) {
        QApplication::processEvents();
        auto* machines = Find<QComboBox>(&w, "cmbMachineList");
        EXPECT_EQ(machines->count(), 2);
        width = w.width();
        minimum = w.minimumSizeHint().width();
        test::SaveScreenshot({&w}, "FInpSrcScheduler-long-machine");
        Click(w, "btnOK");
    });
    window.ShowForm(1);
    // Confirms that the window was really shown; otherwise both widths would still be 0.
    ASSERT_EQ(script.Shown(), std::vector<std::string>{"FInpSrcScheduler"});
    // A second window that is never filled with machines or shown supplies the designed width.
    CFInpSrcScheduler designed;
    EXPECT_EQ(width, designed.Widget()->width());
    EXPECT_LE(minimum, width);
}

TEST_P(SchedulerWindow, RemoveRunEditAndTheRefreshInterval) {
    Schedule({"One", "Two"});
    script.When("FInpSrcScheduler", [&](QWidget& w) {
        CKeyedList* list = List(w);
        ASSERT_EQ(list->Count(), 2);
        // Nothing selected: the task buttons do nothing.
        list->clearSelection();
        // Clearing the selection leaves the current row in place, so it is unset as well; the
        // buttons then have no task to work on.
        list->setCurrentIndex(QModelIndex());
        Click(w, "btnRemoveTask");
        Click(w, "btnRunTask");
        EXPECT_TRUE(Prompts().empty());

        SelectTask(w, "One");
        // No leaves the task and its selection alone, so the second click asks about One again
        // without selecting it anew.
        host.msgBox->Answer(host::vbNo);
        Click(w, "btnRemoveTask");
        EXPECT_EQ(list->Count(), 2);
        host.msgBox->Answer(host::vbYes);
        Click(w, "btnRemoveTask");
        EXPECT_EQ(list->Count(), 1);
        EXPECT_EQ(Prompts(), (std::vector<std::string>{"Do you want to remove the task 'One'?",
                                                       "Do you want to remove the task 'One'?"}));
        EXPECT_EQ(host.msgBox->shown[0].style, host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);

        SelectTask(w, "Two");
        host.msgBox->Answer(host::vbYes);
        Click(w, "btnRunTask");
        EXPECT_EQ(Status(w), "Task 'Two' has been sent a request to run.");
        // The runner it started records the run's end in this test's user
        // hive: it has written there before the test goes on, so it never
        // writes into the test's folder after its removal.
        EXPECT_EQ(RunResult("Two"), "0");
        // A runner that cannot start is reported.
        SetScheduler("TaskRunner", (dir_ / "missing-runner").string());
        host.msgBox->Answer(host::vbYes);
        Click(w, "btnRunTask");
        // Two questions about removal, two about running, and then the failure, which is at index
        // 4.
        ASSERT_EQ(Prompts().size(), 5u);
        // Only the beginning is compared, since the text goes on with details of the runner.
        EXPECT_EQ(Prompts()[4].rfind("Unable to run task 'Two'.\r\n\r\nRunTask: Unable to run the "
                                     "task. The task runner ",
                                     0),
                  0u)
            << Prompts()[4];

        // Edit: the timer rests while the editor is open.
        script.When("FScheduledTaskEdit", [&](QWidget& edit) {
            EXPECT_FALSE(Timer(w)->isActive());
            Click(edit, "btnCancel");
        });
        Click(w, "btnEditTask");
        EXPECT_TRUE(Timer(w)->isActive());

        // The interval: 301 refused, a word ignored, 300 taken, 0 stops the timer.
        QAction* interval = Find<QAction>(&w, "mnuViewSetInterval");
        // A refused value shows a message and leaves the 12 seconds in force: 301 brings the sixth
        // prompt and -1 the seventh. A word brings none.
        script.AnswerInputBox("301");
        interval->trigger();
        ASSERT_EQ(Prompts().size(), 6u);
        EXPECT_EQ(Prompts()[5], "The interval must be between 0 and 300 seconds.");
        EXPECT_EQ(Timer(w)->interval(), 12000);
        script.AnswerInputBox("-1");
        interval->trigger();
        EXPECT_EQ(Prompts().size(), 7u);
        script.AnswerInputBox("abc");
        interval->trigger();
        EXPECT_EQ(Prompts().size(), 7u);
        EXPECT_EQ(Timer(w)->interval(), 12000);
        script.AnswerInputBox("300");
        interval->trigger();
        // The interval is entered in seconds and kept in milliseconds, so 300 becomes 300000.
        EXPECT_EQ(Timer(w)->interval(), 300000);
        EXPECT_TRUE(Timer(w)->isActive());
        script.AnswerInputBox("0");
        interval->trigger();
        EXPECT_EQ(Timer(w)->interval(), 0);
        // A Qt timer that runs with interval 0 fires on every pass of the event loop, so 0 has to
        // stop it rather than merely be set.
        EXPECT_FALSE(Timer(w)->isActive());
        Find<QAction>(&w, "mnuViewRefresh")->trigger();
        // A refresh by hand must not start the timer again once the interval is 0.
        EXPECT_FALSE(Timer(w)->isActive());

        // Automatic refresh off and on.
        QAction* automatic = Find<QAction>(&w, "mnuViewAutoRefresh");
        // The menu entry is a switch that starts out on, so the first trigger disables the refresh
        // and the second enables it.
        automatic->trigger();
        EXPECT_EQ(Status(w), "Auto refresh of task list disabled.");
        automatic->trigger();
        EXPECT_EQ(Status(w), "Auto refresh of task list enabled.");
        Click(w, "btnOK");
    });
    window.ShowForm(1);
}

INSTANTIATE_TEST_SUITE_P(Db, SchedulerWindow, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
