/*
 * Runs CDBBulkLoadADO against real databases and against a fake provider that records its calls. A
 * load goes through Initialize with a column count, one AddColumnDefinition per column, then rows
 * given value by value and committed, and Finish for the last, unfilled batch. The BulkLoadADO
 * tests look at what a table holds afterwards, on SQLite and PostgreSQL alike. The tests on the
 * fake compare the statements, the batch sizes and the error texts, which differ with the database
 * name the fake is given.
 */
#include "platform/CDBBulkLoadADO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BulkLoadTestSupport.h"
#include "FakeDatabase.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "ado/Recordset.h"
#include "testsupport/Database.h"

namespace tavo {
namespace {

using test::CountOf;
using test::DetailRow;
using test::SendRow;

// One column to declare. Size is the longest text an adVarChar column takes; the integer and
// timestamp columns here pass -1.
struct Column {
    const char* Name;
    ado::DataTypeEnum Type;
    long Size;
};

/// Initialises `loader` for `table` and declares `columns`; false at the first refusal.
bool Declare(CDBBulkLoadADO& loader, test::FakeDatabase& db, const std::string& table,
             const std::vector<Column>& columns) {
    // The count must match the declarations that follow, since reaching it makes the loader check
    // the columns in the database. With a smaller count the surplus column is refused; with a
    // larger one that check is not reached.
    if (!loader.Initialize(db.conn, table, static_cast<long>(columns.size()))) return false;
    for (const Column& c : columns)
        if (!loader.AddColumnDefinition(c.Name, c.Type, c.Size)) return false;
    return true;
}

class BulkLoadADO : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the code here would still go on to create the table.
        if (IsSkipped()) return;
        conn->Execute(test::DetailTableSql("TAVODetail"), nullptr, ado::adExecuteNoRecords);
    }
    // Counts on the loader's own connection, so rows of a transaction still open are included. The
    // tests rely on this to see each batch as soon as it is sent.
    long Rows() { return CountOf(*conn, "SELECT COUNT(*) FROM TAVODetail"); }
    bool Begin(CDBBulkLoadADO& loader) {
        return loader.Initialize(conn, "TAVODetail", 14) && test::DeclareDetailColumns(loader);
    }
};

// With batches of 500 this sends 1234 rows: 500 at row 500, 500 at row 1000, and 234 at Finish.
// With batches of 4000 it sends 8234 rows in the same pattern.
TEST_P(BulkLoadADO, SendsWholeBatchesAndTheRestAtFinish) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Begin(loader)) << loader.LastErrorMessage();
    // 500 rows a batch on SQLite, 4000 in the array insert of PostgreSQL.
    const long batch = static_cast<long>(loader.BatchRows());
    EXPECT_EQ(batch, GetParam() == test::DbKind::PostgreSQL ? 4000 : 500);
    for (long line = 1; line <= 2 * batch + 234; ++line) {
        ASSERT_TRUE(SendRow(loader, DetailRow(line))) << loader.LastErrorMessage();
        // The two checks around the batch's end show that a batch goes out with the commit of its
        // own last row, not with the first row of the next batch.
        if (line == batch - 1) {
            EXPECT_EQ(Rows(), 0);
        }
        if (line == batch) {
            EXPECT_EQ(Rows(), batch);
        }
    }
    EXPECT_EQ(Rows(), 2 * batch);
    ASSERT_TRUE(loader.Finish()) << loader.LastErrorMessage();
    EXPECT_EQ(Rows(), 2 * batch + 234);
    EXPECT_EQ(loader.NumberOfRecordsInserted(), 2 * batch + 234);
}

TEST_P(BulkLoadADO, StoresEachValueWithItsTypeInItsOwnRow) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Begin(loader)) << loader.LastErrorMessage();
    ASSERT_TRUE(SendRow(loader, DetailRow(1)));
    // Row 2 gives only its first five values: the rest are NULL there and the
    // next row's values stay in row 3.
    loader.StartNewRow();
    // The values fill columns 1 to 5, up to Aggregate. StartDate is the sixth column and so the
    // first that row 2 leaves NULL; RateCode and ResourceUnits, the eleventh and twelfth, follow
    // it.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(loader.AddRowValue(DetailRow(2)[i]));
    ASSERT_TRUE(loader.CommitRow());
    ASSERT_TRUE(SendRow(loader, DetailRow(3)));
    ASSERT_TRUE(loader.Finish()) << loader.LastErrorMessage();

    auto rs = conn->Execute(
        "SELECT DetailLine, AccountCode, StartDate, ResourceUnits, RateCode "
        "FROM TAVODetail ORDER BY DetailLine");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(vb::CLng(rs->Fields("DetailLine").Value()), 1);
    // Only the first five characters are compared, here and for RateCode, so whatever follows them
    // in the stored value does not matter.
    EXPECT_EQ(vb::NzStr(rs->Fields("AccountCode").Value()).substr(0, 5), "ACCT1");
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(rs->Fields("StartDate").Value())), "2004-02-29 13:05:09");
    EXPECT_DOUBLE_EQ(vb::CDbl(rs->Fields("ResourceUnits").Value()), 0.25);
    rs->MoveNext();
    EXPECT_EQ(vb::CLng(rs->Fields("DetailLine").Value()), 2);
    EXPECT_TRUE(rs->Fields("StartDate").Value().IsNull());
    EXPECT_TRUE(rs->Fields("ResourceUnits").Value().IsNull());
    EXPECT_TRUE(rs->Fields("RateCode").Value().IsNull());
    rs->MoveNext();
    EXPECT_EQ(vb::CLng(rs->Fields("DetailLine").Value()), 3);
    EXPECT_DOUBLE_EQ(vb::CDbl(rs->Fields("ResourceUnits").Value()), 0.75);
    EXPECT_EQ(vb::NzStr(rs->Fields("RateCode").Value()).substr(0, 5), "RATE3");
}

