/*
 * Checks three start-up steps: the database upgrade check, the Oracle check and the choice of the
 * web reports release. A step is given a connection and a settings object, then Startup returns
 * whether start-up may go on and LastErrorMessage holds the reason if not. Questions go to a
 * scripted message box, or to a callback that counts how often it was asked, so the tests see both
 * the answer's effect and whether anything was asked. Two tests run the upgrade check through the
 * main window's controller instead, to show that a Yes reaches the windows registered there.
 */
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ShellTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "schema/CDatabaseInitialize.h"
#include "shell/CMainController.h"
#include "shell/CStartupDbUpgrade.h"
#include "shell/CStartupOracleCheck.h"
#include "shell/CStartupSetCrystalVersion.h"
#include "testsupport/Database.h"
#include "testsupport/OtherProcessLock.h"

namespace tavo {
namespace {

// The steps are handed out through their base class so that one test body can hold both to the
// same rules on missing references.
std::vector<std::unique_ptr<CStartupStep>> BothSteps() {
    std::vector<std::unique_ptr<CStartupStep>> steps;
    steps.push_back(std::make_unique<CStartupDbUpgrade>());
    steps.push_back(std::make_unique<CStartupOracleCheck>());
    return steps;
}

TEST(StartupSteps, MissingReferencesAreNamedConnectionFirst) {
    for (auto& step : BothSteps()) {
        step->ConfigSettingsRef(std::make_shared<CConfigSettings>());
        EXPECT_FALSE(step->Startup()) << step->DisplayMessage();
        EXPECT_EQ(step->LastErrorMessage(), CStartupStep::NoConnectionText);
        step->ConfigSettingsRef(nullptr);
        // This connection is never opened. With settings present as well, that is enough for both
        // steps to pass, since a closed connection gives them nothing to check.
        step->AdoConnectionRef(std::make_shared<ado::Connection>());
        EXPECT_FALSE(step->Startup());
        EXPECT_EQ(step->LastErrorMessage(), CStartupStep::NoSettingsText);
        // A later successful run leaves no error behind.
        step->ConfigSettingsRef(std::make_shared<CConfigSettings>());
        EXPECT_TRUE(step->Startup()) << step->LastErrorMessage();
        EXPECT_EQ(step->LastErrorMessage(), "");
    }
}

TEST(StartupSteps, DisplayTexts) {
    EXPECT_EQ(CStartupDbUpgrade().DisplayMessage(), "Checking for database upgrade");
    EXPECT_EQ(CStartupOracleCheck().DisplayMessage(), "Checking Oracle environment");
}

// Runs the upgrade check on a fresh SQLite database with product/Admin as the working directory.
// That directory belongs to the whole process, so TearDown must put the earlier one back or later
// tests would start in the wrong place.
class DbUpgradeStep : public testing::Test {
  protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(TAVO_SOURCE_DIR) / "product" / "Admin");
        connection = db.Open();
        settings->SetConnectionString(db.ConnectionString());
    }
    void TearDown() override { std::filesystem::current_path(previous); }
    // Call this once per test at most: the table is created without a check for an existing one,
    // so a second call would fail on CREATE TABLE.
    void ConfigWithVersion(const std::string& version) {
        connection->Execute("CREATE TABLE TAVOConfig (DatabaseVersion VARCHAR(20))");
        connection->Execute("INSERT INTO TAVOConfig (DatabaseVersion) VALUES ('" + version + "')");
    }
    // Hands over both references before each start, so a test can run the same step again after
    // changing the database or the scripted answer.
    bool Run(CStartupDbUpgrade& step) {
        step.AdoConnectionRef(connection);
        step.ConfigSettingsRef(settings);
        return step.Startup();
    }

    host::ScopedScriptedHost host;
    // Declared before the connection because members are destroyed in reverse order: the fixture
    // lets go of its connection before the database goes away.
    test::TestDatabase db{test::DbKind::SQLite};
    std::shared_ptr<ado::Connection> connection;
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
    std::filesystem::path previous;
};

