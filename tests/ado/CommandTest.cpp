/*
 * Tests parameterised commands against SQLite and PostgreSQL: single execution, arrays of rows,
 * and records bound in place. Each test starts with an empty Usage table, sends rows through a
 * Command and then reads them back with separate SQL, so that the stored values are checked and
 * not just the returned counts. Declare and MakeRow belong together: the parameters of the one are
 * in the order of the values of the other. The failure tests check that an array leaves no rows
 * behind, with and without a transaction around it.
 */
#include <gtest/gtest.h>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "testsupport/Database.h"

namespace tavo::ado {
namespace {

class CommandTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The base class may have skipped the test, and then there is no table to create.
        if (IsSkipped()) return;
        conn->Execute(
            "CREATE TABLE Usage (Id INTEGER PRIMARY KEY, Account VARCHAR(50), Amount DOUBLE "
            "PRECISION, "
            "Rate NUMERIC(12,4), StartDate TIMESTAMP)");
    }

    // Gives the command its text and five parameters without values. The order must match both the
    // column list and MakeRow, since the question marks are filled by position.
    void Declare(Command& cmd) {
        cmd.CommandText(
            "INSERT INTO Usage (Id, Account, Amount, Rate, StartDate) VALUES (?, ?, ?, ?, ?)");
        cmd.AppendParameter("Id", adInteger);
        cmd.AppendParameter("Account", adVarChar, 20);
        cmd.AppendParameter("Amount", adDouble);
        cmd.AppendParameter("Rate", adNumeric);
        cmd.AppendParameter("StartDate", adDBTimeStamp);
    }

    // Builds the row for an id so that the tests can predict its contents. Multiples of 7 are NULL
    // in all but the key; otherwise id 10 gives "acct10", 5.0, 1.25 and a time ending in second
    // 10.
    static Row MakeRow(int id) {
        if (id % 7 == 0) {
            return {vb::Variant(int32_t(id)), vb::Variant::Null(), vb::Variant::Null(),
                    vb::Variant::Null(), vb::Variant::Null()};
        }
        return {vb::Variant(int32_t(id)), vb::Variant("acct" + std::to_string(id)),
                vb::Variant(id * 0.5), vb::Variant(*vb::Decimal::Parse("1.2500")),
                vb::Variant(vb::MakeDate(2026, 2, 3, 4, 5, id % 60))};
    }

    long Count(const std::string& where = "1=1") {
        return vb::CLng(
            conn->Execute("SELECT COUNT(*) AS N FROM Usage WHERE " + where)->Fields("N").Value());
    }
};

TEST_P(CommandTest, BoundParametersTravelAsValues) {
    Command cmd(conn);
    Declare(cmd);
    // If the value were pasted into the SQL text, the quote would end the literal and the rest
    // would run as a statement. Bound as a parameter it must come back character for character.
    const std::string hostile = "O'Brien'); DROP TABLE Usage; --";
    cmd.Parameters()[0].Value(vb::Variant(int32_t{1}));
    cmd.Parameters()[1].Value(vb::Variant(hostile));
    cmd.Parameters()[2].Value(vb::Variant(2.75));
    cmd.Parameters()[3].Value(vb::Variant(*vb::Decimal::Parse("3.1416")));
    cmd.Parameters()[4].Value(vb::Variant(vb::MakeDate(2026, 12, 31, 23, 59, 58)));
    long affected = 0;
    cmd.Execute(&affected, adExecuteNoRecords);
    EXPECT_EQ(affected, 1);

    Command query(conn);
    query.CommandText("SELECT Account, Amount, Rate, StartDate FROM Usage WHERE Account = ?");
    query.AppendParameter("Account", adVarChar, 50, vb::Variant(hostile));
    auto rs = query.Execute();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(vb::CStr(rs->Fields("Account").Value()), hostile);
    EXPECT_EQ(vb::CDbl(rs->Fields("Amount").Value()), 2.75);
    EXPECT_EQ(vb::CDbl(rs->Fields("Rate").Value()), 3.1416);
    EXPECT_EQ(vb::CDate(rs->Fields("StartDate").Value()), vb::MakeDate(2026, 12, 31, 23, 59, 58));
    // Dates are stored in the form the SQL text of the library compares with.
    EXPECT_EQ(Count("StartDate = '2026-12-31 23:59:58'"), 1);
}

