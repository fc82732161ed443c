/*
 * Checks the text that CDBArrayLiteral builds up value by value, and its way back to an earlier
 * state. The first test runs a table of cases, each a function that adds values to a fresh literal
 * and the text it must give. The second marks a place, adds more, rewinds, and looks at the count
 * and text that follow.
 */
#include "platform/CDBArrayLiteral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tavo {
namespace {

struct LiteralCase {
    const char* name;
    std::function<void(CDBArrayLiteral&)> add;
    std::string literal;
};

TEST(DBArrayLiteral, WritesEachValueInTheFormTheServerReadsBack) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<LiteralCase> cases = {
        {"empty", [](CDBArrayLiteral&) {}, "{}"},
        {"integers and NULL",
         [](CDBArrayLiteral& a) {
             a.AddInteger(0);
             a.AddNull();
             // Written as a subtraction because 2147483648 does not fit an int, so the lowest int
             // has no literal of its own.
             a.AddInteger(-2147483647 - 1);
             a.AddInteger(2147483647);
         },
         "{0,NULL,-2147483648,2147483647}"},
        {"doubles, shortest and exact",
         [&](CDBArrayLiteral& a) {
             a.AddDouble(0.1);
             a.AddDouble(-1.0 / 3.0);
             a.AddDouble(1e300);
             a.AddDouble(std::nan(""));
             a.AddDouble(inf);
             a.AddDouble(-inf);
         },
         "{0.1,-0.3333333333333333,1e+300,NaN,Infinity,-Infinity}"},
        {"date-times to the second, quoted",
         [](CDBArrayLiteral& a) {
             a.AddTimestamp(vb::MakeDate(2004, 2, 29, 13, 5, 9));
             a.AddTimestamp(vb::Date::NoDate());
         },
         "{\"2004-02-29 13:05:09\",\"0100-01-01 00:00:00\"}"},
        {"texts quoted, quote and backslash escaped",
         [](CDBArrayLiteral& a) {
             a.AddText("");
             // Without its quotes this text could not be told from the NULL that AddNull writes.
             a.AddText("NULL");
             a.AddText("a\"b\\c");
             a.AddText("{x, y}");
             a.AddText("\\");
         },
         "{\"\",\"NULL\",\"a\\\"b\\\\c\",\"{x, y}\",\"\\\\\"}"},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDBArrayLiteral array;
        c.add(array);
        EXPECT_EQ(array.Text(), c.literal);
        EXPECT_EQ(array.Take(), c.literal);
        EXPECT_EQ(array.Take(), "{}");  // empty again
    }
}

TEST(DBArrayLiteral, RewindDropsTheValuesOfAnUnfinishedRow) {
    CDBArrayLiteral array;
    array.AddInteger(1);
    const CDBArrayLiteral::Position mark = array.Mark();
    array.AddInteger(2);
    array.AddText("x");
    array.Rewind(mark);
    EXPECT_EQ(array.Count(), 1u);
    array.AddInteger(3);
    EXPECT_EQ(array.Take(), "{1,3}");
    // Take has emptied the array, so this mark stands before the first value. Rewinding to it must
    // also forget that a comma was due, or the result would be {,4}.
    const CDBArrayLiteral::Position start = array.Mark();
    array.AddNull();
    array.Rewind(start);
    array.AddInteger(4);
    EXPECT_EQ(array.Take(), "{4}");
}

}  // namespace
}  // namespace tavo
