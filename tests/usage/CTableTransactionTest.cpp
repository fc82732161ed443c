/*
 * Drives CTableTransaction through add, read, update, delete and list on a database, then checks
 * the exact SQL of one listing against a scripted provider. Within a test of the first suite,
 * calls build on each other: `tx` keeps the row it last read in its public fields, and the result
 * of the last call in RecordsProcessed and LastErrorMessage. Add and update answer with the text
 * "True" or "False", the other calls with a bool. Stored values are mostly checked with SQL on the
 * shared connection, so a mistake in the class's own reading cannot hide one in its writing.
 */
#include "TransactionFixture.h"

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "usage/CTableTransaction.h"
#include "testsupport/Database.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

TEST_P(Transactions, AddGetUpdateDeleteKeepQuotesInEveryText) {
    // The arguments are account, type, shift, rate, amount, two frequencies, from and to, the two
    // processing dates, user and note. Five of them hold a quote, so a text put into a statement
    // without doubling its quotes would break it.
    ASSERT_EQ(tx.AddTransaction("O'Brien", "M", "'", "R'1", "1.25", "", "", "2026-01-02",
                                "2026-01-20", "2026-01-01", "2026-12-31", "o'k", "it's\r\ntwo"),
              "True")
        << tx.LastErrorMessage();
    EXPECT_EQ(tx.RecordsProcessed(), 1);
    const std::string key = OnlyKey();
    EXPECT_EQ(key.size(), 32u);
    ASSERT_TRUE(tx.GetTransaction(key)) << tx.LastErrorMessage();
    // CHAR columns can come back filled up with blanks, so the codes are trimmed before comparing.
    // Note is a VARCHAR and is compared untouched, line break included.
    EXPECT_EQ(vb::Trim(tx.AccountCode), "O'Brien");
    EXPECT_EQ(vb::Trim(tx.ShiftCode), "'");
    EXPECT_EQ(vb::Trim(tx.RateCode), "R'1");
    EXPECT_EQ(vb::Trim(tx.UserId), "o'k");
    EXPECT_EQ(tx.Note, "it's\r\ntwo");
    EXPECT_EQ(tx.Frequency1, "0") << "a blank frequency is 0";
    // The fields hold dates as text in the form vb::CStr gives, so the expected text is made the
    // same way instead of being spelled out.
    EXPECT_EQ(tx.FromDate, vb::CStr(vb::Variant(vb::MakeDate(2026, 1, 2, 0, 0, 0))));
    EXPECT_EQ(tx.DateTimeSent, "");
    EXPECT_EQ(tx.DateTimeModified, vb::CStr(vb::Variant(vb::MakeDate(2026, 1, 15, 10, 30, 0))));

    CTableTransaction::Changes change;
    change.Note = "new 'note'";
    change.ResourceAmount = "7";
    change.FromDate = "2026-01-05";  // the stored type "M" lets the date change alone
    // Moving the clock makes the update's stamp differ from the add's 15 January. The deletion
    // further down is stamped from the same reading.
    host.clock->SetNow(vb::MakeDate(2026, 2, 1, 8, 0, 0));
    ASSERT_EQ(tx.UpdateTransaction(key, change), "True") << tx.LastErrorMessage();
    EXPECT_EQ(Column(key, "Note"), "new 'note'");
    EXPECT_EQ(Column(key, "ResourceAmount"), "7");
    EXPECT_EQ(Column(key, "FromDate"), "2026-01-05");
    EXPECT_EQ(Column(key, "ToDate"), "2026-01-20");
    EXPECT_EQ(Column(key, "DateTimeModified"), "2026-02-01");
    EXPECT_EQ(Column(key, "AccountCode"), "O'Brien") << "a column not given is kept";

    EXPECT_EQ(Accounts("M"), "O'Brien ");
    // Deleting only fills DateTimeDeleted. The row stays in the table, so it can still be read by
    // its key while listings leave it out.
    ASSERT_TRUE(tx.DeleteTransaction(key)) << tx.LastErrorMessage();
    EXPECT_EQ(Column(key, "DateTimeDeleted"), "2026-02-01");
    EXPECT_EQ(Accounts("M"), "") << "deleted rows are not listed";
    ASSERT_TRUE(tx.GetTransaction(key)) << "deleted rows are still read";
    // The clock stands at 08:00, yet midnight is expected: a deletion stores the day alone,
    // whereas DateTimeModified kept its 10:30 above.
    EXPECT_EQ(tx.DateTimeDeleted, vb::CStr(vb::Variant(vb::MakeDate(2026, 2, 1, 0, 0, 0))));

    // An unknown key is no failure for a delete, which succeeds with 0 records, but it is one for
    // a read.
    EXPECT_TRUE(tx.DeleteTransaction("NOSUCHKEY"));
    EXPECT_EQ(tx.RecordsProcessed(), 0);
    EXPECT_FALSE(tx.GetTransaction("NOSUCHKEY"));
    EXPECT_EQ(tx.LastErrorMessage(), "No records found.");
}

