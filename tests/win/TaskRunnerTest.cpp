/*
 * Runs the real task runner program against stored tasks and checks what it leaves in their
 * records. A test adds a task through CronTaskScheduler, takes the id from the stored record,
 * starts the runner with that id and the test's configuration folder, then reads the record again
 * for the result and the process id. The connection opened in SetUp carries the prefix
 * TavoInpSrc_, which stands before the given name in the store. The task is mostly a small shell
 * script whose arguments say where it writes and how it ends.
 */
#include "win/TaskRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "win/CronTaskScheduler.h"
#include "win/Process.h"
#include "TaskSchedulerFixture.h"

namespace tavo::win {
namespace {

/// A program that writes its arguments, one a line, and its folder to the
/// file named by its first argument, then waits while "<file>.hold" exists,
/// then ends as its second argument says ("exit N" or "signal").
constexpr const char* ArgsProgram = R"SH(#!/bin/sh
out="$1"
shift
how="$1"
shift
for a in "$@"; do printf '[%s]\n' "$a"; done > "$out"
pwd >> "$out"
while [ -f "$out.hold" ]; do sleep 0.05; done
case "$how" in
  signal) kill -TERM $$ ;;
  *) exit "$how" ;;
esac
)SH";

class TaskRunnerTest : public test::TaskSchedulerFixture {
  protected:
    void SetUp() override {
        TaskSchedulerFixture::SetUp();
        program = dir_.Write("args.sh", ArgsProgram).string();
        // The script is started as a program through its first line, so it needs the right to
        // execute.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(dir_ / "work");
        handle = lib.OpenConnection("", "TavoInpSrc_", 0);
    }
    /// Adds a task of the args program and returns its id.
    std::string Add(const std::string& name, const std::string& parameters,
                    const std::string& folder = "") {
        // A check that does not return is needed here, since the ASSERT forms work only in
        // functions returning void.
        EXPECT_EQ(lib.AddTask(handle, name, program, parameters, folder, "", ""), TaskOk)
            << lib.LastReason();
        return Stored("TavoInpSrc_" + name).taskId;
    }
    // Returns the runner's exit code and leaves its error output in err. The code starts at -1, so
    // a runner that did not start cannot pass for a success.
    int Runner(const std::string& id, std::string& err) {
        std::string out;
        int exitCode = -1;
        EXPECT_EQ(Process::Run({TAVO_TASKRUN_EXE, "--task", id, "--config-dir",
                                (dir_ / "user").string()},
                               out, err, exitCode),
                  0);
        return exitCode;
    }

    CronTaskScheduler lib;
    long handle = 0;
    std::string program;
};

TEST_F(TaskRunnerTest, ArgumentsFolderAndExitCodeAsGiven) {
    const std::string out = (dir_ / "out").string();
    // The script takes the output file and the 5 for itself and writes the other five arguments.
    // Only double quotes group words, so 'q' keeps its quotes. Had a shell read the line, "; touch
    // x" would have made the file x in the work folder.
    const std::string id = Add("A", "\"" + out + "\" 5 \"; touch x\" $HOME `id` 'q' \"a b\"",
                               (dir_ / "work").string());
    std::string err;
    EXPECT_EQ(Runner(id, err), 5) << err;
    EXPECT_EQ(test::ReadFile(out), "[; touch x]\n[$HOME]\n[`id`]\n['q']\n[a b]\n" +
                                       (dir_ / "work").string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "work" / "x"));
    const ScheduledTask t = Stored("TavoInpSrc_A");
    EXPECT_EQ(t.lastRunResult, "5");
    EXPECT_EQ(t.runningPid, 0);
    EXPECT_FALSE(t.lastRunTime.empty());
}

TEST_F(TaskRunnerTest, SignalAndStartFailureRecorded) {
    const std::string out = (dir_ / "out").string();
    std::string err;
    // The script ends itself with SIGTERM, so the runner gives 128 + 15 and records it as the text
    // "143".
    EXPECT_EQ(Runner(Add("Sig", "\"" + out + "\" signal"), err), 128 + 15);
    EXPECT_EQ(Stored("TavoInpSrc_Sig").lastRunResult, "143");

    // A program that does not exist is accepted when the task is added; the failure shows only at
    // the run.
    ASSERT_EQ(lib.AddTask(handle, "Missing", (dir_ / "nothing-here").string(), "", "", "", ""),
              TaskOk);
    EXPECT_EQ(Runner(Stored("TavoInpSrc_Missing").taskId, err), TaskRunner::CouldNotStart);
    EXPECT_EQ(Stored("TavoInpSrc_Missing").lastRunResult,
              "Could not start: No such file or directory");
    EXPECT_EQ(Stored("TavoInpSrc_Missing").runningPid, 0);
}

TEST_F(TaskRunnerTest, SecondInstanceRefusedWhileTheFirstRuns) {
    const std::string out = (dir_ / "out").string();
    // The hold file must be there before the start, or the script could end before the checks
    // below.
    dir_.Write("out.hold", "");
    const std::string id = Add("Long", "\"" + out + "\" 0");
    pid_t first = 0;
    ASSERT_EQ(Process::Start({TAVO_TASKRUN_EXE, "--task", id, "--config-dir",
                              (dir_ / "user").string()},
                             first),
              0);
    // Waits at most 600 times 50 ms, or 30 seconds, for the output file, which shows that the
    // script has begun.
    for (int i = 0; i < 600 && !std::filesystem::exists(out); ++i) ::usleep(50 * 1000);
    ASSERT_TRUE(std::filesystem::exists(out));
    ScheduledTask running = Stored("TavoInpSrc_Long");
    // The recorded process is the runner, not the script it started.
    EXPECT_EQ(running.runningPid, first);
    // This text is stored while the task runs and stands until the real result replaces it.
    EXPECT_EQ(running.lastRunResult, "Did not finish");
    std::string d, s, n, l, r, sc;
    lib.GetTaskInformation(handle, "Long", d, s, n, l, r, sc);
    EXPECT_EQ(s, "Running");

    std::string err;
    EXPECT_EQ(Runner(id, err), TaskRunner::AlreadyRunning);
    EXPECT_NE(err.find("running already"), std::string::npos) << err;
    EXPECT_EQ(Stored("TavoInpSrc_Long").runningPid, first);  // nothing written

    std::filesystem::remove(dir_ / "out.hold");
    // The record is read only after the runner has ended, since it writes the result and clears
    // the process id before that.
    EXPECT_EQ(Process::Wait(first), 0);
    EXPECT_EQ(Stored("TavoInpSrc_Long").lastRunResult, "0");
    EXPECT_EQ(Stored("TavoInpSrc_Long").runningPid, 0);
}

TEST_F(TaskRunnerTest, UnknownTaskAndBadArguments) {
    Add("A", "x 0");
    std::string err;
    EXPECT_EQ(Runner("0123456789abcdef0123456789abcdef", err), TaskRunner::UnknownTask);
    EXPECT_NE(err.find("no task has the id"), std::string::npos) << err;
    std::string out;
    int exitCode = -1;
    // With no id after --task the runner prints its usage and ends with the same code as for an
    // unknown task.
    ASSERT_EQ(Process::Run({TAVO_TASKRUN_EXE, "--task"}, out, err, exitCode), 0);
    EXPECT_EQ(exitCode, TaskRunner::UnknownTask);
    EXPECT_NE(err.find("usage:"), std::string::npos);
}

}  // namespace
}  // namespace tavo::win
