#include "schema/CDatabaseInitialize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SchemaTestSupport.h"
#include "ado/Recordset.h"
#include "schema/IReportServer.h"
#include "schema/IWebReportsVersion.h"
#include "schema/MTableDataFile.h"
#include "testsupport/Database.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

fs::path AdminFolder() {
    return fs::path(TAVO_SOURCE_DIR) / "product/Admin";
}

class FixedVersion : public IWebReportsVersion {
  public:
    explicit FixedVersion(std::string version) : version_(std::move(version)) {}
    bool Choose(std::string& ReportVersion, std::string&) override {
        ReportVersion = version_;
        return true;
    }

  private:
    std::string version_;
};

class InitializeTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        config = test::DialectOf(conn);
        init.SetAdoConnectionRef(conn);
        init.SetConfigSettingsRef(config);
        init.OnProgressMessage([this](const std::string& m, bool group) {
            messages.push_back((group ? "+" : "") + m);
        });
    }

    long Count(const std::string& table) {
        ado::Recordset rs;
        rs.Open("SELECT COUNT(*) AS N FROM " + table, conn);
        return vb::CLng(rs.Fields("N").Value());
    }

    bool Has(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    test::CurrentFolder folder{AdminFolder()};
    std::shared_ptr<CDBInfoHolder> config;
    CDatabaseInitialize init;
    std::vector<std::string> messages;
};

TEST_P(InitializeTest, BuildsTheDatabaseFromTheShippedFilesTwice) {
    for (int run = 0; run < 2; ++run) {
        messages.clear();
        ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
        EXPECT_EQ(messages.back(), "+Database initialization completed.");
        // The upgrade's own group marks are not passed on.
        EXPECT_TRUE(Has("No database upgrades required."));
    }
    for (long id : CDatabaseInitialize::AllTables())
        EXPECT_TRUE(
            config->DBInfo()->ObjectExists(CTableManager::PhysicalName(id), EDBObjectTypes_Table))
            << id;
    EXPECT_TRUE(config->DBInfo()->ObjectExists("vwTAVORateDetailUIDLine", EDBObjectTypes_View));
    EXPECT_EQ(Count("TAVOConfig"), 1);
    EXPECT_EQ(Count("TAVOReport"), 8);
    EXPECT_GT(Count("TAVOConfigOptions"), 10);
    EXPECT_GT(Count("TAVOLanguage"), 0);
    ado::Recordset rs;
    rs.Open("SELECT ReportFile FROM TAVOReport WHERE ReportID = 1", conn);
    EXPECT_EQ(vb::CStr(rs.Fields("ReportFile").Value()), "IINV001.RPT");
}

TEST_P(InitializeTest, ReportingServicesLoadsItsReportFileAndNeedsTheReportServer) {
    init.SetWebReportsVersion(std::make_shared<FixedVersion>("RS"));
    EXPECT_FALSE(init.DatabaseInitialize());
    EXPECT_EQ(init.LastErrorMessage(), "No report server is available for the deployment.");
    ado::Recordset rs;
    rs.Open("SELECT ReportFile FROM TAVOReport WHERE ReportID = 1", conn);
    EXPECT_EQ(vb::CStr(rs.Fields("ReportFile").Value()), "IINV001.RDL");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(InitializeTest);

TEST(DatabaseInitialize, TableLists) {
    const auto all = CDatabaseInitialize::AllTables();
    EXPECT_EQ(all.size(), 51u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 30), 0);
    EXPECT_EQ(CDatabaseInitialize::DefaultDataTables("RS")[5], 30);
    EXPECT_EQ(CDatabaseInitialize::DefaultDataTables("90")[5], 29);
    EXPECT_EQ(CDatabaseInitialize::DefaultDataTables("rs")[5], 29);
}

// A SQL Server database on the recording provider: the column lists of the
// default-data tables answer with every column that a default file names.
TEST(DatabaseInitialize, SqlServerGrantsTheWebLoginsWithQuotedNames) {
    test::CurrentFolder folder(AdminFolder());
    ::setenv("COMPUTERNAME", "BILL'HOST", 1);
    test::FakeSchemaDatabase db("Microsoft SQL Server",
                                "DSN=FakeDsn;Server=(local);Database=Bill'Db");
    std::vector<std::string> columns;
    for (const auto& entry : fs::directory_iterator(AdminFolder() / "Defaults")) {
        std::ifstream in(entry.path());
        std::string header;
        std::getline(in, header);
        for (const std::string& c : MTableDataFile::DecodeRecord(header))
            if (std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
    }
    db.fake->Script("WHERE 1=0", ado::FakeResult::Table(columns, {}));
    db.fake->Script("SELECT DatabaseVersion",
                    ado::FakeResult::Table({"DatabaseVersion"}, {{"004.100"}}));
    ado::FakeResult exists;
    exists.Fails = true;
    exists.Records.emplace_back(ado::DB_E_ERRORSINCOMMAND, "exists", "TavoFake (42000)", "42000",
                                15023);
    db.fake->Script("sp_grantdbaccess", exists);

    CDatabaseInitialize init;
    init.SetAdoConnectionRef(db.conn);
    init.SetConfigSettingsRef(db.config);
    std::vector<std::string> messages;
    init.OnProgressMessage([&](const std::string& m, bool) { messages.push_back(m); });
    ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
    ::unsetenv("COMPUTERNAME");

    std::vector<std::string> grants;
    for (const std::string& s : db.Executed())
        if (s.rfind("sp_", 0) == 0) grants.push_back(s);
    EXPECT_EQ(grants,
              (std::vector<std::string>{
                  "sp_grantlogin 'BILL''HOST\\ASPNET'", "sp_grantdbaccess 'BILL''HOST\\ASPNET'",
                  "sp_defaultdb 'BILL''HOST\\ASPNET', 'Bill''Db'",
                  "sp_addrolemember 'db_datareader', 'BILL''HOST\\ASPNET'",
                  "sp_addrolemember 'db_datawriter', 'BILL''HOST\\ASPNET'",
                  "sp_grantlogin 'NT AUTHORITY\\Network Service'",
                  "sp_grantdbaccess 'NT AUTHORITY\\Network Service'",
                  "sp_defaultdb 'NT AUTHORITY\\Network Service', 'Bill''Db'",
                  "sp_addrolemember 'db_datareader', 'NT AUTHORITY\\Network Service'",
                  "sp_addrolemember 'db_datawriter', 'NT AUTHORITY\\Network Service'"}));
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "BILL'HOST\\ASPNET user successfully configured"),
              messages.end());
    bool tableCreated = false;
    for (const std::string& s : db.Executed())
        if (s.find("CREATE TABLE dbo.TAVOClient") != std::string::npos ||
            s.find("CREATE TABLE DBO.TAVOClient") != std::string::npos)
            tableCreated = true;
    EXPECT_TRUE(tableCreated);
}

}  // namespace
}  // namespace tavo