// The loader must not commit by itself. With batches of 500, the 700 rows are sent partly during
// the load and partly by Finish; with batches of 4000 Finish sends them all. In both cases the
// rollback has to remove every row.
TEST_P(BulkLoadADO, RowsBelongToTheCallersTransaction) {
    CDBBulkLoadADO loader;
    conn->BeginTrans();
    ASSERT_TRUE(Begin(loader)) << loader.LastErrorMessage();
    for (long line = 1; line <= 700; ++line) ASSERT_TRUE(SendRow(loader, DetailRow(line)));
    ASSERT_TRUE(loader.Finish()) << loader.LastErrorMessage();
    EXPECT_EQ(Rows(), 700);
    conn->RollbackTrans();
    EXPECT_EQ(Rows(), 0);
}

// One whole batch is already in the table when the load is aborted and stays there; the 120 rows
// still held by the loader are dropped. Taking back the sent batch too is up to the caller's
// transaction.
TEST_P(BulkLoadADO, AbortLoadDropsTheUnfinishedBatchOnly) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Begin(loader));
    const long batch = static_cast<long>(loader.BatchRows());
    for (long line = 1; line <= batch + 120; ++line) ASSERT_TRUE(SendRow(loader, DetailRow(line)));
    loader.AbortLoad();
    EXPECT_EQ(Rows(), batch);
    EXPECT_TRUE(loader.Finish());  // nothing left to send
    EXPECT_EQ(Rows(), batch);
}

// Thirty rows are fewer than a batch on either database, so all of them are still in the loader
// when the block ends. Its destructor must drop them and not send them as Finish would.
TEST_P(BulkLoadADO, ReleasingWithoutFinishSendsNothingMore) {
    {
        CDBBulkLoadADO loader;
        ASSERT_TRUE(Begin(loader));
        for (long line = 1; line <= 30; ++line) ASSERT_TRUE(SendRow(loader, DetailRow(line)));
    }
    EXPECT_EQ(Rows(), 0);
}

TEST_P(BulkLoadADO, TextLongerThanItsColumnIsRefused) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Begin(loader));
    auto values = DetailRow(1);
    // Index 10 is the eleventh column, as the error text counts columns from 1. The nine
    // characters are refused when the value is added, before a statement carries them to the
    // database.
    values[10] = vb::Variant("RATECODE9");  // RateCode holds 8
    loader.StartNewRow();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(loader.AddRowValue(values[i]));
    EXPECT_FALSE(loader.AddRowValue(values[10]));
    EXPECT_EQ(loader.LastErrorMessage(),
              "IDBBulkLoad_AddRowValue: Column #11 (RateCode): the text has 9 characters; the "
              "column holds 8");
}

TEST_P(BulkLoadADO, AFailedBatchReportsTheDatabasesReason) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Begin(loader));
    ASSERT_TRUE(SendRow(loader, DetailRow(1)));
    loader.StartNewRow();  // DetailUID and DetailLine stay NULL: NOT NULL refuses the row
    loader.AddRowValue(vb::Variant(int32_t{7}));
    // Committing succeeds although the row breaks NOT NULL: the loader only stores it, and the
    // database first sees it when Finish sends the batch. A caller therefore has to check Finish
    // as well as each row.
    ASSERT_TRUE(loader.CommitRow());
    EXPECT_FALSE(loader.Finish());
    EXPECT_NE(loader.LastErrorMessage().find("Err#"), std::string::npos)
        << loader.LastErrorMessage();
}

