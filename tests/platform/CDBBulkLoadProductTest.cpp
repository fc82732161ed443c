// The SQL Server, Oracle and DB2 loaders through the recording provider: the
// SQL they send, their call sequence on their own connection, and their texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BulkLoadDataSources.h"
#include "BulkLoadTestSupport.h"
#include "FakeDatabase.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "platform/CDBBulkLoadADO.h"
#include "platform/CDBBulkLoadDB2.h"
#include "platform/CDBBulkLoadMSSQLServer.h"
#include "platform/CDBBulkLoadOracle.h"
#include "testsupport/Database.h"

namespace tavo {
namespace {

using ado::FakeCall;
using test::DetailRow;
using test::SendRow;

// One product's parameters for the shared tests. The dsn field has to equal the DSN= entry inside
// connectionString: the fake is registered under the former, and the loader is expected to connect
// with the latter. The dbms text is what the fake reports as its product name.
struct Product {
    std::string name;
    std::string dbms;
    std::string dsn;
    std::string connectionString;
    // A factory rather than a loader, because each test needs a fresh one. The common base lets
    // the same test bodies drive the three classes.
    std::function<std::unique_ptr<CDBBulkLoadOwnConnection>()> make;
    std::string insert;   // the INSERT of a two-column load into TAVODetail
    std::string article;  // "a SQL Server", ... as the texts name the product
};

// The order of the entries matters: the product fixtures further down take their connection
// strings by index, 0 for SQL Server, 1 for Oracle and 2 for DB2. A new product belongs at the
// end.
std::vector<Product> Products() {
    return {
        {"SQLServer", "Microsoft SQL Server", "BulkSql",
         "Provider=SQLOLEDB;Server=db1;UID=loader;PWD=secret;DSN=BulkSql;TAVODBObjectPrefix=",
         [] { return std::make_unique<CDBBulkLoadMSSQLServer>(); },
         "INSERT INTO TAVODetail WITH (TABLOCK) (DetailUID,AuditCode) VALUES (?,?)",
         "a SQL Server"},
        {"Oracle", "Oracle", "BulkOra",
         "Provider=ORAOLEDB.ORACLE;Data Source=ORCL;User ID=loader;Password=secret;"
         "TAVOPWD=secret;DSN=BulkOra;TAVODBObjectPrefix=",
         [] { return std::make_unique<CDBBulkLoadOracle>(); },
         "INSERT INTO TAVODetail(DetailUID,AuditCode) VALUES (?,?)", "an Oracle"},
        {"DB2", "DB2/LINUXX8664", "BulkDb2",
         "Provider=IBMDADB2;DSN=BulkDb2;UID=loader;PWD=secret;DSN=BulkDb2;;TAVOPWD=secret;"
         "TAVODBObjectPrefix=",
         [] { return std::make_unique<CDBBulkLoadDB2>(); },
         "INSERT INTO TAVODetail(DetailUID,AuditCode) VALUES (?,?)", "a DB2"},
    };
}

// Runs each test once per product. Tests call Begin, then SendRow with Row(n), then Finish, and
// read what reached the database from the call list of lent.fake.
class ProductLoader : public testing::TestWithParam<Product> {
  protected:
    void SetUp() override {
        // The lent connection and the loader's own one reach the same fake.
        ado::FakeProvider::Register(GetParam().dsn, lent.fake);
        loader = GetParam().make();
    }
    // The loader goes first, so that a rollback sent on its release still happens while the fake
    // is registered and the registry is only emptied afterwards.
    void TearDown() override {
        loader.reset();
        ado::FakeProvider::UnregisterAll();
    }
    // Opens a load and declares its two columns, stopping at the first step that fails so that
    // LastErrorMessage belongs to that step. The width of 8 for AuditCode is the limit that the
    // test of too long a text exceeds.
    bool Begin(long columns = 2) {
        return loader->Initialize(lent.conn, "TAVODetail", columns) &&
               loader->AddColumnDefinition("DetailUID", ado::adInteger, -1) &&
               loader->AddColumnDefinition("AuditCode", ado::adVarChar, 8);
    }
    // Row(2) is the number 2 and the text "a2". The highest number used here, 2500, gives "a2500",
    // 5 characters, which fits the 8 of AuditCode.
    static std::vector<vb::Variant> Row(long n) {
        return {vb::Variant(static_cast<int32_t>(n)), vb::Variant("a" + std::to_string(n))};
    }
    /// The kinds of the calls after the lent connection opened, with array sizes.
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const FakeCall& c : lent.fake->Calls()) {
            switch (c.What) {
                case FakeCall::Connect:
                    out.push_back("Connect");
                    break;
                case FakeCall::AutoCommitOff:
                    out.push_back("Begin");
                    break;
                case FakeCall::Prepare:
                    out.push_back("Prepare " + c.Text);
                    break;
                case FakeCall::ExecuteArray:
                    // Values holds one entry per row of the array, so the number in the text is a
                    // count of rows, not of columns.
                    out.push_back("Array " + std::to_string(c.Values.size()));
                    break;
                case FakeCall::Commit:
                    out.push_back("Commit");
                    break;
                case FakeCall::Rollback:
                    out.push_back("Rollback");
                    break;
                // Other kinds of call are dropped, among them the switch back to automatic commit
                // after a rollback, so the expected lists hold only the steps that matter to a
                // load.
                default:
                    break;
            }
        }
        return out;
    }
    // Returns the first array sent, or null when none was, so callers must test the pointer. It
    // points to a static copy, which stays valid while the call list changes and is overwritten by
    // the next call that finds an array.
    const FakeCall* FirstArray() const {
        static FakeCall found;
        for (const FakeCall& c : lent.fake->Calls())
            if (c.What == FakeCall::ExecuteArray) return &(found = c);
        return nullptr;
    }

