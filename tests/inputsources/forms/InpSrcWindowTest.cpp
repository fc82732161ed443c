/*
 * Prepares the surroundings of the input-source window tests: a registry hive and computer name of
 * their own, settings bound to the test database, and the three input-source tables. SetUp saves
 * the two environment variables it changes and TearDown puts them back. The helpers fill the
 * registry and the machine table, so they need a completed SetUp: it provides both the hive and
 * the connection.
 */
#include "InpSrcWindowTest.h"

#include <cstdlib>

#include "inputsources/CInpSrcManager.h"
#include "inputsources/CTableInpSrcMachineList.h"
#include "testsupport/SchemaTables.h"
#include "utilities/CNTMachineList.h"
#include "win/Registry.h"

namespace tavo::test {

namespace {

// An unset variable reads as "", since a std::string must not be built from a null pointer.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Counterpart of Env: an empty saved value unsets the variable instead of setting it to "".
void Restore(const char* name, const std::string& value) {
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}

}  // namespace

void InpSrcWindowTest::SetUp() {
    DatabaseTest::SetUp();
    if (IsSkipped()) return;
    previousMachineDir = Env("TAVO_MACHINE_DIR");
    previousComputerName = Env("COMPUTERNAME");
    setenv("TAVO_MACHINE_DIR", (hive / "machine").c_str(), 1);
    setenv("COMPUTERNAME", "TESTBOX", 1);
    settings = std::make_shared<CConfigSettings>();
    // Settings and conn have to reach the same database, or the tables created below would be
    // missing for one of them.
    settings->SetConnectionString(db->ConnectionString());
    CreateTables(conn, settings,
                 {EAdminTable_InpSrcMachineList, EAdminTable_InpSrcCategory,
                  EAdminTable_InpSrcCategorySource});
}

void InpSrcWindowTest::TearDown() {
    Restore("TAVO_MACHINE_DIR", previousMachineDir);
    Restore("COMPUTERNAME", previousComputerName);
    DatabaseTest::TearDown();
}

// Writes one key per source with four string values; "b-id" gets the path "/opt/b-id" and the
// object "Obj.b-id". A failed ASSERT ends this helper, not the test that called it.
void InpSrcWindowTest::Register(const std::string& id, const std::string& description,
                                const std::string& type) {
    const std::string key =
        std::string(CInpSrcManager::InputSourcesKey) + "\\" + CInpSrcManager::AddBraces(id);
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"Description", description},
          {"Path", "/opt/" + id},
          {"Type", type},
          {"AdminObject", "Obj." + id}})
        ASSERT_EQ(win::Registry::SetValue(win::Hive::LocalMachine, key,
                                          win::RegData::String(name, value)),
                  win::RegOk);
}

void InpSrcWindowTest::ListMachine(const std::string& name) {
    CTableInpSrcMachineList machines;
    machines.SetAdoConnectionRef(conn);
    machines.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(machines.AddMachine(name)) << machines.LastErrorMessage();
}

void InpSrcWindowTest::Enumerate(const std::vector<std::string>& names) {
    // All names go into one multi-string value, so a second call replaces the earlier names.
    ASSERT_EQ(win::Registry::SetValue(win::Hive::LocalMachine, CNTMachineList::MachineListKey,
                                      win::RegData::Multi(CNTMachineList::MachineListValue, names)),
              win::RegOk);
}

std::vector<std::string> InpSrcWindowTest::Prompts() const {
    return host.msgBox->Prompts();
}

std::vector<std::string> InpSrcWindowTest::Machines() {
    return Rows(conn, "SELECT MachineName FROM TAVOInpSrcMachineList");
}

}  // namespace tavo::test
