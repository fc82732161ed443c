#include "schema/CDatabaseInitialize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "SchemaTestSupport.h"
#include "ado/Recordset.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "schema/CDatabaseUpgrade.h"
#include "schema/IReportServer.h"
#include "schema/IWebReportsVersion.h"
#include "schema/MTableDataFile.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/PrivateAdminFolder.h"
#include "testsupport/Database.h"
#include "testsupport/TempDir.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

// The shipped files in the source tree are shared by the tests here, so a test that needs altered
// ones works on a copy made by OwnAdminFolder.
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

/// A chooser during which another administrator stores settings.
class StoresWhileAsked : public IWebReportsVersion {
  public:
    explicit StoresWhileAsked(std::function<void()> store) : store_(std::move(store)) {}
    bool Choose(std::string& ReportVersion, std::string&) override {
        // The callback runs inside the question, which places the other administrator's write
        // between the initialiser's read of the settings and its save.
        store_();
        // No release is chosen, but the true result still lets the run go on.
        ReportVersion.clear();
        return true;
    }

  private:
    std::function<void()> store_;
};

class InitializeTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one must stop too
        // before it uses a connection that may not be there.
        if (IsSkipped()) return;
        config = test::DialectOf(conn);
        init.SetAdoConnectionRef(conn);
        init.SetConfigSettingsRef(config);
        // The group flag is folded into the text as a leading "+", so one list keeps both order
        // and kind: "Creating indexes..." sent as a group is stored as "+Creating indexes...".
        init.OnProgressMessage([this](const std::string& m, bool group) {
            messages.push_back((group ? "+" : "") + m);
        });
    }

    // The table name goes into the SQL unquoted, so pass plain names such as the literals used
    // below.
    long Count(const std::string& table) {
        ado::Recordset rs;
        rs.Open("SELECT COUNT(*) AS N FROM " + table, conn);
        return vb::CLng(rs.Fields("N").Value());
    }

    // Tells two states apart: "(no row)" when TAVOConfig is empty, and an empty string when the
    // row exists but its version is blank. Trimming removes any padding, so results compare
    // directly with texts like "004.900".
    std::string Version() {
        ado::Recordset rs;
        rs.Open("SELECT DatabaseVersion FROM TAVOConfig", conn);
        return rs.Eof() ? "(no row)" : vb::Trim(vb::CStr(rs.Fields("DatabaseVersion").Value()));
    }

    // A failed inspection is recorded as a test failure without ending the test, and its message
    // is shown; the value returned then carries no meaning.
    EDatabaseContents Contents() {
        EDatabaseContents contents = EDatabaseContents_Empty;
        EXPECT_TRUE(init.InspectDatabase(contents)) << init.LastErrorMessage();
        return contents;
    }

    // Compares whole messages, so a group message is found only with its "+" in front, and a part
    // of a message does not match.
    bool Has(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    /// Another administrator stores the organisation's name and the currency symbol.
    void StoreAsAnotherAdministrator() {
        // A connection of its own makes these writes come from outside the one the initialiser
        // uses, as another administrator's would.
        std::shared_ptr<ado::Connection> other = db->Open();
        other->Execute("UPDATE TAVOConfig SET OrgName = 'Second Admin Org'");
        other->Execute("UPDATE TAVOConfigOptions SET PropertyValue = 'OTH' WHERE PropertyName = "
                       "'CurrencySymbol'");
        other->Close();
    }

    // Reads through the fixture's connection after the run. If the save had written back the
    // values read earlier, either check would show the old one.
    void ExpectWhatAnotherStored() {
        ado::Recordset rs;
        rs.Open("SELECT OrgName FROM TAVOConfig", conn);
        EXPECT_EQ(vb::CStr(rs.Fields("OrgName").Value()), "Second Admin Org");
        ado::Recordset symbol;
        symbol.Open("SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName = "
                    "'CurrencySymbol'",
                    conn);
        EXPECT_EQ(vb::CStr(symbol.Fields("PropertyValue").Value()), "OTH");
    }

    // Declared ahead of init, so it is constructed first and remains until init has been
    // destroyed. A CurrentFolder inside a test body is constructed later and takes over for that
    // test.
    test::CurrentFolder folder{AdminFolder()};
    std::shared_ptr<CDBInfoHolder> config;
    CDatabaseInitialize init;
    std::vector<std::string> messages;
};

