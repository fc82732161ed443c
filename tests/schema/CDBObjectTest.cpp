/*
 * Runs the create, drop and alter lists of each kind of schema object against a scripted fake
 * database, then checks which statements arrived, in what order, and what error text was left.
 * Make builds an object that is ready to run, while Exists and Fail prepare the answers of the
 * fake, which are chosen by a piece of the statement text. Answers must be scripted before the
 * object runs. Two tables of cases fix which provider errors are passed over, one for ordinary
 * objects and one for upgrade steps, which follow rules of their own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SchemaTestSupport.h"
#include "ado/ComError.h"
#include "schema/CDBObject_DBUpgrade.h"
#include "schema/CDBObject_Index.h"
#include "schema/CDBObject_StoredProcedure.h"
#include "schema/CDBObject_Table.h"
#include "schema/CDBObject_Trigger.h"
#include "schema/CDBObject_View.h"

namespace tavo {
namespace {

using test::FakeSchemaDatabase;

// In the cases below this number is passed over on Oracle and counts as a failure on SQL Server.
constexpr long kErrorsOccurred = 265946;
// The name the fake connection reports for its database system; the rules for passing over errors
// depend on it.
const char* const kSqlServer = "Microsoft SQL Server";
const char* const kOracle = "Oracle";

// A failing answer with a single error record. The SQL state is fixed at 42000, so cases that need
// another state build their result themselves.
ado::FakeResult Fail(long number, const std::string& description, long nativeError = 1) {
    ado::FakeResult r;
    r.Fails = true;
    r.Records.emplace_back(number, description, "TavoFake (42000)", "42000", nativeError);
    return r;
}

// Gives the braces a definite type: {{"S1", ""}} is a list of one statement with its SQL text and
// its description.
DBObjectStatements Statements(std::initializer_list<CDBObjectStatement> list) {
    return list;
}

// The template argument chooses the kind, while name, description and version are the same for
// all. Lists that are left out stay empty. The object works on the connection and settings of
// `db`, so `db` has to be declared first in a test and outlive it.
template <class Object>
std::shared_ptr<Object> Make(FakeSchemaDatabase& db, DBObjectStatements create,
                             DBObjectStatements drop = {}, DBObjectStatements alter = {}) {
    auto object = std::make_shared<Object>();
    object->SetAdoConnectionRef(db.conn);
    object->SetConfigSettingsRef(db.config);
    object->Initialize("X", "An object", "005.000", std::move(create), std::move(drop),
                       std::move(alter));
    return object;
}

// Makes the catalog queries for X return a row, for SQL Server objects and indexes and for Oracle.
// A test that leaves this out has a catalog without the object, and a drop then runs nothing.
void Exists(FakeSchemaDatabase& db) {
    db.fake->Script("FROM sysobjects", ado::FakeResult::Table({"name"}, {{"X"}}));
    db.fake->Script("FROM sysindexes", ado::FakeResult::Table({"name"}, {{"X"}}));
    db.fake->Script("SELECT OBJECT_NAME FROM ALL_OBJECTS",
                    ado::FakeResult::Table({"OBJECT_NAME"}, {{"X"}}));
}

// One prefix, dbo., is written differently by list: creating a table gives DBO.X, while dropping
// or altering it and creating an index keep dbo.X.
TEST(SchemaObject, TableCreatePutsThePrefixInUpperCaseDropAndIndexAsConfigured) {
    FakeSchemaDatabase db(kSqlServer);
    // Needed for the drop, which would otherwise find no such object and run nothing.
    Exists(db);
    db.DBInfo().SetObjectPrefix("dbo.");
    auto table = Make<CDBObject_Table>(db, Statements({{"CREATE %DBOBJECTPREFIX%X", ""}}),
                                       Statements({{"DROP %DBOBJECTPREFIX%X", ""}}),
                                       Statements({{"ALTER %DBOBJECTPREFIX%X", ""}}));
    auto index = Make<CDBObject_Index>(db, Statements({{"CREATE ON %DBOBJECTPREFIX%X", ""}}));
    ASSERT_TRUE(table->CreateObjectInDB()) << table->LastErrorMessage();
    ASSERT_TRUE(table->DropObjectInDB()) << table->LastErrorMessage();
    ASSERT_TRUE(table->AlterObjectInDB()) << table->LastErrorMessage();
    ASSERT_TRUE(index->CreateObjectInDB()) << index->LastErrorMessage();
    EXPECT_EQ(db.Executed(), (std::vector<std::string>{"CREATE DBO.X", "DROP dbo.X", "ALTER dbo.X",
                                                       "CREATE ON dbo.X"}));
}

// Each entry records how many statements had run when the callback came. "1:First after 0"
// therefore proves that the call is made before the statement, and a call made afterwards would
// give 1.
TEST(SchemaObject, ProgressNamesEachCreateStatementBeforeItRuns) {
    FakeSchemaDatabase db(kSqlServer);
    auto trigger =
        Make<CDBObject_Trigger>(db, Statements({{"S1", "First"}, {"S2", "Second"}, {"S3", ""}}));
    std::vector<std::string> seen;
    // The callback holds `seen` and `db` by reference; both live to the end of the test, beyond
    // the last run.
    trigger->OnStatementProgress([&](long n, const std::string& msg) {
        seen.push_back(std::to_string(n) + ":" + msg + " after " +
                       std::to_string(db.Executed().size()));
    });
    ASSERT_TRUE(trigger->CreateObjectInDB());
    // The numbers start at 1, and a statement without a description is announced as "Statement
    // #3".
    EXPECT_EQ(seen, (std::vector<std::string>{"1:First after 0", "2:Second after 1",
                                              "3:Statement #3 after 2"}));

    // An empty list counts as success and announces nothing.
    seen.clear();
    auto empty = Make<CDBObject_Trigger>(db, {});
    empty->OnStatementProgress([&](long, const std::string& msg) { seen.push_back(msg); });
    EXPECT_TRUE(empty->CreateObjectInDB());
    EXPECT_TRUE(seen.empty());
}

// Exists is not called here, so the catalog has no X. That is a success with no error text, and
// the DROP statement is never sent.
TEST(SchemaObject, DropOfAnObjectTheCatalogDoesNotHoldRunsNothing) {
    FakeSchemaDatabase db(kSqlServer);
    auto table = Make<CDBObject_Table>(db, {}, Statements({{"DROP X", ""}}));
    EXPECT_TRUE(table->DropObjectInDB());
    EXPECT_EQ(table->LastErrorMessage(), "");
    EXPECT_TRUE(db.Executed().empty());
}

// The catalog reports X as present, so the drop list runs ahead of the create list in the same
// call.
TEST(SchemaObject, CreateWithDropIfExistsDropsFirst) {
    FakeSchemaDatabase db(kSqlServer);
    Exists(db);
    auto view = Make<CDBObject_View>(db, Statements({{"CREATE VIEW X", ""}}),
                                     Statements({{"DROP VIEW X", ""}}));
    ASSERT_TRUE(view->CreateObjectInDB(/*DropIfExists=*/true)) << view->LastErrorMessage();
    EXPECT_EQ(db.Executed(), (std::vector<std::string>{"DROP VIEW X", "CREATE VIEW X"}));
}

