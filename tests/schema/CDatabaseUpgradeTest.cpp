/*
 * Runs CDatabaseUpgrade against a real SQLite or PostgreSQL database, with upgrade steps, tables
 * and triggers given as small XML definitions in a temporary folder. A test writes its
 * definitions, calls Initialize to read the recorded version and list the newer steps, then calls
 * UpgradeDatabase to run them. The outcome is judged from the version in TAVOConfig, the collected
 * progress messages and LastErrorMessage. Definitions must be on disk before Initialize, and a
 * test that repeats an upgrade first sets the recorded version back, since a step that is not
 * newer is not pending.
 */
#include "schema/CDatabaseUpgrade.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "SchemaTestSupport.h"
#include "ado/Recordset.h"
#include "testsupport/Database.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

std::string Step(const std::string& version, const std::vector<std::string>& statements) {
    return test::UpgradeStepXml(version, statements);
}

std::string Table(const std::string& name) {
    return test::TableXml(name);
}

// Gives a test a database whose recorded version is 004.100, an empty pair of definition folders
// and an upgrade object already wired to both. Tests add definitions and may change the version
// before they call Initialize.
class UpgradeTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to return by
        // itself before it uses the connection.
        if (IsSkipped()) return;
        fs::create_directories(dir / "DBObjects" / "Standard");
        fs::create_directories(dir / "DBObjects" / "Custom");
        conn->Execute("CREATE TABLE TAVOConfig (DatabaseVersion VARCHAR(20))");
        // The blanks around the version are deliberate input: the tests expect 004.200 to count as
        // newer, and a cancelled upgrade to leave 004.100 without them.
        conn->Execute("INSERT INTO TAVOConfig (DatabaseVersion) VALUES (' 004.100 ')");
        Define("TAVOTbl_TAVOConfig.xml",
               Table("TAVOConfig"));  // verified like every standard object
        upgrade.SetAdoConnectionRef(conn);
        upgrade.SetConfigSettingsRef(test::DialectOf(conn));
        // Folds the two flags into a prefix so that one string comparison covers text, grouping
        // and error state. The group mark comes first: a group line that is also an error starts
        // with "+!", a plain error with "!".
        upgrade.OnProgressMessage([this](const std::string& m, bool group, bool error) {
            messages.push_back((group ? "+" : "") + std::string(error ? "!" : "") + m);
        });
    }

    void Define(const std::string& file, const std::string& xml) {
        dir.Write("DBObjects/Standard/" + file, xml);
    }

    // Asks the database rather than the upgrade object, so a version that was only remembered in
    // memory would not pass.
    std::string Recorded() {
        ado::Recordset rs;
        rs.Open("SELECT DatabaseVersion FROM TAVOConfig", conn);
        return vb::CStr(rs.Fields("DatabaseVersion").Value());
    }

    bool Has(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    test::TempDir dir;
    // Must stay below dir: members are built in order of declaration, and this one needs the
    // folder's path. The upgrade object is never told where DBObjects lies, so it depends on the
    // current folder.
    test::CurrentFolder folder{dir.path()};
    CDatabaseUpgrade upgrade;
    std::vector<std::string> messages;
};

// Versions compare as text, not as numbers. With 4.9 recorded, "4.10" is older because '1' sorts
// before '9' at the third character, "4.9" is equal and also left out, and "4.9.1" is newer
// because it is longer. Two steps of the same version both stay in the list.
TEST_P(UpgradeTest, PendingStepsAreTheNewerVersionsInTextOrder) {
    conn->Execute("UPDATE TAVOConfig SET DatabaseVersion='4.9'");
    Define("TAVOUpg_a.xml", Step("4.10", {"SELECT 1"}));
    Define("TAVOUpg_b.xml", Step("5.0", {"SELECT 1"}));
    Define("TAVOUpg_c.xml", Step("4.9", {"SELECT 1"}));
    Define("TAVOUpg_d.xml", Step("4.9.1", {"SELECT 1"}));
    Define("TAVOUpg_e.xml", Step("5.0", {"SELECT 2"}));
    ASSERT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
    EXPECT_EQ(upgrade.CurrentDatabaseVersion(), "4.9");
    EXPECT_EQ(upgrade.GetUpgradeList(), (std::vector<std::string>{"4.9.1", "5.0", "5.0"}));
    EXPECT_EQ(upgrade.LatestDatabaseVersion(), "5.0");
}