TEST_P(InitializeTest, BuildsTheDatabaseFromTheShippedFilesTwice) {
    for (int run = 0; run < 2; ++run) {
        // Without this, messages of the first run could satisfy the checks on the second.
        messages.clear();
        ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
        EXPECT_EQ(messages.back(), "+Database initialization completed.");
        // The upgrade's own group marks are not passed on.
        EXPECT_TRUE(Has("No database upgrades required."));
        // A new database has no tables or objects to drop, and none is said to be.
        if (run == 0) {
            // The search is for a part of the text, so it covers group messages and single objects
            // alike.
            for (const std::string& message : messages)
                EXPECT_EQ(message.find("Dropping"), std::string::npos) << message;
        } else {
            // The second run finds the tables of the first, which makes it take the dropping path
            // that the first run had no cause to report.
            EXPECT_TRUE(Has("+Dropping all tables...")) << ::testing::PrintToString(messages);
        }
    }
    // The list holds ids, and PhysicalName turns each into the table name that the database knows.
    // A failure prints the id.
    for (long id : CDatabaseInitialize::AllTables())
        EXPECT_TRUE(
            config->DBInfo()->ObjectExists(CTableManager::PhysicalName(id), EDBObjectTypes_Table))
            << id;
    EXPECT_TRUE(config->DBInfo()->ObjectExists("vwTAVORateDetailUIDLine", EDBObjectTypes_View));
    EXPECT_EQ(Count("TAVOConfig"), 1);
    // A new database gets the newest version even though the run reported that no upgrades were
    // required.
    EXPECT_EQ(Version(), test::NewestDatabaseVersion());
    EXPECT_EQ(Contents(), EDatabaseContents_Initialized);
    EXPECT_EQ(Count("TAVOReport"), 8);
    EXPECT_GT(Count("TAVOConfigOptions"), 10);
    EXPECT_GT(Count("TAVOLanguage"), 0);
    ado::Recordset rs;
    rs.Open("SELECT ReportFile FROM TAVOReport WHERE ReportID = 1", conn);
    // No version chooser is set in this test, and the report names loaded are then the .RPT ones;
    // compare the "RS" case below.
    EXPECT_EQ(vb::CStr(rs.Fields("ReportFile").Value()), "IINV001.RPT");
}

// The initialisation reads the settings it loaded, then asks for the web
// reports' release; another administrator stores the organisation's name and
// the currency symbol meanwhile. The initialisation's save (which writes the
// name every time) keeps what the other stored.
TEST_P(InitializeTest, TheSettingsSaveKeepsWhatAnotherStoredAfterTheRead) {
    const test::PrivateAdminFolder here;  // the settings' default folders lie in it
    // The fixture's plain dialect holder is replaced by the full settings object, because this
    // test is about loading and saving settings.
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(db->ConnectionString());
    init.SetConfigSettingsRef(settings);
    // Capturing by reference works here because the callback is called during DatabaseInitialize,
    // while this test body is still active.
    init.SetWebReportsVersion(std::make_shared<StoresWhileAsked>([&] {
        StoreAsAnotherAdministrator();
    }));
    ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
    ExpectWhatAnotherStored();
}

// Without a report server the deployment fails after the version is recorded:
// a warning, and the database is complete.
TEST_P(InitializeTest, ReportingServicesLoadsItsReportFileAndWarnsWithoutTheReportServer) {
    init.SetWebReportsVersion(std::make_shared<FixedVersion>("RS"));
    // The result is true although LastErrorMessage is filled, so callers must judge success by the
    // return value; the text may describe a deployment that failed after the database was
    // finished.
    EXPECT_TRUE(init.DatabaseInitialize());
    EXPECT_EQ(init.LastErrorMessage(), "No report server is available for the deployment.");
    EXPECT_TRUE(Has("No report server is available for the deployment."));
    EXPECT_TRUE(
        Has("+WARNING: The Reporting Services reports were not deployed; the database is "
            "complete."));
    EXPECT_EQ(messages.back(), "+Database initialization completed.");
    EXPECT_EQ(Version(), test::NewestDatabaseVersion());
    EXPECT_EQ(Contents(), EDatabaseContents_Initialized);
    ado::Recordset rs;
    rs.Open("SELECT ReportFile FROM TAVOReport WHERE ReportID = 1", conn);
    // The same report has the .RPT extension in the default case, so this shows that the chosen
    // release selected the other set of default data.
    EXPECT_EQ(vb::CStr(rs.Fields("ReportFile").Value()), "IINV001.RDL");
}