// Built without Make, which would set both references. The connection is asked for first, and the
// settings are reported only once it is there.
TEST(SchemaObject, MissingReferencesFail) {
    auto table = std::make_shared<CDBObject_Table>();
    table->Initialize("X", "", "1", Statements({{"S", ""}}), {}, {});
    EXPECT_FALSE(table->CreateObjectInDB());
    EXPECT_EQ(table->LastErrorMessage(), "The ADO Connection reference has not been set.");
    EXPECT_FALSE(table->DropObjectInDB());
    EXPECT_EQ(table->LastErrorMessage(), "The ADO Connection reference has not been set.");
    FakeSchemaDatabase db(kSqlServer);
    table->SetAdoConnectionRef(db.conn);
    EXPECT_FALSE(table->AlterObjectInDB());
    EXPECT_EQ(table->LastErrorMessage(), "The Config Settings reference has not been set.");
    // With no settings the question still gets an answer, and that answer is false.
    EXPECT_FALSE(table->ObjectExists());
}

// The fake records a statement even when it fails, so S2 is in the list. S3 is not, because the
// run ends at the first failure that is not passed over.
TEST(SchemaObject, AFailureStopsTheListWithTheErrorText) {
    FakeSchemaDatabase db(kSqlServer);
    db.fake->Script("S2", Fail(ado::DB_E_ERRORSINCOMMAND, "Incorrect syntax near 'S2'."));
    auto index = Make<CDBObject_Index>(db, Statements({{"S1", ""}, {"S2", ""}, {"S3", ""}}));
    EXPECT_FALSE(index->CreateObjectInDB());
    EXPECT_NE(index->LastErrorMessage().find("Incorrect syntax near 'S2'."), std::string::npos)
        << index->LastErrorMessage();
    EXPECT_EQ(db.Executed(), (std::vector<std::string>{"S1", "S2"}));
}

