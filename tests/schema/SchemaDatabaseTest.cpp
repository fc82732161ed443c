/*
 * Runs the shipped object definitions, and small hand-written statement lists, against a real
 * database. The fixture opens the connection, works out its dialect and gives both to an object
 * factory, which loads definitions by kind; the tests then create, look up and drop the objects.
 * The hand-written lists show which errors a list passes over, which ones stop it, and what is
 * left behind after a failure or a cancellation. An object built without the factory must be given
 * the connection and the configuration before it runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "SchemaTestSupport.h"
#include "ado/Connection.h"
#include "platform/MAdoHelper.h"
#include "schema/CDBObjectFactory.h"
#include "schema/CDBObject_DBUpgrade.h"
#include "schema/CDBObject_Table.h"
#include "ado/Recordset.h"
#include "vb/Variant.h"
#include "testsupport/DBInfoHolder.h"
#include "testsupport/Database.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

// Points into the source tree, so the tests read the definitions themselves and not a copy. The
// build has to define TAVO_SOURCE_DIR.
std::filesystem::path StandardFolder() {
    return std::filesystem::path(TAVO_SOURCE_DIR) / "product/Admin/DBObjects/Standard";
}

class ShippedSchemaTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so without this check the
        // lines below would go on to use the connection.
        if (IsSkipped()) return;
        config = test::DialectOf(conn);
        factory.SetAdoConnectionRef(conn);
        factory.SetConfigSettingsRef(config);
    }

    std::string Id() const { return config->DBInfo()->DBTypeIdentifier(); }

    // Loads every shipped definition of one kind with the statements for the connected product. A
    // failed load is recorded with EXPECT because ASSERT cannot be used in a function that returns
    // a value; the callers' size checks then stop the test.
    std::vector<std::shared_ptr<IDBObject>> LoadShipped(EDBObjectTypes kind) {
        std::vector<std::shared_ptr<IDBObject>> list;
        EXPECT_TRUE(factory.LoadFromXMLPath(Id(), StandardFolder().string(), kind, list))
            << factory.LastErrorMessage();
        return list;
    }

    std::shared_ptr<CDBInfoHolder> config;
    CDBObjectFactory factory;
};

TEST_P(ShippedSchemaTest, EveryObjectIsCreatedFoundAndDropped) {
    auto tables = LoadShipped(EDBObjectTypes_Table);
    auto views = LoadShipped(EDBObjectTypes_View);
    ASSERT_EQ(tables.size(), 51u);
    ASSERT_EQ(views.size(), 1u);
    for (auto& table : tables) {
        EXPECT_FALSE(table->ObjectExists()) << table->ObjectName();
        // A table that cannot be created ends the test here, since the later steps count on all of
        // them.
        ASSERT_TRUE(table->CreateObjectInDB())
            << table->ObjectName() << ": " << table->LastErrorMessage();
        EXPECT_TRUE(table->ObjectExists()) << table->ObjectName();
    }
    ASSERT_TRUE(views[0]->CreateObjectInDB()) << views[0]->LastErrorMessage();
    EXPECT_TRUE(views[0]->ObjectExists());

    // Creating again passes over "already exists".
    ASSERT_EQ(tables[0]->ObjectName(), "TAVOAuditClient");
    EXPECT_TRUE(tables[0]->CreateObjectInDB()) << tables[0]->LastErrorMessage();
    ASSERT_TRUE(views[0]->CreateObjectInDB(/*DropIfExists=*/true)) << views[0]->LastErrorMessage();

    // The tables are dropped while the view still exists, so each drop has to succeed with the
    // view in place.
    for (auto& table : tables) {
        ASSERT_TRUE(table->DropObjectInDB())
            << table->ObjectName() << ": " << table->LastErrorMessage();
        EXPECT_FALSE(table->ObjectExists()) << table->ObjectName();
    }
    ASSERT_TRUE(views[0]->DropObjectInDB()) << views[0]->LastErrorMessage();
    EXPECT_FALSE(views[0]->ObjectExists());
}