// A refused batch inside the caller's transaction takes back its own rows
// only: the batches sent before stay, the transaction goes on (psqlODBC's
// statement-level rollback sets a savepoint around each execution), and the
// caller's commit or rollback decides about all of them.
TEST_P(BulkLoadADO, ARefusedBatchLeavesTheCallersTransactionUsable) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        // The commit pass comes first and leaves its rows in the table, so the second pass must
        // begin by clearing them. The DELETE stands before BeginTrans, which keeps the rollback at
        // the end of the pass from bringing them back.
        conn->Execute("DELETE FROM TAVODetail", nullptr, ado::adExecuteNoRecords);
        conn->BeginTrans();
        CDBBulkLoadADO loader;
        ASSERT_TRUE(Begin(loader));
        const long batch = static_cast<long>(loader.BatchRows());
        for (long line = 1; line <= batch; ++line) ASSERT_TRUE(SendRow(loader, DetailRow(line)));
        ASSERT_EQ(Rows(), batch);
        // Ten good rows share the last batch with the bad one. The count staying at one batch
        // afterwards shows that all eleven are taken back together and not the bad row alone.
        for (long line = batch + 1; line <= batch + 10; ++line)
            ASSERT_TRUE(SendRow(loader, DetailRow(line)));
        loader.StartNewRow();  // DetailUID and DetailLine NULL: NOT NULL refuses the batch
        loader.AddRowValue(vb::Variant(int32_t{7}));
        ASSERT_TRUE(loader.CommitRow());
        EXPECT_FALSE(loader.Finish());
        EXPECT_NE(loader.LastErrorMessage().find("Err#"), std::string::npos);
        // The transaction still takes statements and a second load.
        EXPECT_EQ(Rows(), batch);
        // A second loader on the same connection and in the same open transaction. Its three rows
        // join the first loader's batch, and the commit or rollback below covers both loads.
        CDBBulkLoadADO again;
        ASSERT_TRUE(Begin(again));
        for (long line = 1; line <= 3; ++line) ASSERT_TRUE(SendRow(again, DetailRow(line)));
        ASSERT_TRUE(again.Finish()) << again.LastErrorMessage();
        EXPECT_EQ(Rows(), batch + 3);
        if (commit) {
            conn->CommitTrans();
            EXPECT_EQ(Rows(), batch + 3);
        } else {
            conn->RollbackTrans();
            EXPECT_EQ(Rows(), 0);
        }
    }
}

// Values that need care in an array literal or a parameter read back as sent.
TEST_P(BulkLoadADO, TextsNumbersAndDatesOfEveryShapeReadBackAsSent) {
    struct Case {
        std::string audit;
        double units;
        vb::Date start;
    };
    // Each text tries a character with a meaning in array literals: quote, backslash, brace,
    // comma, or outer spaces. The word NULL would become an SQL NULL if it lost its quotes. The
    // last text is UTF-8 with characters of two and three bytes. The dates include NoDate and noon
    // on 1899-12-30, the day OLE dates count from.
    const std::vector<Case> cases = {
        {"plain", 0.25, vb::MakeDate(2004, 2, 29, 13, 5, 9)},
        {"quote \" and backslash \\ end\\", -1.0 / 3.0, vb::MakeDate(2099, 12, 31, 23, 59, 59)},
        {"{braces}, commas, 'apostrophes'", 1e300, vb::MakeDate(1980, 1, 1, 0, 0, 1)},
        {"NULL", -0.000001, vb::Date::NoDate()},
        {"", 123456789.123456, vb::MakeDate(2026, 7, 4, 0, 0, 0)},
        {"  spaces around  ", 5e-324, vb::MakeDate(1899, 12, 30, 12, 0, 0)},
        {"caf\xc3\xa9 \xe2\x82\xac", 0.0, vb::MakeDate(2000, 1, 1, 0, 0, 0)},
    };
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Begin(loader));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The line number follows the order of the cases, so that ORDER BY DetailLine below
        // returns the rows in step with the second loop over them.
        auto row = DetailRow(static_cast<long>(i + 1));
        row[8] = vb::Variant(cases[i].audit);
        row[11] = vb::Variant(cases[i].units);
        row[5] = vb::Variant(cases[i].start);
        ASSERT_TRUE(SendRow(loader, row)) << loader.LastErrorMessage();
    }
    ASSERT_TRUE(loader.Finish()) << loader.LastErrorMessage();
    auto rs = conn->Execute(
        "SELECT AuditCode, ResourceUnits, StartDate FROM TAVODetail ORDER BY DetailLine");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audit);
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(vb::NzStr(rs->Fields("AuditCode").Value()), c.audit);
        const double units = vb::CDbl(rs->Fields("ResourceUnits").Value());
        if (GetParam() == test::DbKind::PostgreSQL) {
            EXPECT_EQ(units, c.units);  // the array literal carries every digit
        } else {
            // The SQLite driver reads a double back through 15 digits of text.
            EXPECT_NEAR(units, c.units, std::fabs(c.units) * 1e-14);
        }
        EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(rs->Fields("StartDate").Value())),
                  vb::ToIsoDateTime(c.start));
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->Eof());
}

