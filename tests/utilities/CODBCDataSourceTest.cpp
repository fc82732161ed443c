/*
 * Checks how one ODBC data source, and the list of them, are read from the driver manager's ini
 * files. A test writes the system file, the user file or neither, sets a name and perhaps a
 * machine, and calls Refresh or RefreshResolved before it looks at the driver and the values.
 * Plain Refresh reads the file chosen by the machine-sources flag, while RefreshResolved chooses
 * the file itself and sets the flag to match. The list tests cover order, numbering from 1 and how
 * user entries take the place of system ones.
 */
#include "utilities/CODBCDataSource.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"
#include "utilities/CODBCDataSourceList.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

/// Points the driver manager's system and user files into this process's test
/// root. The driver manager reads the system folder once per process, so every
/// test rewrites the files of the same folder.
class ODBCDataSourceTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = test::TestRoot() / "odbc";
        // The folder is the same for every test, so files of an earlier test must go first;
        // odbc.ini and user-odbc.ini then exist only where a test writes them.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        setenv("ODBCSYSINI", folder_.c_str(), 1);
        setenv("ODBCINI", (folder_ / "user-odbc.ini").c_str(), 1);
        // These are the installed drivers against which an unlisted section's Driver entry is
        // matched, either by the name in brackets or by the library path.
        WriteFile(
            "odbcinst.ini",
            "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=/opt/drivers/libsqlite3odbc.so\n\n"
            "[PostgreSQL ANSI]\nDriver=psqlodbca.so\n");
    }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    void WriteSystem(const std::string& text) { WriteFile("odbc.ini", text); }
    void WriteUser(const std::string& text) { WriteFile("user-odbc.ini", text); }

    static std::vector<std::string> Names(const CODBCDataSource& ds) {
        // Starting at -1 makes a count that GetPropertyList never set differ from the list's size,
        // so the check below catches it.
        long count = -1;
        std::vector<ODBCDataSourceProperty> list;
        ds.GetPropertyList(count, list);
        EXPECT_EQ(count, static_cast<long>(list.size()));
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p.Name + "=" + p.Value);
        return out;
    }

    fs::path folder_;
};

// Five data sources in three shapes: Payroll and Mainframe are listed and have a section, Orphan
// is listed without one, and Embedded and ByFile have a section but no line in the list. The last
// two differ in naming their driver by its installed name or by its library path.
constexpr const char* SystemIni =
    "[ODBC Data Sources]\n"
    "Payroll=SQL Server\n"
    "Mainframe=IBM DB2 ODBC DRIVER\n"
    "Orphan=Oracle in OraHome\n"
    "\n"
    "[Payroll]\n"
    "Driver=/opt/drivers/sqlsrv.so\n"
    "Server=db1\n"
    "Database=chargeback\n"
    "Trusted_Connection=Yes\n"
    "LastUser=admin\n"
    "\n"
    "[Mainframe]\n"
    "Driver=/opt/drivers/db2.so\n"
    "LOCATION=DSNLOC1\n"
    "\n"
    "[Embedded]\n"
    "Driver=SQLite3\n"
    "Database=/var/lib/tavo/tavo.db\n"
    "\n"
    "[ByFile]\n"
    "Driver=/opt/drivers/libsqlite3odbc.so\n";

TEST_F(ODBCDataSourceTest, RefreshReadsListedDriverAndValuesInFileOrder) {
    WriteSystem(SystemIni);
    CODBCDataSource ds;
    ds.SetName("Payroll");
    ds.Refresh();
    // The driver name is the one on the list line; the section's own Driver entry, a library path,
    // shows up only among the values.
    EXPECT_EQ(ds.Driver(), "SQL Server");
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"Driver=/opt/drivers/sqlsrv.so", "Server=db1",
                                                   "Database=chargeback", "Trusted_Connection=Yes",
                                                   "LastUser=admin"}));
}

TEST_F(ODBCDataSourceTest, UnlistedSectionTakesItsInstalledDriverName) {
    WriteSystem(SystemIni);
    CODBCDataSource byName;
    byName.SetName("Embedded");
    byName.Refresh();
    EXPECT_EQ(byName.Driver(), "SQLite3");

    // The path in this section equals the Driver entry of [SQLite3] in odbcinst.ini, so the lookup
    // goes from the library back to the installed name.
    CODBCDataSource byFile;
    byFile.SetName("ByFile");
    byFile.Refresh();
    EXPECT_EQ(byFile.Driver(), "SQLite3");
}

TEST_F(ODBCDataSourceTest, ListedSourceWithoutSectionHasDriverAndNoValues) {
    WriteSystem(SystemIni);
    CODBCDataSource ds;
    ds.SetName("Orphan");
    ds.Refresh();
    EXPECT_EQ(ds.Driver(), "Oracle in OraHome");
    EXPECT_TRUE(Names(ds).empty());
}