TEST_P(UpgradeTest, RunsTheStepsInOrderAndRecordsTheNewVersion) {
    // The later version is written first, so the order of the run cannot come from the order in
    // which the files were made.
    Define("TAVOUpg_2.xml", Step("004.300", {"CREATE TABLE UpgB (A INTEGER)"}));
    Define("TAVOUpg_1.xml", Step("004.200", {"CREATE TABLE UpgA (A INTEGER)"}));
    Define("TAVOTbl_UpgA.xml", Table("UpgA"));
    ASSERT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
    std::vector<bool> canCancel;
    // The second argument is the caller's cancel flag; leaving it alone lets the upgrade go on.
    // The recorded values show that cancelling is offered at the first check and no longer at the
    // last.
    upgrade.OnCancelCheck([&](bool can, bool&) { canCancel.push_back(can); });
    ASSERT_TRUE(upgrade.UpgradeDatabase()) << upgrade.LastErrorMessage();
    EXPECT_EQ(Recorded(), "004.300");
    EXPECT_EQ(canCancel.front(), true);
    EXPECT_EQ(canCancel.back(), false);
    // Pins the full sequence: the steps of each version, stored procedures, triggers, then the
    // check that the defined objects exist. Statement numbering starts again at 1 for the second
    // version.
    const std::vector<std::string> expected{"+Performing 004.200 upgrade steps...",
                                            "Step#1: Statement #1...",
                                            "All steps completed",
                                            "+Performing 004.300 upgrade steps...",
                                            "Step#1: Statement #1...",
                                            "All steps completed",
                                            "+Upgrading standard stored procedures...",
                                            "No stored procedures were created.",
                                            "Stored Procedure creation completed",
                                            "+Upgrading triggers...",
                                            "No triggers were created.",
                                            "Trigger creation completed",
                                            "+Verifying all database objects exist...",
                                            "Database object verification completed",
                                            "+Database upgrade completed"};
    EXPECT_EQ(messages, expected);

    // A second Initialize finds nothing pending.
    ASSERT_TRUE(upgrade.Initialize());
    // Messages pile up over runs, so the first upgrade's lines must go before the second run is
    // compared.
    messages.clear();
    EXPECT_TRUE(upgrade.UpgradeDatabase());
    EXPECT_EQ(messages, (std::vector<std::string>{"+No database upgrades required."}));
}

// Of three pending versions the first completes, the second fails at its second statement and the
// third is never reached. The recorded version therefore stops at 004.200, and the missing UpgC
// table proves that nothing ran after the failure.
TEST_P(UpgradeTest, AFailingStepRecordsTheLastCompletedVersion) {
    Define("TAVOUpg_1.xml", Step("004.200", {"CREATE TABLE UpgA (A INTEGER)"}));
    Define("TAVOUpg_2.xml", Step("004.300", {"CREATE TABLE UpgB (A INTEGER)", "NOT SQL AT ALL"}));
    Define("TAVOUpg_3.xml", Step("004.400", {"CREATE TABLE UpgC (A INTEGER)"}));
    ASSERT_TRUE(upgrade.Initialize());
    EXPECT_FALSE(upgrade.UpgradeDatabase());
    EXPECT_NE(upgrade.LastErrorMessage(), "");
    EXPECT_EQ(Recorded(), "004.200");
    // A statement is announced before it runs, so the last message names the one that failed.
    EXPECT_EQ(messages.back(), "Step#2: Statement #2...");
    EXPECT_THROW(conn->Execute("SELECT A FROM UpgC"), vb::RuntimeError);
}