/// Detail row `line` as typed values; its texts are appended to `texts`, which
/// must not grow past its capacity while the values are used.
std::vector<TBulkValue> TypedDetailRow(long line, std::vector<std::string>& texts) {
    std::vector<TBulkValue> typed;
    // The vector may already hold texts of earlier calls. Starting at its present size makes the
    // second loop pick up this row's texts and not the first ones in the vector.
    std::size_t next = texts.size();  // the texts of this row follow the earlier ones
    for (const vb::Variant& v : DetailRow(line)) {
        const auto& raw = v.Raw();
        if (const auto* i = std::get_if<int32_t>(&raw)) {
            typed.push_back(TBulkValue::Integer(*i));
        } else if (const auto* d = std::get_if<double>(&raw)) {
            typed.push_back(TBulkValue::Double(*d));
        } else if (const auto* t = std::get_if<vb::Date>(&raw)) {
            typed.push_back(TBulkValue::Date(*t));
        } else {
            texts.push_back(vb::NzStr(v));
            // Null only keeps the place of a text. Appending a later text of this row can move the
            // strings already in the vector, so the real value is made after the last one is in.
            typed.push_back(TBulkValue::Null());
        }
    }
    // Places and texts were added in the same order, so each Null met here takes the next text.
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (typed[i].kind == TBulkValue::Kind::Null) typed[i] = TBulkValue::Text(texts[next++]);
    return typed;
}

// Typed values are stored exactly as the same values given as Variants; a
// value of another type is converted as a Variant would be; a row begun and
// not committed leaves nothing.
TEST_P(BulkLoadADO, TypedValuesAreStoredAsTheirVariantsAre) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Begin(loader));
    std::vector<std::string> texts;
    texts.reserve(64);
    // Each line is loaded twice, first as Variants and then as typed values. If both ways store
    // the same, the six rows form three identical pairs, which the DISTINCT query below counts as
    // 3.
    for (long line = 1; line <= 3; ++line) {
        ASSERT_TRUE(SendRow(loader, DetailRow(line)));
        loader.StartNewRow();
        for (const TBulkValue& v : TypedDetailRow(line, texts))
            ASSERT_TRUE(loader.AddTypedValue(v)) << loader.LastErrorMessage();
        ASSERT_TRUE(loader.CommitRow());
    }
    // Text for an integer column and a whole number for the double column convert.
    loader.StartNewRow();
    for (const TBulkValue& v : TypedDetailRow(4, texts)) ASSERT_TRUE(loader.AddTypedValue(v));
    loader.StartNewRow();  // the row above is dropped
    auto row = TypedDetailRow(4, texts);
    // Index 2 is DetailLine and index 11 is ResourceUnits. The last query checks both conversions
    // at once: it finds the row by line number 4 and reads 1 from the double column.
    row[2] = TBulkValue::Text("4");
    row[11] = TBulkValue::Integer(1);
    for (const TBulkValue& v : row)
        ASSERT_TRUE(loader.AddTypedValue(v)) << loader.LastErrorMessage();
    ASSERT_TRUE(loader.CommitRow());
    ASSERT_TRUE(loader.Finish()) << loader.LastErrorMessage();

    const std::string columns =
        "LoadTrackingUID, DetailUID, DetailLine, AccountCode, Aggregate, StartDate, EndDate, "
        "ShiftCode, AuditCode, SourceSystem, RateCode, ResourceUnits, AccountingStartDate, "
        "AccountingEndDate";
    // All 14 columns are in the DISTINCT list, so one value stored differently in any of them
    // would split a pair and raise the count above 3. The plain count, 3 * 2 + 1 = 7, shows that
    // the dropped row was not stored.
    EXPECT_EQ(CountOf(*conn, "SELECT COUNT(*) FROM (SELECT DISTINCT " + columns +
                                 " FROM TAVODetail WHERE DetailLine <= 3) t"),
              3);
    EXPECT_EQ(CountOf(*conn, "SELECT COUNT(*) FROM TAVODetail"), 7);
    EXPECT_EQ(CountOf(*conn, "SELECT ResourceUnits FROM TAVODetail WHERE DetailLine = 4"), 1);
}

TEST_P(BulkLoadADO, TypedValuesAreCheckedAsVariantsAre) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Begin(loader));
    std::vector<std::string> texts;
    auto row = TypedDetailRow(1, texts);
    loader.StartNewRow();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(loader.AddTypedValue(row[i]));
    EXPECT_FALSE(loader.AddTypedValue(TBulkValue::Text("RATECODE9")));  // RateCode holds 8
    EXPECT_EQ(loader.LastErrorMessage(),
              "IDBBulkLoad_AddRowValue: Column #11 (RateCode): the text has 9 characters; the "
              "column holds 8");
    // After a refused value the row is begun again, which sets the position back to column 1. The
    // text "seven" therefore meets LoadTrackingUID, an integer column, and not the column that
    // refused before.
    loader.StartNewRow();
    EXPECT_FALSE(loader.AddTypedValue(TBulkValue::Text("seven")));
    // A result of 0 from rfind with position 0 means that the message starts with this text. The
    // conversion error's own wording after it is left open.
    EXPECT_EQ(loader.LastErrorMessage().rfind(
                  "IDBBulkLoad_AddRowValue: Column #1 (LoadTrackingUID): ", 0),
              0u);
    loader.StartNewRow();
    for (const TBulkValue& v : row) ASSERT_TRUE(loader.AddTypedValue(v));
    EXPECT_FALSE(loader.AddTypedValue(TBulkValue::Integer(1)));
    EXPECT_EQ(loader.LastErrorMessage(),
              "IDBBulkLoad_AddRowValue: Column #15 exceeds column count of 14");
}

