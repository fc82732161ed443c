/*
 * Drives CronTaskScheduler through connection handles and checks three things that have to agree
 * after an operation: the returned code, the stored task record and the text of the crontab. A
 * script takes the place of the crontab program, and a ScriptedEditor plays the user, applying a
 * test's change function to the task handed to EditTask. Tasks are stored under the connection's
 * prefix plus their name, and a scheduled, enabled task has one line in a marked block of the
 * crontab. Many tests make one step fail and then check that neither the record nor the crontab
 * has moved.
 */
#include "win/CronTaskScheduler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

#include <unistd.h>

#include "host/Host.h"
#include "win/Process.h"
#include "TaskSchedulerFixture.h"

namespace tavo::win {
namespace {

using test::ScriptedEditor;

// Most tests share the one connection opened here, whose prefix TavoInpSrc_ explains why records
// are looked up as "TavoInpSrc_A" while calls name the task "A".
class CronTaskSchedulerTest : public test::TaskSchedulerFixture {
  protected:
    void SetUp() override {
        // The base has to prepare its environment before the connection is opened. A handle of 0
        // means failure, and the assertion then keeps the test body from running.
        TaskSchedulerFixture::SetUp();
        handle = lib.OpenConnection("", "TavoInpSrc_", 0);
        ASSERT_NE(handle, 0);
    }

    std::vector<std::string> List(long h) {
        std::vector<std::string> names;
        EXPECT_EQ(lib.ListTavoTasks_Open(h), TaskOk) << lib.LastReason();
        std::string name;
        while (lib.ListTavoTasks_NextTask(h, name, 1024) == TaskOk) names.push_back(name);
        // Closing matters: an enumeration left open makes the next ListTavoTasks_Open on this
        // handle return TaskListOpen.
        lib.ListTavoTasks_Close(h);
        return names;
    }
    struct Info {
        std::string description, status, next, last, result, schedule;
    };
    // Asks through the shared handle, so the name is given without the prefix.
    Info InfoOf(const std::string& name) {
        Info i;
        EXPECT_EQ(lib.GetTaskInformation(handle, name, i.description, i.status, i.next, i.last,
                                         i.result, i.schedule),
                  TaskOk)
            << lib.LastReason();
        return i;
    }
    long Schedule(const std::string& name, const std::string& expression) {
        // The expression is captured by value because the function stays in the editor after this
        // call and runs again on a later EditTask unless it is replaced.
        editor.change = [expression](ScheduledTask& t) { t.schedule = expression; };
        return lib.EditTask(handle, 0, name);
    }
    // Builds the exact line expected for a task at 02:00 every day; tests with another schedule
    // compose their own text.
    std::string Line(const std::string& id) {
        return "0 2 * * * " + CronTaskScheduler::QuoteForCron(TAVO_TASKRUN_EXE) + " --task " + id +
               " --config-dir " + CronTaskScheduler::QuoteForCron((dir_ / "user").string()) + "\n";
    }