    // GetParam can be used in this initializer because the test framework sets the parameter
    // before it builds the fixture. Being declared before loader, this member is also destroyed
    // after it.
    test::FakeDatabase lent{GetParam().dbms, GetParam().connectionString};
    std::unique_ptr<CDBBulkLoadOwnConnection> loader;
};

// Rows are collected and sent 1000 at a time: 2500 rows make two full arrays while rows are still
// being added, and Finish sends the remaining 500 before it commits.
TEST_P(ProductLoader, SendsArraysOf1000InOneTransactionThatFinishCommits) {
    // Forgets what the lent connection did when it opened, so that the one Connect in the sequence
    // is the loader's own.
    lent.fake->ClearCalls();
    ASSERT_TRUE(Begin()) << loader->LastErrorMessage();
    for (long n = 1; n <= 2500; ++n) ASSERT_TRUE(SendRow(*loader, Row(n)));
    ASSERT_TRUE(loader->Finish()) << loader->LastErrorMessage();
    EXPECT_EQ(Sequence(),
              (std::vector<std::string>{"Connect", "Begin", "Prepare " + GetParam().insert,
                                        "Array 1000", "Array 1000", "Array 500", "Commit"}));
    EXPECT_EQ(loader->NumberOfRecordsInserted(), 2500);
    // With the list cleared at the start, the first call is the loader's Connect. Its text must
    // carry the data source and the user name over from the lent connection's string.
    const std::string connect = lent.fake->Calls().front().Text;
    EXPECT_NE(connect.find("DSN=" + GetParam().dsn), std::string::npos) << connect;
    EXPECT_NE(connect.find("loader"), std::string::npos) << connect;
}

// The boundary case: rows 1000 and 2000 each complete an array, so nothing is waiting when Finish
// runs, and it must not send an empty array.
TEST_P(ProductLoader, ExactlyTwoFullArraysLeaveNothingForFinishButTheCommit) {
    ASSERT_TRUE(Begin());
    for (long n = 1; n <= 2000; ++n) ASSERT_TRUE(SendRow(*loader, Row(n)));
    // Cleared after the rows were sent, so the sequence shows only what Finish itself does.
    lent.fake->ClearCalls();
    ASSERT_TRUE(loader->Finish());
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"Commit"}));
}