TEST_P(BulkLoadADO, AMissingColumnFailsTheLastDeclarationWithTheDatabasesText) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(conn, "TAVODetail", 2));
    ASSERT_TRUE(loader.AddColumnDefinition("DetailUID", ado::adInteger, -1));
    // The loader asks for all columns in one SELECT, sent when the announced count is reached. An
    // unknown name is thus reported by the last declaration, here the second of two.
    EXPECT_FALSE(loader.AddColumnDefinition("NoSuchColumn", ado::adInteger, -1));
    EXPECT_NE(loader.LastErrorMessage().find("Err#"), std::string::npos);
}

TEST_P(BulkLoadADO, ASummaryWideTableLoadsToo) {
    // 31 columns, as the summary table has: more values per batch than one
    // statement may take on PostgreSQL.
    std::string columns;
    for (int c = 1; c <= 31; ++c) columns += (c > 1 ? ", C" : "C") + std::to_string(c) + " INTEGER";
    conn->Execute("CREATE TABLE TAVOWide (" + columns + ")", nullptr, ado::adExecuteNoRecords);
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(conn, "TAVOWide", 31));
    for (int c = 1; c <= 31; ++c)
        ASSERT_TRUE(loader.AddColumnDefinition("C" + std::to_string(c), ado::adInteger, -1))
            << loader.LastErrorMessage();
    for (int32_t r = 1; r <= 1200; ++r) {
        loader.StartNewRow();
        // Since c stays below 100, r * 100 + c is different for every cell. Row 1200 holds 120001
        // in C1 and 120031 in C31, so the last query finds the final row by its first column and
        // checks its last one.
        for (int32_t c = 1; c <= 31; ++c) loader.AddRowValue(vb::Variant(r * 100 + c));
        ASSERT_TRUE(loader.CommitRow()) << loader.LastErrorMessage();
    }
    ASSERT_TRUE(loader.Finish()) << loader.LastErrorMessage();
    EXPECT_EQ(CountOf(*conn, "SELECT COUNT(*) FROM TAVOWide"), 1200);
    EXPECT_EQ(CountOf(*conn, "SELECT C31 FROM TAVOWide WHERE C1 = 120001"), 120031);
}

// Gives the TEST_P cases above their databases; GoogleTest runs a parameterised test only for the
// values it is instantiated with.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(BulkLoadADO);

// ---- The contract's texts, checked where the database does not matter -------

class BulkLoadADOContract : public testing::Test {
  protected:
    // The loader picks its SQL by this name. A name other than the SQLite, PostgreSQL and DB2 ones
    // used further down gets plain single-row INSERTs, executed with an array of up to 500 rows.
    // GoogleTest builds a new fixture for each test, so recorded calls do not carry over.
    test::FakeDatabase db{"Generic Database"};
};

TEST_F(BulkLoadADOContract, RefusesAValuePastTheColumnCount) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(db.conn, "TAVODetail", 14));
    ASSERT_TRUE(test::DeclareDetailColumns(loader));
    loader.StartNewRow();
    for (const auto& v : DetailRow(1)) ASSERT_TRUE(loader.AddRowValue(v));
    EXPECT_FALSE(loader.AddRowValue(vb::Variant(int32_t{1})));
    EXPECT_EQ(loader.LastErrorMessage(),
              "IDBBulkLoad_AddRowValue: Column #15 exceeds column count of 14");
}

TEST_F(BulkLoadADOContract, AColumnPastTheCountIsFalseWithoutText) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(db.conn, "TAVODetail", 14));
    ASSERT_TRUE(test::DeclareDetailColumns(loader));
    // This refusal leaves the error text empty, unlike the others in this class, so a caller has
    // to go by the return value and not by the message.
    EXPECT_FALSE(loader.AddColumnDefinition("Extra", ado::adInteger, -1));
    EXPECT_EQ(loader.LastErrorMessage(), "");
}

TEST_F(BulkLoadADOContract, RefusesTypesOutsideTheFive) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(db.conn, "TAVODetail", 3));
    // A date column has to be declared as adDBTimeStamp; adDate is refused at once, although two
    // of the three announced columns are still to come.
    EXPECT_FALSE(loader.AddColumnDefinition("StartDate", ado::adDate, -1));
    EXPECT_EQ(loader.LastErrorMessage(), "IDBBulkLoad_AddColumnDefinition: Unknown data type.");
}

