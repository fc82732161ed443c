/*
 * Checks the state behind the client budget form against a database: the reading of years and
 * nodes, the text boxes, their sums, and the writing and removing of budgets. A test stores rows
 * through the fixture or the state object, loads one budget by year and node key, edits its boxes,
 * and compares both the boxes and the stored rows. The fixture and the state share one connection
 * and one settings object, so a test can switch between 12 and 13 periods midway. Several tests
 * make the database refuse chosen rows to show that a budget is written whole or not at all.
 */
#include "clients/forms/CClientBudgetState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientFixture.h"
#include "ClientFormsTest.h"
#include "ado/Recordset.h"
#include "vb/Currency.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

using State = CClientBudgetState;
using Rows = std::vector<std::string>;

class BudgetState : public test::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        if (IsSkipped()) return;
        // The budgets are a client's: Save refuses them once the client is gone.
        ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme Corp"));
        // The state takes the fixture's own settings object, so a later SetUse13Periods shows in
        // Periods() without passing the references again. The account set next decides whose
        // budgets are read and written.
        state.References(conn, settings);
        state.Account("ACME", "Acme Corp");
    }

    // An empty rate code stands for the whole-account budget, which the tests read back under the
    // code *TOTAL*.
    bool Add(const std::string& rate, long year, long period, double amount, double units = 0) {
        return test::AddBudgetRow(clients, rate, year, period, amount, units);
    }
    /// A whole budget of 12 periods: the total and each period at `value`.
    void AddBudget(const std::string& rate, long year, double value) {
        // Period 0 holds the total, so one budget is 13 rows. It gets the same value as each
        // period, so the total is deliberately not their sum. A failed ASSERT leaves only this
        // helper; the calling test goes on.
        for (long p = 0; p <= 12; ++p) ASSERT_TRUE(Add(rate, year, p, value, value));
    }
    Rows Stored(const std::string& rate, long year) { return test::StoredBudget(conn, rate, year); }
    void RefuseRows(const std::string& condition) {
        test::RefuseBudgetRows(GetParam(), *conn, condition);
    }
    void AllowRows() { test::AllowBudgetRows(GetParam(), *conn); }
    // Copies every box of one column, the total at index 0 and periods 1 to 13 after it. Box 13 is
    // included even when only 12 periods are in use.
    std::vector<std::string> Column(State::Column column) {
        std::vector<std::string> boxes;
        for (int i = 0; i < State::BoxCount; ++i) boxes.push_back(state.Box(column, i));
        return boxes;
    }

    /// The years and the nodes of ReadBudgetList; a failed read fails the test.
    std::vector<std::string> Years() {
        std::vector<std::string> years;
        std::vector<State::Node> nodes;
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value;
        // after a failure the caller still gets whatever was read.
        EXPECT_TRUE(state.ReadBudgetList(years, nodes)) << state.LastErrorMessage();
        return years;
    }
    std::vector<State::Node> Nodes() {
        std::vector<std::string> years;
        std::vector<State::Node> nodes;
        EXPECT_TRUE(state.ReadBudgetList(years, nodes)) << state.LastErrorMessage();
        return nodes;
    }

    State state;
};

// With nothing stored, the list still has its top node and the boxes show zeros. An empty year
// text falls back to the current year.
TEST_P(BudgetState, AnAccountWithoutBudgetsShowsTheTopNodeAndZeros) {
    EXPECT_EQ(state.AccountCaption(), "ACME - Acme Corp");
    // Only the caption trims the code and the name; AccountCode() returns the code with its
    // spaces. The plain account is set again afterwards so the reads below use the client that
    // exists.
    state.Account("  ACME ", " Acme ");
    EXPECT_EQ(state.AccountCaption(), "ACME - Acme");
    EXPECT_EQ(state.AccountCode(), "  ACME ");
    state.Account("ACME", "Acme Corp");

    EXPECT_TRUE(Years().empty());
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].key, "R#TOTAL");
    EXPECT_EQ(nodes[0].text, "Overall Account Budget");
    ASSERT_TRUE(state.LoadDetail("", State::TopKey));
    EXPECT_EQ(state.ShownYear(), 2026);  // the scripted clock's year
    EXPECT_EQ(state.ShownRateCode(), "TOTAL");
    EXPECT_EQ(Column(State::Amount), std::vector<std::string>(14, "0.00"));
    EXPECT_FALSE(state.Changed(State::Amount));
    EXPECT_FALSE(state.Changed(State::Units));
    EXPECT_EQ(state.Periods(), 12);
    settings->SetUse13Periods(true);
    EXPECT_EQ(state.Periods(), 13);
}