TEST_P(UpgradeTest, CancelWritesTheVersionBack) {
    // The query counts up to 200000000 to give the cancel request a long-running statement to
    // meet. The comparison is written as an entity because the text ends up inside XML, where a
    // bare sign would open a tag.
    Define("TAVOUpg_1.xml",
           Step("004.200", {"SELECT COUNT(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                            "SELECT x + 1 FROM c WHERE x &lt; 200000000) SELECT x FROM c) AS t"}));
    ASSERT_TRUE(upgrade.Initialize());
    // Asks to cancel at the first check that allows it, and never while cancelling is refused.
    upgrade.OnCancelCheck([](bool can, bool& cancel) { cancel = can; });
    EXPECT_FALSE(upgrade.UpgradeDatabase());
    EXPECT_EQ(upgrade.LastErrorMessage(), "Cancelled by user");
    // SetUp stored this version with blanks around it; here it comes back without them, which
    // shows that it was written again and not merely left in place.
    EXPECT_EQ(Recorded(), "004.100");
}

TEST_P(UpgradeTest, MissingObjectsAndUnreadableDefinitionsFail) {
    Define("TAVOUpg_1.xml", Step("004.200", {"CREATE TABLE UpgA (A INTEGER)"}));
    // No step creates this table, so the final verification has exactly one object to miss.
    Define("TAVOTbl_Never.xml", Table("NeverMade"));
    ASSERT_TRUE(upgrade.Initialize());
    EXPECT_FALSE(upgrade.UpgradeDatabase());
    EXPECT_EQ(upgrade.LastErrorMessage(), "1 database object was NOT created.");
    EXPECT_TRUE(Has("!NeverMade does not exist in database."));
    EXPECT_TRUE(Has("+!WARNING: Not all database objects were created."));
    // Verification comes after the version is recorded: the upgrade reports failure, yet the steps
    // that ran still count as done.
    EXPECT_EQ(Recorded(), "004.200");

    conn->Execute("UPDATE TAVOConfig SET DatabaseVersion='004.100'");
    // With the missing table's definition gone, the unreadable file written next is the one
    // remaining reason to fail. Its tag is never closed, so it is not well-formed XML.
    fs::remove(dir / "DBObjects/Standard/TAVOTbl_Never.xml");
    Define("TAVOTbl_Broken.xml", "<TAVODbObject");
    EXPECT_FALSE(upgrade.Initialize());
    EXPECT_EQ(upgrade.LastErrorMessage().rfind("Unable to get a list of database upgrades: ", 0),
              0u);
}

// A trigger on the configuration table, in each product's own form.
std::string Trigger(const std::string& name) {
    // PostgreSQL triggers call a function, so its create list has two statements. The drop list
    // removes just the trigger and leaves the function behind, which is why the function is made
    // with OR REPLACE: creating it a second time would otherwise fail.
    return "<TAVODbObject ObjectType=\"TRIGGER\"><Name>" + name +
           "</Name><Version VersionNumber=\"1\"/>"
           "<CreateStatements Id=\"SQLITE\"><Statement>CREATE TRIGGER " +
           name +
           " AFTER UPDATE ON TAVOConfig BEGIN SELECT 1; END</Statement></CreateStatements>"
           "<DropStatements Id=\"SQLITE\"><Statement>DROP TRIGGER " +
           name +
           "</Statement></DropStatements>"
           "<CreateStatements Id=\"POSTGRESQL\"><Statement>CREATE OR REPLACE FUNCTION " +
           name +
           "_f() RETURNS trigger AS 'BEGIN RETURN NEW; END' LANGUAGE plpgsql</Statement>"
           "<Statement>CREATE TRIGGER " +
           name + " AFTER UPDATE ON TAVOConfig FOR EACH ROW EXECUTE FUNCTION " + name +
           "_f()</Statement></CreateStatements>"
           "<DropStatements Id=\"POSTGRESQL\"><Statement>DROP TRIGGER " +
           name + " ON TAVOConfig</Statement></DropStatements></TAVODbObject>";
}

// Two standard triggers are defined, and one of them also has a file in the Custom folder whose
// name element is in capitals. The upgrade must still match the two, create trgStandard alone and
// leave the installation's own trgMine as it is.
TEST_P(UpgradeTest, TriggersAreRecreatedUnlessACustomOneReplacesThem) {
    Define("TAVOUpg_1.xml", Step("004.200", {"SELECT 1"}));
    Define("trgStandard.xml", Trigger("trgStandard"));
    Define("trgMine.xml", Trigger("trgMine"));
    dir.Write("DBObjects/Custom/trgMine.xml", Trigger("TRGMINE"));
    // The installation made its own trigger earlier.
    if (db->Kind() == test::DbKind::SQLite) {
        conn->Execute("CREATE TRIGGER trgMine AFTER UPDATE ON TAVOConfig BEGIN SELECT 2; END");
    } else {
        conn->Execute(
            "CREATE FUNCTION mine_f() RETURNS trigger AS 'BEGIN RETURN NEW; END' "
            "LANGUAGE plpgsql");
        conn->Execute(
            "CREATE TRIGGER trgMine AFTER UPDATE ON TAVOConfig FOR EACH ROW EXECUTE "
            "FUNCTION mine_f()");
    }
    ASSERT_TRUE(upgrade.Initialize());
    ASSERT_TRUE(upgrade.UpgradeDatabase()) << upgrade.LastErrorMessage();
    EXPECT_TRUE(Has("Creating trigger 'trgStandard'..."));
    EXPECT_TRUE(Has("trigger 'trgMine' is a custom version ... it will not be upgraded."));
    EXPECT_TRUE(Has("1 trigger was created."));
    EXPECT_TRUE(Has("Database object verification completed"));
    EXPECT_EQ(Recorded(), "004.200");
}

TEST_P(UpgradeTest, VersionTextsAndMissingVersion) {
    // A quote inside the version must survive the trip into SQL and back; pasted in unescaped, it
    // would end the literal early.
    EXPECT_TRUE(upgrade.SetDatabaseVersion("5'0"));
    EXPECT_EQ(Recorded(), "5'0");
    conn->Execute("DELETE FROM TAVOConfig");
    EXPECT_FALSE(upgrade.Initialize());
    EXPECT_EQ(upgrade.LastErrorMessage(), "Unable to get current database version.");
    // Without a connection both calls return false with the same text, so callers get an error
    // message instead of an exception.
    CDatabaseUpgrade unset;
    EXPECT_FALSE(unset.Initialize());
    EXPECT_EQ(unset.LastErrorMessage(), "The ADO Connection reference has not been set.");
    EXPECT_FALSE(unset.SetDatabaseVersion("1"));
    EXPECT_EQ(unset.LastErrorMessage(), "The ADO Connection reference has not been set.");
}

// A step whose statements report no errors (reportError="no").
std::string UnreportedStep(const std::string& version, const std::vector<std::string>& statements) {
    // Writes the same statements under both database ids, so one definition serves whichever
    // database the test runs on. The text goes into the XML unescaped and must not hold characters
    // such as < or &.
    std::string lists;
    for (const char* id : {"SQLITE", "POSTGRESQL"}) {
        lists += std::string("<CreateStatements Id=\"") + id + "\">";
        for (const std::string& s : statements)
            lists += "<Statement reportError=\"no\">" + s + "</Statement>";
        lists += "</CreateStatements>";
    }
    return "<TAVODbObject ObjectType=\"DBUPGRADE\"><Name>Upgrade to " + version +
           "</Name><Version VersionNumber=\"" + version + "\"/>" + lists + "</TAVODbObject>";
}

// A statement whose errors are not reported is passed over only when its
// error says that a rerun finds its work done; any other error stops the
// upgrade with its text, and nothing of the step is kept.
TEST_P(UpgradeTest, AnUnreportedStatementIsPassedOverOnlyWhenItsWorkIsDone) {
    struct Case {
        const char* statement;
        bool passedOver;
    };
    const Case cases[] = {
        {"ALTER TABLE UpgT ADD COLUMN A INTEGER", true},    // the column is there
        {"UPDATE UpgT SET Gone = A", true},                 // the column read is gone
        {"ALTER TABLE UpgT DROP COLUMN Gone", true},        // the column dropped is gone
        {"INSERT INTO UpgK (K) VALUES (1)", false},         // a duplicate key
        {"INSERT INTO UpgT (A) VALUES (1 +)", false},       // a syntax error
        {"UPDATE UpgT SET A = 'text' || NoFunction(A)", false},  // no such function
    };
    conn->Execute("CREATE TABLE UpgT (A INTEGER)");
    conn->Execute("CREATE TABLE UpgK (K INTEGER PRIMARY KEY)");
    conn->Execute("INSERT INTO UpgK (K) VALUES (1)");
    // Each round starts from the old version and an empty UpgT, so no case depends on the one
    // before. The statements passed over change nothing, so UpgT keeps its single column A
    // throughout.
    for (const Case& c : cases) {
        conn->Execute("UPDATE TAVOConfig SET DatabaseVersion='004.100'");
        conn->Execute("DELETE FROM UpgT");
        // The case's statement stands between two inserts. Two rows at the end prove that the step
        // went on after the error; none prove that even the insert before the failure was undone.
        Define("TAVOUpg_1.xml", UnreportedStep("004.200", {"INSERT INTO UpgT (A) VALUES (7)",
                                                            c.statement,
                                                            "INSERT INTO UpgT (A) VALUES (8)"}));
        ASSERT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
        messages.clear();
        const bool ok = upgrade.UpgradeDatabase();
        EXPECT_EQ(ok, c.passedOver) << c.statement << ": " << upgrade.LastErrorMessage();
        ado::Recordset rs;
        rs.Open("SELECT COUNT(*) AS N FROM UpgT", conn);
        if (c.passedOver) {
            EXPECT_EQ(Recorded(), "004.200") << c.statement;
            EXPECT_EQ(vb::CLng(rs.Fields("N").Value()), 2) << c.statement;
        } else {
            EXPECT_NE(upgrade.LastErrorMessage(), "") << c.statement;
            EXPECT_EQ(Recorded(), "004.100") << c.statement;
            EXPECT_EQ(vb::CLng(rs.Fields("N").Value()), 0)
                << c.statement << ": the failed step keeps nothing";
        }
    }
}

// A statement that fails stops its step with its own error, whether it is the
// step's first statement or a later one, reported or not; nothing of the step
// is kept and the version stays. A statement whose work is found done is
// passed over in either place.
TEST_P(UpgradeTest, AFailingStatementStopsTheStepWithItsOwnError) {
    const bool postgres = GetParam() == test::DbKind::PostgreSQL;
    // The two databases word a duplicate key differently, while "syntax error" occurs in the
    // message of both.
    const std::string duplicate =
        postgres ? "duplicate key value violates unique constraint" : "UNIQUE constraint failed";
    struct Case {
        std::vector<std::string> statements;
        bool reported;
        std::string error;  // "" where the step completes
    };
    // Pairs each kind of failure with the first and the later place in a step. In the cases that
    // complete, one of the two statements is the passed-over ALTER, so exactly one row is left.
    const Case cases[] = {
        {{"INSERT INTO UpgK (K) VALUES (1)", "INSERT INTO UpgT (A) VALUES (8)"}, true, duplicate},
        {{"INSERT INTO UpgT (A) VALUES (7)", "INSERT INTO UpgK (K) VALUES (1)"}, true, duplicate},
        {{"INSERT INTO UpgT (A) VALUES (1 +)", "INSERT INTO UpgT (A) VALUES (8)"},
         true,
         "syntax error"},
        {{"INSERT INTO UpgK (K) VALUES (1)", "INSERT INTO UpgT (A) VALUES (8)"}, false, duplicate},
        {{"INSERT INTO UpgT (A) VALUES (7)", "INSERT INTO UpgK (K) VALUES (1)"}, false, duplicate},
        {{"ALTER TABLE UpgT ADD COLUMN A INTEGER", "INSERT INTO UpgT (A) VALUES (8)"}, false, ""},
        {{"INSERT INTO UpgT (A) VALUES (7)", "ALTER TABLE UpgT ADD COLUMN A INTEGER"}, false, ""},
    };
    conn->Execute("CREATE TABLE UpgT (A INTEGER)");
    conn->Execute("CREATE TABLE UpgK (K INTEGER PRIMARY KEY)");
    conn->Execute("INSERT INTO UpgK (K) VALUES (1)");
    for (const Case& c : cases) {
        const std::string name = c.statements[0] + "; " + c.statements[1];
        conn->Execute("UPDATE TAVOConfig SET DatabaseVersion='004.100'");
        conn->Execute("DELETE FROM UpgT");
        Define("TAVOUpg_1.xml", c.reported ? Step("004.200", c.statements)
                                           : UnreportedStep("004.200", c.statements));
        ASSERT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
        const bool ok = upgrade.UpgradeDatabase();
        ado::Recordset rs;
        rs.Open("SELECT COUNT(*) AS N FROM UpgT", conn);
        const long rows = vb::CLng(rs.Fields("N").Value());
        rs.Close();
        if (c.error.empty()) {
            EXPECT_TRUE(ok) << name << ": " << upgrade.LastErrorMessage();
            EXPECT_EQ(Recorded(), "004.200") << name;
            EXPECT_EQ(rows, 1) << name;
            continue;
        }
        EXPECT_FALSE(ok) << name;
        EXPECT_NE(upgrade.LastErrorMessage().find(c.error), std::string::npos)
            << name << ": " << upgrade.LastErrorMessage();
        // Once a statement fails, PostgreSQL refuses further commands until a rollback. An error
        // about a savepoint would mean that such a follow-up failure had replaced the statement's
        // own error.
        EXPECT_EQ(upgrade.LastErrorMessage().find("savepoint"), std::string::npos)
            << name << ": " << upgrade.LastErrorMessage();
        EXPECT_EQ(Recorded(), "004.100") << name;
        EXPECT_EQ(rows, 0) << name << ": the failed step keeps nothing";
    }
}

// Runs the tests above once for each of the two databases; GetParam tells a test which one it has.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UpgradeTest);

}  // namespace
}  // namespace tavo