// With arrays of 500, the 1234 rows go as 500, 500 and 234, so both full arrays and a partial last
// one are covered.
TEST_P(CommandTest, ParameterArraysInsertEveryRowInBatches) {
    Command cmd(conn);
    Declare(cmd);
    cmd.ArraySize(500);
    std::vector<Row> rows;
    for (int id = 1; id <= 1234; ++id) rows.push_back(MakeRow(id));
    EXPECT_EQ(cmd.ExecuteArray(rows), 1234);
    EXPECT_EQ(Count(), 1234);
    // Integer division gives 176, the number of multiples of 7 up to 1234.
    EXPECT_EQ(Count("Account IS NULL"), 1234 / 7);
    long atSix = 0;
    // Counts the ids whose time ends in second 6 and whose date is not NULL. There are 21 ids from
    // 6 to 1206 in steps of 60; 126, 546 and 966 are multiples of 7, which leaves 18.
    for (int id = 1; id <= 1234; ++id) atSix += id % 60 == 6 && id % 7 != 0;
    EXPECT_EQ(Count("StartDate = '2026-02-03 04:05:06'"), atSix);

    // Id 1002 lies in the third array and is no multiple of 7, so its fields have values: 1002 *
    // 0.5 is 501.
    auto rs = conn->Execute("SELECT Account, Amount, Rate FROM Usage WHERE Id = 1002");
    EXPECT_EQ(vb::CStr(rs->Fields("Account").Value()), "acct1002");
    EXPECT_EQ(vb::CDbl(rs->Fields("Amount").Value()), 501.0);
    EXPECT_EQ(vb::CDbl(rs->Fields("Rate").Value()), 1.25);

    // The prepared statement is reused for the next call.
    rows.clear();
    // The ids start beyond 1234 so that they do not collide with the rows already stored; 1234 and
    // 10 make the 1244 below.
    for (int id = 2001; id <= 2010; ++id) rows.push_back(MakeRow(id));
    EXPECT_EQ(cmd.ExecuteArray(rows), 10);
    EXPECT_EQ(Count(), 1244);
}

// Records bound row-wise where they are: three executions of a two-row
// INSERT, NULLs included, read back as the values they hold.
TEST_P(CommandTest, RecordsAreBoundInPlaceRowsPerExecution) {
    using K = ParameterRecords::Kind;
    ParameterRecords records;
    records.Define({{K::Integer, 0}, {K::Text, 20}, {K::Double, 0}, {K::DateTime, 0}},
                   GetParam() == test::DbKind::SQLite);
    for (int id = 1; id <= 6; ++id) {
        records.AddRow();
        records.SetInteger(0, id);
        // Fields that are not set after AddRow count as NULL, which the query for three NULL
        // columns finds again as one row.
        if (id == 3) continue;  // the other fields NULL
        EXPECT_TRUE(records.SetText(1, "acct'" + std::to_string(id)));
        records.SetDouble(2, id * 0.5);
        records.SetDateTime(3, vb::MakeDate(2026, 2, 3, 4, 5, id));
    }
    // The field was defined with 20 characters, so 21 are refused by the return value and not by
    // an exception.
    EXPECT_FALSE(records.SetText(1, std::string(21, 'x')));  // longer than its field
    Command cmd(conn);
    cmd.CommandText(
        "INSERT INTO Usage (Id, Account, Amount, StartDate) VALUES (?,?,?,?),(?,?,?,?)");
    // One execution inserts two rows, so the four parameters are declared twice, in the order of
    // the record's fields.
    for (int row = 0; row < 2; ++row) {
        cmd.AppendParameter("Id", adInteger);
        cmd.AppendParameter("Account", adVarChar, 20);
        cmd.AppendParameter("Amount", adDouble);
        cmd.AppendParameter("StartDate", adDBTimeStamp);
    }
    // Six records from position 0, two per execution, make the three executions that are returned;
    // the result counts executions, not rows.
    EXPECT_EQ(cmd.ExecuteRecords(records, 0, 6, 2), 3);
    EXPECT_EQ(Count(), 6);
    EXPECT_EQ(Count("Account IS NULL AND Amount IS NULL AND StartDate IS NULL"), 1);
    EXPECT_EQ(Count("StartDate = '2026-02-03 04:05:06'"), 1);
    auto rs = conn->Execute("SELECT Account, Amount FROM Usage WHERE Id = 5");
    EXPECT_EQ(vb::CStr(rs->Fields("Account").Value()), "acct'5");
    EXPECT_EQ(vb::CDbl(rs->Fields("Amount").Value()), 2.5);
    // Rows that are no whole number of executions are refused.
    EXPECT_THROW(cmd.ExecuteRecords(records, 0, 5, 2), ComError);
}