// A database without the product's tables is offered the initialisation, as
// a pending upgrade is offered the upgrade; never the upgrade itself.
TEST_F(DbUpgradeStep, ADatabaseWithoutTheProductsTablesIsOfferedTheInitialisation) {
    connection->Execute("CREATE TABLE SomethingElse (Id INTEGER)");
    int upgrades = 0;
    int initialisations = 0;
    CStartupDbUpgrade step([&](const auto&, const auto&) { ++upgrades; });
    step.SetInitializeWindow([&] { ++initialisations; });
    // Declining is not a failure. Startup still returns true, and the initialisation callback
    // stays untouched until the second run is answered with Yes.
    host.msgBox->Answer(host::vbNo);
    EXPECT_TRUE(Run(step));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "The database " + db.File().string() +
                  " holds none of the product's tables.\r\n\r\nWould you like to open "
                  "Database Initialization now?");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbYesNo | host::vbQuestion);
    EXPECT_EQ(initialisations, 0);
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(Run(step));
    EXPECT_EQ(initialisations, 1);
    EXPECT_EQ(upgrades, 0);
    EXPECT_EQ(step.LastErrorMessage(), "");

    // This step has no window callbacks, so a Yes leads to a second message. The count reaches 4:
    // one question from the No run, one from the Yes run, then the question and the not-available
    // text from this run, which is why index 3 is checked.
    CStartupDbUpgrade without;
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(Run(without));
    ASSERT_EQ(host.msgBox->shown.size(), 4u);
    EXPECT_EQ(host.msgBox->shown[3].prompt, CMainController::NotAvailableText);
}