// A report server that records its calls; `fail` names the call that fails.
class RecordingReportServer : public IReportServer {
  public:
    // An empty name matches no call, so every call succeeds. "datasource" makes that one call
    // return false with the text "datasource refused", and "raise" makes DeployReports throw
    // instead.
    explicit RecordingReportServer(std::string fail = "") : fail_(std::move(fail)) {}
    bool CreateFolderStructure() override { return Call("folders"); }
    bool CreateDataSource() override { return Call("datasource"); }
    bool DeployReportLogoImage(const std::string& ImageFile) override {
        logo = ImageFile;
        return Call("logo");
    }
    bool DeployReports() override {
        // Statuses go out before the outcome is decided, so a test sees them relayed even when the
        // call then throws.
        for (const std::string& status : statuses) {
            bool isError = false;
            if (handler_) handler_(status, isError);
        }
        if (fail_ == "raise") {
            // Recorded before the throw, so the attempt shows in the list just as a refused call
            // does.
            calls.push_back("reports");
            // The constant has its top bit set and does not fit a signed 32-bit integer as a
            // positive number; the cast makes the conversion to a negative one explicit.
            throw vb::RuntimeError(static_cast<int32_t>(0x80042712u),
                                   "Custom report path does not exist", "DeployReports");
        }
        return Call("reports");
    }
    std::string LastErrorMessage() const override { return error_; }
    // Passing an empty handler ends the relaying, which Relaying then reports as false.
    void SetStatusMessageHandler(StatusMessageHandler handler) override {
        handler_ = std::move(handler);
    }
    bool Relaying() const { return static_cast<bool>(handler_); }
    std::vector<std::string> calls;
    std::vector<std::string> statuses;
    std::string logo;

  private:
    // Notes the call first and decides afterwards, so a refused call is listed too. The error text
    // stays until another refusal replaces it.
    bool Call(const std::string& what) {
        calls.push_back(what);
        if (what != fail_) return true;
        error_ = what + " refused";
        return false;
    }
    std::string fail_;
    std::string error_;
    StatusMessageHandler handler_;
};

// An administration folder of its own: the shipped definitions and defaults,
// a custom view and the report logo of the report server deployment.
class OwnAdminFolder {
  public:
    OwnAdminFolder() {
        // The Admin folder must exist before the copies, since a recursive copy creates the target
        // folder but not its parents.
        fs::create_directories(dir_ / "Admin");
        fs::copy(AdminFolder() / "DBObjects", dir_ / "Admin" / "DBObjects",
                 fs::copy_options::recursive);
        fs::copy(AdminFolder() / "Defaults", dir_ / "Admin" / "Defaults",
                 fs::copy_options::recursive);
        fs::create_directories(dir_ / "Admin" / "DBObjects" / "Custom");
        std::string lists;
        // The same statements are written under both dialect ids, so one definition file serves
        // whichever database the test runs on.
        for (const char* id : {"SQLITE", "POSTGRESQL"})
            lists +=
                std::string("<CreateStatements Id=\"") + id +
                "\"><Statement>CREATE VIEW vwCustom AS SELECT 1 AS A</Statement></CreateStatements>"
                "<DropStatements Id=\"" +
                id + "\"><Statement>DROP VIEW vwCustom</Statement></DropStatements>";
        dir_.Write("Admin/DBObjects/Custom/vwCustom.xml",
                   "<TAVODbObject ObjectType=\"VIEW\"><Name>vwCustom</Name><Version "
                   "VersionNumber=\"1\"/>" +
                       lists + "</TAVODbObject>");
        // The logo lies beside Admin, under the root of the temporary folder, and not inside it.
        fs::create_directories(dir_ / "Server" / "Web" / "images");
        dir_.Write("Server/Web/images/ReportLogo.JPG", "logo");
    }
    fs::path Admin() const { return dir_ / "Admin"; }
    void Write(const std::string& file, const std::string& text) { dir_.Write(file, text); }
    fs::path Root() const { return dir_.path(); }

