/*
 * Exercises CTableSummary on the fixture's database: storing summary rows by INSERT and in bulk,
 * finding duplicates, removing loads, reporting failed statements and counting invoices. Most
 * tests start from the record built by Row and vary its load, units or account. In bulk mode a
 * record with load -1 has to follow before the rows are read back. Results and error text are
 * checked together, since a false result with an empty LastErrorMessage means something other than
 * a false result with a text.
 */
#include "usage/CTableSummary.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UsageFixture.h"
#include "host/Host.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

class SummaryRows : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        // GetGeneratedInvoiceCount looks up a user's groups and their account codes, so these two
        // tables are needed beside the summary tables.
        test::CreateTables(conn, settings,
                           {EAdminTable_UserGroupAccountCode, EAdminTable_UserToUserGroup});
        summary.SetAdoConnectionRef(conn);
        summary.SetConfigSettingsRef(settings.get());
    }
    // Builds a full record whose values are awkward to store: apostrophes, trailing blanks, 0.1, a
    // money value with four decimals and two missing dates. Only the load and the units differ
    // between callers, so rows of two loads can be compared directly.
    SummaryRow Row(int32_t load, double units) {
        SummaryRow r;
        r.LoadTrackingUID = load;
        r.Year = 2026;
        r.Period = 3;
        r.Shift = "1";
        r.AccountCode = "ACCT'01    ";
        r.LenLevel = {2, 4, 0, 0};
        r.RateTable = "STD     ";
        r.RateCode = "CPU'    ";
        r.StartDate = vb::MakeDate(2026, 3, 1);
        r.EndDate = vb::MakeDate(2026, 3, 31);
        // The array counts from 0 and the columns from 1: BillFlag[0] is BillFlag1 and gets N,
        // BillFlag[9] is BillFlag10 and gets Y.
        for (std::size_t i = 0; i < r.BillFlag.size(); ++i) r.BillFlag[i] = i % 2 ? "Y" : "N";
        r.RateValue = 0.1;
        r.ResourceUnits = units;
        r.BreakId = 9;
        r.MoneyValue = vb::Currency::FromDouble(12.3456);
        r.UsageStartDate = vb::Date::NoDate();
        r.UsageEndDate = vb::Date::NoDate();
        r.RunDate = vb::MakeDate(2026, 4, 2, 13, 14, 15);
        return r;
    }
    // Leaves the load number out of the selected columns so that two loads can compare equal.
    // BillFlag10 and BillFlag11 are read as well as 1 and 2, to catch flags that land in the wrong
    // column once the number has two digits.
    std::vector<std::string> Stored(int32_t load) {
        const bool lite = GetParam() == test::DbKind::SQLite;
        const std::string dates =
            lite ? "StartDate || '|' || EndDate || '|' || UsageStartDate || '|' || UsageEndDate "
                   "|| '|' || RunDate"
                 : "CAST(StartDate AS VARCHAR) || '|' || CAST(EndDate AS VARCHAR) || '|' || "
                   "CAST(UsageStartDate AS VARCHAR) || '|' || CAST(UsageEndDate AS VARCHAR) || "
                   "'|' || CAST(RunDate AS VARCHAR)";
        return test::Rows(conn,
                          "SELECT Year, Period, Shift, AccountCode, LenLevel1, LenLevel2, "
                          "RateTable, RateCode, BillFlag1, BillFlag2, BillFlag10, BillFlag11, "
                          "RateValue, ResourceUnits, BreakId, MoneyValue, " +
                              dates +
                              " FROM TAVOSummary WHERE LoadTrackingUID=" + std::to_string(load));
    }
    // Load -1 closes the open bulk load instead of storing a row; the rest of the record stays at
    // its defaults. It returns false when nothing is open.
    bool Flush() {
        SummaryRow r;
        r.LoadTrackingUID = -1;
        return summary.AddSummaryRecord(r);
    }
    CTableSummary summary;
};