// A damaged database file fails the step with the file and the driver's reason.
TEST_F(DbUpgradeStep, ADamagedDatabaseFileIsNamedWithTheReason) {
    // The file is overwritten only after the connection is closed, so no open handle works on the
    // old content. SQLite does not read the file's header until it first needs the content, so the
    // damage can come to light in the step rather than when the file is opened again.
    connection->Close();
    {
        std::ofstream junk(db.File(), std::ios::binary | std::ios::trunc);
        junk << std::string(8192, 'x');
    }
    connection = db.Open();
    CStartupDbUpgrade step;
    EXPECT_FALSE(Run(step));
    const std::string& text = step.LastErrorMessage();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with the file's name and the fixed wording. The driver's own reason is
    // looked for separately because its place in the text is not fixed here.
    EXPECT_EQ(text.rfind("The database " + db.File().string() + ": The database cannot be read: ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("file is not a database"), std::string::npos) << text;
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// Product tables without a recorded version: an initialisation that did not
// finish. The step fails with how to finish it, and offers no upgrade.
TEST_F(DbUpgradeStep, AnIncompleteDatabaseFailsWithHowToFinishIt) {
    // One product table is enough to tell this database from one that was never initialised: the
    // step fails here instead of offering the initialisation.
    connection->Execute("CREATE TABLE TAVOClient (AccountCode VARCHAR(32))");
    CStartupDbUpgrade step;
    EXPECT_FALSE(Run(step));
    EXPECT_EQ(step.LastErrorMessage(), CDatabaseInitialize::IncompleteDatabaseText);
    EXPECT_NE(step.LastErrorMessage().find("tavo-admin --initialize-database --replace-existing"),
              std::string::npos);

    // The configuration table now exists but its version is empty. That counts as no version at
    // all and must give the same failure as the missing table.
    ConfigWithVersion("");
    EXPECT_FALSE(Run(step));
    EXPECT_EQ(step.LastErrorMessage(), CDatabaseInitialize::IncompleteDatabaseText);
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(DbUpgradeStep, AClosedConnectionIsNotAsked) {
    ConfigWithVersion("001.000");
    // The recorded version would lead to an upgrade offer, as the next test shows, so the absence
    // of a message here comes from the closed connection alone.
    connection->Close();
    CStartupDbUpgrade step;
    EXPECT_TRUE(Run(step));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(DbUpgradeStep, PendingUpgradesAreOfferedAndYesOpensTheUpgradeWindow) {
    ConfigWithVersion("001.000");
    int opened = 0;
    // The window must receive the very objects given to the step, not copies. The comparisons are
    // of shared pointers, so they check identity rather than equal content.
    CStartupDbUpgrade step([&](const auto& c, const auto& s) {
        EXPECT_EQ(c, connection);
        EXPECT_EQ(s, settings);
        ++opened;
    });
    host.msgBox->Answer(host::vbNo);
    EXPECT_TRUE(Run(step));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(
        host.msgBox->shown[0].prompt,
        "A database upgrade is available.\r\n\r\nWould you like to upgrade the database now?");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbYesNo | host::vbQuestion);
    EXPECT_EQ(opened, 0);
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(Run(step));
    EXPECT_EQ(opened, 1);
}

TEST_F(DbUpgradeStep, WithoutTheUpgradeWindowYesSaysItIsNotAvailable) {
    ConfigWithVersion("001.000");
    CStartupDbUpgrade step;
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(Run(step));
    // The question comes first and the not-available text second. The step still succeeds, because
    // a missing window must not stop the start-up.
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[1].prompt, CMainController::NotAvailableText);
}

/// A main window environment whose one start-up step is the upgrade check, on
/// a database whose configuration row holds an old version.
class UpgradeEnvironment : public test::MemoryEnvironment {
  public:
    /// `empty`: a database without the product's tables instead.
    explicit UpgradeEnvironment(bool empty = false) {
        settings->SetConnectionString(db.ConnectionString());
        auto connection = db.Open();
        // Leaving here also skips the data source entry and the default id, so a caller that
        // passes true has to add Main and set defaultId before connecting.
        if (empty) return;
        connection->Execute("CREATE TABLE TAVOConfig (DatabaseVersion VARCHAR(20))");
        connection->Execute("INSERT INTO TAVOConfig (DatabaseVersion) VALUES ('001.000')");
        Add("Main", {"good", "", "", "", ""});
        defaultId = "Main";
    }
    std::unique_ptr<IMainSettings> NewSettings() override {
        return std::make_unique<Settings>(settings);
    }
    // Opens the fixture's own database whatever data source is asked for, so the controller sees
    // the version row written in the constructor.
    std::shared_ptr<ado::Connection> OpenConnection(const DataSourceInfo&) override {
        return db.Open();
    }
    std::vector<std::unique_ptr<IStartupProcess>> NewStartupSteps() override {
        std::vector<std::unique_ptr<IStartupProcess>> steps;
        steps.push_back(std::make_unique<CStartupDbUpgrade>());
        return steps;
    }

    test::TestDatabase db{test::DbKind::SQLite};
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();

  private:
    // Wraps the environment's one settings object instead of making a new one per call. A test can
    // therefore compare the settings a window receives with env.settings.
    class Settings : public IMainSettings {
      public:
        explicit Settings(std::shared_ptr<CConfigSettings> settings)
            : settings_(std::move(settings)) {}
        std::shared_ptr<CConfigSettings> Object() const override { return settings_; }
        std::shared_ptr<IDBInfoSource> InfoSource() override { return settings_; }
        DataSourceInfo DataSource() override { return {"good", "", "", "", ""}; }
        // Nothing is loaded, so the connection string set by the environment's constructor stays
        // in force.
        void Load() override {}
        long DBType() override { return settings_->DBInfo()->DBType(); }
        void PrepareConnection(const std::shared_ptr<ado::Connection>&, bool) override {}
        void TakeStoredTimeout(const std::shared_ptr<ado::Connection>&) override {}

      private:
        std::shared_ptr<CConfigSettings> settings_;
    };
};

TEST(StartupUpgradeWindow, TheMainWindowsUpgradeWindowIsWhatTheCheckOpens) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(TAVO_SOURCE_DIR) / "product" / "Admin");
    {
        host::ScopedScriptedHost host;
        UpgradeEnvironment env;
        test::MemoryMainView view;
        CMainController controller(view, env);
        int opened = 0;
        // The window has to be registered before ConnectAndRefresh, because connecting is what
        // runs the start-up steps and so asks the question.
        controller.RegisteredWindows().upgradeWindow = [&](const auto& connection,
                                                           const auto& settings) {
            EXPECT_EQ(connection, controller.ConnectionMember());
            EXPECT_EQ(settings, env.settings);
            ++opened;
        };
        host.msgBox->Answer(host::vbYes);
        controller.ConnectAndRefresh();
        EXPECT_EQ(opened, 1);
        // Connecting may show other messages too, so each one is checked: none may be the text
        // that stands in for an unregistered window.
        for (const auto& shown : host.msgBox->shown)
            EXPECT_NE(shown.prompt, CMainController::NotAvailableText);
    }
    std::filesystem::current_path(previous);
}

// On a database without the product's tables, a Yes opens the window of the
// tree's Initialize Database entry, on the main window's connection.
TEST(StartupUpgradeWindow, AYesToTheInitialisationOpensTheTreesInitialisationWindow) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(TAVO_SOURCE_DIR) / "product" / "Admin");
    {
        host::ScopedScriptedHost host;
        UpgradeEnvironment env(/*empty=*/true);
        // The empty environment adds no data source of its own, so the test supplies the entry
        // that the controller connects to.
        env.Add("Main", {"good", "", "", "", ""});
        env.defaultId = "Main";
        test::MemoryMainView view;
        CMainController controller(view, env);
        int opened = 0;
        // The step's callback carries no arguments, yet the window must be given the controller it
        // belongs to, with the connection already open by the time the window is called.
        controller.RegisteredWindows().byKey["KEY_MAINT_DBINITIALIZE"] = [&](CMainController& main) {
            EXPECT_EQ(&main, &controller);
            EXPECT_TRUE(MAdoHelper::IsConnectionOpen(main.ConnectionMember()));
            ++opened;
        };
        host.msgBox->Answer(host::vbYes);
        controller.ConnectAndRefresh();
        EXPECT_EQ(opened, 1);
        ASSERT_FALSE(host.msgBox->shown.empty());
        EXPECT_NE(host.msgBox->shown[0].prompt.find(" holds none of the product's tables."),
                  std::string::npos);
    }
    std::filesystem::current_path(previous);
}