  private:
    test::TempDir dir_;
};

TEST_P(InitializeTest, DroppedCustomObjectsAreNamedAndReportsAreDeployed) {
    // Declared before the folder switch, so the files outlast it: locals are destroyed in reverse
    // order.
    OwnAdminFolder own;
    test::CurrentFolder here(own.Admin());
    // The view is created by hand, so the run finds an object that matches the custom definition
    // and has something to drop.
    conn->Execute("CREATE VIEW vwCustom AS SELECT 1 AS A");
    auto server = std::make_shared<RecordingReportServer>();
    init.SetReportServer(server);
    init.SetWebReportsVersion(std::make_shared<FixedVersion>("RS"));
    ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
    EXPECT_TRUE(Has("Dropping custom DB object 'vwCustom'"));
    EXPECT_TRUE(
        Has("WARNING: Custom database objects were dropped and are not re-created: vwCustom"));
    EXPECT_FALSE(config->DBInfo()->ObjectExists("vwCustom", EDBObjectTypes_View));
    // The order is part of the check: folders, then the data source, then the logo, then the
    // reports.
    EXPECT_EQ(server->calls,
              (std::vector<std::string>{"folders", "datasource", "logo", "reports"}));
    EXPECT_EQ(server->logo, (own.Root() / "Server/Web/images/ReportLogo.JPG").string());
    EXPECT_TRUE(Has("Reporting Services reports deployment succesfully completed"));

    // A refused step turns into a warning: the run still returns true and the database counts as
    // initialised, while the server's own text ends up in LastErrorMessage.
    auto refusing = std::make_shared<RecordingReportServer>("datasource");
    init.SetReportServer(refusing);
    messages.clear();
    EXPECT_TRUE(init.DatabaseInitialize());
    EXPECT_EQ(init.LastErrorMessage(), "datasource refused");
    EXPECT_EQ(Contents(), EDatabaseContents_Initialized);
    EXPECT_TRUE(Has("Not able to create data source.  datasource refused"));
    // The first run removed the view and did not create it again, so this run has no custom object
    // to drop and must not warn about one.
    EXPECT_FALSE(
        Has("WARNING: Custom database objects were dropped and are not re-created: vwCustom"));

    fs::remove(own.Root() / "Server/Web/images/ReportLogo.JPG");
    init.SetReportServer(std::make_shared<RecordingReportServer>());
    messages.clear();
    EXPECT_TRUE(init.DatabaseInitialize());
    // A missing logo is told through the messages alone. The error text stays empty, yet the
    // closing warning that the reports were not deployed still appears.
    EXPECT_EQ(init.LastErrorMessage(), "");
    EXPECT_TRUE(Has("Report image file is missing: " +
                    (own.Root() / "Server/Web/images/ReportLogo.JPG").string()));
    EXPECT_TRUE(
        Has("+WARNING: The Reporting Services reports were not deployed; the database is "
            "complete."));
}

TEST_P(InitializeTest, StatusMessagesAreRelayedAndARaisedErrorIsReportedAsText) {
    OwnAdminFolder own;
    test::CurrentFolder here(own.Admin());
    init.SetWebReportsVersion(std::make_shared<FixedVersion>("RS"));
    auto server = std::make_shared<RecordingReportServer>("raise");
    server->statuses = {"a.rdl custom report deployed",
                        "b.rdl custom report was not deployed.  Report File has issues"};
    init.SetReportServer(server);
    EXPECT_TRUE(init.DatabaseInitialize());
    // The exception does not leave DatabaseInitialize; its description becomes the error text and
    // also a progress message.
    EXPECT_EQ(init.LastErrorMessage(), "Custom report path does not exist");
    EXPECT_TRUE(Has("a.rdl custom report deployed"));
    EXPECT_TRUE(Has("b.rdl custom report was not deployed.  Report File has issues"));
    EXPECT_TRUE(Has("Custom report path does not exist"));
    EXPECT_TRUE(
        Has("+WARNING: The Reporting Services reports were not deployed; the database is "
            "complete."));
    EXPECT_EQ(Contents(), EDatabaseContents_Initialized);
    // The relay lasts as long as the deployment.
    EXPECT_FALSE(server->Relaying());
}