TEST_P(SummaryRows, BothPathsStoreTheSameRows) {
    ASSERT_TRUE(summary.AddSummaryRecord(Row(1, 1.0 / 3.0))) << summary.LastErrorMessage();
    summary.SetUseBulkLoad(true);
    ASSERT_TRUE(summary.AddSummaryRecord(Row(2, 1.0 / 3.0))) << summary.LastErrorMessage();
    ASSERT_TRUE(Flush()) << summary.LastErrorMessage();
    EXPECT_EQ(Stored(1), Stored(2));
    ASSERT_EQ(Stored(1).size(), 1u);
    // NoDate is stored as 1899-01-01 rather than as NULL, which would have turned the whole joined
    // date text into NULL.
    EXPECT_EQ(Stored(1)[0],
              "2026|3|1|ACCT'01|2|4|STD|CPU'|N|Y|Y|N|0.1|0.333333333333333|9|12.3456|"
              "2026-03-01 00:00:00|2026-03-31 00:00:00|1899-01-01 00:00:00|1899-01-01 00:00:00|"
              "2026-04-02 13:14:15|");
    // The text above shows 1/3 with only 15 digits, which could hide a difference in the last
    // bits. Joining on ResourceUnits lets the database compare the stored numbers themselves.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary a JOIN TAVOSummary b ON "
                    "a.ResourceUnits = b.ResourceUnits WHERE a.LoadTrackingUID=1 AND "
                    "b.LoadTrackingUID=2"),
              1)
        << "the same double on both paths";
    EXPECT_FALSE(Flush());
    EXPECT_EQ(summary.LastErrorMessage(), "");
}

TEST_P(SummaryRows, DuplicatesHandleEmptyDatesBlanksAndUnits) {
    for (const bool bulk : {false, true}) {
        // Without this the row of the first pass would still be there and satisfy the checks of
        // the bulk pass.
        conn->Execute("DELETE FROM TAVOSummary");
        summary.SetUseBulkLoad(bulk);
        ASSERT_TRUE(summary.AddSummaryRecord(Row(3, 2.0000041)));
        if (bulk) {
            ASSERT_TRUE(Flush());
        }
        auto check = [&](const std::string& account, double units) {
            // The missing usage dates have to match the 1899-01-01 values in the table, and the
            // shift "1 " has to match the stored "1".
            return summary.DuplicateRecordCheck(account, "STD", "CPU'", vb::MakeDate(2026, 3, 1),
                                                vb::MakeDate(2026, 3, 31), vb::Date::NoDate(),
                                                vb::Date::NoDate(), "1 ", units);
        };
        EXPECT_TRUE(check("ACCT'01", 2.0000041)) << "written " << (bulk ? "in bulk" : "by INSERT");
        EXPECT_TRUE(check("ACCT'01   ", 2.000004)) << "trailing blanks, units within 5e-6";
        // The difference is 2.00002 - 2.0000041 = 0.0000159, beyond the tolerance of 0.000005; the
        // case above differs by only 0.0000001.
        EXPECT_FALSE(check("ACCT'01", 2.00002));
        EXPECT_FALSE(check("ACCT'02", 2.0000041));
        // Not finding a duplicate is no error, so the text stays empty. Callers need it to tell
        // "no duplicate" from a check that failed, as after the DROP below.
        EXPECT_EQ(summary.LastErrorMessage(), "");
    }
    conn->Execute("DROP TABLE TAVOSummary");
    EXPECT_FALSE(summary.DuplicateRecordCheck("A", "B", "C", vb::Date{}, vb::Date{}, vb::Date{},
                                              vb::Date{}, "", 1));
    EXPECT_NE(summary.LastErrorMessage().find("Err#"), std::string::npos)
        << "a check that cannot run says why";
}