// A load without rows still has an open transaction, which Finish ends with a commit; no array is
// sent for it.
TEST_P(ProductLoader, FinishWithoutRowsCommitsAnEmptyLoad) {
    ASSERT_TRUE(Begin());
    lent.fake->ClearCalls();
    EXPECT_TRUE(loader->Finish());
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"Commit"}));
    EXPECT_TRUE(loader->Finish());  // a second Finish does nothing
}

// Values are indexed by row, then by column. The first row stops after DetailUID, so its second
// place must be null, and the second row must not slide into that gap.
TEST_P(ProductLoader, AValueNotGivenIsNullAndValuesStayInTheirRows) {
    ASSERT_TRUE(Begin());
    loader->StartNewRow();
    loader->AddRowValue(vb::Variant(int32_t{1}));  // AuditCode not given
    ASSERT_TRUE(loader->CommitRow());
    ASSERT_TRUE(SendRow(*loader, Row(2)));
    ASSERT_TRUE(loader->Finish());
    const FakeCall* array = FirstArray();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->Values.size(), 2u);
    EXPECT_TRUE(array->Values[0][1].IsNull());
    EXPECT_EQ(vb::CLng(array->Values[1][0]), 2);
    EXPECT_EQ(vb::NzStr(array->Values[1][1]), "a2");
}

// The check happens when the value is added, before anything is sent: 10 characters against a
// declared width of 8. The message counts columns from 1 and names the one refused.
TEST_P(ProductLoader, TextLongerThanItsColumnIsRefusedNotCut) {
    ASSERT_TRUE(Begin());
    loader->StartNewRow();
    ASSERT_TRUE(loader->AddRowValue(vb::Variant(int32_t{1})));
    EXPECT_FALSE(loader->AddRowValue(vb::Variant("abcdefghij")));
    EXPECT_EQ(loader->LastErrorMessage(),
              "IDBBulkLoad_AddRowValue: Column #2 (AuditCode): the text has 10 characters; the "
              "column holds 8");
}

TEST_P(ProductLoader, AFailedArrayFailsCommitRowAndFinishRollsTheLoadBack) {
    // The last argument is how many times an answer is used. Two statements containing INSERT INTO
    // succeed with this one, and the next falls through to the failure scripted below.
    lent.fake->Script("INSERT INTO", ado::FakeResult::Affected(0), 2);  // prepare, first array
    lent.fake->Script("INSERT INTO", ado::FakeResult::Failure("duplicate key in TAVODetail"));
    ASSERT_TRUE(Begin());
    bool failed = false;
    // The array completed by row 1000 is accepted and the one completed by row 2000 fails, so the
    // loop ends on its last pass with failed set. A smaller upper limit would never reach the
    // failure.
    for (long n = 1; n <= 2000 && !failed; ++n) failed = !SendRow(*loader, Row(n));
    EXPECT_TRUE(failed);
    EXPECT_NE(loader->LastErrorMessage().find("duplicate key"), std::string::npos)
        << loader->LastErrorMessage();
    lent.fake->ClearCalls();
    // After a failed array Finish must not commit the part that went through. It sends only a
    // rollback and returns false.
    EXPECT_FALSE(loader->Finish());
    EXPECT_FALSE(loader->LastErrorMessage().empty());
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"Rollback"}));
    // The first 1000 rows were accepted by the database but rolled back, so they do not count as
    // inserted.
    EXPECT_EQ(loader->NumberOfRecordsInserted(), 0);
}

// Here the rows go through and only the commit fails. Finish has to report that as a failure and
// pass on the database's own text.
TEST_P(ProductLoader, AFailedCommitGivesTheDatabasesText) {
    lent.fake->Script("COMMIT", ado::FakeResult::Failure("transaction log full"));
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(SendRow(*loader, Row(1)));
    EXPECT_FALSE(loader->Finish());
    EXPECT_NE(loader->LastErrorMessage().find("transaction log full"), std::string::npos)
        << loader->LastErrorMessage();
}