// The tree has one node for each rate code whatever its year, after the top node: CPU is budgeted
// only in 2024 and DISK only in 2025, yet both appear.
TEST_P(BudgetState, TheTreeAndTheBoxesShowWhatIsStored) {
    // Only CPU gets a rate row. DISK has none, so its node text below ends after the dash instead
    // of the node being dropped.
    conn->Execute(
        "INSERT INTO TAVORate (LoadTrackingUID, RateTable, RateCode, RateIndex, "
        "Description) VALUES (0, 'STANDARD', 'CPU', 1, 'Processor time')");
    ASSERT_TRUE(Add("", 2025, 0, 1200, 24));
    ASSERT_TRUE(Add("", 2025, 3, 100.5, 2));
    ASSERT_TRUE(Add("", 2025, 13, 7, 7));  // a 13th period while 12 are used
    ASSERT_TRUE(Add("CPU", 2024, 0, 10));
    ASSERT_TRUE(Add("DISK", 2025, 0, 10));
    EXPECT_EQ(Years(), (std::vector<std::string>{"2024", "2025"}));
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].text, "CPU - Processor time");
    EXPECT_EQ(nodes[2].text, "DISK - ");
    // Only the first three characters are compared, so the check does not depend on anything that
    // may follow the rate code in the key.
    EXPECT_EQ(State::RateCodeOfKey(nodes[1].key).substr(0, 3), "CPU");

    ASSERT_TRUE(state.LoadDetail("2025", State::TopKey));
    EXPECT_EQ(state.Box(State::Amount, 0), "1200");
    EXPECT_EQ(state.Box(State::Units, 0), "24");
    EXPECT_EQ(state.Box(State::Amount, 3), "100.5");
    EXPECT_EQ(state.Box(State::Amount, 1), "0.00");
    // The stored 7 stays hidden while 12 periods are used. It appears only after the setting is
    // switched and the budget is loaded again.
    EXPECT_EQ(state.Box(State::Amount, 13), "0.00");
    settings->SetUse13Periods(true);
    ASSERT_TRUE(state.LoadDetail("2025", State::TopKey));
    EXPECT_EQ(state.Box(State::Amount, 13), "7");

    // A year text that is no number shows the current year; an unreadable
    // table is reported, and the boxes keep the budget they showed.
    EXPECT_EQ(State::YearOfText("none"), 2026);
    // Dropping the table makes both reads below fail. It comes last because no budget can be read
    // in this test afterwards.
    conn->Execute("DROP TABLE TAVOClientBudget");
    EXPECT_FALSE(state.LoadDetail("2024", "R#CPU"));
    EXPECT_EQ(state.LastErrorMessage().rfind("Unable to retrieve budget details: ", 0), 0u);
    EXPECT_EQ(state.Box(State::Amount, 0), "1200");
    EXPECT_EQ(state.Box(State::Amount, 13), "7");
    EXPECT_EQ(state.ShownYear(), 2025);
    EXPECT_EQ(state.ShownRateCode(), "TOTAL");
    std::vector<std::string> unreadYears;
    std::vector<State::Node> unreadNodes;
    EXPECT_FALSE(state.ReadBudgetList(unreadYears, unreadNodes));
    EXPECT_EQ(state.LastErrorMessage().rfind("Unable to load budget list: ", 0), 0u);
}

