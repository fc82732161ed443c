#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "testsupport/TempDir.h"
#include "win/Registry.h"
#include "win/TaskScheduler.h"
#include "win/TaskStore.h"

namespace tavo::test {

/// A stand-in `crontab` first on PATH: the table lives in the file named by
/// TAVO_TEST_CRONTAB; `-l` answers "no crontab for ..." while there is none;
/// while "<table>.refuse" exists an install fails with its text.
constexpr const char* FakeCrontab = R"SH(#!/bin/sh
tab="$TAVO_TEST_CRONTAB"
if [ "$1" = "-l" ]; then
  if [ -f "$tab" ]; then cat "$tab"; exit 0; fi
  echo "no crontab for tester" >&2
  exit 1
fi
if [ -f "$tab.refuse" ]; then cat "$tab.refuse" >&2; exit 1; fi
cp "$1" "$tab"
)SH";

/// Fresh user and machine hives, the fake crontab, the built runner as the
/// task runner and a cron pid file that names no process.
class TaskSchedulerFixture : public testing::Test {
  protected:
    void SetUp() override {
        Save("PATH");
        Save("TAVO_USER_DIR");
        Save("TAVO_MACHINE_DIR");
        Save("TAVO_TEST_CRONTAB");
        auto script = dir_.Write("crontab", FakeCrontab);
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("PATH", (dir_.path().string() + ":" + saved_[0].second).c_str(), 1);
        setenv("TAVO_USER_DIR", (dir_ / "user").c_str(), 1);
        setenv("TAVO_MACHINE_DIR", (dir_ / "machine").c_str(), 1);
        setenv("TAVO_TEST_CRONTAB", Table().c_str(), 1);
        SetScheduler("TaskRunner", TAVO_TASKRUN_EXE);
        SetScheduler("CronPidFile", (dir_ / "cron.pid").string());
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
    }

    static void SetScheduler(const std::string& name, const std::string& value) {
        win::Registry::SetValue(win::Hive::LocalMachine, win::TaskStore::SchedulerKey,
                                win::RegData::String(name, value));
    }
    std::filesystem::path Table() const { return dir_ / "table"; }
    std::string Crontab() const {
        return std::filesystem::exists(Table()) ? ReadFile(Table()) : std::string();
    }
    /// The stored record of a task (stored name).
    static win::ScheduledTask Stored(const std::string& storedName) {
        std::vector<win::RegData> values;
        win::Registry::EnumValues(win::Hive::CurrentUser, win::TaskStore::TaskKey(storedName),
                                  values);
        return win::TaskStore::FromValues(storedName, values);
    }

    TempDir dir_;

  private:
    void Save(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v ? v : "");
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

/// An editor that applies `change` (or cancels when it is empty).
class ScriptedEditor : public win::ITaskEditor {
  public:
    std::function<void(win::ScheduledTask&)> change;
    std::string seenName;
    bool EditScheduledTask(win::ScheduledTask& task) override {
        seenName = task.name;
        if (!change) return false;
        change(task);
        return true;
    }
};

}  // namespace tavo::test