TEST_P(Transactions, GetTransactionReadsNullsAsEmptyText) {
    ASSERT_EQ(Add("A1", "M"), "True");
    const std::string first = OnlyKey();
    ASSERT_TRUE(tx.GetTransaction(first));
    // The first read must leave a date in `tx`; otherwise the later check that the second read
    // clears it would prove nothing.
    ASSERT_NE(tx.FromDate, "");
    ASSERT_EQ(Add("A2", "R"), "True") << tx.LastErrorMessage();
    // Two rows exist now, so OnlyKey could return either one; the type picks out the second.
    auto rs = conn->Execute("SELECT TransactionUID FROM TAVOTransaction WHERE TransactionType='R'");
    const std::string second = vb::Trim(vb::CStr(rs->Fields(0L).Value()));
    // Written past the class and without a WHERE, so both rows get nulls in these columns.
    conn->Execute("UPDATE TAVOTransaction SET ShiftCode = NULL, Note = NULL");
    ASSERT_TRUE(tx.GetTransaction(second)) << tx.LastErrorMessage();
    EXPECT_EQ(tx.FromDate, "") << "the previous row's date is not kept";
    EXPECT_EQ(tx.ToDate, "");
    EXPECT_EQ(tx.ShiftCode, "");
    EXPECT_EQ(tx.Note, "");
    EXPECT_EQ(Column(second, "FromDate"), "NULL") << "recurring rows store no From/To dates";
}

TEST_P(Transactions, ChecksComeInOrderAndWriteNothing) {
    struct Case {
        std::string account, type, amount, freq1, from, user, text;
    };
    // Each case spoils one field and leaves the others acceptable, so the message can come from
    // that check alone. The type is case-sensitive ("m" is refused), "1.5" is a number but not a
    // whole one, and type "R" gets by with a blank From Date.
    const Case cases[] = {
        {" ", "M", "1", "", "2026-01-01", "U", "Account Code cannot be blank."},
        {"A", "M", " ", "", "2026-01-01", "U", "Resource amount cannot be blank."},
        {"A", "M", "x1", "", "2026-01-01", "U", "Resource amount must be numeric."},
        {"A", "", "1", "", "2026-01-01", "U", "Transaction type cannot be blank."},
        {"A", "m", "1", "", "2026-01-01", "U",
         "Transaction type must be (M)iscellaneous, (R)ecurring or (C)redit."},
        {"A", "C", "1", "", "someday", "U", "From Date must be in a valid date format."},
        {"A", "R", "1", "two", "", "U", "Frequency 1 must be a whole number."},
        {"A", "R", "1", "1.5", "", "U", "Frequency 1 must be a whole number."},
        {"A", "R", "1", "2", "", " ", "User ID cannot be blank."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tx.AddTransaction(c.account, c.type, "", "CPU", c.amount, c.freq1, "", c.from,
                                    "2026-01-31", "2026-01-01", "2026-12-31", c.user, ""),
                  "False");
        EXPECT_EQ(tx.LastErrorMessage(), c.text);
    }
    // A blank first processing date has no message of its own. It surfaces as runtime error 13,
    // the type mismatch of VB, so only the number is looked for.
    EXPECT_EQ(tx.AddTransaction("A", "M", "", "CPU", "1", "", "", "2026-01-01", "2026-01-31", "",
                                "2026-12-31", "U", ""),
              "False");
    EXPECT_NE(tx.LastErrorMessage().find("Err#13"), std::string::npos) << tx.LastErrorMessage();
    // Ten adds were refused by now, nine from the table and one after it, and none may have left a
    // row.
    auto rs = conn->Execute("SELECT COUNT(*) FROM TAVOTransaction");
    EXPECT_EQ(vb::CLng(rs->Fields(0L).Value()), 0);

    CTableTransaction::Changes change;
    change.Frequency2 = "abc";
    ASSERT_EQ(Add("A", "M"), "True");
    EXPECT_EQ(tx.UpdateTransaction(OnlyKey(), change), "False");
    EXPECT_EQ(tx.LastErrorMessage(), "Frequency 2 must be a whole number.");
    EXPECT_EQ(tx.UpdateTransaction(" ", {}), "False");
    EXPECT_EQ(tx.LastErrorMessage(), "Transaction UID cannot be blank.");

    // The blank processing dates would fail as well, so this message shows that the connection is
    // checked before the fields. With a connection set, a listing goes on to ask for the settings.
    CTableTransaction bare;
    EXPECT_EQ(bare.AddTransaction("A", "M", "", "CPU", "1", "", "", "", "", "", "", "U", ""),
              "False");
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    bare.SetAdoConnectionRef(conn);
    std::shared_ptr<ado::Recordset> none;
    EXPECT_FALSE(bare.GetTransactions(none, "M"));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
}

