#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "processing/IComponentProgram.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/TempDir.h"
#include "win/Components.h"

namespace tavo::test {

/// What a fake program answers to a call, given the properties let so far.
/// It raises vb::RuntimeError to answer with an error.
using FakeBehaviour = std::function<std::string(const std::string& method,
                                                const std::map<std::string, std::string>& lets)>;

/// An in-process stand-in for a started component program: it records each
/// request as its protocol line and answers calls through its behaviour.
class FakeProgram : public IComponentProgram {
  public:
    FakeProgram(std::vector<std::string>& log, FakeBehaviour behaviour, std::function<void()> idle)
        : log_(log), behaviour_(std::move(behaviour)), idle_(std::move(idle)) {}

    void Let(const std::string& name, const std::string& value) override {
        log_.push_back("let\t" + name + "\t" + value);
        lets_[name] = value;
    }
    std::string Call(const std::string& method, const std::string& argument) override {
        log_.push_back("call\t" + method + "\t" + argument);
        idle_();
        return behaviour_(method, lets_);
    }

  private:
    std::vector<std::string>& log_;
    FakeBehaviour behaviour_;
    std::function<void()> idle_;
    std::map<std::string, std::string> lets_;
};

/// A fresh classes hive for one test, the programs registered in it, and a
/// program starter that starts fake programs in place of the registered
/// files. Each ProgID's requests are kept in `Log(progId)`.
class FakeEngines {
  public:
    FakeEngines() {
        const char* old = std::getenv("TAVO_MACHINE_DIR");
        oldMachineDir_ = old ? old : "";
        setenv("TAVO_MACHINE_DIR", (machineDir_ / "machine").c_str(), 1);
        MProcessingEngines::SetProgramStarter(
            [this](const win::Component& c, const ProgramWait& wait,
                   std::string& reason) -> std::unique_ptr<IComponentProgram> {
                ++starts_[c.progId];
                auto it = behaviours_.find(c.progId);
                if (it == behaviours_.end() || !it->second) {
                    reason = "The program '" + c.file.string() +
                             "' could not be started: " + "Permission denied";
                    return nullptr;
                }
                return std::make_unique<FakeProgram>(logs_[c.progId], it->second, wait.idle);
            });
    }
    ~FakeEngines() {
        MProcessingEngines::SetProgramStarter({});
        setenv("TAVO_MACHINE_DIR", oldMachineDir_.c_str(), 1);
    }
    FakeEngines(const FakeEngines&) = delete;
    FakeEngines& operator=(const FakeEngines&) = delete;

    /// Registers `progId` as a program file in the hive; an empty behaviour
    /// makes its start fail.
    void Register(const std::string& progId, FakeBehaviour behaviour,
                  const std::string& fileVersion = "4.1.2200.0") {
        win::Component c;
        c.progId = progId;
        c.classId = "{00000000-0000-0000-0000-" + std::to_string(100000000000 + ++count_) + "}";
        c.kind = win::ComponentKind::Program;
        c.file = machineDir_.Write("bin/" + progId, "#!/bin/sh\n");
        c.fileVersion = fileVersion;
        c.productVersion = fileVersion;
        win::Components::Register(c);
        behaviours_[progId] = std::move(behaviour);
    }
    const std::vector<std::string>& Log(const std::string& progId) { return logs_[progId]; }
    int Starts(const std::string& progId) { return starts_[progId]; }
    std::filesystem::path FileOf(const std::string& progId) const {
        return machineDir_ / ("bin/" + progId);
    }
    const TempDir& MachineDir() const { return machineDir_; }

  private:
    TempDir machineDir_;
    std::string oldMachineDir_;
    std::map<std::string, FakeBehaviour> behaviours_;
    std::map<std::string, std::vector<std::string>> logs_;
    std::map<std::string, int> starts_;
    int count_ = 0;
};

}  // namespace tavo::test