// Walks one database through its states in order, each statement adding what the state before
// lacked: a product table, the configuration table, its row, and a version in it.
TEST_P(InitializeTest, AnEmptyDatabaseIsEmptyAndOneWithAProductTableIsIncomplete) {
    EXPECT_EQ(Contents(), EDatabaseContents_Empty);
    conn->Execute("CREATE TABLE TAVOClient (AccountCode VARCHAR(32))");
    EXPECT_EQ(Contents(), EDatabaseContents_Incomplete);
    conn->Execute("CREATE TABLE TAVOConfig (DatabaseVersion VARCHAR(20))");
    EXPECT_EQ(Contents(), EDatabaseContents_Incomplete);  // no row
    conn->Execute("INSERT INTO TAVOConfig (DatabaseVersion) VALUES (NULL)");
    EXPECT_EQ(Contents(), EDatabaseContents_Incomplete);
    conn->Execute("UPDATE TAVOConfig SET DatabaseVersion = '004.100'");
    // Any recorded version is enough here: 004.100 is older than the newest step and most product
    // tables are absent, so "initialized" does not mean complete or up to date.
    EXPECT_EQ(Contents(), EDatabaseContents_Initialized);
}

// A run that stops while the default data loads, or in an upgrade step, leaves
// a database without a version: it is seen as incomplete, never as current.
TEST_P(InitializeTest, AnInitialisationThatStopsEarlyRecordsNoVersion) {
    OwnAdminFolder own;
    test::CurrentFolder here(own.Admin());
    // A user file whose second row repeats the first one's key stops the load.
    own.Write("Admin/Defaults/TAVOUser.txt",
              "UserID,Password,SessionID,UserFullName\r\nADMIN,-1,0,Administrator\r\n"
              "ADMIN,-1,0,Administrator\r\n");
    EXPECT_FALSE(init.DatabaseInitialize());
    // Indexes come after the default data, so the absence of this message shows that the run
    // stopped during the load.
    EXPECT_FALSE(Has("+Creating indexes..."));
    // Empty and not "(no row)": the configuration row exists already, but its version has not been
    // filled in.
    EXPECT_EQ(Version(), "");
    EXPECT_EQ(Contents(), EDatabaseContents_Incomplete);

    // Puts the shipped user file back so that the next run gets past the load. The overwrite
    // option is needed because the altered file is still there.
    fs::copy_file(AdminFolder() / "Defaults" / "TAVOUser.txt",
                  own.Admin() / "Defaults" / "TAVOUser.txt", fs::copy_options::overwrite_existing);
    std::string failing;
    for (const char* id : {"SQLITE", "POSTGRESQL"})
        failing += std::string("<CreateStatements Id=\"") + id +
                   "\"><Statement>NOT SQL AT ALL</Statement></CreateStatements>";
    // The step is numbered above the shipped ones, so even a newly built database still has it to
    // do.
    own.Write("Admin/DBObjects/Standard/TAVOUpg_004.900.xml",
              "<TAVODbObject ObjectType=\"DBUPGRADE\"><Name>Upgrade to 004.900</Name><Version "
              "VersionNumber=\"004.900\"/>" +
                  failing + "</TAVODbObject>");
    messages.clear();
    EXPECT_FALSE(init.DatabaseInitialize());
    // Proves that this run got as far as the upgrade; the empty version after it shows that none
    // is recorded when a step fails.
    EXPECT_TRUE(Has("Performing 004.900 upgrade steps..."));
    EXPECT_EQ(Version(), "");
    EXPECT_EQ(Contents(), EDatabaseContents_Incomplete);

    // The same step with a harmless statement. The same initialiser now succeeds, so it reads the
    // definitions afresh on each run and recovers from an incomplete database without help.
    own.Write("Admin/DBObjects/Standard/TAVOUpg_004.900.xml",
              "<TAVODbObject ObjectType=\"DBUPGRADE\"><Name>Upgrade to 004.900</Name><Version "
              "VersionNumber=\"004.900\"/><CreateStatements Id=\"SQLITE\"><Statement>SELECT "
              "1</Statement></CreateStatements><CreateStatements Id=\"POSTGRESQL\"><Statement>"
              "SELECT 1</Statement></CreateStatements></TAVODbObject>");
    messages.clear();
    ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
    // The version comes from the last step carried out, not from a fixed number.
    EXPECT_EQ(Version(), "004.900");
}

