/*
 * Checks two parsers that read a condition or a sort order against a list of permitted columns and
 * write it anew as SQL. On success the rebuilt text is in `sql`; on refusal they return false with
 * the reason in `error`.
 */
#include "usage/MSqlCondition.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavo {
namespace {

// The spelling used here is the one written to the output, however the input spells a column.
const std::vector<std::string> kColumns = {"AccountCode", "Frequency1", "Note"};

TEST(SqlCondition, WritesTheConditionItReadWithTheColumnsAsNamed) {
    const struct {
        const char* in;
        // A null pointer marks an input that must be refused.
        const char* out;
    } cases[] = {
        {"accountcode != 'a''b'", "AccountCode <> 'a''b'"},
        {"NOT (Frequency1 >= -2 or frequency1 in (1, 2.5))",
         "NOT (Frequency1 >= -2 OR Frequency1 IN (1, 2.5))"},
        {"Note not like '%x%' and Note is not null", "Note NOT LIKE '%x%' AND Note IS NOT NULL"},
        {"Frequency1 not between 1 and 3", "Frequency1 NOT BETWEEN 1 AND 3"},
        {"Frequency1-1 = 0", nullptr},
        {"Note = 'a' ; x", nullptr},
        {"Note = \"a\"", nullptr},
        {"Note IN ()", nullptr},
        {"Note IN (Note)", nullptr},
        {"Note = 1x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Fresh strings for each case, so a reason left by an earlier refusal cannot pass for this
        // one's.
        std::string sql, error;
        const bool ok = ParseSqlCondition(c.in, kColumns, sql, error);
        if (c.out) {
            EXPECT_TRUE(ok) << c.in << ": " << error;
            EXPECT_EQ(sql, c.out);
        } else {
            EXPECT_FALSE(ok) << c.in << " gave " << sql;
            EXPECT_FALSE(error.empty()) << c.in;
        }
    }
}

TEST(SqlCondition, NamesWhatItRefuses) {
    std::string sql, error;
    EXPECT_FALSE(ParseSqlCondition("Secret = 1", kColumns, sql, error));
    // The refused name is reported in capitals, although the input had "Secret".
    EXPECT_EQ(error, "'SECRET' is not a column of the table.");
    EXPECT_FALSE(ParseSqlCondition("Note = 'x' -- y", kColumns, sql, error));
    // The first dash is already refused here, while the minus of a number such as -2 is accepted
    // above.
    EXPECT_EQ(error, "'-' is not allowed.");
    EXPECT_FALSE(ParseSqlCondition("Note = ", kColumns, sql, error));
    EXPECT_EQ(error, "a column name is missing at the end.");
}

TEST(SqlCondition, SortOrderTakesColumnsWithDirections) {
    std::string sql, error;
    ASSERT_TRUE(ParseSqlOrderBy("note desc,AccountCode", kColumns, sql, error)) << error;
    EXPECT_EQ(sql, "Note DESC, AccountCode");
    // A trailing comma, a second direction and a column given by its position are all refused; a
    // column without a direction is fine.
    EXPECT_FALSE(ParseSqlOrderBy("Note,", kColumns, sql, error));
    EXPECT_FALSE(ParseSqlOrderBy("Note DESC ASC", kColumns, sql, error));
    EXPECT_FALSE(ParseSqlOrderBy("2", kColumns, sql, error));
}

}  // namespace
}  // namespace tavo