// Divide rounds each share to four decimals and lets the last period in use take the remainder, so
// the periods add up to the total exactly.
TEST_P(BudgetState, DivideFillsThePeriodsAndLeavesTheOtherColumn) {
    ASSERT_TRUE(state.LoadDetail("2025", State::TopKey));
    state.SetBox(State::Units, 4, "9");
    state.SetBox(State::Amount, 0, "100");
    EXPECT_EQ(state.DivideRefusal(State::Amount), "");
    EXPECT_EQ(state.DivideQuestion(State::Amount),
              "Do you want to divide the total budget amount into 12 equal amounts?");
    EXPECT_EQ(State::DivideTitle(State::Amount), "Divide Total Budget Amount");
    state.Divide(State::Amount);
    const auto amounts = Column(State::Amount);
    // Periods 1 to 11 get 100 / 12 = 8.3333, together 91.6663. Period 12 takes the remaining
    // 8.3337, and box 13 is left alone because it is not in use.
    EXPECT_EQ(std::vector<std::string>(amounts.begin() + 1, amounts.begin() + 12),
              std::vector<std::string>(11, "8.3333"));
    EXPECT_EQ(amounts[12], "8.3337");
    EXPECT_EQ(amounts[13], "0.00");
    EXPECT_EQ(state.Box(State::Units, 4), "9");
    EXPECT_TRUE(state.MatchesTotal(State::Amount));

    // 13 periods, a negative total, and the units twin.
    settings->SetUse13Periods(true);
    state.SetBox(State::Units, 0, "-100");
    EXPECT_EQ(state.DivideQuestion(State::Units),
              "Do you want to divide the total budget units into 13 equal amounts?");
    EXPECT_EQ(State::DivideTitle(State::Units), "Divide Budget Units");
    state.Divide(State::Units);
    // -100 / 13 rounds to -7.6923; twelve of these make -92.3076, which leaves -7.6924 for period
    // 13.
    EXPECT_EQ(state.Box(State::Units, 12), "-7.6923");
    EXPECT_EQ(state.Box(State::Units, 13), "-7.6924");

    // A total that is no number is refused by name.
    state.SetBox(State::Amount, 0, "lots");
    // An empty refusal means the division may go ahead; otherwise the text quotes the box as
    // typed, even when it is empty.
    EXPECT_EQ(state.DivideRefusal(State::Amount), "The total budget amount 'lots' is not numeric.");
    state.SetBox(State::Units, 0, "");
    EXPECT_EQ(state.DivideRefusal(State::Units), "The total budget units value '' is not numeric.");
}

