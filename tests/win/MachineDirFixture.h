#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/TempDir.h"

namespace tavo::test {

/// Points the machine folder (hives, event log) at a fresh folder for each
/// test, so tests that run in one process never see each other's records.
class MachineDirFixture : public testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("TAVO_MACHINE_DIR");
        oldMachineDir_ = old ? old : "";
        setenv("TAVO_MACHINE_DIR", (machineDir_ / "machine").c_str(), 1);
    }
    void TearDown() override { setenv("TAVO_MACHINE_DIR", oldMachineDir_.c_str(), 1); }

    TempDir machineDir_;

  private:
    std::string oldMachineDir_;
};

}  // namespace tavo::test