// A result can carry records without being a failure. Such a text must leave LastErrorMessage
// empty, or callers would take the load for failed; it goes to InfoMessages instead.
TEST_P(ProductLoader, InformationFromTheDatabaseIsSuccessAndKept) {
    ado::FakeResult info;
    info.Records.emplace_back(0, "Warning: null value eliminated", "TavoFake (01003)", "01003", 0);
    // Used once, for the prepare, so that the informational result answers the array and its text
    // is collected a single time.
    lent.fake->Script("INSERT INTO", ado::FakeResult::Affected(0), 1);  // prepare
    lent.fake->Script("INSERT INTO", info);
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(SendRow(*loader, Row(1)));
    ASSERT_TRUE(loader->Finish()) << loader->LastErrorMessage();
    EXPECT_EQ(loader->LastErrorMessage(), "");
    EXPECT_EQ(loader->InfoMessages(), (std::vector<std::string>{"Warning: null value eliminated"}));
}

// Replaces the fake registered under the data source name, while the lent connection keeps the
// expected product. The refusal therefore comes from what the loader's own connection reports, not
// from the lent one.
TEST_P(ProductLoader, ADatabaseOfAnotherProductFailsInitializeSoTheCallerFallsBack) {
    auto other = std::make_shared<ado::FakeProvider>("SQLite");
    ado::FakeProvider::Register(GetParam().dsn, other);
    EXPECT_FALSE(loader->Initialize(lent.conn, "TAVODetail", 2));
    EXPECT_EQ(loader->LastErrorMessage(), "The data source '" + GetParam().dsn + "' is not " +
                                              GetParam().article +
                                              " database: its ODBC driver reports 'SQLite'.");
}

// The string names a Data Source but no DSN. That is not enough for any of the three, even for
// Oracle, which needs the Data Source as well.
TEST_P(ProductLoader, AConnectionWithoutDsnFailsInitialize) {
    test::FakeDatabase noDsn(GetParam().dbms, "Provider=X;Data Source=ORCL;UID=a");
    EXPECT_FALSE(loader->Initialize(noDsn.conn, "TAVODetail", 2));
    EXPECT_EQ(loader->LastErrorMessage(),
              "Unable to get connection information from ADO connection");
}

// The required order is Initialize, then the columns, then the rows. Without Initialize there is
// no open connection, and the text says so.
TEST_P(ProductLoader, DeclaringAColumnBeforeInitializeFails) {
    EXPECT_FALSE(loader->AddColumnDefinition("DetailUID", ado::adInteger, -1));
    EXPECT_EQ(loader->LastErrorMessage(),
              "Bulk Insert AddColumnDefinition called when a connection is not open.");
}

// Follows a one-column load through its refusals. The rejected adDate column does not use up the
// declared count, since DetailUID is still accepted after it.
TEST_P(ProductLoader, TheContractsTextsAreTheSame) {
    ASSERT_TRUE(loader->Initialize(lent.conn, "TAVODetail", 1));
    EXPECT_FALSE(loader->AddColumnDefinition("StartDate", ado::adDate, -1));
    EXPECT_EQ(loader->LastErrorMessage(), "IDBBulkLoad_AddColumnDefinition: Unknown data type.");
    ASSERT_TRUE(loader->AddColumnDefinition("DetailUID", ado::adInteger, -1));
    // A column beyond the declared count is reported by the return value alone. The empty text
    // also shows that the earlier message about the data type is gone.
    EXPECT_FALSE(loader->AddColumnDefinition("Extra", ado::adInteger, -1));
    EXPECT_EQ(loader->LastErrorMessage(), "");
    loader->StartNewRow();
    ASSERT_TRUE(loader->AddRowValue(vb::Variant(int32_t{1})));
    // The row already has its one value, so a second is refused; the message numbers it as column
    // 2.
    EXPECT_FALSE(loader->AddRowValue(vb::Variant(int32_t{2})));
    EXPECT_EQ(loader->LastErrorMessage(),
              "IDBBulkLoad_AddRowValue: Column #2 exceeds column count of 1");
}