TEST_F(BulkLoadADOContract, FinishWithoutRowsSendsNothing) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(db.conn, "TAVODetail", 14));
    ASSERT_TRUE(test::DeclareDetailColumns(loader));
    // Declaring the columns has already sent a SELECT. Clearing the record leaves only what Finish
    // itself does, which must be nothing.
    db.fake->ClearCalls();
    EXPECT_TRUE(loader.Finish());
    EXPECT_TRUE(db.fake->Calls().empty());
}

TEST_F(BulkLoadADOContract, SendsBatchesOf500RowsEach) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(db.conn, "TAVODetail", 14));
    ASSERT_TRUE(test::DeclareDetailColumns(loader));
    for (long line = 1; line <= 1234; ++line) ASSERT_TRUE(SendRow(loader, DetailRow(line)));
    ASSERT_TRUE(loader.Finish());
    std::vector<std::size_t> arrays;
    for (const auto& call : db.fake->Calls())
        if (call.What == ado::FakeCall::ExecuteArray) arrays.push_back(call.Values.size());
    // Each number is the count of rows bound in one execution: 500 + 500 + 234 = 1234.
    EXPECT_EQ(arrays, (std::vector<std::size_t>{500, 500, 234}));
    // WHERE 1=0 matches no row, so this SELECT asks about the columns without reading data from
    // the table.
    EXPECT_EQ(db.Statements().front(),
              "SELECT LoadTrackingUID,DetailUID,DetailLine,AccountCode,Aggregate,StartDate,"
              "EndDate,ShiftCode,AuditCode,SourceSystem,RateCode,ResourceUnits,"
              "AccountingStartDate,AccountingEndDate FROM TAVODetail WHERE 1=0");
}

TEST(BulkLoadADOOnSQLite, SendsEachBatchAsInsertsOf100RowsEach) {
    test::FakeDatabase db("SQLite");
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Declare(loader, db, "TAVODetail",
                        {{"DetailUID", ado::adInteger, -1}, {"AuditCode", ado::adVarChar, 255}}));
    for (long n = 1; n <= 1234; ++n)
        ASSERT_TRUE(SendRow(loader, {vb::Variant(static_cast<int32_t>(n)), vb::Variant("x")}));
    ASSERT_TRUE(loader.Finish());
    // Per call: the statements' count and the values of each.
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    long first = 1;
    for (const auto& call : db.fake->Calls()) {
        if (call.What != ado::FakeCall::ExecuteArray) continue;
        calls.emplace_back(call.Values.size(), call.Values[0].size());
        for (const auto& values : call.Values) {
            EXPECT_EQ(vb::CLng(values[0]), first);  // every row in its place
            // A statement holds two values per row, so 200 values move the expected DetailUID on
            // by 100. The check above then compares the first row of each statement with the
            // number it should have.
            first += static_cast<long>(values.size() / 2);
        }
    }
    // With two columns, 100 rows make 200 values. A batch of 500 is five such statements in one
    // call. The remaining 234 rows become two statements of 100 in one call, and a shorter one of
    // 34 rows, 68 values, in another.
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, std::size_t>>{
                         {5, 200}, {5, 200}, {2, 200}, {1, 68}}));
    auto markers = [](int rows) {
        std::string v = "(?,?)";
        for (int i = 1; i < rows; ++i) v += ",(?,?)";
        return v;
    };
    // The INSERTs behind a WITH clause: the SQLite driver keeps such a
    // statement compiled between executions.
    EXPECT_EQ(db.Statements(),
              (std::vector<std::string>{
                  "PRAGMA temp_store", "SELECT DetailUID,AuditCode FROM TAVODetail WHERE 1=0",
                  "WITH tavo_kept AS (SELECT 1) INSERT INTO TAVODetail (DetailUID,AuditCode) "
                  "VALUES " +
                      markers(100),
                  "WITH tavo_kept AS (SELECT 1) INSERT INTO TAVODetail (DetailUID,AuditCode) "
                  "VALUES " +
                      markers(34)}));
    EXPECT_EQ(loader.NumberOfRecordsInserted(), 1234);
}

