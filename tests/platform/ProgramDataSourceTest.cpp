// The administrator's data source of a running program against what other
// programs of the same account store meanwhile: real registry hives shared
// with real second processes.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/CWebDSN.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"
#include "win/Registry.h"

namespace tavo {
namespace {

constexpr const char* ChildVariable = "TAVO_PROGRAM_DATASOURCE_CHILD";

/// The five values a configuration object gives, joined by "|".
std::string Values(CConfigSettings& settings) {
    return settings.DataSourceName() + "|" + settings.DataSourceUserID() + "|" +
           settings.DataSourcePassword() + "|" + settings.DataSourceParams() + "|" +
           settings.DatabaseObjectPrefix();
}

/// Runs the child test `test` with `variables` and waits for it: True when it passed.
bool RunChild(const std::string& test, const std::vector<std::string>& variables) {
    const pid_t pid = test::StartTestChild(test, variables);
    if (pid <= 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another administrator of the same account, in a program of his own: he
// chooses "Second" in his selector and edits the entry of "Main".
TEST(ProgramDataSourceChild, AnotherProgramChoosesAndEdits) {
    const char* role = std::getenv(ChildVariable);
    if (role == nullptr || std::string(role) != "choose")
        GTEST_SKIP() << "runs only as the other program of a two-process test";
    host::ScopedScriptedHost host;
    CWebDSN store;
    ASSERT_EQ(store.DefaultAdminWebSiteUID(), "Main");
    store.SetDefaultAdminWebSiteUID("Second");
    ASSERT_TRUE(store.UpdateDataSource("Main", "MovedDsn", "other", "pw2", "P=2", "z"));
    CConfigSettings own;
    EXPECT_EQ(Values(own), "SecondDsn||||b.");
}

// A program started after that: it writes the values it took into a file.
TEST(ProgramDataSourceChild, ANewProgramTellsItsDataSource) {
    const char* out = std::getenv(ChildVariable);
    if (out == nullptr || std::string(out) == "choose")
        GTEST_SKIP() << "runs only as the next program of a two-process test";
    host::ScopedScriptedHost host;
    CConfigSettings own;
    std::ofstream(out) << CWebDSN().DefaultAdminWebSiteUID() << " " << Values(own);
}

class ProgramDataSource : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(store.UpdateDataSource("Main", "MainDsn", "admin", "s3cret", "P=1", "a"));
        ASSERT_TRUE(store.UpdateDataSource("Second", "SecondDsn", "", "", "", "b"));
        store.SetDefaultAdminWebSiteUID("Main");
    }

    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    CWebDSN store;
};

// A running program keeps the data source it took, with its values as they
// were, whatever another program of the account chooses or edits: its
// configuration objects, old and new, read after the 100 ms their values
// are kept, still name it. The store's default decides what the next
// program opens; this program's own user changes what it uses.
TEST_F(ProgramDataSource, AnotherProgramsChoiceLeavesTheRunningProgramsDataSource) {
    CConfigSettings running;
    const std::string main = "MainDsn|admin|s3cret|P=1|a.";
    ASSERT_EQ(Values(running), main);
    const std::string built = running.ConnectionString();
    ASSERT_NE(built.find("MainDsn"), std::string::npos) << built;
    const std::string archive = running.ArchivePathExpected();

    ASSERT_TRUE(RunChild("ProgramDataSourceChild.AnotherProgramChoosesAndEdits",
                         {std::string(ChildVariable) + "=choose", test::SharedStores}));
    EXPECT_EQ(store.StoredDefaultAdminWebSiteUID(), "Second");

    host.clock->Advance(1000);
    running.LoadLocalParams();
    EXPECT_EQ(Values(running), main);
    EXPECT_EQ(running.ConnectionString(), built);
    CConfigSettings madeLater;
    EXPECT_EQ(Values(madeLater), main);
    EXPECT_EQ(madeLater.ConnectionString(), built);
    EXPECT_EQ(madeLater.ArchivePathExpected(), archive);
    EXPECT_EQ(CWebDSN().DefaultAdminWebSiteUID(), "Main");
    std::string dsn, user, password, params, prefix;
    ASSERT_TRUE(CWebDSN().GetConfigSettingsDSNInfo(dsn, user, password, params, prefix));
    EXPECT_EQ(dsn + "|" + prefix, "MainDsn|a.");

    test::TempDir dir;
    const auto told = dir / "next-program";
    ASSERT_TRUE(RunChild("ProgramDataSourceChild.ANewProgramTellsItsDataSource",
                         {std::string(ChildVariable) + "=" + told.string(), test::SharedStores}));
    EXPECT_EQ(test::ReadFile(told), "Second SecondDsn||||b.");

    // This program's user chooses, edits, then removes.
    CWebDSN().SetDefaultAdminWebSiteUID("Second");
    running.LoadLocalParams();
    EXPECT_EQ(Values(running), "SecondDsn||||b.");
    ASSERT_TRUE(store.UpdateDataSource("second", "Second2", "u", "p", "", ""));
    running.LoadLocalParams();
    EXPECT_EQ(Values(running), "Second2|u|p||");
    ASSERT_TRUE(store.RemoveDataSource("Second"));
    running.LoadLocalParams();
    EXPECT_EQ(Values(running), "||||");
    EXPECT_EQ(CWebDSN().DefaultAdminWebSiteUID(), "Second");
}

// A program that found no administrator's data source takes the one stored
// later; one whose data source another program removed keeps its values.
TEST_F(ProgramDataSource, NoDataSourceYetTakesTheStoredOneAndARemovedOneIsKept) {
    store.SetDefaultAdminWebSiteUID("");
    CConfigSettings running;
    EXPECT_EQ(Values(running), "||||");
    // Written as another program writes it: straight into the store.
    ASSERT_EQ(win::Registry::SetValue(win::Hive::LocalMachine, CWebDSN::StoreKey,
                                      win::RegData::String("AdminDefaultWebSiteUID", "Main")),
              0);
    running.LoadLocalParams();
    EXPECT_EQ(Values(running), "MainDsn|admin|s3cret|P=1|a.");
    ASSERT_EQ(win::Registry::DeleteKey(win::Hive::LocalMachine,
                                       std::string(CWebDSN::StoreKey) + "\\Main"),
              0);
    running.LoadLocalParams();
    EXPECT_EQ(Values(running), "MainDsn|admin|s3cret|P=1|a.");
}

// Another machine's store is read as stored: nothing of it is held.
TEST_F(ProgramDataSource, AnotherMachinesStoreIsNotHeld) {
    CWebDSN remote;
    remote.SetMachineName("far-away-host");
    EXPECT_EQ(remote.DefaultAdminWebSiteUID(), "");
    EXPECT_EQ(CWebDSN().DefaultAdminWebSiteUID(), "Main");
}

}  // namespace
}  // namespace tavo
