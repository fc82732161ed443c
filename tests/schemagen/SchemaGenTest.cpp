/*
 * Holds the shipped definition and format files to what the schema description generates, and pins
 * how the parser and generator behave at the edges. Some tests parse the shipped description and
 * compare its output with the shipped folders; others read the shipped XML back with
 * ReadDefinition and look at the SQL a given database product receives. Short descriptions written
 * inline drive the tests of error messages and upgrade statements. The command line program is run
 * only when TAVO_SCHEMAGEN_PROGRAM is defined. No state passes between tests: schemas are parsed
 * anew and files are written to temporary folders.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "DefinitionFiles.h"
#include "SchemaModel.h"
#include "SqlProducts.h"
#include "SchemaTestSupport.h"
#include "testsupport/TempDir.h"

namespace tavo::schemagen {
namespace {

using test::ReadFile;

// Parses the description afresh on each call. ParseSchema throws on a description it refuses, so a
// broken schema.def fails whichever test called this.
Schema ShippedSchema() {
    return ParseSchema(ReadFile(test::SchemaDescriptionFile()));
}

TEST(SchemaGen, ShippedFilesMatchWhatTheGeneratorWritesByteForByte) {
    const auto files = GenerateDefinitionFiles(ShippedSchema());
    test::TempDir temp;
    // The generated content goes to disk first, so that both sides of the comparison below are
    // read through the same ReadFile.
    for (const auto& [name, content] : files) temp.Write(name, content);

    std::set<std::string> shippedGenerated;
    for (const auto& entry : std::filesystem::directory_iterator(test::StandardFolder())) {
        const std::string name = entry.path().filename().string();
        // Files whose names do not fit the generated pattern may share the folder; they are left
        // out here so that they do not count as leftovers.
        if (IsGeneratedFileName(name)) shippedGenerated.insert(name);
    }
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
        const std::string name = entry.path().filename().string();
        written.insert(name);
        EXPECT_EQ(ReadFile(entry.path()), ReadFile(test::StandardFolder() / name))
            << name << " differs from the generator's output: run the schema-files target";
    }
    // The loop above walks only what was generated just now. Comparing the two name sets also
    // catches a shipped file that the description no longer produces.
    EXPECT_EQ(shippedGenerated, written);
    // CompareWithFolder has to reach the same verdict as the comparison done by hand above.
    EXPECT_TRUE(CompareWithFolder(files, test::StandardFolder()).empty());
}

TEST(SchemaGen, ShippedFormatFilesMatchTheirTablesByteForByte) {
    const auto formats = GenerateFormatFiles(ShippedSchema());
    std::set<std::string> names;
    for (const auto& [name, content] : formats) names.insert(name);
    // The full set of names is spelled out, so a formatfile line added to or removed from the
    // description needs the same change here.
    EXPECT_EQ(names, (std::set<std::string>{"SSFormat_Detail.txt", "SSFormat_Ident.txt",
                                            "SSFormat_IdentNames.txt", "SSFormat_ResUtil.txt",
                                            "SSFormat_Summary.txt",
                                            "SSFormat_SummaryToDetail.txt"}));
    // Comparing with an empty vector, rather than testing empty(), makes a failure print the names
    // of the files that differ.
    EXPECT_EQ(CompareWithFolder(formats, test::FormatFilesFolder(), IsGeneratedFormatFileName),
              std::vector<std::string>{});
    // One field per column in table order, each ending in a tab, the last in CR LF.
    EXPECT_EQ(formats.at("SSFormat_SummaryToDetail.txt"),
              "10.0\r\n4\r\n"
              "1       SQLCHAR       0       0       \"\\t\"       1     SummaryLoadTrackingUID        \"\"\r\n"
              "2       SQLCHAR       0       0       \"\\t\"       2     DetailUID                     \"\"\r\n"
              "3       SQLCHAR       0       0       \"\\t\"       3     StartDate                     \"\"\r\n"
              "4       SQLCHAR       0       0       \"\\r\\n\"     4     EndDate                       \"\"\r\n");
}

#ifdef TAVO_SCHEMAGEN_PROGRAM
/// Runs the generator with `arguments`; its exit status, with what it wrote
/// to stderr in `errors`.
int RunGenerator(const std::string& arguments, std::string& errors) {
    test::TempDir out;
    const std::string command = std::string(TAVO_SCHEMAGEN_PROGRAM) + " " + arguments + " 2>" +
                                (out / "errors").string() + " >/dev/null";
    // The result of system() is a wait status, not an exit code. It has to be unpacked with
    // WEXITSTATUS, which is meaningful only after a normal exit; -1 cannot be mistaken for the 0
    // or 1 the tests expect.
    const int status = std::system(command.c_str());
    errors = ReadFile(out / "errors");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs as one sequence on the same temporary folders, where each stage relies on the state the
// previous one left: write, check, damage, write again, change the description, check, write once
// more.
TEST(SchemaGen, CheckFailsNamingAFormatFileThatDriftedFromItsTable) {
    // Copies of the shipped folders, written by the program itself.
    test::TempDir temp;
    const auto standard = temp / "DBObjects/Standard";
    const auto formats = temp / "DBObjects/FormatFiles";
    const std::string def = test::SchemaDescriptionFile().string();
    std::string errors;
    ASSERT_EQ(RunGenerator(def + " " + standard.string(), errors), 0) << errors;
    // Only the Standard folder was passed, yet the format files must turn up in the FormatFiles
    // folder beside it. Fatal on failure, because the next stage reads and edits this file.
    ASSERT_TRUE(std::filesystem::exists(formats / "SSFormat_Detail.txt"));
    ASSERT_EQ(RunGenerator("--check " + def + " " + standard.string(), errors), 0) << errors;

    // A format file edited by hand (a column dropped) fails the check by name.
    std::string detail = ReadFile(formats / "SSFormat_Detail.txt");
    // A row starts with its field number padded to eight characters, so this finds the row of
    // field 14. The erase below has no length and therefore removes that row and whatever follows
    // it.
    const auto cut = detail.find("14      SQLCHAR");
    ASSERT_NE(cut, std::string::npos);
    detail.erase(cut);
    temp.Write("DBObjects/FormatFiles/SSFormat_Detail.txt", detail);
    // Status 1 stands for differences found, 0 for folders that are up to date.
    EXPECT_EQ(RunGenerator("--check " + def + " " + standard.string(), errors), 1);
    EXPECT_NE(errors.find("differs: SSFormat_Detail.txt"), std::string::npos) << errors;
    // The damage is confined to one format file, so no table definition may be reported along with
    // it.
    EXPECT_EQ(errors.find("TAVOTbl_"), std::string::npos) << errors;

    // A table changed in the description without regenerating: its definition
    // file and its format file both drift; a stray format file is stale.
    ASSERT_EQ(RunGenerator(def + " " + standard.string(), errors), 0) << errors;
    std::string description = ReadFile(test::SchemaDescriptionFile());
    const auto at = description.find("  formatfile ResUtil");
    ASSERT_NE(at, std::string::npos);
    // The new column line goes directly in front of the table's formatfile line and so becomes
    // part of that table. The assertion before it matters because insert() throws when given npos.
    description.insert(at, "  Extra               INTEGER\n");
    const auto changed = temp.Write("schema.def", description);
    // The name fits the format file pattern but no table asks for it. Its content is the version
    // line followed by a field count of 0.
    temp.Write("DBObjects/FormatFiles/SSFormat_Old.txt", "10.0\r\n0\r\n");
    EXPECT_EQ(RunGenerator("--check " + changed.string() + " " + standard.string(), errors), 1);
    // One added column shows up under two names: the definition file is named after the table, the
    // format file after the name given on its formatfile line.
    EXPECT_NE(errors.find("differs: TAVOTbl_TAVOResourceUtilization.xml"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("differs: SSFormat_ResUtil.txt"), std::string::npos) << errors;
    EXPECT_NE(errors.find("stale: SSFormat_Old.txt"), std::string::npos) << errors;
    // This file was regenerated before the change and its table was not touched, so it must not be
    // mentioned.
    EXPECT_EQ(errors.find("SSFormat_Detail.txt"), std::string::npos) << errors;

    // Writing again brings both folders up to date and removes the stray file.
    ASSERT_EQ(RunGenerator(changed.string() + " " + standard.string() + " " + formats.string(),
                           errors), 0) << errors;
    EXPECT_FALSE(std::filesystem::exists(formats / "SSFormat_Old.txt"));
    EXPECT_NE(ReadFile(formats / "SSFormat_ResUtil.txt").find("Extra"), std::string::npos);
    EXPECT_EQ(RunGenerator("--check " + changed.string() + " " + standard.string(), errors), 0)
        << errors;
}
#endif

TEST(SchemaGen, CompareWithFolderNamesMissingDifferentAndStaleFiles) {
    test::TempDir temp;
    // Each file stands for one case: A is equal and goes unreported, B has other content, Gone
    // fits the generated pattern but is not in the map, and Custom.xml does not fit the pattern
    // and is ignored. C exists only in the map.
    temp.Write("TAVOTbl_A.xml", "same");
    temp.Write("TAVOTbl_B.xml", "old");
    temp.Write("TAVOTbl_Gone.xml", "x");
    temp.Write("Custom.xml", "not ours");
    const std::map<std::string, std::string> files{
        {"TAVOTbl_A.xml", "same"}, {"TAVOTbl_B.xml", "new"}, {"TAVOTbl_C.xml", "c"}};
    auto differences = CompareWithFolder(files, temp.path());
    // The order in which differences are returned is not part of what is tested; sorting makes the
    // comparison independent of it.
    std::sort(differences.begin(), differences.end());
    EXPECT_EQ(differences,
              (std::vector<std::string>{"differs: TAVOTbl_B.xml", "missing: TAVOTbl_C.xml",
                                        "stale: TAVOTbl_Gone.xml"}));
}

TEST(SchemaGen, EveryRegistryTableHasItsDefinitionFileAndNoOtherTableHasOne) {
    std::set<std::string> expected;
    for (const auto& table : test::RegistryTables()) {
        const std::string file = "TAVOTbl_" + table + ".xml";
        expected.insert(file);
        // A missing or unreadable file is recorded as a failure inside ReadDefinition, which then
        // returns an empty object, so the loop goes on to the remaining tables. Type and name do
        // not depend on the product id.
        const auto object = test::ReadDefinition(test::StandardFolder() / file, "SQLITE");
        EXPECT_EQ(object.objectType, "TABLE") << file;
        EXPECT_EQ(object.name, table) << file;
    }
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(test::StandardFolder())) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can only match at the start, which makes it a prefix test. Upgrade
        // files, which begin with TAVOUpg_, are passed by.
        if (name.rfind("TAVOTbl_", 0) == 0) shipped.insert(name);
    }
    EXPECT_EQ(shipped, expected);
}

TEST(SchemaGen, EveryObjectHasCreateAndDropListsForEveryProduct) {
    for (const auto& entry : std::filesystem::directory_iterator(test::StandardFolder())) {
        if (entry.path().extension() != ".xml") continue;
        // Besides the real products, a list must exist under the id UNKNOWN, since ReadList has no
        // fallback of its own. The lower-case sqlite relies on ids being matched regardless of
        // case.
        for (const char* id : {"SQLITE", "POSTGRESQL", "MSSQLSERVER", "ORACLE", "DB2LUW", "DB2ZOS",
                               "UNKNOWN", "sqlite"}) {
            const auto object = test::ReadDefinition(entry.path(), id);
            EXPECT_FALSE(object.create.empty()) << entry.path() << " " << id;
            // An upgrade step needs statements to run but has no object to drop, so the drop
            // checks do not apply to it.
            if (object.objectType == "DBUPGRADE") continue;
            // Fatal on failure, because the lines below read drop[0].
            ASSERT_EQ(object.drop.size(), 1u) << entry.path() << " " << id;
            EXPECT_EQ(object.drop[0].sql.find("DROP "), 0u) << entry.path() << " " << id;
            EXPECT_EQ(object.drop[0].sql.find(';'), std::string::npos);
        }
    }
}

TEST(SchemaGen, EveryObjectCarriesTheNewestVersionAndTheConfigRowRecordsIt) {
    const Schema schema = ShippedSchema();
    const std::string latest = schema.LatestVersion();
    // Versions have the form NNN.NNN, such as 001.000: seven characters with the dot at index 3.
    // The size is asserted first so that the index is valid.
    ASSERT_EQ(latest.size(), 7u);
    EXPECT_EQ(latest[3], '.');
    for (const auto& entry : std::filesystem::directory_iterator(test::StandardFolder())) {
        if (entry.path().extension() != ".xml") continue;
        // An upgrade step keeps the version it upgrades to.
        const std::string name = entry.path().stem().string();
        const std::string expected = name.rfind("TAVOUpg_", 0) == 0 ? name.substr(8) : latest;
        EXPECT_EQ(test::ReadDefinition(entry.path(), "SQLITE").version, expected) << entry.path();
    }
    const auto upgrade =
        test::ReadDefinition(test::StandardFolder() / ("TAVOUpg_" + latest + ".xml"), "ORACLE");
    EXPECT_EQ(upgrade.objectType, "DBUPGRADE");
    EXPECT_EQ(upgrade.version, latest);
    for (const char* id : {"SQLITE", "POSTGRESQL", "MSSQLSERVER", "ORACLE", "DB2LUW", "DB2ZOS"}) {
        const auto config =
            test::ReadDefinition(test::StandardFolder() / "TAVOTbl_TAVOConfig.xml", id);
        // The first statement creates the table and the second inserts its row. Exactly two are
        // expected, so an index or a further row would need a change here.
        ASSERT_EQ(config.create.size(), 2u) << id;
        EXPECT_EQ(config.create[1].sql.find("INSERT INTO %DBOBJECTPREFIX%TAVOConfig"), 0u) << id;
        // The quotes are part of the search, so the version must stand as a complete SQL literal
        // and not inside a longer one.
        EXPECT_NE(config.create[1].sql.find("'" + latest + "'"), std::string::npos) << id;
    }
}

TEST(SchemaGen, ProductsGetTheirOwnTypesAndIndexForms) {
    const auto read = [](const char* id) {
        return test::ReadDefinition(test::StandardFolder() / "TAVOTbl_TAVOClientBudget.xml", id);
    };
    const auto sqlServer = read("MSSQLSERVER");
    // The spacing in these expected texts counts: column names are padded to 16 characters, which
    // leaves one blank after LoadTrackingUID and seven after BudgetAmt.
    EXPECT_NE(sqlServer.create[0].sql.find("LoadTrackingUID INT DEFAULT 0 NOT NULL"),
              std::string::npos);
    EXPECT_NE(sqlServer.create[0].sql.find("BudgetAmt       NUMERIC(19,4) NULL"),
              std::string::npos);
    // The prefix is placed differently by product. SQL Server gets it on the table only, Oracle on
    // both the index and the table, and SQLite on the index only, because its CREATE INDEX takes a
    // schema qualifier on the index name and not on the table.
    EXPECT_EQ(
        sqlServer.create[1].sql,
        "CREATE INDEX IX1_ClientBudget ON %DBOBJECTPREFIX%TAVOClientBudget (LoadTrackingUID)");
    const auto oracle = read("ORACLE");
    EXPECT_NE(oracle.create[0].sql.find("AccountCode     VARCHAR2(128) NOT NULL"),
              std::string::npos);
    EXPECT_NE(oracle.create[0].sql.find("NUMBER(19,4)"), std::string::npos);
    EXPECT_EQ(oracle.create[1].sql,
              "CREATE INDEX %DBOBJECTPREFIX%IX1_ClientBudget ON "
              "%DBOBJECTPREFIX%TAVOClientBudget (LoadTrackingUID)");
    const auto db2 = read("DB2ZOS");
    // YEAR and PERIOD must come out quoted for this product, in the key list too.
    EXPECT_NE(db2.create[0].sql.find("PRIMARY KEY (AccountCode, RateCode, \"YEAR\", \"PERIOD\")"),
              std::string::npos);
    // PostgreSQL gets CASCADE, which also drops dependent objects such as views; Oracle's
    // statement below stays without it.
    EXPECT_EQ(read("POSTGRESQL").drop[0].sql,
              "DROP TABLE %DBOBJECTPREFIX%TAVOClientBudget CASCADE");
    EXPECT_EQ(oracle.drop[0].sql, "DROP TABLE %DBOBJECTPREFIX%TAVOClientBudget");
    const auto sqlite = read("SQLITE");
    EXPECT_EQ(
        sqlite.create[1].sql,
        "CREATE INDEX %DBOBJECTPREFIX%IX1_ClientBudget ON TAVOClientBudget (LoadTrackingUID)");
    const auto calendar =
        test::ReadDefinition(test::StandardFolder() / "TAVOTbl_TAVOCalendar.xml", "MSSQLSERVER");
    EXPECT_NE(calendar.create[0].sql.find("PeriodBeginDate DATETIME NULL"), std::string::npos);
}

TEST(SchemaGen, EveryLoadTrackingColumnLeadsAnIndexOrTheKey) {
    // Loads are removed, archived and viewed by their load id.
    int tables = 0;
    for (const auto& table : ShippedSchema().tables) {
        for (const auto& column : table.columns) {
            // A substring match, so that prefixed names such as SummaryLoadTrackingUID are covered
            // as well.
            if (column.name.find("LoadTrackingUID") == std::string::npos) continue;
            ++tables;
            // An index helps a search by load id only when that column comes first in it. With a
            // key of (A, LoadTrackingUID) the column would therefore still need an index of its
            // own.
            bool leads = !table.key.empty() && table.key[0] == column.name;
            for (const auto& index : table.indexes)
                leads = leads || index.columns[0] == column.name;
            EXPECT_TRUE(leads) << table.name << "." << column.name;
        }
    }
    // Keeps the test from passing without having checked anything, for instance if the columns
    // were renamed and the search above matched none.
    EXPECT_GE(tables, 15);
}

// One refused description: the text to parse and a part of the message it must produce. The name
// becomes part of the test's name, so it has to be unique and made of characters that GoogleTest
// accepts there.
struct BadDescription {
    const char* name;
    const char* text;
    const char* message;
};

class SchemaGenRejects : public testing::TestWithParam<BadDescription> {};

TEST_P(SchemaGenRejects, WithTheLineAndTheReason) {
    const std::string step = "\nupgrade 001.000 | step\n  addcolumn T B\n";
    try {
        ParseSchema(GetParam().text + step);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Lines are counted from 1, and the line reported is the one that breaks the rule: NullableKey
// names the key line, not the column's. Several cases sit just past a limit: the long name has 31
// letters against 30, and 'abcd' has four characters for VARCHAR(3). The pairs B and b, and X and
// x, show that names are compared regardless of case.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, SchemaGenRejects,
    testing::Values(
        BadDescription{"NonPortableType", "table T | t\n  A BIGINT\n  B INTEGER\n",
                       "line 2: type 'BIGINT' is not one of the portable types"},
        BadDescription{"NullableKey", "table T | t\n  A INTEGER\n  B INTEGER\n  key A\n",
                       "line 4: key column A may be NULL"},
        BadDescription{"KeyOnUnknownColumn", "table T | t\n  B INTEGER\n  index C\n",
                       "line 3: table T has no column C"},
        BadDescription{"LongName",
                       "table T | t\n  B INTEGER\n  ABCDEFGHIJABCDEFGHIJABCDEFGHIJK INTEGER\n",
                       "line 3: column 'ABCDEFGHIJABCDEFGHIJABCDEFGHIJK' is longer than 30"},
        BadDescription{"DuplicateColumn", "table T | t\n  B INTEGER\n  b CHAR(1)\n",
                       "line 3: column b defined twice"},
        BadDescription{"DuplicateTable", "table T | t\n  B INTEGER\ntable T | u\n",
                       "line 3: object 'T' defined twice"},
        BadDescription{"TooLongValue", "table T | t\n  B VARCHAR(3)\n  value B 'abcd'\n",
                       "line 3: value does not fit column B"},
        BadDescription{"TextDefault", "table T | t\n  B VARCHAR(3) DEFAULT 1\n",
                       "line 2: a number default on a text or date column"},
        BadDescription{"BadDate", "table T | t\n  B TIMESTAMP\n  value B 2199-13-01\n",
                       "line 3: value of B is not YYYY-MM-DD"},
        BadDescription{"BadVersion", "table T | t\n  B INTEGER\nupgrade 4.1 | x\n",
                       "line 3: upgrade version '4.1' is not NNN.NNN"},
        BadDescription{"NotNullAddedColumn", "table T | t\n  B INTEGER NOT NULL\n",
                       "line 5: an added column must allow NULL"},
        BadDescription{"TwoFormatFiles", "table T | t\n  B INTEGER\n  formatfile X\n  formatfile Y\n",
                       "line 4: table T has two format files"},
        BadDescription{"SharedFormatFile",
                       "table T | t\n  B INTEGER\n  formatfile X\ntable U | u\n  C INTEGER\n  formatfile x\n",
                       "line 6: format file x defined twice"},
        BadDescription{"UnknownKeyword", "tabel T | t\n", "line 1: unknown keyword 'tabel'"}),
    [](const testing::TestParamInfo<BadDescription>& info) { return info.param.name; });

TEST(SchemaGen, ARetypedColumnIsChangedInPlaceOrThroughANewColumn) {
    const Schema schema = ParseSchema(
        "table T | t\n  K INTEGER NOT NULL\n  P VARCHAR(128)\n  key K\n"
        "upgrade 001.000 | step\n  retypecolumn T P\n");
    // Puts one statement on each line and marks those whose reportError is false, so a single
    // string comparison covers the text, the order and the error handling.
    const auto sql = [&](Product product) {
        std::string text;
        for (const auto& s : UpgradeStatements(product, schema, schema.upgrades.back()))
            text += s.sql + (s.reportError ? "" : " [errors passed over]") + "\n";
        return text;
    };
    EXPECT_EQ(sql(Product::PostgreSQL),
              "ALTER TABLE %DBOBJECTPREFIX%T ALTER COLUMN P TYPE VARCHAR(128) USING CAST(P AS "
              "VARCHAR(128))\n");
    EXPECT_EQ(sql(Product::SQLServer),
              "ALTER TABLE %DBOBJECTPREFIX%T ALTER COLUMN P VARCHAR(128) NULL\n");
    // SQLite cannot change a column's type in place, so the values move through PNew. Passing over
    // the first three errors lets a step that stopped after the drop be run again: adding PNew,
    // copying P and dropping P then fail harmlessly, and the rename finishes the work. Only the
    // rename reports its error.
    EXPECT_EQ(sql(Product::SQLite),
              "ALTER TABLE %DBOBJECTPREFIX%T ADD COLUMN PNew VARCHAR(128) [errors passed over]\n"
              "UPDATE %DBOBJECTPREFIX%T SET PNew = CAST(P AS VARCHAR(128)) [errors passed over]\n"
              "ALTER TABLE %DBOBJECTPREFIX%T DROP COLUMN P [errors passed over]\n"
              "ALTER TABLE %DBOBJECTPREFIX%T RENAME COLUMN PNew TO P\n");
    EXPECT_NE(sql(Product::Oracle).find("ADD (PNew VARCHAR2(128))"), std::string::npos);

    // Both descriptions must be refused, the first because it would retype a key column. Only the
    // exception type is checked here, not the message.
    for (const char* bad : {"table T | t\n  K INTEGER NOT NULL\n  key K\n"
                            "upgrade 001.000 | s\n  retypecolumn T K\n",
                            "table T | t\n  K INTEGER NOT NULL\n"
                            "upgrade 001.000 | s\n  changecolumn T K\n"})
        EXPECT_THROW(ParseSchema(bad), std::runtime_error) << bad;
}

// An added column: PostgreSQL adds it only when it is missing, so that a step
// run again meets no error inside its transaction; the other products pass
// over the error that says the column is there.
TEST(SchemaGen, AnAddedColumnIsAddedOnlyWhereItIsMissing) {
    // N allows NULL, as the parser demands of an added column.
    const Schema schema = ParseSchema(
        "table T | t\n  K INTEGER NOT NULL\n  N VARCHAR(64)\n  key K\n"
        "upgrade 001.000 | step\n  addcolumn T N\n");
    const auto sql = [&](Product product) {
        std::string text;
        for (const auto& s : UpgradeStatements(product, schema, schema.upgrades.back()))
            text += s.sql + (s.reportError ? "" : " [errors passed over]") + "\n";
        return text;
    };
    EXPECT_EQ(sql(Product::PostgreSQL),
              "ALTER TABLE %DBOBJECTPREFIX%T ADD COLUMN IF NOT EXISTS N VARCHAR(64) [errors passed "
              "over]\n");
    EXPECT_EQ(sql(Product::SQLite),
              "ALTER TABLE %DBOBJECTPREFIX%T ADD COLUMN N VARCHAR(64) [errors passed over]\n");
    // SQL Server's form has no COLUMN keyword and spells out NULL.
    EXPECT_EQ(sql(Product::SQLServer),
              "ALTER TABLE %DBOBJECTPREFIX%T ADD N VARCHAR(64) NULL [errors passed over]\n");
}

TEST(SchemaGen, ASchemaWithoutUpgradeStepIsRefused) {
    // The table itself is valid, so the missing step is the only ground for refusal.
    EXPECT_THROW(ParseSchema("table T | t\n  B INTEGER\n"), std::runtime_error);
}

}  // namespace
}  // namespace tavo::schemagen