// No Oracle client is registered by this test, so passing shows that the step looks at the
// database kind and stops before any Oracle requirement.
TEST(OracleCheck, AnotherDatabaseIsNotChecked) {
    test::TestDatabase db(test::DbKind::SQLite);
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(db.ConnectionString());
    CStartupOracleCheck step;
    step.AdoConnectionRef(db.Open());
    step.ConfigSettingsRef(settings);
    EXPECT_TRUE(step.Startup()) << step.LastErrorMessage();
}

// The client is checked before the schema is asked for. The callback records whether it ran, so a
// change in that order would show up here even if the error text stayed the same.
TEST(OracleCheck, WithoutTheOracleClientNoSchemaIsRead) {
    std::string error;
    bool asked = false;
    EXPECT_FALSE(CStartupOracleCheck::CheckSession(
        "SCOTT.",
        [&] {
            asked = true;
            return std::string("SCOTT");
        },
        error));
    EXPECT_FALSE(asked);
    EXPECT_EQ(error,
              "The required objects for Oracle are not available:The class "
              "'OracleInProcServer.XOraSession' is not registered.");
}

// One prefix compared with the session's schema. An empty error means that the check must pass;
// any other text is the exact message expected.
struct SchemaCase {
    const char* name;
    const char* prefix;
    const char* current;
    const char* error;
};

class OracleSchema : public testing::TestWithParam<SchemaCase> {};

TEST_P(OracleSchema, ThePrefixWithoutOneDotMustBeTheSessionSchema) {
    // Registering the class gets the check past the missing client, so that the schema comparison
    // is reached.
    test::RegisterProgram("OracleInProcServer.XOraSession", "/bin/true");
    std::string error;
    const bool ok = CStartupOracleCheck::CheckSession(
        GetParam().prefix, [] { return std::string(GetParam().current); }, error);
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(ok, error.empty());
}

