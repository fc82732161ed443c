/*
 * Runs the shipped definition files against real in-memory SQLite databases and checks the schema
 * they leave behind. ReadDefinition turns a file into create and drop lists, and RunStatements
 * sends a list through PlacePrefix to MemoryDatabase::Exec, expecting success where a statement
 * reports its errors. Results are then read back with Column from SQLite's own catalogue or from
 * the tables. Each test builds its own database, so nothing carries over between tests, but inside
 * a test the order counts: tables come before the rows and queries that need them. Upgrade steps
 * start from hand-written old tables instead of the shipped ones.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SchemaTestSupport.h"

namespace tavo::test {
namespace {

constexpr const char* kView = "vwTAVORateDetailUIDLine";

// The registry name goes into the file name unchanged, so "TAVOClient" gives
// TAVOTbl_TAVOClient.xml in the standard folder.
std::filesystem::path TableFile(const std::string& table) {
    return StandardFolder() / ("TAVOTbl_" + table + ".xml");
}

/// Runs a list; every statement whose error is reported must succeed.
void RunStatements(MemoryDatabase& db, const std::vector<DefinedStatement>& statements,
                   const std::string& prefix, const std::string& what) {
    // A failure does not end the list: the remaining statements still run, and each reported error
    // is a separate expectation. Errors of statements with reportError false are dropped. The
    // failure text shows the SQL before the prefix is put in.
    for (const auto& s : statements) {
        const std::string error = db.Exec(PlacePrefix(s.sql, prefix));
        if (s.reportError) {
            EXPECT_EQ(error, "") << what << ":\n" << s.sql;
        }
    }
}

// The type is put between quotes as it stands, so callers pass the catalogue's own words, such as
// "table" or "view". sqlite_master describes the main database, which is where both tested
// prefixes place their objects.
std::size_t CountOf(MemoryDatabase& db, const std::string& type) {
    return db.Column("SELECT name FROM sqlite_master WHERE type='" + type + "'").size();
}

class SqliteSchema : public testing::TestWithParam<std::string> {};

// Builds the whole schema, checks it, queries the view and takes everything down again, once per
// prefix. One database is used throughout, so a name clash between two tables' statements would
// show up as a reported error.
TEST_P(SqliteSchema, CreatesEveryTableIndexAndViewAndDropsThemAgain) {
    const std::string prefix = GetParam();
    MemoryDatabase db;
    std::size_t indexes = 0;
    for (const auto& table : RegistryTables()) {
        const auto object = ReadDefinition(TableFile(table), "SQLITE");
        // ReadDefinition gives an empty object for a file that does not parse. Stopping here keeps
        // a table without statements from passing through RunStatements unnoticed.
        ASSERT_FALSE(object.create.empty()) << table;
        // A table's create statements run with the prefix in upper case.
        std::string upperPrefix = prefix;
        // "main." becomes "MAIN." here. SQLite compares schema names without regard to case, so
        // the tables still land in the main database and the later drops with "main." find them.
        std::transform(upperPrefix.begin(), upperPrefix.end(), upperPrefix.begin(), ::toupper);
        RunStatements(db, object.create, upperPrefix, table);
        // rfind with position 0 tests for a prefix, so the statement must begin with exactly
        // "CREATE INDEX"; a "CREATE UNIQUE INDEX" would not be counted. The sum is compared below
        // with the catalogue's indexes named IX...
        indexes += static_cast<std::size_t>(std::count_if(
            object.create.begin(), object.create.end(),
            [](const DefinedStatement& s) { return s.sql.rfind("CREATE INDEX", 0) == 0; }));
    }
    // The view's statements take the prefix as given, without the change to upper case that the
    // tables get.
    const auto view = ReadDefinition(StandardFolder() / (std::string(kView) + ".xml"), "SQLITE");
    EXPECT_EQ(view.objectType, "VIEW");
    RunStatements(db, view.create, prefix, kView);

    // SQLite lists its own sqlite_sequence table here as soon as one table uses AUTOINCREMENT, so
    // equality also means that no definition uses it.
    EXPECT_EQ(CountOf(db, "table"), RegistryTables().size());
    EXPECT_EQ(CountOf(db, "view"), 1u);
    // Indexes made for keys are automatic ones; the named ones are ours.
    EXPECT_EQ(
        db.Column("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'IX%'").size(),
        indexes);
    // The comparison above would also hold with zero on both sides; this lower bound makes sure
    // that index statements were really found.
    EXPECT_GE(indexes, 40u);

    // The statement that reads the view joins it with the identifier values.
    EXPECT_EQ(db.Exec("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode) "
                      "VALUES (1, 10, 1, 'CPU'), (1, 10, 1, 'CPU'), (1, 10, 2, 'DISK')"),
              "");
    // Without a column list, the INSERT works only while the table has exactly five columns, in
    // this order.
    EXPECT_EQ(db.Exec("INSERT INTO TAVODetailIdent VALUES (1, 10, 1, 7, 'x'), (1, 10, 2, 7, 'y')"),
              "");
    // The CPU line was inserted twice, but grouping by code and identifier number leaves one row
    // for it and one for DISK. Column returns the first column, so the codes are compared and the
    // identifier numbers are not. ORDER BY 1 fixes the order.
    EXPECT_EQ(db.Column("SELECT v.RateCode AS RateCode, di.IdentNumber AS IdentNumber FROM " +
                        std::string(kView) +
                        " v INNER JOIN TAVODetailIdent di ON v.DetailUID = di.DetailUID AND "
                        "v.DetailLine = di.DetailLine GROUP BY RateCode, IdentNumber ORDER BY 1"),
              (std::vector<std::string>{"CPU", "DISK"}));

    // The initialisation drops the tables first and the other objects after them.
    for (auto it = RegistryTables().rbegin(); it != RegistryTables().rend(); ++it)
        RunStatements(db, ReadDefinition(TableFile(*it), "SQLITE").drop, prefix, *it);
    // By now the tables that the view reads are gone. SQLite still drops a view whose tables are
    // missing, so this order works.
    RunStatements(db, view.drop, prefix, kView);
    // The query has no type filter, so a leftover index or view would fail it as well as a table.
    // SQLite removes a table's indexes together with the table.
    EXPECT_EQ(db.Column("SELECT name FROM sqlite_master").size(), 0u);
}

// "main" is SQLite's name for the primary database, so both runs create the same objects, once by
// plain name and once by qualified name.
INSTANTIATE_TEST_SUITE_P(Prefixes, SqliteSchema, testing::Values("", "main."),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name and no empty name, so neither "" nor "main." could
                             // be used directly.
                             return info.param.empty() ? "NoPrefix" : "MainSchemaPrefix";
                         });

// The expected version is worked out from the upgrade definitions, so adding an upgrade file
// without updating the configuration table's initial row makes this test fail.
TEST(SqliteSchemaConfig, ANewConfigurationTableHoldsOneRowWithTheNewestVersion) {
    MemoryDatabase db;
    RunStatements(db, ReadDefinition(TableFile("TAVOConfig"), "SQLITE").create, "", "TAVOConfig");
    std::string newest;
    for (const auto& entry : std::filesystem::directory_iterator(StandardFolder())) {
        // Every entry of the folder is read, because the object type is known only from the
        // content. An entry that does not parse fails the test.
        const auto object = ReadDefinition(entry.path(), "SQLITE");
        // Versions are compared as text, which orders them correctly only while they have equal
        // width: "004.200" is greater than "004.100", but "10" would sort before "9".
        if (object.objectType == "DBUPGRADE") newest = std::max(newest, object.version);
    }
    // Comparing with a one-element vector checks the row count as well as the value.
    EXPECT_EQ(db.Column("SELECT DatabaseVersion FROM TAVOConfig"),
              std::vector<std::string>{newest});
    EXPECT_EQ(db.Column("SELECT LastReportingDate FROM TAVOConfig"),
              std::vector<std::string>{"2199-12-31 00:00:00"});
    // In SQL, joining with a NULL gives NULL, which Column returns as "", so a single missing
    // default among the four fails the comparison.
    EXPECT_EQ(db.Column("SELECT CustomReportGroupID || ',' || CustomSpreadsheetGroupID || ',' || "
                        "SessionTimeoutMinutes || ',' || ReportAccessSecurity FROM TAVOConfig"),
              std::vector<std::string>{"7,10,60,Y"});
}

TEST(SqliteSchemaConfig, CreatingAnExistingTableFailsWithATextThatSaysAlready) {
    MemoryDatabase db;
    const auto client = ReadDefinition(TableFile("TAVOClient"), "SQLITE");
    RunStatements(db, client.create, "", "TAVOClient");
    // The first create statement is run a second time on the same database. SQLite's message for
    // this has the form "table ... already exists".
    const std::string error = db.Exec(PlacePrefix(client.create[0].sql, ""));
    EXPECT_NE(error.find("already"), std::string::npos) << error;
}

TEST(SqliteSchemaUpgrade, TheStepAddsTheArchiveColumnsToAnOldLoadRegistryAndToleratesThemLater) {
    MemoryDatabase db;
    // The old form of the table, without DateArchived and ArchiveLocation, written out here
    // because the shipped definition describes the present one.
    ASSERT_EQ(
        db.Exec("CREATE TABLE TAVOLoadTracking (LoadTrackingUID INTEGER NOT NULL PRIMARY KEY, "
                "LoadGroupUID INTEGER NOT NULL, FileType VARCHAR(32), FileName VARCHAR(512), "
                "DateLoaded TIMESTAMP, StartDate TIMESTAMP, EndDate TIMESTAMP, "
                "SourceSystem VARCHAR(32), SourceFeed VARCHAR(32), TotalRecsLoaded INTEGER, "
                "DateDeleted TIMESTAMP)"),
        "");
    const std::vector<DefinedStatement> steps =
        ReadDefinition(StandardFolder() / "TAVOUpg_004.100.xml", "SQLITE").create;
    ASSERT_FALSE(steps.empty());
    for (const auto& s : steps) {
        // The steps are marked as not reported so that a repeat stays quiet. Their success on the
        // old table must therefore be checked directly, as RunStatements would ignore a failure.
        EXPECT_FALSE(s.reportError);
        EXPECT_EQ(db.Exec(PlacePrefix(s.sql, "")), "");
    }
    const auto columns = db.Column("SELECT name FROM pragma_table_info('TAVOLoadTracking')");
    EXPECT_NE(std::find(columns.begin(), columns.end(), "DateArchived"), columns.end());
    EXPECT_NE(std::find(columns.begin(), columns.end(), "ArchiveLocation"), columns.end());
    // Run again on a table that has them: each statement fails, and none is reported.
    for (const auto& s : steps) EXPECT_NE(db.Exec(PlacePrefix(s.sql, "")), "");
}

// The step that turns the stored passwords into text runs as separate
// statements; a run broken off after any of them is finished by the next run,
// and a run over a finished step changes nothing.
TEST(SqliteSchemaUpgrade, ThePasswordStepFinishesWhereverARunStoppedAndKeepsEveryValue) {
    const std::vector<DefinedStatement> steps =
        ReadDefinition(StandardFolder() / "TAVOUpg_004.200.xml", "SQLITE").create;
    ASSERT_FALSE(steps.empty());
    // The bound is inclusive: 0 means no earlier run, and steps.size() means a complete one. Three
    // steps would give four rounds, each on a new database.
    for (std::size_t stop = 0; stop <= steps.size(); ++stop) {
        MemoryDatabase db;
        ASSERT_EQ(db.Exec("CREATE TABLE TAVOUser (UserID CHAR(8) NOT NULL, Password INTEGER, "
                          "SessionID INTEGER, UserFullName VARCHAR(255), PRIMARY KEY (UserID))"),
                  "");
        // The three rows cover a negative number, an ordinary one and a missing password. Each
        // must keep its value when the column changes from INTEGER to text.
        ASSERT_EQ(db.Exec("INSERT INTO TAVOUser VALUES ('ADMIN', -1, 0, 'Administrator'), "
                          "('BOB', 26499, 7, 'Bob'), ('NOPW', NULL, 0, 'N')"),
                  "");
        // Plays the broken-off run. Its errors are not examined here; the runs that follow are.
        for (std::size_t i = 0; i < stop; ++i) db.Exec(PlacePrefix(steps[i].sql, ""));
        // The first pass finishes whatever the broken-off run left, and the second shows that
        // repeating a finished step changes nothing.
        for (int run = 0; run < 2; ++run) {
            for (const auto& s : steps) {
                const std::string error = db.Exec(PlacePrefix(s.sql, ""));
                if (s.reportError) {
                    EXPECT_EQ(error, "") << "stopped after " << stop << ": " << s.sql;
                }
            }
            // The pattern also catches a helper column whose name begins with Password, so exactly
            // one row means that no such column was left over.
            EXPECT_EQ(db.Column("SELECT name || ' ' || type FROM pragma_table_info('TAVOUser') "
                                "WHERE name LIKE 'Password%'"),
                      std::vector<std::string>{"Password VARCHAR(128)"})
                << "stopped after " << stop << ", run " << run;
            // typeof tells the text '-1' from the number -1, which would print alike. COALESCE is
            // needed because a NULL password would otherwise turn the whole joined line into NULL.
            EXPECT_EQ(db.Column("SELECT UserID || '|' || COALESCE(Password, '-') || '|' || "
                                "typeof(Password) || '|' || SessionID || '|' || UserFullName "
                                "FROM TAVOUser ORDER BY UserID"),
                      (std::vector<std::string>{"ADMIN|-1|text|0|Administrator",
                                                "BOB|26499|text|7|Bob", "NOPW|-|null|0|N"}))
                << "stopped after " << stop << ", run " << run;
        }
    }
}

struct KeyCase {
    const char* name;
    const char* table;
    // Both row texts are whatever follows "INSERT INTO <table> ": a column list with VALUES,
    // VALUES alone, or a SELECT.
    const char* firstRow;
    const char* secondRow;
    bool secondAccepted;
};

class SqliteSchemaKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SqliteSchemaKeys, DecideWhetherARepeatedRowIsAccepted) {
    const KeyCase& c = GetParam();
    MemoryDatabase db;
    // With an empty prefix the registry name is also the table's SQL name, so c.table serves both
    // for finding the file and for the inserts below.
    RunStatements(db, ReadDefinition(TableFile(c.table), "SQLITE").create, "", c.table);
    ASSERT_EQ(db.Exec(std::string("INSERT INTO ") + c.table + " " + c.firstRow), "");
    const std::string error = db.Exec(std::string("INSERT INTO ") + c.table + " " + c.secondRow);
    // The first row must go in, or the case would prove nothing. For the second, only success or
    // failure is compared, not the wording of the error.
    EXPECT_EQ(error.empty(), c.secondAccepted) << error;
}

// Pairs of rows show which columns form a key. LoadTrackingUID 5 is refused a second time even
// with another group, so it is unique alone. The same option name is accepted for U1 and U2 but
// refused twice for G1. Detail lines and report group members take exact repeats.
INSTANTIATE_TEST_SUITE_P(
    Tables, SqliteSchemaKeys,
    testing::Values(
        KeyCase{"UserIdIsUnique", "TAVOUser", "(UserID) VALUES ('ADMIN')",
                "(UserID) VALUES ('ADMIN')", false},
        KeyCase{"RateIdentifierPairIsUnique", "TAVORateIdentifiers", "VALUES ('CPU', 1)",
                "VALUES ('CPU', 1)", false},
        KeyCase{"LoadIdIsUnique", "TAVOLoadTracking",
                "(LoadTrackingUID, LoadGroupUID) VALUES (5, 1)",
                "(LoadTrackingUID, LoadGroupUID) VALUES (5, 2)", false},
        KeyCase{"OptionNameIsUnique", "TAVOConfigOptions", "(PropertyName) VALUES ('A')",
                "(PropertyName) VALUES ('A')", false},
        KeyCase{"UserOptionIsUniquePerUser", "TAVOUserConfigOptions",
                "(UserID, PropertyName) VALUES ('U1', 'A')",
                "(UserID, PropertyName) VALUES ('U2', 'A')", true},
        KeyCase{"GroupOptionIsUniquePerGroup", "TAVOUserGroupConfigOptions",
                "(GroupID, PropertyName) VALUES ('G1', 'A')",
                "(GroupID, PropertyName) VALUES ('G1', 'A')", false},
        KeyCase{"ReportGroupMembersMayRepeat", "TAVOReportToReportGroup", "VALUES (1, 'R', 2, 1)",
                "VALUES (1, 'R', 2, 1)", true},
        KeyCase{"DetailLinesMayRepeat", "TAVODetail",
                "(LoadTrackingUID, DetailUID, DetailLine) VALUES (1, 1, 1)",
                "(LoadTrackingUID, DetailUID, DetailLine) VALUES (1, 1, 1)", true},
        KeyCase{"ClientLoadIdDefaultsToZero", "TAVOClient", "(AccountCode) VALUES ('A')",
                "(AccountCode, LoadTrackingUID) SELECT 'B', LoadTrackingUID + 1 FROM TAVOClient "
                "WHERE LoadTrackingUID = 0",
                true}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tavo::test