// The call fails but brings no error record that could explain it. It must still count as a
// failure, stop before S2 and leave some text behind.
TEST(SchemaObject, AFailedCallWithoutErrorEntriesIsAFailure) {
    FakeSchemaDatabase db(kSqlServer);
    ado::FakeResult silent;
    silent.Fails = true;
    db.fake->Script("S1", silent);
    auto index = Make<CDBObject_Index>(db, Statements({{"S1", ""}, {"S2", ""}}));
    EXPECT_FALSE(index->CreateObjectInDB());
    EXPECT_NE(index->LastErrorMessage(), "");
    EXPECT_EQ(db.Executed(), (std::vector<std::string>{"S1"}));
}

// Which provider errors each kind passes over, per list.
enum class Kind { Table, Index, Trigger, Procedure, View };
// Selects which of the three lists a case runs, since the same error can be passed over in one and
// not in another.
enum class Op { Create, Drop, Alter };

// `passed` is the expected outcome, where true means the error on S1 is passed over. The native
// error and SQL state come last with defaults, so a case gives them only where they matter to it.
struct PassCase {
    const char* name;
    Kind kind;
    Op op;
    const char* dbms;
    long number;
    const char* text;
    bool passed;
    long nativeError = 1;
    const char* sqlState = "42000";
};

// All three lists get the same two statements, so a failure scripted for S1 is met whichever
// operation the case runs, and S2 shows whether the run went on.
std::shared_ptr<IDBObject> MakeKind(Kind kind, FakeSchemaDatabase& db) {
    const DBObjectStatements one = Statements({{"S1", ""}, {"S2", ""}});
    switch (kind) {
        case Kind::Table:
            return Make<CDBObject_Table>(db, one, one, one);
        case Kind::Index:
            return Make<CDBObject_Index>(db, one, one, one);
        case Kind::Trigger:
            return Make<CDBObject_Trigger>(db, one, one, one);
        case Kind::Procedure:
            return Make<CDBObject_StoredProcedure>(db, one, one, one);
        case Kind::View:
            return Make<CDBObject_View>(db, one, one, one);
    }
    // Reached only for a value outside the enum; the switch returns for every kind.
    return nullptr;
}

class PassOverTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassOverTest, DecidesByTheFirstError) {
    const PassCase& c = GetParam();
    FakeSchemaDatabase db(c.dbms);
    // Without a catalog entry the drop cases would succeed without running S1 and never meet the
    // error.
    Exists(db);
    // Not built with Fail, which has no way to set the SQL state.
    ado::FakeResult failure;
    failure.Fails = true;
    failure.Records.emplace_back(c.number, c.text, "TavoFake", c.sqlState, c.nativeError);
    db.fake->Script("S1", failure);
    std::shared_ptr<IDBObject> object = MakeKind(c.kind, db);
    const bool ok = c.op == Op::Create ? object->CreateObjectInDB()
                    : c.op == Op::Drop ? object->DropObjectInDB()
                                       : object->AlterObjectInDB();
    EXPECT_EQ(ok, c.passed) << object->LastErrorMessage();
    const std::vector<std::string> executed = db.Executed();
    // S1 is recorded in either case. S2 follows only if the error was passed over.
    EXPECT_EQ(executed.size(), c.passed ? 2u : 1u);
}