INSTANTIATE_TEST_SUITE_P(Products, ProductLoader, testing::ValuesIn(Products()),
                         [](const testing::TestParamInfo<Product>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return info.param.name;
                         });

// ---- What sets each product apart ---------------------------------------------

class SqlServerLoader : public testing::Test {
  protected:
    // The loaders are locals of the test bodies, so they are released before TearDown empties the
    // registry.
    void SetUp() override { ado::FakeProvider::Register("BulkSql", lent.fake); }
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
    test::FakeDatabase lent{"Microsoft SQL Server", Products()[0].connectionString};
};

// What is sent for an empty value depends on the column's type: numeric columns get 0, whether the
// value was an empty text or a Variant without a value, while a character column keeps its empty
// string.
TEST_F(SqlServerLoader, EmptyNumbersAreZeroEmptyTextsStayTextAndDatesKeepTheirSeconds) {
    CDBBulkLoadMSSQLServer loader;
    ASSERT_TRUE(loader.Initialize(lent.conn, "TAVODetail", 4));
    ASSERT_TRUE(loader.AddColumnDefinition("ResourceUnits", ado::adDouble, -1));
    ASSERT_TRUE(loader.AddColumnDefinition("AccountCode", ado::adChar, 128));
    ASSERT_TRUE(loader.AddColumnDefinition("Aggregate", ado::adInteger, -1));
    ASSERT_TRUE(loader.AddColumnDefinition("StartDate", ado::adDBTimeStamp, -1));
    ASSERT_TRUE(SendRow(loader, {vb::Variant(""), vb::Variant(""), vb::Variant(),
                                 vb::Variant("2004-02-29 13:05:09")}));
    ASSERT_TRUE(loader.Finish());
    std::vector<ado::Row> sent;
    for (const FakeCall& c : lent.fake->Calls())
        if (c.What == FakeCall::ExecuteArray) sent = c.Values;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(vb::CDbl(sent[0][0]), 0.0);
    EXPECT_TRUE(sent[0][1].IsString());
    EXPECT_EQ(vb::NzStr(sent[0][1]), "");
    EXPECT_EQ(vb::CLng(sent[0][2]), 0);
    // Converting the sent value back to text shows that neither the leap day nor the seconds were
    // lost on the way.
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(sent[0][3])), "2004-02-29 13:05:09");
}

// The refused second Initialize leaves the first load open. AbortLoad by itself sends nothing to
// the database; the transaction is undone only when the loader is destroyed.
TEST_F(SqlServerLoader, ASecondInitializeFailsAndAbortLoadLeavesTheRollbackToRelease) {
    auto loader = std::make_unique<CDBBulkLoadMSSQLServer>();
    ASSERT_TRUE(loader->Initialize(lent.conn, "TAVODetail", 1));
    EXPECT_FALSE(loader->Initialize(lent.conn, "TAVODetail", 1));
    EXPECT_EQ(loader->LastErrorMessage(),
              "Bulk Insert initialize called when a connection is already opened.");
    lent.fake->ClearCalls();
    loader->AbortLoad();
    EXPECT_TRUE(lent.fake->Calls().empty());
    loader.reset();
    ASSERT_EQ(lent.fake->Calls().size(), 2u);  // rollback, automatic commit back on
    EXPECT_EQ(lent.fake->Calls()[0].What, FakeCall::Rollback);
}

// A search with rfind from position 0 matches only at the start, so this tests a prefix. The row
// was sent but never committed, hence the count of 0.
TEST_F(SqlServerLoader, AFailedFinishSaysTheBulkInsertsFailed) {
    lent.fake->Script("COMMIT", ado::FakeResult::Failure("deadlock victim"));
    CDBBulkLoadMSSQLServer loader;
    ASSERT_TRUE(loader.Initialize(lent.conn, "TAVODetail", 1));
    ASSERT_TRUE(loader.AddColumnDefinition("DetailUID", ado::adInteger, -1));
    ASSERT_TRUE(SendRow(loader, {vb::Variant(int32_t{1})}));
    EXPECT_FALSE(loader.Finish());
    EXPECT_EQ(loader.LastErrorMessage().rfind("Bulk Inserts failed; ", 0), 0u)
        << loader.LastErrorMessage();
    EXPECT_EQ(loader.NumberOfRecordsInserted(), 0);
}

