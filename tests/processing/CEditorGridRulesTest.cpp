/*
 * Checks the rules applied to a typed grid cell. Each rule takes the column and the typed text and
 * returns a check: the text to keep, and where needed a beep, a message, a wish to stay in the
 * cell or to clear an end time. DefineField also takes the other rows, because its limit is on
 * their total.
 */
#include "processing/CEditorGridRules.h"

#include <string>

#include <gtest/gtest.h>

namespace tavo {
namespace {

namespace R = CEditorGridRules;

TEST(EditorGridRules, DefineFieldOffsetsLengthsAndTheirTotal) {
    // The calls count rows from 1, so row 1 is "Field 0" with length 100. When row 2 is edited,
    // the "x" in row 3 adds nothing, which leaves 128 - 100 = 28.
    const R::Rows rows{{"Field 0", "1", "100"}, {"Field 1", "", ""}, {"Field 2", "5", "x"}};
    const struct {
        int col;
        const char* typed;
        const char* kept;
        bool beep;
        const char* message;
    } cases[] = {
        {1, " 0 ", "", false, ""},
        {1, "12", "12", false, ""},
        {2, "abc", "abc", false, ""},
        {2, "0", "", true, "Length must be at least 1 byte."},
        {2, "20", "20", false, ""},
        // 100 in row 1: at most 28 more.
        {2, "30", "28", true, "The combined lengths of the define fields can not exceed 128 bytes."},
        {2, "200", "28", true, "The combined lengths of the define fields can not exceed 128 bytes."},
    };
    for (const auto& c : cases) {
        const R::Check check = R::DefineField(rows, 2, c.col, c.typed);
        EXPECT_EQ(check.text, c.kept) << c.typed;
        EXPECT_EQ(check.beep, c.beep) << c.typed;
        EXPECT_EQ(check.message, c.message) << c.typed;
        EXPECT_FALSE(check.keepEditing);
    }
    // The row edited does not count itself; 128 alone is fine, above it is cut.
    EXPECT_EQ(R::DefineField(rows, 1, 2, "128").text, "128");
    EXPECT_EQ(R::DefineField(rows, 1, 2, "129").message, "Length must be 128 bytes or less.");
    // With 128 taken elsewhere nothing is left: the cell is emptied.
    const R::Rows full{{"Field 0", "1", "128"}, {"Field 1", "", ""}};
    // Nothing left gives an empty cell, not a "0", which would itself break the minimum of 1 byte.
    EXPECT_EQ(R::DefineField(full, 2, 2, "1").text, "");
}

TEST(EditorGridRules, MoveIncludeAndBillCells) {
    // A negative number is emptied and holds the user in the cell, while one that is too large is
    // cut to 128 and lets the user go on.
    R::Check check = R::MoveField(1, "-3");
    EXPECT_EQ(check.text, "");
    EXPECT_TRUE(check.keepEditing);
    check = R::MoveField(2, "300");
    EXPECT_EQ(check.text, "128");
    EXPECT_TRUE(check.beep);
    EXPECT_FALSE(check.keepEditing);
    EXPECT_EQ(R::MoveField(3, " lit ").text, " lit ");
    // Column 1 loses its outer blanks; column 3 keeps them.
    EXPECT_EQ(R::IncludeField(1, " ID ").text, "ID");
    EXPECT_EQ(R::IncludeField(3, " 4 ").text, " 4 ");
    check = R::BillField(0, "A");
    EXPECT_TRUE(check.keepEditing);
    EXPECT_EQ(check.message, "The identifier must be 2 characters.");
    EXPECT_FALSE(R::BillField(0, "A ").keepEditing) << "blanks count";
    EXPECT_FALSE(R::BillField(1, "").keepEditing);
}

TEST(EditorGridRules, ShiftNumbersAndEndTimes) {
    EXPECT_STREQ(R::ShiftMask(1), "999");
    EXPECT_STREQ(R::ShiftMask(18), "99:99");
    EXPECT_TRUE(R::Shift(1, "").clearEndTime);
    // Underscores alone count as an empty number, so the end time is cleared just as for "".
    EXPECT_TRUE(R::Shift(3, "___").clearEndTime);
    EXPECT_FALSE(R::Shift(3, "2").clearEndTime);
    EXPECT_EQ(R::Shift(2, " : ").text, "");
    EXPECT_EQ(R::Shift(2, "08:30").text, "08:30");
    // 24:00 is the latest time kept. One minute more is not cut back to it but becomes 00:00.
    EXPECT_EQ(R::Shift(2, "24:00").text, "24:00");
    EXPECT_EQ(R::Shift(2, "24:01").text, "00:00");
    EXPECT_EQ(R::Shift(4, "99:99").text, "00:00");
}

}  // namespace
}  // namespace tavo