TEST_F(ODBCDataSourceTest, MissingSourceReadsEmpty) {
    WriteSystem(SystemIni);
    CODBCDataSource ds;
    ds.SetName("Nowhere");
    ds.Refresh();
    EXPECT_EQ(ds.Driver(), "");
    EXPECT_TRUE(Names(ds).empty());
    EXPECT_EQ(ds.GetPropertyValue("Server"), "");
}

TEST_F(ODBCDataSourceTest, MissingFileReadsEmptyAndIsNotCreated) {
    // SetUp writes neither odbc.ini nor the user file, so this runs against files that do not
    // exist; reading must not leave an empty one behind.
    CODBCDataSource ds;
    ds.SetName("Payroll");
    ds.Refresh();
    EXPECT_EQ(ds.Driver(), "");
    CODBCDataSourceList list;
    list.Refresh();
    EXPECT_EQ(list.SystemCount(), 0);
    EXPECT_FALSE(fs::exists(folder_ / "odbc.ini"));
}

TEST_F(ODBCDataSourceTest, RefreshWithEmptyNameClearsDriverButKeepsValues) {
    WriteSystem(SystemIni);
    CODBCDataSource ds;
    ds.SetName("Mainframe");
    ds.Refresh();
    ASSERT_EQ(Names(ds).size(), 2u);
    // An empty name resets the driver but does not touch the values, so the two entries of
    // Mainframe are still there after the second Refresh.
    ds.SetName("");
    ds.Refresh();
    EXPECT_EQ(ds.Driver(), "");
    EXPECT_EQ(Names(ds),
              (std::vector<std::string>{"Driver=/opt/drivers/db2.so", "LOCATION=DSNLOC1"}));
}

TEST_F(ODBCDataSourceTest, GetPropertyValueReadsTheFileAtTheCall) {
    WriteSystem(SystemIni);
    CODBCDataSource ds;
    ds.SetName("Payroll");
    ds.Refresh();
    EXPECT_EQ(ds.GetPropertyValue("Server"), "db1");
    // There is no Refresh after this rewrite: the new Server value, and the empty answer for the
    // Database entry that is now gone, can only come from reading the file again.
    WriteSystem("[Payroll]\nServer=db2\n");
    EXPECT_EQ(ds.GetPropertyValue("Server"), "db2");
    EXPECT_EQ(ds.GetPropertyValue("Database"), "");
}

TEST_F(ODBCDataSourceTest, UserSourcesComeFromTheUserFile) {
    WriteSystem(SystemIni);
    WriteUser("[ODBC Data Sources]\nMine=PostgreSQL ANSI\n\n[Mine]\nServername=localhost\n");
    CODBCDataSource ds;
    ds.SetName("Mine");
    ds.Refresh();
    EXPECT_EQ(ds.Driver(), "");  // not a system data source

    // The flag takes effect at the next Refresh, which then reads the same name from the user
    // file.
    ds.SetUseMachineSources(false);
    ds.Refresh();
    EXPECT_EQ(ds.Driver(), "PostgreSQL ANSI");
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"Servername=localhost"}));
    EXPECT_EQ(ds.GetPropertyValue("Servername"), "localhost");
}

TEST_F(ODBCDataSourceTest, ResolvedSourceIsTheUserOneWhenTheUserFileHasTheName) {
    WriteSystem(SystemIni);
    // The section is spelled in lower case while the name asked for is Payroll, so the match
    // disregards letter case. The user file has no list of data sources, which is why the driver
    // name comes from the section.
    WriteUser("[Other]\nDriver=SQLite3\n\n[payroll]\nDriver=SQLite3\nDatabase=/home/u/p.db\n");
    CODBCDataSource ds;
    ds.SetName("Payroll");
    ds.RefreshResolved();
    EXPECT_FALSE(ds.UseMachineSources());
    EXPECT_EQ(ds.Driver(), "SQLite3");
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"Driver=SQLite3", "Database=/home/u/p.db"}));
    EXPECT_EQ(ds.GetPropertyValue("Server"), "");  // nothing of the system entry shows through

    // Without the user entry the same object reads the system one again.
    WriteUser("[Other]\nDriver=SQLite3\n");
    ds.RefreshResolved();
    EXPECT_TRUE(ds.UseMachineSources());
    EXPECT_EQ(ds.Driver(), "SQL Server");
    EXPECT_EQ(ds.GetPropertyValue("Server"), "db1");
}

TEST_F(ODBCDataSourceTest, ResolvedSourceIsTheSystemOneWithoutAUserEntry) {
    WriteSystem(SystemIni);
    CODBCDataSource ds;  // no user file at all
    ds.SetName("Embedded");
    // The flag is set the wrong way on purpose: RefreshResolved finds no user entry and turns it
    // back to the system file.
    ds.SetUseMachineSources(false);
    ds.RefreshResolved();
    EXPECT_TRUE(ds.UseMachineSources());
    EXPECT_EQ(ds.Driver(), "SQLite3");
    EXPECT_FALSE(fs::exists(folder_ / "user-odbc.ini"));

    ds.SetName("Nowhere");
    ds.RefreshResolved();
    EXPECT_EQ(ds.Driver(), "");
    EXPECT_TRUE(Names(ds).empty());
}