TEST_P(SummaryRows, RemoveLoadTakesTheLinksAndWorksWithoutThem) {
    ASSERT_TRUE(summary.AddSummaryRecord(Row(4, 1)));
    ASSERT_TRUE(summary.AddSummaryRecord(Row(5, 1)));
    ASSERT_TRUE(summary.AddSummaryToDetailRecord(4, 77, vb::MakeDate(2026, 3, 1),
                                                 vb::MakeDate(2026, 3, 31)));
    ASSERT_TRUE(summary.RemoveLoad(4)) << summary.LastErrorMessage();
    // The row that remains belongs to load 5; the link to detail 77 went with load 4.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummaryToDetail"), 0);
    conn->Execute("DROP TABLE TAVOSummaryToDetail");
    ASSERT_TRUE(summary.RemoveLoad(5)) << "no link table: the summary rows still go";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 0);
    conn->Execute("DROP TABLE TAVOSummary");
    // The link table may be absent, but the summary table may not: without it the removal fails
    // and names the table.
    EXPECT_FALSE(summary.RemoveLoad(5));
    EXPECT_EQ(summary.LastErrorMessage(), "\r\nTable 'TAVOSummary' does not exist");
}

TEST_P(SummaryRows, TheFailingStatementIsShownOncePerFailure) {
    // Makes every INSERT into the link table fail, while the DELETE that RemoveLoad issues later
    // still works.
    test::RefuseStatements(GetParam(), *conn, "TAVOSummaryToDetail", "INSERT");
    EXPECT_FALSE(
        summary.AddSummaryToDetailRecord(1, 2, vb::MakeDate(2026, 1, 1), vb::MakeDate(2026, 1, 2)));
    const std::string text = summary.LastErrorMessage();
    // rfind with position 0 only matches at the start, so this checks the prefix of the message.
    EXPECT_EQ(text.rfind("SQL Statement: Copied to Clipboard\r\nErr#", 0), 0u) << text;
    EXPECT_NE(host.clipboard->GetText().find("INSERT INTO TAVOSummaryToDetail"), std::string::npos);
    // Emptying the clipboard first makes a second copy visible if LastErrorMessage were to write
    // one.
    host.clipboard->SetText("");
    EXPECT_EQ(summary.LastErrorMessage(), text);
    EXPECT_EQ(host.clipboard->GetText(), "") << "reading the text copies nothing";

    ASSERT_TRUE(summary.RemoveLoad(1));
    EXPECT_EQ(summary.LastErrorMessage(), "") << "a new member forgets the old statement";

    host::SetClipboard(nullptr);  // the headless host: no clipboard
    EXPECT_FALSE(
        summary.AddSummaryToDetailRecord(1, 2, vb::MakeDate(2026, 1, 1), vb::MakeDate(2026, 1, 2)));
    // With no clipboard to hold it, the statement itself is put into the message in quotes.
    EXPECT_EQ(
        summary.LastErrorMessage().rfind("SQL Statement: 'INSERT INTO TAVOSummaryToDetail", 0), 0u)
        << summary.LastErrorMessage();
}

TEST_P(SummaryRows, InvoiceCountComparesUserIdsWithoutCase) {
    conn->Execute("INSERT INTO TAVOUserToUserGroup (UserID, GroupID) VALUES ('bob', 'G1')");
    conn->Execute(
        "INSERT INTO TAVOUserGroupAccountCode (GroupID, AccountCode) VALUES ('G1', 'AC')");
    // With a length of 4 the first three accounts shorten to AC01, AC01 and AC02, which makes two
    // invoices. BX01 lies between "A" and "Z" too, but the user's group only covers codes that
    // begin with AC.
    for (const char* account : {"AC01-1", "AC01-2", "AC02-1", "BX01-1"}) {
        SummaryRow r = Row(6, 1);
        r.AccountCode = account;
        ASSERT_TRUE(summary.AddSummaryRecord(r));
    }
    auto count = [&](const std::string& user) {
        return summary.GetGeneratedInvoiceCount(user, 4, "A", "Z", vb::MakeDate(2026, 3, 1),
                                                vb::MakeDate(2026, 3, 31));
    };
    EXPECT_EQ(count("BOB"), 2) << "a membership stored as 'bob' is found for 'BOB'";
    EXPECT_EQ(count("bob"), 2);
    EXPECT_EQ(count("alice"), 0);
    // The same user and accounts give 0 here because the stored rows cover March, not April.
    EXPECT_EQ(summary.GetGeneratedInvoiceCount("BOB", 4, "A", "Z", vb::MakeDate(2026, 4, 1),
                                               vb::MakeDate(2026, 4, 30)),
              0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(SummaryRows);

}  // namespace
}  // namespace tavo
