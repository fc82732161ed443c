/*
 * Exercises the environment object the shell uses to reach the outside world: the data source
 * store, ODBC ini files, database connections, lock waits and an external program. Each test sets
 * up the outside state first, through a store, temporary ini files, a fresh SQLite database or a
 * program registration, and then asks a CMainEnvironment for its answer. Answers for missing
 * things are checked as plain values, such as an empty string, a null pointer or false.
 */
#include "shell/CMainEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "ado/Connection.h"
#include "platform/CWebDSN.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

TEST(CMainEnvironment, ListsTheStoreAndReadsTheAdministratorsDataSource) {
    CWebDSN store;
    ASSERT_TRUE(store.UpdateDataSource("Prod", "ProdDSN", "sa", "pw", "", "dbo"));
    ASSERT_TRUE(store.UpdateDataSource("Test", "TestDSN", "tester", "", "", ""));
    CMainEnvironment env;
    std::vector<std::string> ids;
    std::string error;
    ASSERT_TRUE(env.DataSourceIds(ids, error));
    // The comparison is order-sensitive, but "Prod" before "Test" is both the insertion and the
    // alphabetical order, so it does not pin down which of the two applies.
    EXPECT_EQ(ids, (std::vector<std::string>{"Prod", "Test"}));

    // This has to run before a default is chosen: with none, the settings carry a data source with
    // an empty name.
    EXPECT_EQ(env.NewSettings()->DataSource().name, "");
    env.DefaultAdminWebSiteUID("Test");
    EXPECT_EQ(env.DefaultAdminWebSiteUID(), "Test");
    // The default is a store id, while the resulting name is the DSN stored under it: "Test" leads
    // to "TestDSN" with user "tester".
    const DataSourceInfo source = env.NewSettings()->DataSource();
    EXPECT_EQ(source.name, "TestDSN");
    EXPECT_EQ(source.userId, "tester");
    EXPECT_NE(env.ConnectionString(source).find("TestDSN"), std::string::npos);
}

// Failure to open is reported as a null pointer rather than an exception, so callers must check
// the result.
TEST(CMainEnvironment, ADataSourceThatCannotOpenGivesNoConnection) {
    CMainEnvironment env;
    EXPECT_EQ(env.OpenConnection({"NoSuchDSN", "", "", "", ""}), nullptr);
}

TEST(CMainEnvironment, DriverOfADataSourceIsTheUserEntrysBeforeTheSystemOne) {
    // "Shared" is in both ini files with different drivers, so the answer shows which one wins;
    // "SystemOnly" is only in the system file and shows the fallback.
    const auto folder = test::TestRoot() / "odbc";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "odbc.ini")
        << "[ODBC Data Sources]\nShared=SQL Server\nSystemOnly=SQL Server\n\n"
           "[Shared]\nDriver=/opt/ms/sqlsrv.so\n\n[SystemOnly]\nDriver=/opt/ms/sqlsrv.so\n"
           "Database=tavo\n";
    std::ofstream(folder / "user-odbc.ini")
        << "[Shared]\nDriver=SQLite3\nDatabase=" << (folder / "shared.db").string() << "\n";
    std::ofstream(folder / "shared.db") << "";
    const char* system = std::getenv("ODBCSYSINI");
    const char* user = std::getenv("ODBCINI");
    // Copied into strings because a later setenv may invalidate the pointers getenv returned.
    const std::string systemBefore = system != nullptr ? system : "";
    const std::string userBefore = user != nullptr ? user : "";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder / "user-odbc.ini").c_str(), 1);

    CMainEnvironment env;
    EXPECT_EQ(env.DriverOf("Shared"), "SQLite3");
    // The database file of a file database; a server's database name is none.
    EXPECT_EQ(env.DatabaseFileOf("Shared"), (folder / "shared.db").string());
    EXPECT_EQ(env.DatabaseFileOf("SystemOnly"), "");
    EXPECT_EQ(env.DatabaseFileOf("Nowhere"), "");
    EXPECT_EQ(env.DriverOf("SystemOnly"), "SQL Server");
    EXPECT_EQ(env.DriverOf("Nowhere"), "");

    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this restore. A
    // variable that was unset or empty before is unset again.
    for (const auto& [name, value] :
         {std::pair{"ODBCSYSINI", systemBefore}, {"ODBCINI", userBefore}})
        value.empty() ? unsetenv(name) : setenv(name, value.c_str(), 1);
}

// The start-up of an SQLite connection waits for other programs' locks as
// long as the data source's Timeout, or the command time-out where that is
// shorter or the data source sets none (its driver would wait 100 s), and
// says which it waited.
TEST(CMainEnvironment, TheStartupWaitsTheDataSourcesTimeoutOrTheCommandTimeout) {
    struct Case {
        const char* timeout;
        long commandSeconds;
        long waitMs;
        const char* waitName;
    };
    // Data source timeouts are in milliseconds, command time-outs in seconds: 60000 against 1 s
    // gives min(60000, 1000) = 1000. A zero timeout counts as no limit, so 30 s wins over it; with
    // both zero the wait is -1.
    for (const Case& c : {Case{"", 30, 30000, "the command time-out of 30 seconds"},
                          Case{";Timeout=2000", 30, 2000, "the data source's timeout"},
                          Case{";Timeout=60000", 30, 30000, "the command time-out of 30 seconds"},
                          Case{";Timeout=60000", 1, 1000, "the command time-out of 1 second"},
                          Case{";Timeout=0", 30, 30000, "the command time-out of 30 seconds"},
                          Case{";Timeout=0", 0, -1, "the data source's timeout"}}) {
        test::TestDatabase db(test::DbKind::SQLite);
        auto connection = std::make_shared<ado::Connection>();
        connection->Open(db.ConnectionString() + c.timeout);
        connection->CommandTimeout(c.commandSeconds);
        CMainEnvironment env;
        std::string waitName;
        EXPECT_EQ(env.StartupLockWait(connection, waitName), c.waitMs)
            << c.timeout << ", " << c.commandSeconds;
        EXPECT_EQ(waitName, c.waitName) << c.timeout << ", " << c.commandSeconds;
        // Nothing here locks the new database, so no other program's lock is reported.
        EXPECT_EQ(env.OtherProgramsLock(connection), "");
    }
}

TEST(CMainEnvironment, TheConversionBuilderRunsOnlyAsARegisteredProgramByAbsolutePath) {
    CMainEnvironment env;
    EXPECT_FALSE(env.RunConversionBuilder());
    // A bare command name is refused even once registered; registering the same name again with a
    // full path makes the run succeed.
    test::RegisterProgram("TavoCeGuiLib.CFMain", "true");
    EXPECT_FALSE(env.RunConversionBuilder());
    test::RegisterProgram("TavoCeGuiLib.CFMain", "/bin/true");
    EXPECT_TRUE(env.RunConversionBuilder());
}

}  // namespace
}  // namespace tavo