TEST_F(SqlServerLoader, AWrongPasswordFailsInitializeWithTheDriversText) {
    lent.fake->FailConnect(ado::Error(ado::DB_E_ERRORSINCOMMAND, "Login failed for user 'loader'.",
                                      "TavoFake (28000)", "28000", 18456));
    CDBBulkLoadMSSQLServer loader;
    EXPECT_FALSE(loader.Initialize(lent.conn, "TAVODetail", 1));
    EXPECT_NE(loader.LastErrorMessage().find("Login failed"), std::string::npos);
    // The connection string contains the password, and the error text must not repeat it.
    EXPECT_EQ(loader.LastErrorMessage().find("secret"), std::string::npos);
    EXPECT_TRUE(loader.Finish());  // nothing open: nothing to do
}

class OracleLoader : public testing::Test {
  protected:
    void SetUp() override { ado::FakeProvider::Register("BulkOra", lent.fake); }
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
    test::FakeDatabase lent{"Oracle", Products()[1].connectionString};
};

// The DSN is there, so that check passes and the missing Data Source is what stops Initialize.
TEST_F(OracleLoader, NeedsTheServerNameOfTheConnection) {
    test::FakeDatabase noServer("Oracle", "Provider=ORAOLEDB.ORACLE;User ID=a;DSN=BulkOra");
    CDBBulkLoadOracle loader;
    EXPECT_FALSE(loader.Initialize(noServer.conn, "TAVODetail", 1));
    EXPECT_EQ(loader.LastErrorMessage(), "Unable to get Oracle server name");
}

// The text must begin with the loader's own words and still contain the driver's, so both are
// checked.
TEST_F(OracleLoader, ADatabaseThatDoesNotOpenSaysSo) {
    lent.fake->FailConnect(ado::Error(ado::DB_E_ERRORSINCOMMAND, "ORA-12154: TNS",
                                      "TavoFake (08001)", "08001", 12154));
    CDBBulkLoadOracle loader;
    EXPECT_FALSE(loader.Initialize(lent.conn, "TAVODetail", 1));
    EXPECT_EQ(loader.LastErrorMessage().rfind("Unable to open database: ", 0), 0u);
    EXPECT_NE(loader.LastErrorMessage().find("ORA-12154"), std::string::npos);
}

// Unlike the SQL Server and DB2 loaders, this one accepts Initialize during an open load: it first
// rolls the old load back, then starts on the new table. AbortLoad also rolls back at once, after
// which Finish has nothing to do and succeeds.
TEST_F(OracleLoader, ASecondInitializeStartsOverAndAbortLoadRollsBack) {
    CDBBulkLoadOracle loader;
    ASSERT_TRUE(loader.Initialize(lent.conn, "TAVODetail", 1));
    lent.fake->ClearCalls();
    ASSERT_TRUE(loader.Initialize(lent.conn, "TAVOSummary", 1));
    EXPECT_EQ(lent.fake->Calls().front().What, FakeCall::Rollback);
    ASSERT_TRUE(loader.AddColumnDefinition("DetailUID", ado::adInteger, -1));
    ASSERT_TRUE(SendRow(loader, {vb::Variant(int32_t{1})}));
    lent.fake->ClearCalls();
    loader.AbortLoad();
    EXPECT_EQ(lent.fake->Calls().front().What, FakeCall::Rollback);
    EXPECT_TRUE(loader.Finish());
}

class DB2Loader : public testing::Test {
  protected:
    void SetUp() override { ado::FakeProvider::Register("BulkDb2", lent.fake); }
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
    test::FakeDatabase lent{"DB2/LINUXX8664", Products()[2].connectionString};
};

