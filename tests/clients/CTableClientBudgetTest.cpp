/*
 * Tests the client budget methods: adding and updating period rows, dividing yearly totals over
 * the periods, listing and removing. Period 0 holds the total of a year, and a divide writes
 * periods 1 to 12, or 1 to 13 when the settings say so. Rows are written through the client class
 * and mostly read back with direct queries, with amounts compared as exact four-place values and
 * not as floating point. Other tests cover rollback after a refused insert and figures listed in a
 * regional number format.
 */
#include "clients/CTableClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "vb/Currency.h"

namespace tavo {
namespace {

using test::ListRow;
using test::ListRows;
using Rows = std::vector<std::string>;

// Currency keeps four decimal places in a scaled integer, so 8.3333 is held as 83333 and two
// amounts can be compared exactly.
vb::Currency Cur(double v) {
    return vb::Currency::FromDouble(v);
}

// Helpers to add budget rows briefly and to read them back in two forms: whole rows as text, or
// one measure as a list of amounts.
class Budgets : public test::ClientTest {
  protected:
    // The load moves to the end here so that it can default; a row added without naming one
    // carries load 5, which the expected rows show.
    bool Add(const std::string& account, const std::string& rate, long year, long period,
             double amount, double units = 0, double actualAmt = 0, double actualUnits = 0,
             long load = 5) {
        return clients.AddClientBudget(load, account, rate, year, period, Cur(amount), Cur(units),
                                       Cur(actualAmt), Cur(actualUnits));
    }
    // "period:amount|units|actualAmt|actualUnits|load" of one budget, by period,
    // the numbers as exact Currency texts.
    Rows Periods(const std::string& account, const std::string& rate, long year) {
        // The account and rate go into the SQL as given, so a caller must double an apostrophe:
        // account A'1 is asked for as "A''1".
        ado::Recordset rs;
        rs.Open(
            "SELECT Period, BudgetAmt, BudgetUnits, ActualAmt, ActualUnits, LoadTrackingUID "
            "FROM TAVOClientBudget WHERE AccountCode='" +
                account + "' AND RateCode='" + rate + "' AND Year=" + std::to_string(year) +
                " ORDER BY Period",
            conn);
        Rows rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string row = vb::CStr(rs.Fields("Period").Value()) + ":";
            for (const char* f : {"BudgetAmt", "BudgetUnits", "ActualAmt", "ActualUnits"}) {
                // NULL is written out as a word, so that a missing value cannot pass for a stored
                // 0.
                const vb::Variant v = rs.Fields(f).Value();
                row += (v.IsNull() ? std::string("NULL") : Text(vb::CCur(v))) + "|";
            }
            rows.push_back(row + vb::CStr(rs.Fields("LoadTrackingUID").Value()));
        }
        return rows;
    }
    // Formats from the scaled integer, without rounding. For -500 the magnitude is 500, the whole
    // part 0 and the fraction "500", padded to "0500", giving "-0.0500". The sign is added
    // separately because a whole part of 0 cannot carry it.
    static std::string Text(vb::Currency c) {
        const int64_t magnitude = c.scaled < 0 ? -c.scaled : c.scaled;
        std::string fraction = std::to_string(magnitude % 10000);
        fraction.insert(0, 4 - fraction.size(), '0');
        return (c.scaled < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
    }
    // The amounts of periods 1.. of one budget, as Currency.
    std::vector<vb::Currency> Amounts(const std::string& account, const std::string& rate,
                                      long year, const char* measure = "BudgetAmt") {
        // Period 0 is left out, so the result holds just the divided shares, in period order, and
        // is empty if a budget was never divided.
        ado::Recordset rs;
        rs.Open(std::string("SELECT ") + measure + " FROM TAVOClientBudget WHERE AccountCode='" +
                    account + "' AND RateCode='" + rate + "' AND Year=" + std::to_string(year) +
                    " AND Period>0 ORDER BY Period",
                conn);
        std::vector<vb::Currency> values;
        for (; !rs.Eof(); rs.MoveNext()) values.push_back(vb::CCur(rs.Fields(0L).Value()));
        return values;
    }
    // Builds n - 1 equal shares followed by the last one, which takes up the rounding.
    // Expected(12, 8.3333, 8.3337) adds up to 11 * 8.3333 + 8.3337 = 100.
    static std::vector<vb::Currency> Expected(int n, double share, double last) {
        std::vector<vb::Currency> v(static_cast<std::size_t>(n - 1), Cur(share));
        v.push_back(Cur(last));
        return v;
    }
};

// Checks how arguments are brought into one form: " total " and a blank rate code both become
// "*TOTAL*", and the years 1980 and 2099 are the outermost ones accepted.
TEST_P(Budgets, TheTotalCodeUnitsAndYearsFollowOneRule) {
    ASSERT_TRUE(Add("A1", " total ", 2025, 0, 100)) << clients.LastErrorMessage();
    ASSERT_TRUE(Add("A1", "   ", 2025, 1, 10));
    ASSERT_TRUE(Add("A1", "CPU", 2025, 99, -5, -5, -5, -5));
    ASSERT_TRUE(Add("A1", "CPU", 1980, 0, 1));
    ASSERT_TRUE(Add("A1", "CPU", 2099, 0, 1));
    EXPECT_EQ(Periods("A1", "*TOTAL*", 2025),
              (Rows{"0:100.0000|0.0000|0.0000|0.0000|5", "1:10.0000|0.0000|0.0000|0.0000|5"}));
    EXPECT_EQ(Periods("A1", "CPU", 2025), (Rows{"99:-5.0000|0.0000|-5.0000|-5.0000|5"}))
        << "negative units are stored as 0, other values as given";
    // The nearest years outside the range, tried on both adding and updating, since each method
    // has to refuse them.
    for (long year : {1979L, 2100L}) {
        EXPECT_FALSE(Add("A1", "CPU", year, 0, 1));
        EXPECT_EQ(clients.LastErrorMessage(), "The budget year must be in the range 1980 - 2099");
        EXPECT_FALSE(clients.UpdateClientBudget("A1", year, 0, "CPU", 1, 1));
        EXPECT_EQ(clients.LastErrorMessage(), "The budget year must be in the range 1980 - 2099");
    }
    EXPECT_FALSE(Add(" ", "CPU", 2025, 0, 1));
    EXPECT_EQ(clients.LastErrorMessage(), "AccountCode cannot be blank.");
    EXPECT_FALSE(clients.UpdateClientBudget("", 2025, 0, "CPU", 1, 1));
    EXPECT_EQ(clients.LastErrorMessage(), "Account Code cannot be blank.");
    EXPECT_FALSE(Add("A1", "CPU", 2025, 99, 1)) << "the table's key refuses a second row";
    // rfind with position 0 tests for a prefix: the text after "Err#" comes from the database and
    // differs between the two.
    EXPECT_EQ(clients.LastErrorMessage().rfind("Err#", 0), 0u) << clients.LastErrorMessage();
}

TEST_P(Budgets, UpdateInsertsOrWritesTheBudgetValuesOnly) {
    // No such row exists yet, so the update inserts one, with load 0 and actual values of 0. The
    // account is passed with a plain apostrophe; quoting it is left to the class.
    ASSERT_TRUE(clients.UpdateClientBudget("A'1", 2025, 3, "total", 12.5, -5))
        << clients.LastErrorMessage();
    EXPECT_EQ(Periods("A''1", "*TOTAL*", 2025), (Rows{"3:12.5000|0.0000|0.0000|0.0000|0"}));
    // The actual values 7 and 8 and the load 9 differ from the defaults, so it would show if an
    // update reset them.
    ASSERT_TRUE(Add("A1", "CPU", 2025, 1, 1, 1, 7, 8, /*load=*/9));
    ASSERT_TRUE(clients.UpdateClientBudget("A1", 2025, 1, "CPU", 20.25, -5));
    EXPECT_EQ(Periods("A1", "CPU", 2025), (Rows{"1:20.2500|0.0000|7.0000|8.0000|9"}))
        << "negative units are stored as 0 on update as on insert";
    ASSERT_TRUE(clients.UpdateClientBudget("A1", 2025, 1, "CPU", -3, 4));
    EXPECT_EQ(Periods("A1", "CPU", 2025), (Rows{"1:-3.0000|4.0000|7.0000|8.0000|9"}));
}

// A divide gives each period the total divided by the number of periods, rounded to four places,
// and the last period whatever remains, so the periods add up to the total exactly.
TEST_P(Budgets, DividingSpreadsTheYearlyTotalsExactly) {
    ASSERT_TRUE(Add("A1", "*TOTAL*", 2025, 0, 100, 50));
    ASSERT_TRUE(Add("A1", "CPU", 2025, 0, -100, 7));
    ASSERT_TRUE(Add("B2", "*TOTAL*", 2025, 0, 0));
    // A total of NULL is divided like 0: it counts as a budget and gets twelve rows of 0.
    conn->Execute("UPDATE TAVOClientBudget SET BudgetAmt=NULL WHERE AccountCode='B2'");
    ASSERT_TRUE(Add("A1", "CPU", 2024, 0, 999));
    // Existing period rows keep their units, actual values and load.
    ASSERT_TRUE(Add("A1", "*TOTAL*", 2025, 1, 1, 3, 4, 5, /*load=*/8));
    // The last period already exists too, so the remainder must be written by an update here,
    // while the CPU budget has it inserted.
    ASSERT_TRUE(Add("A1", "*TOTAL*", 2025, 12, 1, 6));

    long count = -1;
    ASSERT_TRUE(clients.DivideClientTotalBudgetAmounts(2025, count)) << clients.LastErrorMessage();
    // Counts the yearly totals divided, not the rows written: two for A1 and one for B2. The 2024
    // total is not among them.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Amounts("A1", "*TOTAL*", 2025), Expected(12, 8.3333, 8.3337));
    EXPECT_EQ(Amounts("A1", "CPU", 2025), Expected(12, -8.3333, -8.3337));
    EXPECT_EQ(Amounts("B2", "*TOTAL*", 2025), Expected(12, 0, 0));
    const Rows total = Periods("A1", "*TOTAL*", 2025);
    // The total in period 0 plus twelve periods; the two that existed before were updated, not
    // doubled.
    ASSERT_EQ(total.size(), 13u);
    EXPECT_EQ(total[0], "0:100.0000|50.0000|0.0000|0.0000|5");
    EXPECT_EQ(total[1], "1:8.3333|3.0000|4.0000|5.0000|8");
    EXPECT_EQ(total[2], "2:8.3333|0.0000|0.0000|0.0000|0") << "a new period row";
    EXPECT_EQ(total[12], "12:8.3337|6.0000|0.0000|0.0000|5");
    EXPECT_EQ(Amounts("A1", "CPU", 2024), std::vector<vb::Currency>{}) << "another year";

    // Dividing the units leaves the amounts as they are.
    ASSERT_TRUE(clients.DivideClientTotalBudgetUnits(2025, count));
    EXPECT_EQ(count, 3);
    // Rounding up makes the last share the smaller one: 50 / 12 gives 4.1667, eleven of them make
    // 45.8337, and 4.1663 is left. The units 3 and 6 stored earlier are replaced.
    EXPECT_EQ(Amounts("A1", "*TOTAL*", 2025, "BudgetUnits"), Expected(12, 4.1667, 4.1663));
    EXPECT_EQ(Amounts("A1", "*TOTAL*", 2025), Expected(12, 8.3333, 8.3337));

    ASSERT_TRUE(clients.DivideClientTotalBudgetAmounts(2030, count));
    EXPECT_EQ(count, 0) << "a year without totals";
}

TEST_P(Budgets, ThirteenPeriodsTakeTheRestInTheLast) {
    // Has to be set before the divide, which takes the number of periods from the settings. 100 /
    // 13 gives 7.6923, twelve of them make 92.3076, and the thirteenth gets 7.6924.
    settings->SetUse13Periods(true);
    ASSERT_TRUE(Add("A1", "*TOTAL*", 2025, 0, 100));
    ASSERT_TRUE(Add("A1", "DISK", 2025, 0, -100));
    long count = 0;
    ASSERT_TRUE(clients.DivideClientTotalBudgetAmounts(2025, count));
    EXPECT_EQ(Amounts("A1", "*TOTAL*", 2025), Expected(13, 7.6923, 7.6924));
    EXPECT_EQ(Amounts("A1", "DISK", 2025), Expected(13, -7.6923, -7.6924));
}

// Compares the divide with a plain calculation for forty totals of either sign, where rounding may
// go up or down.
TEST_P(Budgets, RandomTotalsAddUpAndMatchARowByRowDivide) {
    // A fixed seed, so that a failing total comes up again on the next run.
    std::mt19937_64 random(20251212);
    std::uniform_int_distribution<int64_t> scaled(-50'000'000'000, 50'000'000'000);
    std::vector<vb::Currency> totals;
    for (int i = 0; i < 40; ++i) {
        // The random number is used as the scaled value itself, which gives totals between
        // -5,000,000 and 5,000,000 with all four decimals in play.
        totals.push_back(vb::Currency{scaled(random)});
        const std::string account = "R" + std::to_string(i);
        ASSERT_TRUE(clients.AddClientBudget(0, account, "*TOTAL*", 2026, 0, totals.back(),
                                            vb::Currency{}, vb::Currency{}, vb::Currency{}))
            << clients.LastErrorMessage();
    }
    long count = 0;
    ASSERT_TRUE(clients.DivideClientTotalBudgetAmounts(2026, count)) << clients.LastErrorMessage();
    ASSERT_EQ(count, 40);
    for (int i = 0; i < 40; ++i) {
        const std::vector<vb::Currency> periods = Amounts("R" + std::to_string(i), "*TOTAL*", 2026);
        ASSERT_EQ(periods.size(), 12u);
        // Summed as scaled integers, so a difference of 0.0001 is caught and no rounding is added
        // by the check.
        int64_t sum = 0;
        for (vb::Currency c : periods) sum += c.scaled;
        EXPECT_EQ(sum, totals[static_cast<std::size_t>(i)].scaled) << "budget " << i;
        // Row by row: each of periods 1 to 11 the total / 12 to four places, the last the rest.
        const vb::Currency share =
            vb::Currency::FromDouble(totals[static_cast<std::size_t>(i)].ToDouble() / 12);
        // Stops before the last period, whose value is the remainder and is already settled by the
        // sum.
        for (std::size_t p = 0; p + 1 < periods.size(); ++p)
            EXPECT_EQ(periods[p].scaled, share.scaled) << "budget " << i << " period " << p + 1;
    }
}

// A1 and B2 have all their period rows and need updates alone, while C3 has none and needs the
// inserts that are refused. The divide thus has work that could succeed and work that fails.
TEST_P(Budgets, AFailingDivideWritesNothing) {
    ASSERT_TRUE(Add("A1", "*TOTAL*", 2025, 0, 100));
    ASSERT_TRUE(Add("B2", "*TOTAL*", 2025, 0, 100));
    for (long p = 1; p <= 12; ++p) {
        ASSERT_TRUE(Add("A1", "*TOTAL*", 2025, p, 1));
        ASSERT_TRUE(Add("B2", "*TOTAL*", 2025, p, 1));
    }
    ASSERT_TRUE(Add("C3", "*TOTAL*", 2025, 0, 100));
    test::RefuseStatements(GetParam(), *conn, "TAVOClientBudget", "INSERT");
    long count = -1;
    EXPECT_FALSE(clients.DivideClientTotalBudgetAmounts(2025, count));
    // The count starts at -1, so 0 shows that a failed divide sets it and reports no budgets.
    EXPECT_EQ(count, 0);
    EXPECT_NE(clients.LastErrorMessage().find("refused by the test"), std::string::npos)
        << clients.LastErrorMessage();
    // Each period still holds the 1 it was given, not the 8.3333 a partial divide would have left.
    EXPECT_EQ(Amounts("A1", "*TOTAL*", 2025), Expected(12, 1, 1)) << "rolled back";
    EXPECT_EQ(Amounts("C3", "*TOTAL*", 2025), std::vector<vb::Currency>{});

    // With a connection but no settings the divide fails with a message instead of assuming a
    // number of periods.
    CTableClient bare;
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.DivideClientTotalBudgetUnits(2025, count));
    EXPECT_EQ(bare.LastErrorMessage().rfind("Err#", 0), 0u) << bare.LastErrorMessage();
}

TEST_P(Budgets, ListsOfYearsRatesAndDetails) {
    // CPU alone gets a rate row, so the rate list shows its description and leaves that of the
    // other codes empty.
    conn->Execute(
        "INSERT INTO TAVORate (LoadTrackingUID, RateTable, RateCode, RateIndex, "
        "Description) VALUES (0, 'STANDARD', 'CPU', 1, 'Processor time')");
    // The years are added out of order, and so are the periods below, so the sorted lists cannot
    // come from the order of insertion.
    ASSERT_TRUE(Add("A1", "CPU", 2026, 0, 1));
    ASSERT_TRUE(Add("A1", "total", 2025, 2, 2.5, 3, 4, 5));
    ASSERT_TRUE(Add("A1", "total", 2025, 0, 30, 36));
    ASSERT_TRUE(Add("A1", "DISK", 2025, 0, 1));
    ASSERT_TRUE(Add("B2", "TAPE", 2024, 0, 1));

    vb::Variant list;
    long count = -1;
    ASSERT_TRUE(clients.GetClientBudgetYearList("A1", list, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(vb::CStr(list.Array().At(1)) + "," + vb::CStr(list.Array().At(2)), "2025,2026");

    ASSERT_TRUE(clients.GetClientBudgetRateList("A1", list, count));
    Rows rates = ListRows(list, count);
    // Cuts trailing blanks from the code in front of the first bar and leaves the rest alone: "CPU
    // |Processor time|" becomes "CPU|Processor time|".
    for (std::string& r : rates) r = vb::RTrim(r.substr(0, r.find('|'))) + r.substr(r.find('|'));
    EXPECT_EQ(rates, (Rows{"*TOTAL*||", "CPU|Processor time|", "DISK||"}));

    ASSERT_TRUE(clients.GetClientBudgetYearDetails("A1", 2025, " Total", list, count));
    // The details put the actual amount before the units: period, amount, actual amount, units,
    // actual units. The row added with 2.5, 3, 4, 5 therefore reads 2.5, 4, 3, 5.
    EXPECT_EQ(ListRows(list, count), (Rows{"0|30|0|36|0|", "2|2.5|4|3|5|"}));
    // Numbers in the user's regional form, so the window shows and reads them back.
    vb::RegionalSettings comma;
    comma.decimalSeparator = ',';
    comma.groupSeparator = '.';
    host::SetLocale(std::make_shared<host::FixedLocale>(comma));
    ASSERT_TRUE(clients.GetClientBudgetYearDetails("A1", 2025, "*TOTAL*", list, count));
    EXPECT_EQ(ListRows(list, count), (Rows{"0|30|0|36|0|", "2|2,5|4|3|5|"}));
    // The locale is set for the host and not for this fixture, so it is taken back once the comma
    // form has been checked.
    host::SetLocale(nullptr);
    ASSERT_TRUE(clients.GetClientBudgetYearDetails("A1", 2030, "CPU", list, count));
    EXPECT_EQ(count, 0);
}

// Removing a year takes all rate codes of one account in that year, and removing a rate code takes
// that code for the account; the rows of B2 stay through both.
TEST_P(Budgets, RemovalsByYearAndByRateCode) {
    ASSERT_TRUE(Add("A1", "*TOTAL*", 2025, 0, 1));
    ASSERT_TRUE(Add("A1", "CPU", 2025, 0, 1));
    ASSERT_TRUE(Add("A1", "*TOTAL*", 2026, 0, 1));
    ASSERT_TRUE(Add("A1", "CPU", 2026, 0, 1));
    ASSERT_TRUE(Add("B2", "*TOTAL*", 2025, 0, 1));
    ASSERT_TRUE(clients.RemoveClientBudgetYear("A1", 2025)) << clients.LastErrorMessage();
    EXPECT_EQ(Query("SELECT AccountCode, RateCode, Year FROM TAVOClientBudget"),
              (Rows{"A1|*TOTAL*|2026|", "A1|CPU|2026|", "B2|*TOTAL*|2025|"}));
    // "TOTAL" finds the rows stored as "*TOTAL*", so removal brings the code into the same form as
    // adding does.
    ASSERT_TRUE(clients.RemoveClientBudgetRate("A1", "TOTAL"));
    EXPECT_EQ(Query("SELECT AccountCode, RateCode, Year FROM TAVOClientBudget"),
              (Rows{"A1|CPU|2026|", "B2|*TOTAL*|2025|"}));
    // With the table gone both removals still report success: there is nothing left to remove.
    conn->Execute("DROP TABLE TAVOClientBudget");
    EXPECT_TRUE(clients.RemoveClientBudgetRate("A1", "CPU")) << clients.LastErrorMessage();
    EXPECT_TRUE(clients.RemoveClientBudgetYear("A1", 2026));
}

// Runs each test above once for each database the macro covers.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(Budgets);

}  // namespace
}  // namespace tavo