// The load keeps SQLite's temporary files (its statement journals) in
// memory while it runs, inside the caller's transaction too, and sets the
// connection back as it was when it ends in any way.
TEST(BulkLoadADOOnSQLite, KeepsTemporaryFilesInMemoryWhileLoading) {
    test::TestDatabase db(test::DbKind::SQLite);
    if (!db.Available()) GTEST_SKIP() << db.SkipReason();
    auto conn = db.Open();
    conn->Execute(test::DetailTableSql("TAVODetail"), nullptr, ado::adExecuteNoRecords);
    auto tempStore = [&] { return CountOf(*conn, "PRAGMA temp_store"); };
    // SQLite reports this setting as 0 for default, 1 for file and 2 for memory. Choosing FILE
    // makes the earlier state differ from both the default and the loader's own setting, so a
    // reset to the default would not pass for a restore.
    conn->Execute("PRAGMA temp_store=FILE", nullptr, ado::adExecuteNoRecords);
    // The three ways a load can end. The last does nothing, which leaves the clean-up to the
    // loader's destructor at the end of the block.
    const std::vector<std::pair<const char*, std::function<void(CDBBulkLoadADO&)>>> endings = {
        {"Finish", [](CDBBulkLoadADO& l) { EXPECT_TRUE(l.Finish()) << l.LastErrorMessage(); }},
        {"AbortLoad", [](CDBBulkLoadADO& l) { l.AbortLoad(); }},
        {"released", [](CDBBulkLoadADO&) {}}};
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        conn->BeginTrans();
        {
            CDBBulkLoadADO loader;
            ASSERT_TRUE(loader.Initialize(conn, "TAVODetail", 14) &&
                        test::DeclareDetailColumns(loader))
                << loader.LastErrorMessage();
            EXPECT_EQ(tempStore(), 2);  // MEMORY
            for (long line = 1; line <= 250; ++line) ASSERT_TRUE(SendRow(loader, DetailRow(line)));
            end(loader);
        }
        EXPECT_EQ(tempStore(), 1);  // FILE, as before the load
        // Takes back the rows of the Finish pass; the other two passes stay below a batch of 500
        // and send none. The table is empty again each time, so the count at the end of the test
        // is 1.
        conn->RollbackTrans();
    }
    // A connection that keeps them in memory already keeps doing so.
    conn->Execute("PRAGMA temp_store=MEMORY", nullptr, ado::adExecuteNoRecords);
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(conn, "TAVODetail", 14) && test::DeclareDetailColumns(loader));
    ASSERT_TRUE(SendRow(loader, DetailRow(1)));
    ASSERT_TRUE(loader.Finish());
    // The loader is still alive here, so this is the state that Finish itself leaves behind.
    EXPECT_EQ(tempStore(), 2);
    EXPECT_EQ(CountOf(*conn, "SELECT COUNT(*) FROM TAVODetail"), 1);
}

TEST(BulkLoadADOOnPostgreSQL, SendsEachBatchAsOneArrayInsertOfArrayLiterals) {
    test::FakeDatabase db("PostgreSQL");
    CDBBulkLoadADO loader;
    ASSERT_TRUE(Declare(loader, db, "tavo.TAVODetail",
                        {{"DetailUID", ado::adInteger, -1},
                         {"AuditCode", ado::adVarChar, 255},
                         {"StartDate", ado::adDBTimeStamp, -1}}));
    const vb::Date start = vb::MakeDate(2004, 2, 29, 13, 5, 9);
    for (long n = 1; n <= 4002; ++n) {
        // The very last row has no text. It must appear as NULL in the array: the unnest calls
        // pair values by position, so each array needs an entry for every row.
        const vb::Variant audit = n == 4002 ? vb::Variant::Null() : vb::Variant("a\"b");
        ASSERT_TRUE(
            SendRow(loader, {vb::Variant(static_cast<int32_t>(n)), audit, vb::Variant(start)}));
    }
    ASSERT_TRUE(loader.Finish());
    // One array parameter per column, whatever the number of rows, so the same INSERT text serves
    // the batch of 4000 and the rest of 2.
    EXPECT_EQ(db.Statements(),
              (std::vector<std::string>{
                  "SELECT DetailUID,AuditCode,StartDate FROM tavo.TAVODetail WHERE 1=0",
                  "INSERT INTO tavo.TAVODetail (DetailUID,AuditCode,StartDate) SELECT "
                  "unnest(?::int4[]),unnest(?::text[]),unnest(?::timestamp[])"}));
    std::vector<std::vector<std::string>> calls;
    for (const auto& call : db.fake->Calls()) {
        if (call.What != ado::FakeCall::ExecuteArray) continue;
        ASSERT_EQ(call.Values.size(), 1u);  // one execution a batch
        std::vector<std::string> texts;
        for (const vb::Variant& v : call.Values[0]) texts.push_back(vb::NzStr(v));
        calls.push_back(texts);
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0][0].substr(0, 10), "{1,2,3,4,5");
    EXPECT_EQ(calls[0][0].substr(calls[0][0].size() - 11), ",3999,4000}");
    EXPECT_EQ(calls[1],
              (std::vector<std::string>{"{4001,4002}", "{\"a\\\"b\",NULL}",
                                        "{\"2004-02-29 13:05:09\",\"2004-02-29 13:05:09\"}"}));
    EXPECT_EQ(loader.NumberOfRecordsInserted(), 4002);
}

