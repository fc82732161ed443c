#include "datasources/COdbcAdministrator.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataSourceFixture.h"
#include "utilities/CODBCDataSource.h"

namespace tavo {
namespace {

class COdbcAdministratorTest : public test::DataSourceStoreTest {
  protected:
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const TOdbcSource& s : admin.DataSources())
            names.push_back((s.system ? "S:" : "U:") + s.name + "=" + s.driver);
        return names;
    }
    bool Has(const std::string& entry) {
        const auto names = Names();
        return std::find(names.begin(), names.end(), entry) != names.end();
    }
    COdbcAdministrator admin;
};

TEST_F(COdbcAdministratorTest, AddsEditsAndRemovesUserAndSystemDataSources) {
    odbc.WriteUser("");
    const auto drivers = admin.Drivers();
    ASSERT_NE(std::find(drivers.begin(), drivers.end(), "SQLite3"), drivers.end());
    EXPECT_TRUE(Has("S:LiteDSN=SQLite3"));

    ASSERT_TRUE(admin.AddDataSource(false, "Mine", "SQLite3")) << admin.LastErrorMessage();
    EXPECT_TRUE(Has("U:Mine=SQLite3"));
    ASSERT_TRUE(
        admin.SetAttributes(false, "Mine", {{"Driver", "SQLite3"}, {"Database", "/tmp/m.db"}}))
        << admin.LastErrorMessage();
    EXPECT_EQ(admin.Attributes(false, "Mine"),
              (std::vector<std::pair<std::string, std::string>>{{"Driver", "SQLite3"},
                                                                {"Database", "/tmp/m.db"}}));
    CODBCDataSource resolved;
    resolved.SetName("Mine");
    resolved.RefreshResolved();
    EXPECT_EQ(resolved.GetPropertyValue("Database"), "/tmp/m.db");

    EXPECT_FALSE(admin.AddDataSource(false, "mine", "SQLite3"));
    EXPECT_EQ(admin.LastErrorMessage(), "The data source 'mine' already exists.");
    EXPECT_FALSE(admin.AddDataSource(false, "Other", "No Such Driver"));
    EXPECT_EQ(admin.LastErrorMessage(), "The ODBC driver 'No Such Driver' is not installed.");
    EXPECT_FALSE(admin.AddDataSource(false, "a]b", "SQLite3"));

    ASSERT_TRUE(admin.RemoveDataSource(false, "Mine"));
    EXPECT_FALSE(Has("U:Mine=SQLite3"));
    ASSERT_TRUE(admin.AddDataSource(true, "SysNew", "PostgreSQL ANSI")) << admin.LastErrorMessage();
    EXPECT_TRUE(Has("S:SysNew=PostgreSQL ANSI"));
}

TEST_F(COdbcAdministratorTest, TheConfigureRequestNeedsAnExistingSystemSource) {
    EXPECT_TRUE(
        admin.ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn, "SQLite3", "DSN=LiteDSN"));
    EXPECT_EQ(admin.Attributes(true, "LiteDSN").size(), 2u);  // nothing added or lost
    EXPECT_FALSE(
        admin.ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn, "SQLite3", "DSN=Nope"));
    EXPECT_EQ(admin.LastErrorMessage(), "The data source 'Nope' does not exist.");
    EXPECT_FALSE(admin.ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn, "SQLite3", ""));
}

TEST_F(COdbcAdministratorTest, ARefusedWriteShowsTheInstallersTextAndChangesNothing) {
    // The user file's place is taken by a folder: no write can go there.
    const auto folder = test::TestRoot() / "refused-odbc.ini";
    std::filesystem::create_directories(folder);
    setenv("ODBCINI", folder.c_str(), 1);
    EXPECT_FALSE(admin.AddDataSource(false, "Mine", "SQLite3"));
    EXPECT_NE(admin.LastErrorMessage().find("Unable to write the user ODBC data sources"),
              std::string::npos)
        << admin.LastErrorMessage();
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    odbc.WriteUser("");  // puts ODBCINI back at a file
}

}  // namespace
}  // namespace tavo