    // Declared before lib, which is given its address; members are destroyed in reverse order, so
    // the editor outlives the scheduler.
    ScriptedEditor editor;
    // Collects the service names that lib asks to have started, so that no real service is
    // touched.
    std::vector<std::string> started;
    CronTaskScheduler lib{[this](const std::string& unit) { started.push_back(unit); }, &editor};
    long handle = 0;
};

TEST_F(CronTaskSchedulerTest, AddEditListAndRemove) {
    ASSERT_EQ(lib.AddTask(handle, "Collect A", "/usr/bin/collect", "-x \"a b\"", "/tmp", "", ""),
              TaskOk)
        << lib.LastReason();
    const long other = lib.OpenConnection("", "Other_", 0);
    ASSERT_EQ(lib.AddTask(other, "Collect B", "/bin/true", "", "", "", ""), TaskOk);
    // Only the connection's own prefix, listed without it, letter case ignored.
    EXPECT_EQ(List(handle), std::vector<std::string>{"Collect A"});
    // The handle is a new one with the prefix in lower case, and it still finds the task stored
    // under the mixed-case prefix.
    EXPECT_EQ(List(lib.OpenConnection("", "tavoinpsrc_", 0)), std::vector<std::string>{"Collect A"});
    // With an empty prefix the tasks of both connections appear, under their full stored names.
    EXPECT_EQ(List(lib.OpenConnection("", "", 0)),
              (std::vector<std::string>{"Other_Collect B", "TavoInpSrc_Collect A"}));
    const ScheduledTask stored = Stored("TavoInpSrc_Collect A");
    EXPECT_EQ(stored.taskId.size(), 32u);
    EXPECT_EQ(stored.application, "/usr/bin/collect");
    EXPECT_EQ(stored.parameters, "-x \"a b\"");
    // Added without a schedule: a record and no line.
    Info info = InfoOf("collect a");
    EXPECT_EQ(info.status, "Not scheduled");
    EXPECT_EQ(info.next, "Never");
    EXPECT_EQ(info.last, "Never");
    EXPECT_EQ(info.schedule, "Not scheduled");
    // With nothing scheduled the marker lines are missing too, not just the task's own line.
    EXPECT_EQ(Crontab(), "");

    editor.change = [](ScheduledTask& t) {
        t.schedule = "0  2 * * *";
        t.comment = "Nightly collection";
    };
    // Found in capitals, but the editor is shown the name as it was added, without the prefix.
    ASSERT_EQ(lib.EditTask(handle, 0, "COLLECT A"), TaskOk) << lib.LastReason();
    EXPECT_EQ(editor.seenName, "Collect A");
    // The schedule was entered with two blanks after the 0, and the line holds it with one.
    EXPECT_EQ(Crontab(), std::string(CronTaskScheduler::BeginMarker) + "\n" + Line(stored.taskId) +
                             CronTaskScheduler::EndMarker + "\n");
    info = InfoOf("Collect A");
    EXPECT_EQ(info.description, "Nightly collection");
    EXPECT_EQ(info.status, "Ready (scheduler service not running)");
    EXPECT_EQ(info.schedule, "At 02:00 every day");
    EXPECT_NE(info.next, "Never");
    // A live cron daemon.
    dir_.Write("cron.pid", std::to_string(::getpid()) + "\n");
    // The pid file now names the test's own process, which is certain to be alive, so the service
    // counts as running.
    List(handle);
    EXPECT_EQ(InfoOf("Collect A").status, "Ready");
    // Disabled: the line goes.
    editor.change = [](ScheduledTask& t) { t.enabled = false; };
    ASSERT_EQ(lib.EditTask(handle, 0, "Collect A"), TaskOk);
    EXPECT_EQ(InfoOf("Collect A").status, "Disabled");
    EXPECT_EQ(Crontab(), "");
    // A cancelled edit is a success that changes nothing.
    editor.change = nullptr;
    // With no change function the scripted editor acts like a user who cancels.
    EXPECT_EQ(lib.EditTask(handle, 0, "Collect A"), TaskOk);

    // The task is still disabled at this point, so setting the schedule brings no line back; the
    // next edit, which enables it, does.
    ASSERT_EQ(Schedule("Collect A", "0 2 * * *"), TaskOk);
    editor.change = [](ScheduledTask& t) { t.enabled = true; };
    ASSERT_EQ(lib.EditTask(handle, 0, "Collect A"), TaskOk);
    ASSERT_NE(Crontab(), "");
    ASSERT_EQ(lib.RemoveTask(handle, "collect a"), TaskOk) << lib.LastReason();
    EXPECT_EQ(Crontab(), "");
    EXPECT_TRUE(List(handle).empty());
    // From here on the name is unknown to remove, run and information alike, and they report the
    // same code.
    EXPECT_EQ(lib.RemoveTask(handle, "Collect A"), TaskNotFound);
    EXPECT_EQ(lib.RunTask(handle, "Collect A"), TaskNotFound);
    std::string d, s, n, l, r, sc;
    EXPECT_EQ(lib.GetTaskInformation(handle, "Collect A", d, s, n, l, r, sc), TaskNotFound);
}

TEST_F(CronTaskSchedulerTest, ForeignLinesKeptByteForByte) {
    // Chosen to show up any reformatting: a tab and double blanks between fields, a % in a
    // command, an empty line after the block and no line feed at the very end.
    const std::string head = "MAILTO=ops\n# my jobs\n*/5 * * * *\t/usr/bin/poll  --x 'a%b'\n";
    const std::string tail = "\n15 3 * * 0 /usr/bin/weekly\n# no newline at the end";
    // Marker lines as written, and with blanks an editor left at their ends.
    for (const std::string ending : {"", " \r", "\t "}) {
        SCOPED_TRACE("ending '" + ending + "'");
        // The line between the markers belongs to the block and is replaced, whatever it says.
        dir_.Write("table", head + CronTaskScheduler::BeginMarker + ending + "\nstale line\n" +
                                CronTaskScheduler::EndMarker + ending + "\n" + tail);
        ASSERT_EQ(lib.AddTask(handle, "A", "/bin/true", "", "", "", ""), TaskOk);
        ASSERT_EQ(Schedule("A", "0 2 * * *"), TaskOk) << lib.LastReason();
        const std::string id = Stored("TavoInpSrc_A").taskId;
        // The markers are recognised with trailing blanks or a carriage return and written back
        // without them, while head and tail must come through unchanged.
        EXPECT_EQ(Crontab(), head + CronTaskScheduler::BeginMarker + "\n" + Line(id) +
                                 CronTaskScheduler::EndMarker + "\n" + tail);
        ASSERT_EQ(lib.RemoveTask(handle, "A"), TaskOk);
        // Removing the last task takes out the block with its own line ends, so head and tail meet
        // exactly as they stood before.
        EXPECT_EQ(Crontab(), head + tail);
    }
}

// One crontab whose marker lines do not form a single BEGIN and END pair, with the refusal it must
// lead to.
struct MarkerCase {
    const char* name;
    std::string crontab;  // B and E stand for the marker lines
    std::string reason;   // the start of the refusal
};

class CronMarkerCases : public CronTaskSchedulerTest,
                        public testing::WithParamInterface<MarkerCase> {};

// Replaces each capital B and E wherever it stands, so the rest of a case's text must not use
// these letters. "MAILTO=ops" does not contain them.
std::string WithMarkers(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == 'B') out += CronTaskScheduler::BeginMarker;
        else if (c == 'E') out += CronTaskScheduler::EndMarker;
        else out += c;
    }
    return out;
}