// A second Initialize is refused while a load is open, as with SQL Server, but AbortLoad rolls
// back immediately and closes the connection, so the loader can be initialized again.
TEST_F(DB2Loader, CountsTheRowsHandedOverAndAbortLoadRollsBack) {
    CDBBulkLoadDB2 loader;
    ASSERT_TRUE(loader.Initialize(lent.conn, "TAVODetail", 1));
    EXPECT_FALSE(loader.Initialize(lent.conn, "TAVODetail", 1));
    EXPECT_EQ(loader.LastErrorMessage(),
              "Bulk Insert initialize called when a connection is already opened.");
    ASSERT_TRUE(loader.AddColumnDefinition("DetailUID", ado::adInteger, -1));
    for (long n = 1; n <= 1500; ++n) ASSERT_TRUE(SendRow(loader, {vb::Variant(int32_t{1})}));
    // Of the 1500 rows only the full array of 1000 has been sent; the other 500 still wait in the
    // loader. The count rises before any commit.
    EXPECT_EQ(loader.NumberOfRecordsInserted(), 1000);
    lent.fake->ClearCalls();
    loader.AbortLoad();
    EXPECT_EQ(lent.fake->Calls().front().What, FakeCall::Rollback);
    EXPECT_TRUE(loader.Initialize(lent.conn, "TAVODetail", 1));  // closed again
}

// ---- On the library's own databases ---------------------------------------------

/// The product loaders on a real SQLite or PostgreSQL data source: each refuses
/// it in Initialize, and the caller's fallback, the ADO loader, loads the rows.
class ProductLoaderOnOwnDatabase : public testing::TestWithParam<test::DbKind> {};

// Initialize has to fail cleanly on a product it does not serve, because the caller then goes on
// with the same connection and the ADO loader.
TEST_P(ProductLoaderOnOwnDatabase, RefusesTheDataSourceSoTheAdoLoaderTakesOver) {
    const bool sqlite = GetParam() == test::DbKind::SQLite;
    const std::string dsn = sqlite ? test::SqliteDsn() : test::PostgresDsn();
    if (dsn.empty())
        GTEST_SKIP() << "the PostgreSQL test server is not available (source scripts/test-env)";
    auto conn = std::make_shared<ado::Connection>();
    conn->Open("DSN=" + dsn);
    // The process number keeps test processes running at the same time from using the same table.
    const std::string table = "TAVOBulkFallback" + std::to_string(getpid());
    conn->Execute(test::DetailTableSql(table), nullptr, ado::adExecuteNoRecords);

    for (const Product& product : Products()) {
        auto loader = product.make();
        EXPECT_FALSE(loader->Initialize(conn, table, 14)) << product.name;
        // The Oracle loader first needs the server name of an Oracle connection string.
        EXPECT_EQ(loader->LastErrorMessage(), product.name == "Oracle"
                                                  ? std::string("Unable to get Oracle server name")
                                                  : "The data source '" + dsn + "' is not " +
                                                        product.article +
                                                        " database: its ODBC driver reports '" +
                                                        (sqlite ? "SQLite" : "PostgreSQL") + "'.");
    }
    // Runs on the connection that the three loaders were just given, so it also shows that their
    // refusals left it usable.
    CDBBulkLoadADO fallback;
    ASSERT_TRUE(fallback.Initialize(conn, table, 14)) << fallback.LastErrorMessage();
    ASSERT_TRUE(test::DeclareDetailColumns(fallback));
    for (long line = 1; line <= 3; ++line) ASSERT_TRUE(SendRow(fallback, DetailRow(line)));
    EXPECT_TRUE(fallback.Finish()) << fallback.LastErrorMessage();
    EXPECT_EQ(test::CountOf(*conn, "SELECT COUNT(*) FROM " + table), 3);
    conn->Execute("DROP TABLE " + table, nullptr, ado::adExecuteNoRecords);
}

INSTANTIATE_TEST_SUITE_P(Db, ProductLoaderOnOwnDatabase,
                         testing::Values(test::DbKind::SQLite, test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