// Also covers the TEST_P cases further down, since googletest joins cases and instantiations when
// the program starts.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(InitializeTest);

TEST(DatabaseInitialize, AFileThatIsNotADatabaseIsReportedBeforeAnythingIsDropped) {
    test::TempDir dir;
    // Plain text without a SQLite header. SQLite opens such a file without complaint and reports
    // the problem at the first read, so the failure arises in the initialiser and not in Open.
    const std::string junk(8192, 'x');
    dir.Write("corrupt.db", junk);
    auto conn = std::make_shared<ado::Connection>();
    conn->Open("Driver=SQLite3;Database=" + (dir.path() / "corrupt.db").string());
    test::CurrentFolder folder{AdminFolder()};
    CDatabaseInitialize init;
    init.SetAdoConnectionRef(conn);
    init.SetConfigSettingsRef(test::DialectOf(conn));
    std::vector<std::string> messages;
    init.OnProgressMessage([&](const std::string& m, bool) { messages.push_back(m); });

    EDatabaseContents contents;
    EXPECT_FALSE(init.InspectDatabase(contents));
    EXPECT_NE(init.LastErrorMessage().find("The database cannot be read: "), std::string::npos);
    EXPECT_NE(init.LastErrorMessage().find("not a database"), std::string::npos)
        << init.LastErrorMessage();

    EXPECT_FALSE(init.DatabaseInitialize());
    EXPECT_NE(init.LastErrorMessage().find("not a database"), std::string::npos);
    EXPECT_NE(init.LastErrorMessage().find("Nothing was dropped."), std::string::npos);
    EXPECT_EQ(std::find(messages.begin(), messages.end(), "Tables dropped."), messages.end());
    EXPECT_EQ(messages.back(), "Error dropping tables.");
    // Comparing the bytes proves that the failed run wrote nothing to the file, whatever its
    // messages say.
    std::ifstream file(dir.path() / "corrupt.db", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), junk);
}

TEST(DatabaseInitialize, TableLists) {
    const auto all = CDatabaseInitialize::AllTables();
    EXPECT_EQ(all.size(), 51u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 30), 0);
    // The sixth entry depends on the release: 30 for "RS", 29 for anything else. The comparison is
    // case-sensitive, so "rs" gives 29. Id 30 is absent from AllTables, so that list does not
    // contain every id used for loading.
    EXPECT_EQ(CDatabaseInitialize::DefaultDataTables("RS")[5], 30);
    EXPECT_EQ(CDatabaseInitialize::DefaultDataTables("90")[5], 29);
    EXPECT_EQ(CDatabaseInitialize::DefaultDataTables("rs")[5], 29);
}