TEST_P(CronMarkerCases, BrokenMarkersLeaveTheCrontabAsItIs) {
    ASSERT_EQ(lib.AddTask(handle, "A", "/bin/true", "", "", "", ""), TaskOk);
    // Schedules once while the crontab is sound, so there is a stored schedule that the refused
    // edit could wrongly overwrite.
    ASSERT_EQ(Schedule("A", "0 2 * * *"), TaskOk) << lib.LastReason();
    const std::string before = WithMarkers(GetParam().crontab);
    dir_.Write("table", before);
    EXPECT_EQ(Schedule("A", "30 3 * * *"), TaskCannotEdit);
    // rfind with position 0 tests for a prefix, so a case may give just the start of the reason,
    // as TwoBegins does.
    EXPECT_EQ(lib.LastReason().rfind(GetParam().reason, 0), 0u) << lib.LastReason();
    EXPECT_NE(lib.LastReason().find("The crontab is left as it is"), std::string::npos);
    EXPECT_EQ(Crontab(), before);
    EXPECT_EQ(Stored("TavoInpSrc_A").schedule, "0 2 * * *");
    // Removal needs to rewrite the block as well, so it is refused too, and the task stays listed.
    EXPECT_EQ(lib.RemoveTask(handle, "A"), TaskCannotRemove);
    EXPECT_EQ(Crontab(), before);
    EXPECT_EQ(List(handle), std::vector<std::string>{"A"});
}