TEST_F(ODBCDataSourceTest, MachineNameLocalInAnyCaseIsTheLocalMachine) {
    WriteSystem(SystemIni);
    CODBCDataSource ds;
    // The local marker is turned into an empty machine name when it is set, and the later Refresh
    // treats that as this computer.
    ds.SetMachineName("(local)");
    EXPECT_EQ(ds.MachineName(), "");
    ds.SetName("Payroll");
    ds.Refresh();
    EXPECT_EQ(ds.Driver(), "SQL Server");
}

TEST_F(ODBCDataSourceTest, RemoteMachineHasNoSources) {
    WriteSystem(SystemIni);
    CODBCDataSource ds;
    ds.SetMachineName("FARAWAY");
    ds.SetName("Payroll");
    ds.Refresh();
    EXPECT_EQ(ds.Driver(), "");
    EXPECT_TRUE(Names(ds).empty());
    EXPECT_EQ(ds.GetPropertyValue("Server"), "");
    // A user entry of the same name must not make up for the remote machine: RefreshResolved stays
    // empty as well.
    WriteUser("[Payroll]\nDriver=SQLite3\n");
    ds.RefreshResolved();
    EXPECT_EQ(ds.Driver(), "");
    EXPECT_TRUE(Names(ds).empty());

    CODBCDataSourceList list;
    list.SetMachineName("FARAWAY");
    list.Refresh();
    EXPECT_EQ(list.SystemCount(), 0);
    EXPECT_EQ(list.SystemListEntry(1), nullptr);
}

TEST_F(ODBCDataSourceTest, ListHasSystemSourcesListedFirstThenOtherSections) {
    WriteSystem(SystemIni);
    WriteUser("[ODBC Data Sources]\nMine=PostgreSQL ANSI\n\n[Mine]\nServername=localhost\n");
    CODBCDataSourceList list;
    list.SetMachineName("(LOCAL)");
    list.Refresh();
    std::vector<std::string> rows;
    // Entries are numbered from 1 to SystemCount, both included; 0 and one past the end give a
    // null pointer, as checked below.
    for (long i = 1; i <= list.SystemCount(); ++i)
        rows.push_back(list.SystemListEntry(i)->Name() + "|" + list.SystemListEntry(i)->Driver());
    EXPECT_EQ(rows, (std::vector<std::string>{"Payroll|SQL Server", "Mainframe|IBM DB2 ODBC DRIVER",
                                              "Orphan|Oracle in OraHome", "Embedded|SQLite3",
                                              "ByFile|SQLite3"}));
    EXPECT_EQ(list.SystemListEntry(0), nullptr);
    EXPECT_EQ(list.SystemListEntry(list.SystemCount() + 1), nullptr);

    WriteSystem("[Only]\nDriver=SQLite3\n");
    // A second Refresh replaces the entries instead of adding to them, so one is left of the five.
    list.Refresh();
    ASSERT_EQ(list.SystemCount(), 1);
    EXPECT_EQ(list.SystemListEntry(1)->Name(), "Only");
}

TEST_F(ODBCDataSourceTest, ListWithUserSourcesLetsAUserSourceShadowTheSystemOne) {
    WriteSystem(SystemIni);
    WriteUser(
        "[ODBC Data Sources]\nMine=PostgreSQL ANSI\n\n[Mine]\nServername=localhost\n\n"
        "[payroll]\nDriver=SQLite3\nDatabase=/home/u/p.db\n");
    CODBCDataSourceList list;
    list.SetIncludeUserSources(true);
    list.Refresh();
    std::vector<std::string> rows;
    for (long i = 1; i <= list.SystemCount(); ++i) {
        const CODBCDataSource& entry = *list.SystemListEntry(i);
        rows.push_back(entry.Name() + "|" + entry.Driver() + "|" +
                       (entry.UseMachineSources() ? "system" : "user"));
    }
    // The user's payroll takes the first place, where the system's Payroll stood, and keeps its
    // own spelling. Mine has no system counterpart and comes last, which makes six entries out of
    // five system and two user ones.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "payroll|SQLite3|user", "Mainframe|IBM DB2 ODBC DRIVER|system",
                        "Orphan|Oracle in OraHome|system", "Embedded|SQLite3|system",
                        "ByFile|SQLite3|system", "Mine|PostgreSQL ANSI|user"}));

    // Without user sources the shadowed system entry returns at the next Refresh, in its own
    // spelling, and the count is five again.
    list.SetIncludeUserSources(false);
    list.Refresh();
    EXPECT_EQ(list.SystemListEntry(1)->Name(), "Payroll");
    EXPECT_EQ(list.SystemCount(), 5);
}

}  // namespace
}  // namespace tavo