// Boxes 1 and 2 add up to 10.25 + 19.75 = 30, equal to the total. The text in box 3 is skipped,
// and the 5 in box 13 counts only once 13 periods are in use, making 35.
TEST_P(BudgetState, TheSumChecksCountOnlyNumericShownPeriods) {
    ASSERT_TRUE(state.LoadDetail("2025", State::TopKey));
    EXPECT_TRUE(state.MatchesTotal(State::Amount));  // 0.00 everywhere
    state.SetBox(State::Amount, 0, "30");
    state.SetBox(State::Amount, 1, "10.25");
    state.SetBox(State::Amount, 2, "19.75");
    state.SetBox(State::Amount, 3, "abc");
    state.SetBox(State::Amount, 13, "5");  // not shown with 12 periods
    EXPECT_TRUE(state.MatchesTotal(State::Amount));
    settings->SetUse13Periods(true);
    EXPECT_FALSE(state.MatchesTotal(State::Amount));
    // Sum goes the other way from Divide: it overwrites the total with the sum of the periods, so
    // the check after it must match.
    state.Sum(State::Amount);
    EXPECT_EQ(state.Box(State::Amount, 0), "35");
    EXPECT_TRUE(state.MatchesTotal(State::Amount));
    // A total that is no number is never a mismatch.
    state.SetBox(State::Units, 0, "n/a");
    state.SetBox(State::Units, 1, "4");
    EXPECT_TRUE(state.MatchesTotal(State::Units));
    EXPECT_EQ(State::MismatchQuestion(State::Units),
              "The budget units entered for the periods do not add up to the total budget units "
              "entered.\r\n\r\nOkay to save anyway?");

    // The reset keeps the total of 35 and writes 0 to all 13 periods, the non-numeric box 3
    // included. The units column keeps its 4.
    state.ResetPeriods(State::Amount);
    EXPECT_EQ(Column(State::Amount), (std::vector<std::string>{"35", "0", "0", "0", "0", "0", "0",
                                                               "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(state.Box(State::Units, 1), "4");
}

// A change is a difference between a box and the text it was loaded with, tracked for each column.
// An empty question means there is nothing to save.
TEST_P(BudgetState, TheSaveQuestionNamesWhatChanged) {
    ASSERT_TRUE(state.LoadDetail("2025", State::TopKey));
    EXPECT_EQ(state.SaveQuestion(), "");
    state.SetBox(State::Amount, 2, "0.00");  // the same text is no change
    EXPECT_EQ(state.SaveQuestion(), "");
    state.SetBox(State::Units, 2, "1");
    EXPECT_EQ(state.SaveQuestion(),
              "Budget Units have changed.\r\n\r\n Do you want to save the changes?");
    state.SetBox(State::Amount, 2, "1");
    EXPECT_EQ(state.SaveQuestion(),
              "Budget Amounts and Budget Units have changed.\r\n\r\n Do you want to save the "
              "changes?");
    // Loading again replaces the edited texts and drops the unsaved changes with them.
    ASSERT_TRUE(state.LoadDetail("2025", State::TopKey));
    EXPECT_EQ(state.SaveQuestion(), "");
}

// A save that fails partway must leave the stored rows as they were and keep the edits marked as
// changed, so that the same edits can be saved again.
TEST_P(BudgetState, ApplyWritesTheWholeBudgetOrNothing) {
    AddBudget("", 2025, 1);
    ASSERT_TRUE(state.LoadDetail("2025", State::TopKey));
    for (int i = 0; i <= 12; ++i) {
        // The total of 120 is the sum of 12 periods at 10. One units box gets a word, to be turned
        // into 0 before the save.
        state.SetBox(State::Amount, i, std::to_string(i == 0 ? 120 : 10));
        state.SetBox(State::Units, i, i == 7 ? "seven" : "2");
    }
    state.ZeroNonNumericBoxes();
    EXPECT_EQ(state.Box(State::Units, 7), "0");
    // Box 13 was not edited and already holds a number, so it keeps its loaded text 0.00 rather
    // than becoming 0.
    EXPECT_EQ(state.Box(State::Units, 13), "0.00");

    // Period 5 cannot be written: periods 0 to 4 are rolled back too.
    const Rows before = Stored("*TOTAL*", 2025);
    RefuseRows("NEW.Period = 5");
    EXPECT_FALSE(state.Save());
    EXPECT_EQ(state.LastErrorMessage().rfind("Unable to update Client table: ", 0), 0u)
        << state.LastErrorMessage();
    EXPECT_NE(state.LastErrorMessage().find("refused by the test"), std::string::npos);
    EXPECT_EQ(Stored("*TOTAL*", 2025), before);
    EXPECT_TRUE(state.Changed(State::Amount));
    EXPECT_TRUE(state.Changed(State::Units));

    AllowRows();
    // Nothing is typed again between the two saves: the second one writes the edits that the
    // failed one kept.
    ASSERT_TRUE(state.Save()) << state.LastErrorMessage();
    const Rows after = Stored("*TOTAL*", 2025);
    ASSERT_EQ(after.size(), 13u);
    // A stored row reads as period:amount/units. There are 13 rows, for periods 0 to 12, and
    // period 7 carries the zeroed units.
    EXPECT_EQ(after[0], "0:120/2");
    EXPECT_EQ(after[5], "5:10/2");
    EXPECT_EQ(after[7], "7:10/0");
    EXPECT_FALSE(state.Changed(State::Amount));

    // A budget not stored yet is inserted whole, also with 13 periods.
    settings->SetUse13Periods(true);
    ASSERT_TRUE(state.LoadDetail("2030", "R#CPU"));
    state.SetBox(State::Amount, 13, "3");
    ASSERT_TRUE(state.Save());
    const Rows cpu = Stored("CPU", 2030);
    // Only box 13 was filled, yet all 14 rows are written, the total and the untouched periods as
    // zeros.
    ASSERT_EQ(cpu.size(), 14u);
    EXPECT_EQ(cpu[13], "13:3/0");
}

// YearToAdd judges the typed text against the listed years, while AddYear checks the range itself
// and writes a zero budget for the whole account.
TEST_P(BudgetState, AddYearWritesOneWholeBudgetWithinTheYearRange) {
    AddBudget("", 2025, 1);
    const auto years = Years();
    long year = 0;
    // Refused are an empty text, a word, and a year already listed, also when a space stands
    // before it.
    for (const char* typed : {"", "abc", "2025", " 2025"})
        EXPECT_FALSE(State::YearToAdd(typed, years, year)) << typed;
    ASSERT_TRUE(State::YearToAdd("2027", years, year));
    EXPECT_EQ(year, 2027);

    ASSERT_TRUE(state.AddYear(2027)) << state.LastErrorMessage();
    const Rows added = Stored("*TOTAL*", 2027);
    ASSERT_EQ(added.size(), 13u);
    EXPECT_EQ(added[12], "12:0/0");
    // 2099 is the last year accepted; the loop below tries the nearest years outside the range on
    // both sides.
    ASSERT_TRUE(state.AddYear(2099));
    for (long outside : {1979L, 2100L}) {
        EXPECT_FALSE(state.AddYear(outside));
        EXPECT_EQ(state.LastErrorMessage(),
                  "Unable to update Client budget table: The budget year must be in the range "
                  "1980 - 2099");
    }

    // A period that cannot be written leaves nothing of the year.
    RefuseRows("NEW.Period = 5");
    EXPECT_FALSE(state.AddYear(2028));
    EXPECT_EQ(state.LastErrorMessage().rfind("Unable to update Client budget table: ", 0), 0u);
    EXPECT_TRUE(Stored("*TOTAL*", 2028).empty());
    // Neither the two years out of range nor the refused 2028 left a row behind, so none of them
    // is listed.
    EXPECT_EQ(Years(), (std::vector<std::string>{"2025", "2027", "2099"}));
}

// Each rate code is its own unit of work: one that fails is reported in the returned list and does
// not stop or undo the others.
TEST_P(BudgetState, RateBudgetsAreAddedWholeAndRemovedButNeverTheTopNode) {
    AddBudget("", 2025, 1);
    AddBudget("", 2026, 1);
    // The refusal hits a single row of BAD. Its other periods must vanish with it, while CPU
    // before it and DISK after it are stored in full.
    RefuseRows("NEW.RateCode = 'BAD' AND NEW.Period = 3");
    const auto failures = state.AddRateBudgets({"CPU", "BAD", "DISK"}, 2025);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("Unable to update Client budget table: ", 0), 0u);
    EXPECT_EQ(Stored("CPU", 2025).size(), 13u);
    EXPECT_TRUE(Stored("BAD", 2025).empty());
    EXPECT_EQ(Stored("DISK", 2025).size(), 13u);
    // The key remembered is that of the first code in the list, not of the last one added.
    EXPECT_EQ(state.RememberedKey(), "R#CPU");
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 3u);

    // The top node cannot be removed: the whole-account budget stays.
    EXPECT_FALSE(State::CanRemoveRateBudget(State::TopKey));
    EXPECT_FALSE(State::CanRemoveRateBudget(""));
    EXPECT_TRUE(State::CanRemoveRateBudget(nodes[1].key));
    // This refusal returns false with an empty message, which sets it apart from a database
    // failure.
    EXPECT_FALSE(state.RemoveRateBudget(State::TopKey));
    EXPECT_EQ(state.LastErrorMessage(), "");
    EXPECT_EQ(Stored("*TOTAL*", 2025).size(), 13u);

    // A removed budget that was shown is shown no more: no save brings it
    // back, also when the next read fails.
    const auto expectNoneShown = [&] {
        EXPECT_FALSE(state.DetailShown());
        EXPECT_EQ(state.Box(State::Amount, 0), "");
        EXPECT_FALSE(state.Save());
    };
    // The budget has to be loaded first: the point is what happens to the boxes when the budget
    // they show is removed.
    ASSERT_TRUE(state.LoadDetail("2025", nodes[1].key));
    ASSERT_TRUE(state.DetailShown());
    ASSERT_TRUE(state.RemoveRateBudget(nodes[1].key)) << state.LastErrorMessage();
    expectNoneShown();
    EXPECT_TRUE(Stored("CPU", 2025).empty());
    EXPECT_EQ(Nodes().size(), 2u);

    // Remove Year takes every budget of the year, the whole-account one included.
    ASSERT_TRUE(state.LoadDetail("2025", State::TopKey));
    // 2025 still holds the whole-account budget and the one for DISK; both go in this one call.
    ASSERT_TRUE(state.RemoveYear(2025));
    expectNoneShown();
    EXPECT_EQ(Years(), std::vector<std::string>{"2026"});
    // Counts the whole table whatever the rate code, so it would also find leftover rows of BAD or
    // DISK. Only the 13 rows of 2026 remain.
    EXPECT_EQ(Count("TAVOClientBudget"), 13);
}

// TEST_P only defines the tests; this line supplies the parameter that GetParam() hands to the
// row-refusing helpers.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(BudgetState);

}  // namespace
}  // namespace tavo