// Short names for the two provider errors in the tables. For the first, native code, SQL state or
// text decide; the second depends on the kind and the list.
const long E14 = ado::DB_E_ERRORSINCOMMAND;
const long E37 = ado::DB_E_NOTABLE;

// For an object that already exists, known systems go by native code: 2714 passes on SQL Server,
// 955 on Oracle and -601 on DB2, while 2627, 1 and -803 fail although their texts say "already".
// For the other driver, state 42S01 passes and an "already" under 23000, or on a later line of the
// text, does not. This holds for creating only: 2714 fails in an alter or a drop. The no-table
// error passes when a table is dropped but not when it is created or altered; the index, trigger
// and procedure cases pass with it.
INSTANTIATE_TEST_SUITE_P(
    Rules, PassOverTest,
    ::testing::Values(
        PassCase{"TableCreateAlready", Kind::Table, Op::Create, kSqlServer, E14,
                 "There is already an object named 'X'", true, 2714},
        PassCase{"TableCreateDuplicateKeySqlServer", Kind::Table, Op::Create, kSqlServer, E14,
                 "Violation of PRIMARY KEY constraint. The key is already there.", false, 2627},
        PassCase{"TableAlterAlready", Kind::Table, Op::Alter, kSqlServer, E14, "already", false,
                 2714},
        PassCase{"OracleNameUsed", Kind::Table, Op::Create, kOracle, E14,
                 "ORA-00955: name is already used by an existing object", true, 955},
        PassCase{"OracleUniqueConstraint", Kind::Table, Op::Create, kOracle, E14,
                 "ORA-00001: unique constraint (X) violated, already there", false, 1},
        PassCase{"Db2NameThere", Kind::Index, Op::Create, "DB2/LINUXX8664", E14,
                 "SQL0601N The name of the object to be created is identical", true, -601},
        PassCase{"Db2DuplicateKey", Kind::Table, Op::Create, "DB2/LINUXX8664", E14,
                 "SQL0803N One or more values are already in the index", false, -803},
        PassCase{"OdbcTableThere", Kind::Table, Op::Create, "Other", E14, "Table exists", true, 1,
                 "42S01"},
        PassCase{"OtherDriverTextOnlyOnTheFirstLine", Kind::Table, Op::Create, "Other", E14,
                 "insert failed\ntable X already exists", false, 1, "HY000"},
        PassCase{"OtherDriverSpecificStateWithAlreadyText", Kind::Table, Op::Create, "Other",
                 E14, "value already exists", false, 1, "23000"},
        PassCase{"TableCreateSyntax", Kind::Table, Op::Create, kSqlServer, E14, "syntax", false},
        PassCase{"TableDropNoTable", Kind::Table, Op::Drop, kSqlServer, E37, "no table", true},
        PassCase{"TableAlterNoTable", Kind::Table, Op::Alter, kSqlServer, E37, "no table", false},
        PassCase{"TableCreateNoTable", Kind::Table, Op::Create, kSqlServer, E37, "no table", false},
        PassCase{"TriggerAlterNoTable", Kind::Trigger, Op::Alter, kSqlServer, E37, "no", true},
        PassCase{"IndexCreateNoTable", Kind::Index, Op::Create, kSqlServer, E37, "no", true},
        PassCase{"ProcedureDropNoTable", Kind::Procedure, Op::Drop, kSqlServer, E37, "no", true},
        PassCase{"ViewCreateAlready", Kind::View, Op::Create, kSqlServer, E14, "ALREADY", true,
                 2714},
        PassCase{"ViewDropAlready", Kind::View, Op::Drop, kSqlServer, E14, "already", false, 2714},
        PassCase{"ErrorsOccurredOnSqlServer", Kind::Index, Op::Create, kSqlServer, kErrorsOccurred,
                 "warnings", false},
        PassCase{"ErrorsOccurredOnOracle", Kind::Table, Op::Alter, kOracle, kErrorsOccurred,
                 "warnings", true},
        PassCase{"OtherNumber", Kind::Trigger, Op::Create, kSqlServer, 5, "other", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Away from Oracle a view replaces the placeholder with nothing, which leaves "GRANT .T". A
// procedure does not handle it and sends it on unchanged.
TEST(SchemaObject, ViewRemovesTheOracleUserElsewhereAndAProcedureKeepsIt) {
    FakeSchemaDatabase db(kSqlServer);
    auto view = Make<CDBObject_View>(db, Statements({{"GRANT %ORACLE_CURRENT_USER%.T", ""}}));
    auto proc = Make<CDBObject_StoredProcedure>(db, Statements({{"P %ORACLE_CURRENT_USER%", ""}}));
    ASSERT_TRUE(view->CreateObjectInDB());
    ASSERT_TRUE(proc->CreateObjectInDB());
    EXPECT_EQ(db.Executed(), (std::vector<std::string>{"GRANT .T", "P %ORACLE_CURRENT_USER%"}));
}

// Oracle can accept a CREATE and still mark the object INVALID. The status is therefore read after
// the create list; here it makes the whole call fail and the drop list run to remove the object.
TEST(SchemaObject, OracleViewTakesTheCurrentUserAndAnInvalidObjectIsDroppedAgain) {
    FakeSchemaDatabase db(kOracle);
    db.fake->Script("CURRENT_USER", ado::FakeResult::Table({"UserId"}, {{"BILLING"}}));
    db.fake->Script("CURRENT_SCHEMA", ado::FakeResult::Table({"SchemaName"}, {{"BILLING"}}));
    db.fake->Script("SELECT OBJECT_NAME FROM ALL_OBJECTS",
                    ado::FakeResult::Table({"OBJECT_NAME"}, {{"X"}}));
    db.fake->Script("SELECT STATUS FROM ALL_OBJECTS",
                    ado::FakeResult::Table({"STATUS"}, {{"INVALID"}}));
    auto view = Make<CDBObject_View>(db, Statements({{"CREATE VIEW %ORACLE_CURRENT_USER%.X", ""}}),
                                     Statements({{"DROP VIEW X", ""}}));
    EXPECT_FALSE(view->CreateObjectInDB());
    EXPECT_EQ(view->LastErrorMessage(),
              "Database object 'X' is not valid. It may have a syntax or other internal error.");
    EXPECT_EQ(db.Executed(), (std::vector<std::string>{"CREATE VIEW BILLING.X", "DROP VIEW X"}));
    bool askedForView = false;
    // Statements() includes the catalog queries, which Executed() leaves out. The query has to ask
    // for the type VIEW, since another kind of object could have the same name.
    for (const std::string& s : db.fake->Statements())
        if (s.find("SELECT STATUS FROM ALL_OBJECTS WHERE UPPER(OBJECT_NAME)='X' AND "
                   "UPPER(OWNER)='BILLING' AND UPPER(OBJECT_TYPE) = 'VIEW'") != std::string::npos)
            askedForView = true;
    EXPECT_TRUE(askedForView);
}

// The status is returned in lower case and must still count as valid. There is no drop list, and
// success means nothing had to be removed.
TEST(SchemaObject, OracleValidObjectIsKept) {
    FakeSchemaDatabase db(kOracle);
    db.fake->Script("SELECT STATUS FROM ALL_OBJECTS",
                    ado::FakeResult::Table({"STATUS"}, {{"valid"}}));
    auto proc = Make<CDBObject_StoredProcedure>(db, Statements({{"CREATE PROCEDURE X", ""}}));
    EXPECT_TRUE(proc->CreateObjectInDB()) << proc->LastErrorMessage();
}

// Upgrade steps.

struct UpgradeCase {
    // Used as the test name, so it may hold only letters and digits.
    const char* name;
    const char* dbms;
    long number;
    long nativeError;
    const char* text;
    bool reportError;
    bool passed;
};

class UpgradeStepTest : public ::testing::TestWithParam<UpgradeCase> {};

// `reportError` applies to S1 alone. S2 cannot fail, so two recorded statements mean that the
// error on S1 was passed over.
TEST_P(UpgradeStepTest, JudgesCreateStatements) {
    const UpgradeCase& c = GetParam();
    FakeSchemaDatabase db(c.dbms);
    db.fake->Script("S1", Fail(c.number, c.text, c.nativeError));
    auto step = Make<CDBObject_DBUpgrade>(
        db, Statements({CDBObjectStatement("S1", "", c.reportError), {"S2", ""}}));
    EXPECT_EQ(step->CreateObjectInDB(), c.passed) << step->LastErrorMessage();
    EXPECT_EQ(db.Executed().size(), c.passed ? 2u : 1u);
}

// The rules differ from those for tables. On SQL Server the native codes 2714, 2705 and 1913 pass,
// while 102 fails. Oracle's 955 and DB2's -601, which pass when a table or index is created, are
// failures here. The no-table error passes on DB2 as well. In the last case an error that would
// otherwise fail passes because the statement is marked as not reporting errors.
INSTANTIATE_TEST_SUITE_P(
    Rules, UpgradeStepTest,
    ::testing::Values(
        UpgradeCase{"SqlServerObjectThere", kSqlServer, E14, 2714, "exists", true, true},
        UpgradeCase{"SqlServerColumnThere", kSqlServer, E14, 2705, "exists", true, true},
        UpgradeCase{"SqlServerIndexThere", kSqlServer, E14, 1913, "exists", true, true},
        UpgradeCase{"SqlServerOtherNative", kSqlServer, E14, 102, "syntax", true, false},
        UpgradeCase{"OracleAlready", kOracle, E14, 955, "name is already used", true, false},
        UpgradeCase{"Db2Already", "DB2/LINUXX8664", E14, -601, "already exists", true, false},
        UpgradeCase{"OracleErrorsOccurred", kOracle, kErrorsOccurred, 1, "w", true, true},
        UpgradeCase{"NoTableAnywhere", "DB2/LINUXX8664", E37, 1, "no table", true, true},
        UpgradeCase{"NotReported", kOracle, E14, 904, "invalid identifier", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The catalog is scripted to hold X, yet the step says it does not exist: it never looks itself up
// there and has no owner.
TEST(UpgradeStep, NeverExistsAndDropRunsWithoutAsking) {
    FakeSchemaDatabase db(kSqlServer);
    Exists(db);
    auto step = Make<CDBObject_DBUpgrade>(db, {}, Statements({{"UNDO", ""}}));
    EXPECT_FALSE(step->ObjectExists());
    EXPECT_EQ(step->ObjectOwner(), "");
    EXPECT_EQ(step->ObjectTypeDescription(), "Database Upgrade");
    bool asked = false;
    // Notes whether the step ever asks if it should stop; neither the create nor the drop below
    // may do so.
    step->OnCancelCheck([&](bool&) { asked = true; });
    // UNDO is the drop list. If the step counted as existing, DropIfExists would run it here, but
    // nothing is sent.
    EXPECT_TRUE(step->CreateObjectInDB(/*DropIfExists=*/true));
    EXPECT_TRUE(db.Executed().empty());
    // Called directly, the drop runs its list although ObjectExists is false. A table in that
    // position would run nothing.
    EXPECT_TRUE(step->DropObjectInDB());
    EXPECT_EQ(db.Executed(), (std::vector<std::string>{"UNDO"}));
    EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace tavo