TEST_P(CommandTest, FailingArrayInsideATransactionLeavesNothing) {
    Command cmd(conn);
    Declare(cmd);
    std::vector<Row> rows;
    for (int id = 1; id <= 700; ++id) rows.push_back(MakeRow(id));
    // Rows 1 to 700 are valid on their own, so the repeated id 3 is what makes the call fail.
    rows.push_back(MakeRow(3));  // duplicate key in the second array
    {
        // The transaction is never committed; it ends with this block, and the count after the
        // block must therefore find nothing, not even the rows that preceded the duplicate.
        Transaction tx(*conn);
        try {
            cmd.ExecuteArray(rows);
            FAIL() << "a duplicate key went through";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number, DB_E_ERRORSINCOMMAND);
            EXPECT_TRUE(conn->Errors().HasFailure());
        }
    }
    EXPECT_EQ(Count(), 0);
}

// The same rows without a surrounding transaction: the command itself has to undo what it had
// sent, and must not leave a transaction open on the connection.
TEST_P(CommandTest, FailingArrayOutsideATransactionIsAllOrNothing) {
    Command cmd(conn);
    Declare(cmd);
    std::vector<Row> rows;
    for (int id = 1; id <= 700; ++id) rows.push_back(MakeRow(id));
    rows.push_back(MakeRow(3));
    EXPECT_THROW(cmd.ExecuteArray(rows), ComError);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Count(), 0);
    // Without the duplicate the same command succeeds, so the failure neither spoiled the command
    // nor left ids behind that would collide.
    rows.pop_back();
    EXPECT_EQ(cmd.ExecuteArray(rows), 700);
    EXPECT_EQ(Count(), 700);
}

TEST_P(CommandTest, PreparedStatementIsRemadeAfterTheConnectionReopens) {
    Command cmd(conn);
    Declare(cmd);
    EXPECT_EQ(cmd.ExecuteArray({MakeRow(1)}), 1);
    // Closing the connection ends the statement prepared by the first call, so the second call
    // works only if the command prepares it again.
    conn->Close();
    conn->Open(db->ConnectionString());
    EXPECT_EQ(cmd.ExecuteArray({MakeRow(2)}), 1);
    EXPECT_EQ(Count(), 2);
}

TEST_P(CommandTest, RowOfTheWrongWidthIsRefused) {
    Command cmd(conn);
    Declare(cmd);
    try {
        // One value stands against five parameters. The error number shows that the argument was
        // refused, and the count that no row was stored.
        cmd.ExecuteArray({Row{vb::Variant(int32_t{1})}});
        FAIL() << "a row with one value for five parameters was sent";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number, adErrInvalidArgument);
    }
    EXPECT_EQ(Count(), 0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CommandTest);

}  // namespace
}  // namespace tavo::ado
