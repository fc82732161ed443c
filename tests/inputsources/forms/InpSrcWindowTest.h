#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/Scripted.h"
#include "testsupport/Database.h"
#include "testsupport/TempDir.h"

namespace tavo {
class CConfigSettings;
}

namespace tavo::test {

/// The input-source tables on a fresh SQLite database, a machine hive of the
/// test's own, scripted message boxes, and COMPUTERNAME set to "TESTBOX".
class InpSrcWindowTest : public DatabaseTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// Registers an input source on this machine.
    static void Register(const std::string& id, const std::string& description,
                         const std::string& type = "C");
    /// Lists a machine in the machine list table.
    void ListMachine(const std::string& name);
    /// Names the machine enumeration finds besides this host.
    static void Enumerate(const std::vector<std::string>& names);
    /// The prompts of the message boxes shown so far.
    std::vector<std::string> Prompts() const;
    std::vector<std::string> Machines();

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    TempDir hive;
    std::string previousMachineDir;
    std::string previousComputerName;
};

}  // namespace tavo::test