TEST_P(Transactions, RecurringDatesFollowTheTypeOfTheRow) {
    ASSERT_EQ(Add("R1", "R"), "True");
    const std::string key = OnlyKey();
    CTableTransaction::Changes change;
    // The stored type "R" decides what is taken: the From Date is dropped without an error, while
    // the two processing dates are written.
    change.FromDate = "2026-03-01";
    change.DateTimeStartProcessing = "2026-02-01";
    change.DateTimeStopProcessing = "2026-06-30";
    ASSERT_EQ(tx.UpdateTransaction(key, change), "True") << tx.LastErrorMessage();
    EXPECT_EQ(Column(key, "FromDate"), "NULL");
    EXPECT_EQ(Column(key, "DateTimeStartProcessing"), "2026-02-01");
    EXPECT_EQ(Column(key, "DateTimeStopProcessing"), "2026-06-30");
}

TEST_P(Transactions, ListFiltersByDatesAccountRangeAndCondition) {
    ASSERT_EQ(Add("A", "M", "x", "2026-01-01", "2026-01-31"), "True");
    ASSERT_EQ(Add("B", "M", "y", "2026-01-10", "2026-02-10"), "True");
    ASSERT_EQ(Add("C", "C", "z", "2026-01-10", "2026-01-20"), "True");
    ASSERT_EQ(Add("D", "M", "O'Neil", "2026-01-05", "2026-01-06"), "True");
    // Accounts sorts by code descending, so D comes first; C is missing because its type is "C".
    EXPECT_EQ(Accounts("M"), "D B A ");
    EXPECT_EQ(Accounts("C"), "C ");
    // A row must lie wholly inside the range. A matches both bounds and stays, while B starts on
    // 10 January but ends on 10 February and drops out.
    EXPECT_EQ(Accounts("M", "", "2026-01-01", "2026-01-31"), "D A ");
    EXPECT_EQ(Accounts("M", "", "", "", "B", "D"), "D B ") << "a code equal to a bound is inside";
    // D matches by its note. A matches because its amount of 2.5 is above 2 and its code is in the
    // list; B fails both sides of the OR.
    EXPECT_EQ(Accounts("M", "Note = 'O''Neil' OR (ResourceAmount > 2 AND accountcode IN ('A'))"),
              "D A ");
    EXPECT_EQ(Accounts("M", "Note LIKE '%y%' AND NOT FromDate IS NULL"), "B ");
    // Add stores 3 as the first frequency, so this also shows that the upper bound of BETWEEN is
    // included.
    EXPECT_EQ(Accounts("M", "Frequency1 BETWEEN 1 AND 3 AND DateTimeSent IS NULL"), "D B A ");
    EXPECT_EQ(tx.RecordsProcessed(), 3);
    EXPECT_EQ(tx.TransactionCollection(), nullptr) << "listing fills no collection";
    EXPECT_EQ(Accounts("X"), "refused: Transaction type must be M, R or C.");
    EXPECT_EQ(Accounts("M", "", "soon"), "refused: From Date is not a valid date format.");
}