TEST_F(BulkLoadADOContract, AValueThatDoesNotConvertIsRefusedWithItsColumn) {
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(db.conn, "TAVODetail", 14));
    ASSERT_TRUE(test::DeclareDetailColumns(loader));
    loader.StartNewRow();
    // The conversion is tried when the value is added, so the caller learns which column refused
    // it and no statement is sent for the row.
    EXPECT_FALSE(loader.AddRowValue(vb::Variant("seven")));
    EXPECT_EQ(loader.LastErrorMessage().rfind(
                  "IDBBulkLoad_AddRowValue: Column #1 (LoadTrackingUID): ", 0),
              0u)
        << loader.LastErrorMessage();
}

TEST_F(BulkLoadADOContract, InformationFromTheDatabaseIsSuccessAndStaysInTheConnectionsErrors) {
    ado::FakeResult info;
    info.Records.emplace_back(0, "String data, right truncated", "TavoFake (01004)", "01004", 0);
    // The first answer is used up by the prepare, so that the one with the warning is left for the
    // execution. SQLSTATE class 01 means a warning, and the loader must not take it for a failure.
    db.fake->Script("INSERT INTO", ado::FakeResult::Affected(0), 1);  // prepare
    db.fake->Script("INSERT INTO", info);
    db.conn->BeginTrans();  // as the loads run
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(db.conn, "TAVODetail", 14));
    ASSERT_TRUE(test::DeclareDetailColumns(loader));
    ASSERT_TRUE(SendRow(loader, DetailRow(1)));
    EXPECT_TRUE(loader.Finish()) << loader.LastErrorMessage();
    // Finish returns true, so the connection's Errors collection is where a caller finds the
    // warning afterwards.
    ASSERT_EQ(db.conn->Errors().Count(), 1);
    EXPECT_EQ(db.conn->Errors().Item(0).Description(), "String data, right truncated");
}

TEST_F(BulkLoadADOContract, RefusesANameThatIsNotATableName) {
    CDBBulkLoadADO loader;
    // A table name cannot be bound as a parameter and goes into the SQL as text, hence the check
    // of its form. A schema and a dot in front are accepted, and the same loader can be
    // initialised again after a refusal.
    EXPECT_FALSE(loader.Initialize(db.conn, "TAVODetail; DROP TABLE X", 14));
    EXPECT_EQ(loader.LastErrorMessage(),
              "IDBBulkLoad_Initialize: 'TAVODetail; DROP TABLE X' is not a table name.");
    EXPECT_TRUE(loader.Initialize(db.conn, "tavo.TAVODetail", 14));
}

TEST_F(BulkLoadADOContract, AClosedConnectionFailsInitializeWithAReason) {
    CDBBulkLoadADO loader;
    // A connection object that was never opened. The loader reports this as an ordinary failure
    // with a text of its own.
    auto closed = std::make_shared<ado::Connection>();
    EXPECT_FALSE(loader.Initialize(closed, "TAVODetail", 14));
    EXPECT_EQ(loader.LastErrorMessage(), "IDBBulkLoad_Initialize: The ADO connection is not open.");
}

TEST(BulkLoadADOOnDB2, LocksTheTableAndWritesUpperCaseSql) {
    test::FakeDatabase db("DB2/LINUXX8664");
    CDBBulkLoadADO loader;
    ASSERT_TRUE(loader.Initialize(db.conn, "tavo.TAVODetail", 2)) << loader.LastErrorMessage();
    ASSERT_TRUE(loader.AddColumnDefinition("DetailUID", ado::adInteger, -1));
    ASSERT_TRUE(loader.AddColumnDefinition("AuditCode", ado::adVarChar, 255));
    ASSERT_TRUE(SendRow(loader, {vb::Variant(int32_t{1}), vb::Variant("x")}));
    ASSERT_TRUE(loader.Finish());
    // Initialize sends the lock before any column is declared and keeps the table name as given,
    // while the SELECT and INSERT are in upper case. DB2 folds unquoted names to upper case, so
    // all three mean the same table.
    EXPECT_EQ(db.Statements(),
              (std::vector<std::string>{
                  "LOCK TABLE tavo.TAVODetail IN EXCLUSIVE MODE",
                  "SELECT DETAILUID,AUDITCODE FROM TAVO.TAVODETAIL WHERE 1=0",
                  "INSERT INTO TAVO.TAVODETAIL (DETAILUID,AUDITCODE) VALUES (?,?)"}));
}

TEST(BulkLoadADOOnDB2, ATableThatCannotBeLockedFailsInitialize) {
    test::FakeDatabase db("DB2/LINUXX8664");
    // Scripted before Initialize because the lock is sent from there. The load has to stop at this
    // point, with the database's text passed on to the caller.
    db.fake->Script("LOCK TABLE", ado::FakeResult::Failure("SQL0911N deadlock or timeout"));
    CDBBulkLoadADO loader;
    EXPECT_FALSE(loader.Initialize(db.conn, "TAVODetail", 14));
    EXPECT_NE(loader.LastErrorMessage().find("SQL0911N"), std::string::npos)
        << loader.LastErrorMessage();
}

}  // namespace
}  // namespace tavo
