/*
 * Stores rate groups, rate codes and their links through `rates`, bends some rows with plain SQL
 * on `conn`, and checks that a single GetRateGroupTree call hands back both lists complete and in
 * order. Lists are turned into text rows first, so that a whole result is compared at once.
 */
#include "rates/CTableRate.h"

#include <gtest/gtest.h>

#include "RateFixture.h"
#include "vb/Strings.h"

namespace tavo::test {
namespace {

class RateGroupTreeRead : public RateTest {
  protected:
    long Group(long parent, const std::string& title, long printIndex) {
        long number = -1;
        EXPECT_TRUE(rates.AddRateGroup(parent, title, title + " long", number, printIndex))
            << rates.LastErrorMessage();
        return number;
    }
    /// Rows of a list as "a|b|…" (CHAR padding of codes left off).
    static std::vector<std::string> RowsOf(const vb::Variant& list, long count, long columns) {
        std::vector<std::string> rows;
        for (long r = 1; r <= count; ++r) {
            std::string row;
            // The column index comes first and both count from 1: the title of the second group is
            // At(3, 2).
            for (long c = 1; c <= columns; ++c)
                row += vb::RTrim(vb::CStr(list.Array().At(c, r))) + "|";
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_P(RateGroupTreeRead, EveryGroupAndLinkComesInOneReadInTreeOrder) {
    // B is made before A but has the larger print index, so an order by group number would fail
    // the comparison below.
    const long b = Group(0, "B", 2);
    const long a = Group(0, "A", 1);
    const long child = Group(b, " Child ", 1);
    for (const char* code : {"ZED", "AB"}) {
        ASSERT_TRUE(rates.AddRateCode(0, "STD", code));
        ASSERT_TRUE(rates.AddRateCodeToRateGroup(code, b));
    }
    conn->Execute("UPDATE TAVORate SET Description = 'standard' WHERE RateCode = 'AB'");
    // The same code in a second table is listed once, with the first table's text.
    ASSERT_TRUE(rates.AddRateCode(0, "NIGHT", "AB"));
    conn->Execute("UPDATE TAVORate SET Description = ' night ' WHERE RateTable = 'NIGHT'");
    // A link to a code that no table holds is not listed.
    conn->Execute("INSERT INTO TAVORateToRateGroup (RateCode, RateGroup) VALUES ('GONE', " +
                  std::to_string(a) + ")");

    vb::Variant groups, links;
    long groupCount = -1, linkCount = -1;
    ASSERT_TRUE(rates.GetRateGroupTree(groups, groupCount, links, linkCount))
        << rates.LastErrorMessage();
    // The first new code made the group "All Unassigned" (number 4, last in order).
    const std::string bb = std::to_string(b);
    // Rows come by parent, then by print index: 1, 2, 3 under parent 0, then the child under B.
    EXPECT_EQ(
        RowsOf(groups, groupCount, 5),
        (std::vector<std::string>{std::to_string(a) + "|0|A|A long|1|", bb + "|0|B|B long|2|",
                                  "4|0|All Unassigned|All unassigned rate codes|3|",
                                  std::to_string(child) + "|" + bb + "| Child| Child  long|1|"}));
    // RowsOf cuts blanks on the right, so only the raw cell can show that the title kept its
    // trailing one.
    EXPECT_EQ(vb::CStr(groups.Array().At(3, 4)), " Child ");
    // ZED was stored first, yet AB leads.
    EXPECT_EQ(RowsOf(links, linkCount, 3),
              (std::vector<std::string>{bb + "|AB|night|", bb + "|ZED||"}));
}

TEST_P(RateGroupTreeRead, NothingStoredGivesEmptyListsAndAMissingTableFails) {
    vb::Variant groups, links;
    long groupCount = -1, linkCount = -1;
    ASSERT_TRUE(rates.GetRateGroupTree(groups, groupCount, links, linkCount));
    EXPECT_EQ(groupCount, 0);
    EXPECT_EQ(linkCount, 0);
    EXPECT_TRUE(groups.IsEmpty());
    conn->Execute("DROP TABLE TAVORateGroup");
    EXPECT_FALSE(rates.GetRateGroupTree(groups, groupCount, links, linkCount));
    // With position 0, rfind can match only at the start, so this is a prefix test.
    EXPECT_EQ(rates.LastErrorMessage().rfind("Err#", 0), 0u) << rates.LastErrorMessage();
    EXPECT_EQ(groupCount, 0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateGroupTreeRead);

}  // namespace
}  // namespace tavo::test