// A SQL Server database on the recording provider: the column lists of the
// default-data tables answer with every column that a default file names.
TEST(DatabaseInitialize, SqlServerGrantsTheWebLoginsWithQuotedNames) {
    test::CurrentFolder folder(AdminFolder());
    ::setenv("COMPUTERNAME", "BILL'HOST", 1);
    // Both the database name and the computer name contain an apostrophe, so any statement that
    // fails to double it shows up in the comparison below.
    test::FakeSchemaDatabase db("Microsoft SQL Server",
                                "DSN=FakeDsn;Server=(local);Database=Bill'Db");
    std::vector<std::string> columns;
    // Collects the column names from the first line of each default file, each name once, so that
    // a single scripted answer can serve every table.
    for (const auto& entry : fs::directory_iterator(AdminFolder() / "Defaults")) {
        std::ifstream in(entry.path());
        std::string header;
        std::getline(in, header);
        for (const std::string& c : MTableDataFile::DecodeRecord(header))
            if (std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
    }
    db.fake->Script("WHERE 1=0", ado::FakeResult::Table(columns, {}));
    // Answering with the newest version leaves the upgrade with no steps to perform on the
    // recording provider.
    db.fake->Script("SELECT DatabaseVersion",
                    ado::FakeResult::Table({"DatabaseVersion"}, {{test::NewestDatabaseVersion()}}));
    // Granting database access fails as it would for a user that exists already. The run is
    // expected to go on regardless.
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
    // Searching backwards from position 0 can match only at the start, so this keeps the
    // statements that begin with "sp_".
    for (const std::string& s : db.Executed())
        if (s.rfind("sp_", 0) == 0) grants.push_back(s);
    // Five statements for each of two logins, in order. BILL'HOST appears as BILL''HOST inside the
    // SQL quotes, and the three statements after each sp_grantdbaccess show that its failure did
    // not stop the sequence.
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
    // Messages carry the name as it is, with a single apostrophe; the doubling belongs to the SQL
    // alone.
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

// A new database set back to the version before the first shipped step runs
// every step again over work that is there already, and reaches the newest.
TEST_P(InitializeTest, EveryUpgradeStepRunsAgainOverADatabaseThatHasItsWork) {
    ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
    conn->Execute("UPDATE TAVOConfig SET DatabaseVersion = '004.000'");
    CDatabaseUpgrade upgrade;
    upgrade.SetAdoConnectionRef(conn);
    upgrade.SetConfigSettingsRef(config);
    ASSERT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
    // Must hold before front() is called, which is undefined on an empty vector.
    ASSERT_FALSE(upgrade.GetUpgradeList().empty());
    EXPECT_EQ(upgrade.GetUpgradeList().front(), "004.100");
    ASSERT_TRUE(upgrade.UpgradeDatabase()) << upgrade.LastErrorMessage();
    EXPECT_EQ(Version(), test::NewestDatabaseVersion());
}

// The upgrade's settings were read before it ran; another administrator
// stores the organisation's name and the currency symbol while its steps run.
// The upgrade's save (which writes the name every time) keeps both.
TEST_P(InitializeTest, TheUpgradesSettingsSaveKeepsWhatAnotherStoredWhileItRan) {
    const test::PrivateAdminFolder here;  // the settings' default folders lie in it
    ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
    conn->Execute("UPDATE TAVOConfig SET DatabaseVersion = '004.000'");
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(db->ConnectionString());
    ASSERT_TRUE(settings->ReadAgain()) << settings->LoadFailureReason();
    // Makes sure the name differs beforehand; otherwise the checks at the end would pass without
    // proving anything.
    ASSERT_NE(settings->OrgName(), "Second Admin Org");

    CDatabaseUpgrade upgrade;
    upgrade.SetAdoConnectionRef(conn);
    upgrade.SetConfigSettingsRef(settings);
    bool stored = false;
    // The first progress message triggers the other administrator's write, and the flag keeps
    // later messages from repeating it. By then the settings have been read.
    upgrade.OnProgressMessage([&](const std::string&, bool, bool) {
        if (stored) return;
        stored = true;
        StoreAsAnotherAdministrator();
    });
    ASSERT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
    ASSERT_TRUE(upgrade.UpgradeDatabase()) << upgrade.LastErrorMessage();
    // If no message had arrived, nothing would have been stored in between, and the test would
    // have missed its case.
    ASSERT_TRUE(stored);
    EXPECT_EQ(Version(), test::NewestDatabaseVersion());
    ExpectWhatAnotherStored();
    // The settings object itself has taken over the other administrator's name, so it does not go
    // on holding the old one after the save.
    EXPECT_EQ(settings->OrgName(), "Second Admin Org");
}

// A database whose user table holds passwords as the legacy numbers: the
// upgrade turns the column into text with room for the salted form, keeps
// every value, and changes nothing more when it runs again.
TEST_P(InitializeTest, TheUpgradeWidensThePasswordColumnKeepingItsValuesAndRunsAgain) {
    ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
    // The new table is replaced by one with the old numeric column, since the initialiser builds
    // the current form.
    conn->Execute("DROP TABLE TAVOUser");
    conn->Execute(
        "CREATE TABLE TAVOUser (UserID CHAR(8) NOT NULL, Password INTEGER, SessionID INTEGER, "
        "UserFullName VARCHAR(255), UserFlag1 CHAR(1), UserFlag2 CHAR(1), CrystalViewer INTEGER, "
        "DomainUserName VARCHAR(511), EmailToAddress VARCHAR(255), PRIMARY KEY (UserID))");
    // The rows cover a negative number, an ordinary one and NULL, each of which must come through
    // the change of type.
    conn->Execute(
        "INSERT INTO TAVOUser (UserID, Password, SessionID, UserFullName) VALUES "
        "('ADMIN', -1, 0, 'Administrator'), ('BOB', 26499, 7, 'Bob'), ('NOPW', NULL, 0, 'N')");

    // Opens a new recordset at each call, so the field description reflects the column as it is
    // after the upgrade.
    const auto passwordField = [this] {
        ado::Recordset rs;
        rs.Open("SELECT Password FROM TAVOUser WHERE UserID = 'BOB'", conn);
        return rs.Fields("Password").Info();
    };
    // Renders each row as text, for example "BOB|26499|7|Bob". UserID is CHAR(8) and may come back
    // padded, hence the trim. The NULL password goes through GetFieldValue and gives an empty
    // part: "NOPW||0|N".
    const auto users = [this] {
        std::vector<std::string> rows;
        ado::Recordset rs;
        rs.Open("SELECT UserID, Password, SessionID, UserFullName FROM TAVOUser ORDER BY UserID",
                conn);
        for (; !rs.Eof(); rs.MoveNext())
            rows.push_back(vb::Trim(vb::CStr(rs.Fields("UserID").Value())) + "|" +
                           vb::CStr(MAdoHelper::GetFieldValue(rs.Fields("Password"))) + "|" +
                           vb::CStr(rs.Fields("SessionID").Value()) + "|" +
                           vb::CStr(rs.Fields("UserFullName").Value()));
        return rows;
    };
    EXPECT_EQ(passwordField().Type, ado::adInteger);

    // The first pass converts the numeric column; the second sets the version back and repeats the
    // step on a column that is text already.
    for (int run = 0; run < 2; ++run) {
        conn->Execute("UPDATE TAVOConfig SET DatabaseVersion = '004.100'");
        CDatabaseUpgrade upgrade;
        upgrade.SetAdoConnectionRef(conn);
        upgrade.SetConfigSettingsRef(config);
        ASSERT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
        const std::vector<std::string> steps = upgrade.GetUpgradeList();
        EXPECT_NE(std::find(steps.begin(), steps.end(), "004.200"), steps.end());
        ASSERT_TRUE(upgrade.UpgradeDatabase())
            << "run " << run << ": " << upgrade.LastErrorMessage();
        EXPECT_EQ(Version(), test::NewestDatabaseVersion());
        EXPECT_EQ(passwordField().Type, ado::adVarChar) << "run " << run;
        EXPECT_EQ(passwordField().DefinedSize, 128) << "run " << run;
        EXPECT_EQ(users(), (std::vector<std::string>{"ADMIN|-1|0|Administrator", "BOB|26499|7|Bob",
                                                     "NOPW||0|N"}))
            << "run " << run;
    }

    // The widest stored form fits and reads back whole.
    const std::string salted =
        "$argon2id$v=19$m=32768,t=4,p=1$k4n6hWq9ruCk5nWEPTBcrg$XyCFMriA0DMHnRTBCCyYN01AOeH8YHhTkO"
        "A6XE3dgOw";
    // Pads the 97-character salted form with 31 more to exactly 128, the defined size checked
    // above. The salted text must not be longer than that, or the unsigned subtraction would wrap.
    const std::string widest = salted + std::string(128 - salted.size(), 'x');
    for (const std::string& stored : {salted, widest}) {
        conn->Execute("UPDATE TAVOUser SET Password = '" + stored + "' WHERE UserID = 'BOB'");
        // Index 1 is BOB because the rows are ordered by UserID: ADMIN, BOB, NOPW.
        EXPECT_EQ(users()[1], "BOB|" + stored + "|7|Bob");
    }
}

}  // namespace
}  // namespace tavo