TEST_P(Transactions, ConditionsBeyondTheTableAreRefused) {
    ASSERT_EQ(Add("A", "M"), "True");
    // The first six entries reach past plain comparisons on the table's columns: a second
    // statement, comments, a subquery, a function and an unknown column. The last four are
    // incomplete: an open quote, a dangling OR, an open parenthesis and a column without a
    // comparison.
    const char* refused[] = {
        "1=1; DROP TABLE TAVOTransaction",
        "AccountCode = 'A' -- comment",
        "AccountCode IN (SELECT UserID FROM TAVOUser)",
        "UPPER(AccountCode) = 'A'",
        "Password = 'x'",
        "AccountCode = 'A' /* x */",
        "AccountCode = 'A",
        "AccountCode = 'A' OR",
        "(AccountCode = 'A'",
        "AccountCode",
    };
    for (const char* where : refused) {
        const std::string result = Accounts("M", where);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the reason after the prefix differs by entry.
        EXPECT_EQ(result.rfind("refused: The additional condition is refused: ", 0), 0u)
            << where << " -> " << result;
    }
    std::shared_ptr<ado::Recordset> rs;
    EXPECT_FALSE(tx.GetTransactions(rs, "M", "", "", "", "AccountCode; DELETE FROM x"));
    EXPECT_FALSE(tx.GetTransactions(rs, "M", "", "", "", "1"));
    EXPECT_FALSE(tx.GetTransactions(rs, "M", "", "", "", "Secret ASC"));
    EXPECT_EQ(tx.LastErrorMessage().rfind("The sort order is refused: ", 0), 0u);
    // The counterpart to the refusals: several columns, in any letter case and each with a
    // direction, are accepted.
    ASSERT_TRUE(tx.GetTransactions(rs, "M", "", "", "", "ratecode asc, AccountCode DESC"))
        << tx.LastErrorMessage();
    // The table still exists and holds its one row, so no refused text reached the database.
    auto count = conn->Execute("SELECT COUNT(*) FROM TAVOTransaction");
    EXPECT_EQ(vb::CLng(count->Fields(0L).Value()), 1);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(Transactions);

// ---- Account-code bounds on the products that do not run here -----------------

struct PaddingCase {
    // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    // The product name the fake provider is built with. It may hold blanks or a slash, as
    // "DB2/LINUXX8664" does, and so could not serve as the test's name.
    const char* dbmsName;
};

class TransactionBounds : public testing::TestWithParam<PaddingCase> {
  protected:
    // Providers are registered through a static call and would outlast the test, so the next
    // product would meet the fake of the previous one.
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
};

TEST_P(TransactionBounds, ProductsComparingWithBlankPaddingGetBoundsOf132Characters) {
    host::ScopedScriptedHost host;
    auto fake = std::make_shared<ado::FakeProvider>(GetParam().dbmsName);
    // Must come before Open, which names the same "TxFake" in its connection string.
    ado::FakeProvider::Register("TxFake", fake);
    // The scripted text is only the beginning of the statement expected below. The answer is a
    // table without rows, which a listing treats as success.
    fake->Script("SELECT * FROM TAVOTransaction", ado::FakeResult::Table({"TransactionUID"}, {}));
    auto conn = std::make_shared<ado::Connection>();
    conn->Open("DSN=TxFake");
    CConfigSettings settings;
    settings.SetConnectionString("DSN=TxFake");
    CTableTransaction tx;
    tx.SetAdoConnectionRef(conn);
    // `tx` is given the address of `settings`, which is declared earlier and so is destroyed after
    // it.
    tx.SetConfigSettingsRef(&settings);
    std::shared_ptr<ado::Recordset> rs;
    ASSERT_TRUE(tx.GetTransactions(rs, "M", "", "", "", "", "A1", "O'B")) << tx.LastErrorMessage();
    // Both bounds are filled up to 132 characters, counted before quotes are doubled: "A1" is 2 +
    // 130, and "O'B" is 3 + 129 although it is written with four characters in the SQL.
    const std::string expected = "SELECT * FROM TAVOTransaction WHERE AccountCode >= 'A1" +
                                 std::string(130, ' ') + "' AND AccountCode <= 'O''B" +
                                 std::string(129, ' ') +
                                 "' AND DateTimeDeleted IS NULL AND TransactionType = 'M'";
    const auto statements = fake->Statements();
    // The statement may stand anywhere among those sent, but it must match in full, blanks
    // included.
    EXPECT_NE(std::find(statements.begin(), statements.end(), expected), statements.end())
        << statements.back();
}

INSTANTIATE_TEST_SUITE_P(Products, TransactionBounds,
                         testing::Values(PaddingCase{"SQLServer", "Microsoft SQL Server"},
                                         PaddingCase{"Oracle", "Oracle"},
                                         PaddingCase{"DB2", "DB2/LINUXX8664"}),
                         [](const testing::TestParamInfo<PaddingCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace tavo