TEST_P(ShippedSchemaTest, UpgradeStepRunsOverColumnsThatAreThere) {
    auto tables = LoadShipped(EDBObjectTypes_Table);
    auto steps = LoadShipped(EDBObjectTypes_DBUpgrade);
    // The step that adds the archive columns.
    steps.erase(std::remove_if(steps.begin(), steps.end(),
                               [](const auto& s) { return s->ObjectVersion() != "004.100"; }),
                steps.end());
    ASSERT_EQ(steps.size(), 1u);
    // This step touches one table only, so the other 50 are left out.
    for (auto& table : tables) {
        if (table->ObjectName() == "TAVOLoadTracking") {
            ASSERT_TRUE(table->CreateObjectInDB()) << table->LastErrorMessage();
        }
    }
    std::vector<long> progress;
    // The progress callback is set on the concrete class; the interface pointer from the factory
    // has to be cast first.
    auto* step = dynamic_cast<CDBObject_DBUpgrade*>(steps[0].get());
    ASSERT_NE(step, nullptr);
    step->OnStatementProgress([&](long n, const std::string&) { progress.push_back(n); });
    EXPECT_TRUE(step->CreateObjectInDB()) << step->LastErrorMessage();
    // Statements are numbered from 1, and both were reached, so columns that are already there did
    // not stop the step.
    EXPECT_EQ(progress, (std::vector<long>{1, 2}));
    EXPECT_NO_THROW(conn->Execute("SELECT DateArchived, ArchiveLocation FROM TAVOLoadTracking"));
}

// Reuses one step object for three lists; each Initialize replaces the list before it.
TEST_P(ShippedSchemaTest, UpgradeStepFailsOnAReportedErrorAndCanBeCancelled) {
    CDBObject_DBUpgrade step;
    step.SetAdoConnectionRef(conn);
    step.SetConfigSettingsRef(config);
    step.Initialize("Step", "", "009.000",
                    {{"CREATE TABLE StepOne (A INTEGER)", ""},
                     {"CREATE TABLE StepOne (A INTEGER)", ""},
                     {"CREATE TABLE StepTwo (A INTEGER)", ""}},
                    {}, {});
    // "already exists" is passed over, so the step goes on to its third statement.
    ASSERT_TRUE(step.CreateObjectInDB()) << step.LastErrorMessage();
    EXPECT_NO_THROW(conn->Execute("SELECT A FROM StepTwo"));

    step.Initialize("Step", "", "009.000",
                    {{"INSERT INTO NoSuchColumnTable (A) VALUES (1) garbage", ""},
                     {"CREATE TABLE StepThree (A INTEGER)", ""}},
                    {}, {});
    EXPECT_FALSE(step.CreateObjectInDB());
    EXPECT_NE(step.LastErrorMessage(), "");
    // The list stops at the first error that is not passed over, so its second statement never
    // ran.
    EXPECT_THROW(conn->Execute("SELECT A FROM StepThree"), vb::RuntimeError);

    // Counting 200 million generated rows keeps the statement busy long enough for the cancel
    // check to be called while it runs.
    step.Initialize(
        "Step", "", "009.000",
        {{"SELECT COUNT(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
          "FROM c WHERE x < 200000000) SELECT x FROM c) AS t",
          ""},
         {"CREATE TABLE StepFour (A INTEGER)", ""}},
        {}, {});
    int checks = 0;
    step.OnCancelCheck([&](bool& cancel) {
        ++checks;
        cancel = true;
    });
    EXPECT_FALSE(step.CreateObjectInDB());
    EXPECT_EQ(step.LastErrorMessage(), "Cancelled by user");
    // The first yes is final: the callback is not asked again.
    EXPECT_EQ(checks, 1);
    EXPECT_THROW(conn->Execute("SELECT A FROM StepFour"), vb::RuntimeError);
}