// One trailing dot is removed and the rest must match exactly, including case. SCOTT. becomes
// SCOTT and passes, scott. becomes scott and fails, and SCOTT.. becomes SCOTT. with a dot left
// over and fails. An empty prefix is compared as it is. The last argument names each test after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, OracleSchema,
    testing::Values(
        SchemaCase{"SameWithDot", "SCOTT.", "SCOTT", ""},
        SchemaCase{"LowerCase", "scott.", "SCOTT",
                   "The datasource schema name 'scott' does not match the current session "
                   "schema 'SCOTT'"},
        SchemaCase{"Empty", "", "SCOTT",
                   "The datasource schema name '' does not match the current session schema "
                   "'SCOTT'"},
        SchemaCase{"TwoDots", "SCOTT..", "SCOTT",
                   "The datasource schema name 'SCOTT.' does not match the current session "
                   "schema 'SCOTT'"}),
    [](const testing::TestParamInfo<SchemaCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// For releases 90 and 10 the folder is Reports plus the database's code, so 90 with database type
// 3 gives ReportsSQL, and type 4 falls to UNK. Releases 85 and RS have one folder each whatever
// the database, and a release that is not known, such as 11, gives an empty name.
TEST(WebReportsVersion, FolderTreesFollowTheCodeAndTheDatabase) {
    using Step = CStartupSetCrystalVersion;
    EXPECT_EQ(Step::FolderTree("90", Step::DatabaseCode(3)), "ReportsSQL");
    EXPECT_EQ(Step::FolderTree("10", Step::DatabaseCode(2)), "ReportsORA");
    EXPECT_EQ(Step::FolderTree("10", Step::DatabaseCode(1)), "ReportsDB2");
    EXPECT_EQ(Step::FolderTree("90", Step::DatabaseCode(4)), "ReportsUNK");
    EXPECT_EQ(Step::FolderTree("85", "SQL"), "Reports85");
    EXPECT_EQ(Step::FolderTree("RS", "ORA"), "ReportsMSRS");
    EXPECT_EQ(Step::FolderTree("11", "SQL"), "");
    EXPECT_EQ(Step::BaseFolder("/apps/Admin"), std::filesystem::path("/apps/Server/"));
    // The base is the Server folder beside the given one. The root has no folder above it, so
    // Server is placed directly below the root.
    EXPECT_EQ(Step::BaseFolder("/"), std::filesystem::path("/Server/"));
}

/// A database with its configuration tables and the settings loaded, whose
/// data source waits kWaitMs for another program's write lock.
class WebReportsVersionStep : public testing::Test {
  protected:
    static constexpr int kWaitMs = 1500;

    void SetUp() override {
        // The connection and the settings share one string, so the short wait applies to both. The
        // tables must exist before the settings are loaded, or the load would have no
        // configuration to read.
        const std::string connectionString =
            db.ConnectionString() + ";Timeout=" + std::to_string(kWaitMs);
        connection = std::make_shared<ado::Connection>();
        connection->Open(connectionString);
        settings->SetConnectionString(connectionString);
        test::CreateConfigTables(*connection);
        settings->Load();
        ASSERT_EQ(settings->LastErrorMessage(), "");
    }
    // Builds a ready step whose chooser gives a fixed answer. The answer is captured by value
    // because the parameter is gone by the time the step asks, while the count lives in the
    // fixture and adds up over several runs.
    CStartupSetCrystalVersion Step(const std::string& answer) {
        CStartupSetCrystalVersion step([this, answer] {
            ++asked;
            return answer;
        });
        step.AdoConnectionRef(connection);
        step.ConfigSettingsRef(settings);
        return step;
    }

    host::ScopedScriptedHost host;
    test::ScopedHives hives;
    test::TestDatabase db{test::DbKind::SQLite};
    std::shared_ptr<ado::Connection> connection;
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
    int asked = 0;
};

TEST_F(WebReportsVersionStep, AsksWhenNoReleaseIsRecordedAndPointsTheReportFolders) {
    auto step = Step("RS");
    EXPECT_TRUE(step.Startup());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(step.ReportVersion(), "RS");
    // Answering RS leaves the settings at release 85, while the step itself still reports RS and
    // the folders are those of RS.
    EXPECT_EQ(settings->WebCrystalRelease(), "85");
    const auto base = CStartupSetCrystalVersion::BaseFolder(std::filesystem::current_path());
    // Joining an empty last part adds the trailing separator that the stored paths are expected to
    // have.
    EXPECT_EQ(settings->ReportCustomPath(), (base / "ReportsMSRS" / "Custom" / "").string());
    EXPECT_EQ(settings->ReportStandardPath(), (base / "ReportsMSRS" / "Standard" / "").string());
}

TEST_F(WebReportsVersionStep, ARecordedReleaseIsAskedAgainOnlyWhenForced) {
    // The row is added after SetUp loaded the settings, so the step has to notice a release
    // recorded since that load.
    connection->Execute(
        "INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue) VALUES "
        "('CrystalRelease', '90')");
    auto step = Step("10");
    EXPECT_TRUE(step.Startup());
    EXPECT_EQ(asked, 0);
    // With no question asked, the version stays empty: it holds the answer given to this step, not
    // the release found in the database.
    EXPECT_EQ(step.ReportVersion(), "");
    step.ForceAsk(true);
    EXPECT_TRUE(step.Startup());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(step.ReportVersion(), "10");
}

TEST_F(WebReportsVersionStep, AsTheInitialisationsChooserItAlwaysAsks) {
    connection->Execute(
        "INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue) VALUES "
        "('CrystalRelease', '90')");
    auto step = Step("85");
    // Called through the interface, the step asks although a release is recorded and ForceAsk was
    // not set, and hands the answer back through the output argument.
    IWebReportsVersion& chooser = step;
    std::string version, error;
    EXPECT_TRUE(chooser.Choose(version, error));
    EXPECT_EQ(version, "85");
    EXPECT_EQ(error, "");
    EXPECT_EQ(asked, 1);
}

// Another program holds the database past the data source's wait: the
// answer cannot be stored, and the step says so; nothing is stored, and
// nothing waits for a later save of another caller once the other program has
// let go: the step run again asks again.
TEST_F(WebReportsVersionStep, AnAnswerThatCannotBeStoredFailsTheStepWithTheReason) {
    auto step = Step("90");
    {
        // The lock covers both tables and lasts to the end of the block, which is longer than the
        // step's wait of 1500 ms. It has to be gone before the queries and the second run below.
        test::OtherProcessLock lock(db, {"TAVOConfig", "TAVOConfigOptions"});
        ASSERT_TRUE(lock.Holds());
        EXPECT_FALSE(step.Startup());
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(step.LastErrorMessage().rfind("Unable to save configuration settings: ", 0), 0u)
        << step.LastErrorMessage();
    const auto stored = [&] {
        return test::QueryText(
            *connection,
            "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName='CrystalRelease'");
    };
    EXPECT_EQ(stored(), "");
    // A failed save must not leave the answer waiting in the settings. The explicit save that
    // follows would otherwise store a release that the user was told had not been stored.
    EXPECT_FALSE(settings->HasUnsavedChanges());
    ASSERT_TRUE(settings->Save()) << settings->LastErrorMessage();
    EXPECT_EQ(stored(), "");
    EXPECT_TRUE(step.Startup()) << step.LastErrorMessage();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(stored(), "90");
}

// Another administrator stores the organisation's name and the currency
// symbol while the step asks: the step's save (which writes the name every
// time) stores the release and its folders and keeps what the other stored.
TEST_F(WebReportsVersionStep, TheAnswersSaveKeepsWhatAnotherStoredWhileItAsked) {
    const auto stored = [&](const std::string& sql) { return test::QueryText(*connection, sql); };
    // The other connection writes while the question is open, after the settings were loaded in
    // SetUp. The settings therefore hold an older name, and the step's save must not put it back
    // over the new one.
    CStartupSetCrystalVersion step([&] {
        ++asked;
        std::shared_ptr<ado::Connection> other = db.Open();
        other->Execute("UPDATE TAVOConfig SET OrgName = 'Second Admin Org'");
        other->Execute(
            "INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue) VALUES "
            "('CurrencySymbol', 'OTH')");
        other->Close();
        return std::string("90");
    });
    step.AdoConnectionRef(connection);
    step.ConfigSettingsRef(settings);
    EXPECT_TRUE(step.Startup()) << step.LastErrorMessage();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stored("SELECT OrgName FROM TAVOConfig"), "Second Admin Org");
    EXPECT_EQ(stored("SELECT PropertyValue FROM TAVOConfigOptions WHERE "
                     "PropertyName='CurrencySymbol'"),
              "OTH");
    EXPECT_EQ(stored("SELECT PropertyValue FROM TAVOConfigOptions WHERE "
                     "PropertyName='CrystalRelease'"),
              "90");
    // The report folders are stored together with the release, so their column must no longer be
    // empty.
    EXPECT_NE(stored("SELECT LocationCustomReports FROM TAVOConfig"), "");
}

TEST_F(WebReportsVersionStep, ADatabaseWithoutTheOptionTableIsNotAsked) {
    // Without this table there is no place to record a release, so the step passes without asking.
    connection->Execute("DROP TABLE TAVOConfigOptions");
    auto step = Step("90");
    EXPECT_TRUE(step.Startup());
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace tavo