INSTANTIATE_TEST_SUITE_P(
    , CronMarkerCases,
    testing::Values(
        MarkerCase{"BeginWithoutEnd", "MAILTO=ops\nB\nold line\n15 3 * * 0 /usr/bin/mine\n",
                   "The crontab holds the BEGIN marker of the TAVO task block on line 2 "
                   "without its END marker."},
        MarkerCase{"EndWithoutBegin", "15 3 * * 0 /usr/bin/mine\nE\n# mine\n",
                   "The crontab holds the END marker of the TAVO task block on line 2 without "
                   "its BEGIN marker."},
        MarkerCase{"EndBeforeBegin", "E\n15 3 * * 0 /usr/bin/mine\nB\n",
                   "The crontab holds the END marker of the TAVO task block on line 1, before "
                   "its BEGIN marker on line 3."},
        MarkerCase{"TwoBlocks", "B\nstale\nE\n# mine\nB\nstale\nE\n",
                   "The crontab holds the TAVO task block more than once (BEGIN marker on line "
                   "1, 5, END marker on line 3, 7)."},
        MarkerCase{"TwoBegins", "B\n# mine\nB\nE\n",
                   "The crontab holds the TAVO task block more than once"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CronTaskSchedulerTest, TheCopyForCrontabIsPrivateAndALeftOverCopyGoesAtTheNextSave) {
    // A crontab that notes where its file came from and that folder's mode.
    const auto script = dir_.Write("crontab", std::string(test::FakeCrontab) +
                                                  "echo \"$1\" > \"$tab.file\"\n"
                                                  "stat -c %a \"$(dirname \"$1\")\" > \"$tab.mode\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // What a save killed while crontab ran leaves behind.
    const std::filesystem::path folder = CronTaskScheduler::CopyFolder();
    EXPECT_EQ(folder, dir_ / "user" / "crontab-copies");
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    // The folder was opened to 0755 just above, so the save has to narrow it again as well as
    // delete this file.
    const auto leftover = dir_.Write("user/crontab-copies/crontab.Ab12Cd", "0 1 * * * old\n");
    ::chmod(leftover.c_str(), 0600);

    ASSERT_EQ(lib.AddTask(handle, "A", "/bin/true", "", "", "", ""), TaskOk);
    ASSERT_EQ(Schedule("A", "0 2 * * *"), TaskOk) << lib.LastReason();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    // The argument crontab received must lie in the private folder, not in a shared temporary one.
    EXPECT_EQ(std::filesystem::path(test::ReadFile(dir_ / "table.file")).parent_path(),
              folder.string());
    // Mode 700 lets no other account list or replace the copy while crontab reads it.
    EXPECT_EQ(test::ReadFile(dir_ / "table.mode"), "700\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the copy of this save is removed";
}

TEST_F(CronTaskSchedulerTest, PathsAreQuotedForCron) {
    // A single quote inside the path closes the quoting, adds \' and opens it again, so dir's
    // becomes dir'\''s. The % needs a backslash because cron turns a bare one into a line break,
    // even between quotes.
    EXPECT_EQ(CronTaskScheduler::QuoteForCron("/opt/my dir's 100%/run"),
              "'/opt/my dir'\\''s 100\\%/run'");
    const std::string runner = (dir_ / "my dir's 100%" / "tavo-taskrun").string();
    std::filesystem::create_directories(dir_ / "my dir's 100%");
    // The real runner is copied, because a path that is no executable file would be refused before
    // any quoting took place.
    std::filesystem::copy_file(TAVO_TASKRUN_EXE, runner);
    SetScheduler("TaskRunner", runner);
    const std::string config = (dir_ / "conf 'x' %y").string();
    // The user folder moves while the connection stays open; the line written afterwards has to
    // carry the new folder.
    setenv("TAVO_USER_DIR", config.c_str(), 1);
    ASSERT_EQ(lib.AddTask(handle, "A", "/bin/true", "", "", "", ""), TaskOk) << lib.LastReason();
    ASSERT_EQ(Schedule("A", "*/15 * * * *"), TaskOk) << lib.LastReason();
    const std::string id = Stored("TavoInpSrc_A").taskId;
    // Both paths hold quotes, blanks and a %, so the runner and the value of --config-dir are each
    // shown to be quoted.
    EXPECT_NE(Crontab().find("*/15 * * * * '" + (dir_ / "my dir'\\''s 100\\%").string() +
                             "/tavo-taskrun' --task " + id + " --config-dir '" +
                             (dir_ / "conf '\\''x'\\'' \\%y").string() + "'\n"),
              std::string::npos)
        << Crontab();
    // A runner path with a line break never reaches the crontab; the edit
    // fails and the record stays as it was.
    SetScheduler("TaskRunner", (dir_ / "a\nb").string());
    const std::string before = Crontab();
    // A line feed cannot be quoted away: cron reads the table line by line, and the rest of the
    // path would become an entry of its own.
    EXPECT_EQ(Schedule("A", "0 2 * * *"), TaskCannotEdit);
    EXPECT_NE(lib.LastReason().find("line break"), std::string::npos);
    EXPECT_EQ(Stored("TavoInpSrc_A").schedule, "*/15 * * * *");
    EXPECT_EQ(Crontab(), before);
}

TEST_F(CronTaskSchedulerTest, RefusedNamesAndAccounts) {
    ASSERT_EQ(lib.AddTask(handle, "Exists", "/bin/true", "", "", "", ""), TaskOk);
    // The last name, "EXISTS", differs from the stored one in letter case alone and is refused as
    // a duplicate; the others fail by being empty, too long or holding a forbidden character.
    for (const std::string& name :
         {std::string(), std::string(256, 'a'), std::string("a/b"), std::string("a\\b"),
          std::string("a\tb"), std::string("x:y"), std::string("a|b"), std::string("a*"),
          std::string("q?"), std::string("\"q\""), std::string("<a>"), std::string("EXISTS")}) {
        EXPECT_EQ(lib.AddTask(handle, name, "/bin/true", "", "", "", ""), TaskCannotAdd) << name;
        EXPECT_FALSE(lib.LastReason().empty()) << name;
    }
    // The last argument is the password and the one before it the user id. Either one alone is
    // enough for a refusal.
    EXPECT_EQ(lib.AddTask(handle, "B", "/bin/true", "", "", "", "secret"), TaskCannotAdd);
    EXPECT_EQ(lib.LastReason(),
              "Tasks run as the account that schedules them; no user id or password is stored.");
    EXPECT_EQ(lib.AddTask(handle, "B", "/bin/true", "", "", "someone-else", ""), TaskCannotAdd);
    // 255 characters plus the 11 of "TavoInpSrc_" make 266.
    EXPECT_EQ(lib.AddTask(handle, std::string(255, 'n'), "/bin/true", "", "", "", ""),
              TaskCannotAdd);  // with the prefix the stored name is too long
    // None of the refused calls left a record behind.
    EXPECT_EQ(List(handle), std::vector<std::string>{"Exists"});
}

TEST_F(CronTaskSchedulerTest, FailingInstallKeepsThePreviousRecord) {
    ASSERT_EQ(lib.AddTask(handle, "A", "/bin/true", "", "", "", ""), TaskOk);
    ASSERT_EQ(Schedule("A", "0 2 * * *"), TaskOk);
    const std::string before = Crontab();
    dir_.Write("table.refuse", "crontab: installing new crontab failed\n");
    EXPECT_EQ(Schedule("A", "30 3 * * *"), TaskCannotEdit);
    EXPECT_NE(lib.LastReason().find("installing new crontab failed"), std::string::npos);
    // Record and crontab both still say 02:00; a record at 03:30 beside the old line would show a
    // time at which nothing runs.
    EXPECT_EQ(Stored("TavoInpSrc_A").schedule, "0 2 * * *");
    EXPECT_EQ(InfoOf("A").schedule, "At 02:00 every day");
    EXPECT_EQ(Crontab(), before);
    // A refused removal keeps both the line and the task.
    EXPECT_EQ(lib.RemoveTask(handle, "A"), TaskCannotRemove);
    EXPECT_EQ(Crontab(), before);
    EXPECT_EQ(List(handle), std::vector<std::string>{"A"});
    // Bad records are refused before anything is stored.
    std::filesystem::remove(dir_ / "table.refuse");
    EXPECT_EQ(Schedule("A", "0 25 * * *"), TaskCannotEdit);
    EXPECT_EQ(lib.LastReason().rfind("Schedule: ", 0), 0u) << lib.LastReason();
    editor.change = [](ScheduledTask& t) { t.application.clear(); };
    EXPECT_EQ(lib.EditTask(handle, 0, "A"), TaskCannotEdit);
    EXPECT_EQ(lib.LastReason().rfind("Application: ", 0), 0u);
    EXPECT_EQ(Stored("TavoInpSrc_A").application, "/bin/true");
}

TEST_F(CronTaskSchedulerTest, MachinesServiceAndMissingPieces) {
    // An empty machine name and "localhost" mean this computer and are accepted below; another
    // name is refused with handle 0.
    EXPECT_EQ(lib.OpenConnection("collector7", "TavoInpSrc_", 0), 0);
    EXPECT_EQ(lib.LastReason(), "Remote task scheduling is not supported.");
    // The start flag starts the unit while the daemon is down, and only then.
    SetScheduler("CronServiceName", "cronie");
    // The third argument is the start flag. No pid file has been written yet, so the daemon counts
    // as down and the configured unit is asked for.
    EXPECT_NE(lib.OpenConnection("localhost", "P_", 1), 0);
    EXPECT_EQ(started, std::vector<std::string>{"cronie"});
    dir_.Write("cron.pid", std::to_string(::getpid()));
    EXPECT_NE(lib.OpenConnection("", "P_", 1), 0);
    // The pid file now names a living process, so the second connection asked for no start.
    EXPECT_EQ(started.size(), 1u);
    // A closed handle is gone.
    EXPECT_EQ(lib.CloseConnection(handle), TaskOk);
    // Closing ends the handle for all later calls, so this gives the general failure code, not an
    // empty list.
    EXPECT_EQ(lib.ListTavoTasks_Open(handle), TaskFailed);
    // No editor.
    CronTaskScheduler bare;
    const long h = bare.OpenConnection("", "TavoInpSrc_", 0);
    ASSERT_EQ(bare.AddTask(h, "A", "/bin/true", "", "", "", ""), TaskOk);
    EXPECT_EQ(bare.EditTask(h, 0, "A"), TaskCannotEdit);
    EXPECT_EQ(bare.LastReason(), "No task editor is available in this program.");
    // Enumeration states.
    EXPECT_EQ(bare.ListTavoTasks_Open(h), TaskOk);
    // One enumeration at a time per connection: a second open is refused until the first is
    // closed.
    EXPECT_EQ(bare.ListTavoTasks_Open(h), TaskListOpen);
    bare.ListTavoTasks_Close(h);
    std::string name;
    // After the close there is nothing to step through, which has a code of its own, apart from
    // the end of a list.
    EXPECT_EQ(bare.ListTavoTasks_NextTask(h, name, 1024), TaskListNotOpen);
    // Without the crontab program.
    setenv("PATH", (dir_ / "empty").c_str(), 1);
    EXPECT_EQ(bare.ListTavoTasks_Open(h), TaskServiceNotStarted);
    EXPECT_EQ(bare.RemoveTask(h, "A"), TaskServiceNotStarted);
}

TEST_F(CronTaskSchedulerTest, RunTaskStartsTheRunner) {
    const std::string out = (dir_ / "ran").string();
    // The program leaves two traces, a file and exit code 7, so the test can tell that it ran and
    // that its result was recorded.
    ASSERT_EQ(lib.AddTask(handle, "Run me", "/bin/sh", "-c \"echo ran > '" + out + "'; exit 7\"",
                          "", "", ""),
              TaskOk);
    // Success means that the runner was started, not that the task has ended, so the result is
    // polled for below: at most 600 times 50 ms, about 30 seconds.
    ASSERT_EQ(lib.RunTask(handle, "run me"), TaskOk) << lib.LastReason();
    // The runner records the exit code when the program has ended.
    for (int i = 0; i < 600 && Stored("TavoInpSrc_Run me").lastRunResult != "7"; ++i)
        ::usleep(50 * 1000);
    EXPECT_EQ(Stored("TavoInpSrc_Run me").lastRunResult, "7");
    EXPECT_EQ(test::ReadFile(out), "ran\n");
    const Info info = InfoOf("Run me");
    EXPECT_EQ(info.result, "7");
    EXPECT_NE(info.last, "Never");
    // Running a task by hand does not schedule it.
    EXPECT_EQ(info.status, "Not scheduled");

    SetScheduler("TaskRunner", (dir_ / "no-such-runner").string());
    // A runner that is missing is noticed by RunTask itself and named in the reason, not left to
    // fail unseen in the background.
    EXPECT_EQ(lib.RunTask(handle, "Run me"), TaskCannotRun);
    EXPECT_NE(lib.LastReason().find("no-such-runner"), std::string::npos);
}

// The command of a crontab line as cron's shell gets it: the words after the
// five time fields, a "\\%" made "%".
std::string CronCommand(const std::string& line) {
    std::size_t at = 0;
    // Each round skips blanks and then goes to the blank that ends the field. For "0 2 * * *
    // '/opt/run'" the fifth round stops at the blank before the quote, and the command starts one
    // character later.
    for (int field = 0; field < 5; ++field) {
        at = line.find_first_not_of(' ', at);
        at = line.find(' ', at);
    }
    std::string command;
    for (std::size_t i = at + 1; i < line.size(); ++i) {
        // Drops just the backslash; the % is copied in the next round. Other backslashes, such as
        // those in '\'', stay for the shell.
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '%') continue;
        command += line[i];
    }
    return command;
}

TEST_F(CronTaskSchedulerTest, WithoutAConfiguredRunnerTheLineNamesTheRunnerBesideTheProgram) {
    // Removes the runner setting, so the default path has to be used.
    ASSERT_EQ(Registry::DeleteValue(Hive::LocalMachine, TaskStore::SchedulerKey, "TaskRunner"),
              RegOk);
    std::error_code ec;
    // The link leads to the running test binary, so the runner is expected in the folder of that
    // binary.
    const std::filesystem::path beside =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "tavo-taskrun";
    ASSERT_FALSE(ec);
    EXPECT_EQ(CronTaskScheduler::RunnerPath(), beside);

    const std::string out = (dir_ / "ran").string();
    ASSERT_EQ(lib.AddTask(handle, "Nightly", "/bin/sh", "-c \"echo ran > '" + out + "'; exit 3\"",
                          "", "", ""),
              TaskOk);
    ASSERT_EQ(Schedule("Nightly", "0 2 * * *"), TaskOk) << lib.LastReason();
    const std::string id = Stored("TavoInpSrc_Nightly").taskId;
    std::istringstream lines(Crontab());
    std::string line;
    // The body is empty on purpose: the loop stops on the task's line or at the end of the text,
    // and the assertion after it tells which.
    while (std::getline(lines, line) && line.find(" --task " + id) == std::string::npos) {
    }
    ASSERT_NE(line.find(" --task " + id), std::string::npos) << Crontab();
    // The path must follow directly after the five time fields, quoted in the same way as a
    // configured one.
    EXPECT_EQ(line.rfind("0 2 * * * " + CronTaskScheduler::QuoteForCron(beside.string()) + " ", 0),
              0u)
        << line;
    EXPECT_EQ(::access(beside.c_str(), X_OK), 0) << beside;

    // The line's command, run as cron runs it, runs the task.
    std::string stdOut, stdErr;
    int exitCode = -1;
    // Goes through /bin/sh as cron does, so wrong quoting would show up as a failing command. Run
    // returns with the exit code, so no polling is needed here.
    ASSERT_EQ(Process::Run({"/bin/sh", "-c", CronCommand(line)}, stdOut, stdErr, exitCode), 0);
    // The runner passes on the exit code of the task's own program and also stores it as the last
    // result.
    EXPECT_EQ(exitCode, 3) << stdErr;
    EXPECT_EQ(test::ReadFile(out), "ran\n");
    EXPECT_EQ(Stored("TavoInpSrc_Nightly").lastRunResult, "3");
}

TEST_F(CronTaskSchedulerTest, ARunnerThatCannotRunIsRefusedNamedAndNothingIsWritten) {
    ASSERT_EQ(lib.AddTask(handle, "A", "/bin/true", "", "", "", ""), TaskOk);
    ASSERT_EQ(Schedule("A", "0 2 * * *"), TaskOk) << lib.LastReason();
    const std::string before = Crontab();
    // Written without the execute bit. The folder made next does have such bits, so a check of
    // permissions alone would let it through.
    const std::filesystem::path plain = dir_.Write("plain-file", "not a program\n");
    std::filesystem::create_directories(dir_ / "a-folder");
    const struct {
        std::string runner, why;
    } cases[] = {
        {(dir_ / "no-such-runner").string(), " cannot be used: No such file or directory"},
        {plain.string(), " is not an executable program"},
        {(dir_ / "a-folder").string(), " is not an executable program"},
        {"tavo-taskrun", " is not an absolute path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runner);
        SetScheduler("TaskRunner", c.runner);
        // The runner is checked when the line would be written; otherwise the fault would surface
        // only at night, when cron fails to start it.
        EXPECT_EQ(Schedule("A", "30 3 * * *"), TaskCannotEdit);
        EXPECT_EQ(lib.LastReason(),
                  "The task runner " + c.runner + c.why + "; the task is not scheduled.");
        // The earlier line stays in place, just as the record keeps its old schedule.
        EXPECT_EQ(Crontab(), before);
        EXPECT_EQ(Stored("TavoInpSrc_A").schedule, "0 2 * * *");
    }
    // Taking the schedule away needs no runner.
    editor.change = [](ScheduledTask& t) { t.schedule.clear(); };
    // The setting still holds the last bad value, the relative "tavo-taskrun", and the edit
    // succeeds all the same.
    EXPECT_EQ(lib.EditTask(handle, 0, "A"), TaskOk) << lib.LastReason();
    EXPECT_EQ(Crontab(), "");
}

// Another administrator (a second program of this account) changes or removes
// the task while this one's editor is open: the edit writes only the values its
// user changed onto the task as stored then, and never makes a removed task
// again, also not one another task of its name has replaced.
TEST_F(CronTaskSchedulerTest, AnEditWritesOnlyItsChangesAndNeverBringsBackARemovedTask) {
    // When otherRemoves is set, other is not used and may be null. A null check means that no task
    // is left to look at.
    struct Case {
        const char* name;
        std::function<void(ScheduledTask&)> other;  // another administrator's edit
        bool otherRemoves;
        bool otherAddsAgain;
        std::function<void(ScheduledTask&)> mine;
        long result;
        std::function<void(const ScheduledTask&)> check;
    };
    // In "the same field" both sides set the schedule, and the later save wins. In "removed and
    // added again" the name exists once more, so a lookup by name alone would write to the wrong
    // task.
    const Case cases[] = {
        {"another field",
         [](ScheduledTask& t) {
             t.comment = "Theirs";
             t.parameters = "-v";
         },
         false, false, [](ScheduledTask& t) { t.schedule = "0 2 * * *"; }, TaskOk,
         [](const ScheduledTask& t) {
             EXPECT_EQ(t.comment, "Theirs");
             EXPECT_EQ(t.parameters, "-v");
             EXPECT_EQ(t.schedule, "0 2 * * *");
         }},
        {"the same field", [](ScheduledTask& t) { t.schedule = "0 4 * * *"; }, false, false,
         [](ScheduledTask& t) { t.schedule = "0 2 * * *"; }, TaskOk,
         [](const ScheduledTask& t) { EXPECT_EQ(t.schedule, "0 2 * * *"); }},
        {"disabled meanwhile", [](ScheduledTask& t) { t.enabled = false; }, false, false,
         [](ScheduledTask& t) { t.comment = "Mine"; }, TaskOk,
         [](const ScheduledTask& t) {
             EXPECT_FALSE(t.enabled);
             EXPECT_EQ(t.comment, "Mine");
         }},
        {"removed meanwhile", nullptr, true, false,
         [](ScheduledTask& t) { t.schedule = "0 2 * * *"; }, TaskNotFound, nullptr},
        {"removed and added again", nullptr, true, true,
         [](ScheduledTask& t) { t.schedule = "0 2 * * *"; }, TaskNotFound,
         [](const ScheduledTask& t) {
             EXPECT_EQ(t.application, "/bin/false");
             EXPECT_EQ(t.schedule, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(lib.AddTask(handle, "A", "/bin/true", "", "", "", ""), TaskOk);
        ASSERT_EQ(Schedule("A", "0 3 * * *"), TaskOk) << lib.LastReason();
        const std::string id = Stored("TavoInpSrc_A").taskId;

        // The second administrator has an editor and a connection of its own but works on the same
        // store and crontab.
        ScriptedEditor otherEditor;
        CronTaskScheduler other{{}, &otherEditor};
        const long otherHandle = other.OpenConnection("", "TavoInpSrc_", 0);
        // This runs inside lib.EditTask, after the task was handed to the editor and before it is
        // saved. The other side's work is therefore complete when mine is applied to the now
        // outdated copy.
        editor.change = [&](ScheduledTask& t) {
            if (c.otherRemoves) {
                ASSERT_EQ(other.RemoveTask(otherHandle, "A"), TaskOk) << other.LastReason();
            } else {
                otherEditor.change = c.other;
                ASSERT_EQ(other.EditTask(otherHandle, 0, "A"), TaskOk) << other.LastReason();
            }
            if (c.otherAddsAgain) {
                ASSERT_EQ(other.AddTask(otherHandle, "A", "/bin/false", "", "", "", ""), TaskOk);
            }
            c.mine(t);
        };
        EXPECT_EQ(lib.EditTask(handle, 0, "A"), c.result) << lib.LastReason();
        // Copied at once, because later calls on lib may replace the reason.
        const std::string reason = lib.LastReason();
        const std::vector<std::string> listed = List(handle);
        if (c.result == TaskOk) {
            const ScheduledTask stored = Stored("TavoInpSrc_A");
            // An edit keeps the id, which is what ties the crontab line to the record.
            EXPECT_EQ(stored.taskId, id);
            c.check(stored);
            // The crontab follows the task as stored: a line at its schedule while enabled.
            EXPECT_EQ(Crontab().find(stored.schedule + " ") != std::string::npos &&
                          Crontab().find("--task " + id) != std::string::npos,
                      stored.enabled);
        } else {
            EXPECT_EQ(reason, "The task 'A' no longer exists.");
            // The old id must be gone from the crontab, even where a new task has taken the name.
            EXPECT_EQ(Crontab().find("--task " + id), std::string::npos);
            EXPECT_EQ(listed, c.otherAddsAgain ? std::vector<std::string>{"A"}
                                               : std::vector<std::string>{});
            if (c.otherAddsAgain) {
                const ScheduledTask stored = Stored("TavoInpSrc_A");
                // The replacement has its own id, and its /bin/false and empty schedule show that
                // my edit did not touch it.
                EXPECT_NE(stored.taskId, id);
                c.check(stored);
            } else {
                EXPECT_FALSE(
                    Registry::KeyExists(Hive::CurrentUser, TaskStore::TaskKey("TavoInpSrc_A")));
            }
        }
        // The function refers to otherEditor, other and otherHandle, which end with this round, so
        // it must not stay in the editor.
        editor.change = nullptr;
        if (!listed.empty()) {
            // The next round adds "A" again, and a task left over from this one would make that a
            // refused duplicate.
            ASSERT_EQ(lib.RemoveTask(handle, "A"), TaskOk) << lib.LastReason();
        }
    }
}

}  // namespace
}  // namespace tavo::win