TEST_P(ShippedSchemaTest, AStepThatCannotBeUndoneSaysSoAndKeepsNothingOnceClosed) {
    // While a statement of the connection still runs, no level of the step's
    // transaction can be rolled back: the step stops trying and says so.
    CDBObject_DBUpgrade step;
    step.SetAdoConnectionRef(conn);
    step.SetConfigSettingsRef(config);
    step.Initialize("Step", "", "009.000",
                    {{"CREATE TABLE StepKept (A INTEGER)", ""},
                     {"CREATE TABLE StepAfter (A INTEGER)", ""}},
                    {}, {});
    // The callback for statement n comes before that statement runs. At n = 2 it starts a long
    // asynchronous query on the same connection, so the second statement and the rollback both
    // find the connection busy. By then StepKept has been created inside the open transaction.
    step.OnStatementProgress([&](long n, const std::string&) {
        if (n == 2)
            conn->Execute("SELECT COUNT(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                          "SELECT x + 1 FROM c WHERE x < 2000000000) SELECT x FROM c) AS t",
                          nullptr, ado::adAsyncExecute);
    });
    EXPECT_FALSE(step.CreateObjectInDB());
    const std::string text = step.LastErrorMessage();
    EXPECT_NE(text.find("Operation is not allowed when the object is executing."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nThe upgrade step could not be undone: "), std::string::npos) << text;
    EXPECT_NE(text.find("Close the program before you run the upgrade again"), std::string::npos)
        << text;
    // The statement may not have reached the driver when first cancelled.
    do {
        conn->Cancel();
    } while (!conn->WaitForCompletion(50));
    // Closing the connection ends the transaction that could not be rolled back. The new
    // connection must therefore not find StepKept.
    conn->Close();
    conn->Open(db->ConnectionString());
    EXPECT_THROW(conn->Execute("SELECT A FROM StepKept"), vb::RuntimeError);
}

TEST_P(ShippedSchemaTest, ObjectsThatAreThereArePassedOverAndADuplicateKeyFails) {
    // Table, column, index and view made twice: each second one is passed over.
    CDBObject_Table again;
    again.SetAdoConnectionRef(conn);
    again.SetConfigSettingsRef(config);
    // Four of the nine statements repeat the one before them. The closing insert needs column B,
    // so it succeeds only if the first ALTER took effect and the list ran to its end.
    again.Initialize("Again", "", "009.000",
                     {{"CREATE TABLE Again (A INTEGER PRIMARY KEY)", ""},
                      {"CREATE TABLE Again (A INTEGER PRIMARY KEY)", ""},
                      {"ALTER TABLE Again ADD B INTEGER", ""},
                      {"ALTER TABLE Again ADD B INTEGER", ""},
                      {"CREATE INDEX AgainB ON Again (B)", ""},
                      {"CREATE INDEX AgainB ON Again (B)", ""},
                      {"CREATE VIEW AgainView AS SELECT A FROM Again", ""},
                      {"CREATE VIEW AgainView AS SELECT A FROM Again", ""},
                      {"INSERT INTO Again (A, B) VALUES (1, 1)", ""}},
                     {}, {});
    ASSERT_TRUE(again.CreateObjectInDB()) << again.LastErrorMessage();
    // Errors that were passed over must not linger in the message after a success.
    EXPECT_EQ(again.LastErrorMessage(), "");

    // A duplicate key (whose PostgreSQL text says "Key (a)=(1) already
    // exists." on its second line) fails the list and stops it.
    CDBObject_Table duplicate;
    duplicate.SetAdoConnectionRef(conn);
    duplicate.SetConfigSettingsRef(config);
    duplicate.Initialize("Dup", "", "009.000",
                         {{"CREATE TABLE Dup (A INTEGER PRIMARY KEY)", ""},
                          {"INSERT INTO Dup (A) VALUES (1)", ""},
                          {"INSERT INTO Dup (A) VALUES (1)", ""},
                          {"INSERT INTO Dup (A) VALUES (2)", ""}},
                         {}, {});
    EXPECT_FALSE(duplicate.CreateObjectInDB());
    EXPECT_NE(duplicate.LastErrorMessage(), "");
    // PostgreSQL words a duplicate key with the same phrase as an existing object, so the phrase
    // alone cannot decide whether an error is passed over.
    if (GetParam() == test::DbKind::PostgreSQL) {
        EXPECT_NE(duplicate.LastErrorMessage().find("already exists"), std::string::npos)
            << duplicate.LastErrorMessage();
    }
    auto rows = conn->Execute("SELECT COUNT(*) FROM Dup");
    // One row means that the insert of 1 before the failure was kept and the insert of 2 after it
    // never ran. CStr makes the comparison independent of the numeric type the provider returns.
    EXPECT_EQ(vb::CStr(rows->Fields().Item(0L).Value()), "1");

    // The upgrade step judges its create statements the same way.
    CDBObject_DBUpgrade step;
    step.SetAdoConnectionRef(conn);
    step.SetConfigSettingsRef(config);
    // Key 1 is already in the table from the list above, so the first insert fails and the row
    // with key 3 must not appear; the count stays at 1.
    step.Initialize("Step", "", "009.000",
                    {{"INSERT INTO Dup (A) VALUES (1)", ""},
                     {"INSERT INTO Dup (A) VALUES (3)", ""}},
                    {}, {});
    EXPECT_FALSE(step.CreateObjectInDB());
    rows = conn->Execute("SELECT COUNT(*) FROM Dup");
    EXPECT_EQ(vb::CStr(rows->Fields().Item(0L).Value()), "1");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ShippedSchemaTest);

}  // namespace
}  // namespace tavo
