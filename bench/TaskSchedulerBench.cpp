// The data part of one refresh of the Input Sources Scheduler: 200 tasks,
// RefreshTaskList and GetTaskInformation for each, through CTavoTaskScheduler
// over the cron back end. Floor in the same run: one run of `crontab -l` and
// one read of every value under the tasks' key of the user hive. Target: at
// most 2 times the floor. The crontab program is a stand-in on PATH that
// prints a table file (the cron package need not be installed).
//   build/bench/bench_task_scheduler
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "inputsources/CTavoTaskScheduler.h"
#include "win/CronTaskScheduler.h"
#include "win/Process.h"
#include "win/Registry.h"
#include "win/TaskStore.h"

namespace {

using namespace tavo;

constexpr int kTasks = 200;

class EveryNight : public win::ITaskEditor {
  public:
    bool EditScheduledTask(win::ScheduledTask& task) override {
        task.schedule = "0 2 * * *";
        task.comment = "Collects " + task.name;
        return true;
    }
};

std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() /
           ("tavo-bench-tasks-" + std::to_string(getpid()));
}

/// The folders, the stand-in crontab and 200 scheduled tasks, made once.
void Prepare() {
    static const bool done = [] {
        const auto dir = Folder();
        std::filesystem::create_directories(dir / "bin");
        {
            std::ofstream script(dir / "bin" / "crontab");
            script << "#!/bin/sh\ntab=\"$TAVO_TEST_CRONTAB\"\n"
                      "if [ \"$1\" = \"-l\" ]; then\n"
                      "  if [ -f \"$tab\" ]; then cat \"$tab\"; exit 0; fi\n"
                      "  echo \"no crontab for bench\" >&2; exit 1\nfi\ncp \"$1\" \"$tab\"\n";
        }
        std::filesystem::permissions(dir / "bin" / "crontab", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        setenv("PATH", ((dir / "bin").string() + ":" + (path ? path : "")).c_str(), 1);
        setenv("TAVO_USER_DIR", (dir / "user").c_str(), 1);
        setenv("TAVO_MACHINE_DIR", (dir / "machine").c_str(), 1);
        setenv("TAVO_TEST_CRONTAB", (dir / "table").c_str(), 1);
        EveryNight editor;
        win::CronTaskScheduler lib({}, &editor);
        const long h = lib.OpenConnection("", CTavoTaskScheduler::InputSourceTaskPrefix, 0);
        for (int i = 0; i < kTasks; ++i) {
            const std::string name = "Source " + std::to_string(i);
            lib.AddTask(h, name, "/opt/collect/source" + std::to_string(i), "--all", "", "", "");
            lib.EditTask(h, 0, name);
        }
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return true;
    }();
    (void)done;
}

void BM_Refresh(benchmark::State& state) {
    Prepare();
    CTavoTaskScheduler scheduler(std::make_shared<win::CronTaskScheduler>());
    scheduler.SetMachineName("", CTavoTaskScheduler::InputSourceTaskPrefix, false);
    for (auto _ : state) {
        scheduler.RefreshTaskList();
        std::string d, s, n, l, r, sc;
        for (long i = 1; i <= scheduler.Count(); ++i)
            scheduler.GetTaskInformation(scheduler.TaskName(i), d, s, n, l, r, sc);
        if (scheduler.Count() != kTasks) state.SkipWithError("the tasks are not all listed");
        benchmark::DoNotOptimize(sc);
    }
}

void BM_Floor(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        std::string out, err;
        int exitCode = 0;
        win::Process::Run({"crontab", "-l"}, out, err, exitCode);
        std::vector<win::ScheduledTask> tasks;
        win::TaskStore::ReadAll(tasks);
        if (tasks.size() != kTasks) state.SkipWithError("the store does not hold the tasks");
        benchmark::DoNotOptimize(out);
    }
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
