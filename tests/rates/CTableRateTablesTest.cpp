/*
 * Checks the operations of CTableRate that work on whole rate tables: listing their names, copying
 * a table under a new name, and removing a table, a load or all rates. A helper fills STD with
 * codes and shifts, and the tests then count or compare the rows left in the rate, shift, link and
 * group tables. A copy is proved by reading source and target with the same query and comparing
 * the results.
 */
#include "rates/CTableRate.h"

#include <gtest/gtest.h>

#include "RateFixture.h"
#include "vb/RegionalScope.h"

namespace tavo::test {
namespace {

class RateTables : public RateTest {
  protected:
    /// STD with two codes (quotes, decimals and dates in them) and two shifts.
    void FillStandard() {
        // Both codes belong to load 4, the number by which a test below removes them. CPU keeps
        // the values AddRateCode gave it, while O'K gets its own.
        ASSERT_TRUE(rates.AddRateCode(4, "STD", "CPU"));
        ASSERT_TRUE(rates.AddRateCode(4, "STD", "O'K"));
        RateCodeValues values;
        values.RateIndex = 7;
        values.Description = "It's 1,5";
        values.RateValue = 1.5;
        values.Factor = 0.25;
        values.EffectiveDate = vb::DateSerial(2026, 3, 1);
        ASSERT_TRUE(rates.UpdateRateCode("STD", "O'K", values)) << rates.LastErrorMessage();
        RateShiftValues shift;
        shift.RateValue = vb::Currency::FromDouble(2.5);
        shift.Comments = "night's";
        ASSERT_TRUE(rates.AddRateShift("STD", "O'K", "2", shift));
        ASSERT_TRUE(rates.AddRateShift("STD", "CPU", "9", shift));
    }
    // RateTable is not among the columns, so the rows of a copy can equal those of its source. The
    // name goes into the SQL as given: the caller must double an apostrophe, as in "New''1".
    std::vector<std::string> RateRows(const std::string& table) {
        return Query("SELECT RateCode, RateIndex, LoadTrackingUID, Description, RateValue, Factor, "
                     "RateValue5, EffDate, TermDate FROM TAVORate WHERE RateTable='" + table + "'");
    }
    std::vector<std::string> ShiftRows(const std::string& table) {
        return Query("SELECT RateCode, ShiftCode, RateValue, Comments, EffDate FROM "
                     "TAVORateShift WHERE RateTable='" + table + "'");
    }
};

TEST_P(RateTables, TheTableListIsTrimmedAndSorted) {
    vb::Variant list(std::string("old"));
    long count = 9;
    ASSERT_TRUE(rates.GetRateTableList(list, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(list.IsEmpty());
    ASSERT_TRUE(rates.AddRateCode(0, "STD  ", "A"));
    ASSERT_TRUE(rates.AddRateCode(0, "ALPHA", "A"));
    ASSERT_TRUE(rates.AddRateCode(0, "ALPHA", "B"));
    ASSERT_TRUE(rates.GetRateTableList(list, count));
    // Three codes make two entries: ALPHA counts once, and "STD  " loses its trailing blanks.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(vb::CStr(list.Array().At(1)), "ALPHA");
    EXPECT_EQ(vb::CStr(list.Array().At(2)), "STD");
}

TEST_P(RateTables, ADuplicateCopiesEveryRowUnchangedUnderADecimalComma) {
    FillStandard();
    // Set after filling, so that the copy itself runs with a decimal comma. Put into SQL text as
    // 1,5, the number 1.5 would read as two values.
    vb::test::RegionalScope german(vb::test::RegionalScope::German());
    ASSERT_TRUE(rates.DuplicateRateTable("STD", "New'1")) << rates.LastErrorMessage();
    EXPECT_EQ(RateRows("New''1"), RateRows("STD"));
    EXPECT_EQ(ShiftRows("New''1"), ShiftRows("STD"));
    EXPECT_EQ(RateRows("New''1").size(), 2u);
    EXPECT_EQ(ShiftRows("New''1").size(), 2u);
    // The copies belong to the load of their source rows.
    ASSERT_TRUE(rates.RemoveLoad(4)) << rates.LastErrorMessage();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "0");
}

TEST_P(RateTables, ADuplicateRefusesNamesThatExistInAnyLetterCase) {
    FillStandard();
    EXPECT_FALSE(rates.DuplicateRateTable("STD", "std"));
    EXPECT_EQ(rates.LastErrorMessage(), "The rate table 'std' already exists.");
    EXPECT_FALSE(rates.DuplicateRateTable("STD", "STD"));
    EXPECT_FALSE(rates.DuplicateRateTable("", "X"));
    EXPECT_EQ(rates.LastErrorMessage(), "The Rate Table name was not given.");
    EXPECT_FALSE(rates.DuplicateRateTable("STD", ""));
    EXPECT_EQ(rates.LastErrorMessage(), "The new Rate Table name was not given.");
    // A source without rows is no failure; nothing is copied.
    EXPECT_TRUE(rates.DuplicateRateTable("EMPTY", "X"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate WHERE RateTable='X'"), "0");
}

TEST_P(RateTables, ADuplicateThatFailsHalfWayLeavesNothingAndCanBeTriedAgain) {
    FillStandard();
    // Inserts into TAVORateShift fail from here on while those into TAVORate still work, so the
    // count of 0 below shows that no copied code outlives the failed copy of the shifts.
    RefuseStatements(GetParam(), *conn, "TAVORateShift", "INSERT");
    EXPECT_FALSE(rates.DuplicateRateTable("STD", "COPY"));
    EXPECT_NE(rates.LastErrorMessage().find("refused by the test"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate WHERE RateTable='COPY'"), "0");
    conn->Execute(GetParam() == DbKind::SQLite
                      ? "DROP TRIGGER refuse_TAVORateShift_INSERT"
                      : "DROP TRIGGER refuse_TAVORateShift_INSERT ON TAVORateShift");
    ASSERT_TRUE(rates.DuplicateRateTable("STD", "COPY")) << rates.LastErrorMessage();
    EXPECT_EQ(RateRows("COPY").size(), 2u);
}

TEST_P(RateTables, ADuplicateFailsWhenTheTableListCannotBeRead) {
    // PostgreSQL refuses to drop a table that a view depends on unless told CASCADE; SQLite has no
    // such clause.
    conn->Execute("DROP TABLE TAVORate" + std::string(GetParam() == DbKind::PostgreSQL
                                                          ? " CASCADE"
                                                          : ""));
    // If the existing names cannot be read, the copy must fail instead of taking the new name as
    // free.
    EXPECT_FALSE(rates.DuplicateRateTable("STD", "COPY"));
    EXPECT_EQ(rates.LastErrorMessage().rfind("Err#", 0), 0u) << rates.LastErrorMessage();
}

TEST_P(RateTables, RemovalsOfATableOfAllRatesAndOfALoad) {
    FillStandard();
    ASSERT_TRUE(rates.AddRateCode(5, "OTHER", "DISK"));
    long group = 0;
    ASSERT_TRUE(rates.AddRateGroup(0, "Kept", "", group, 0));

    ASSERT_TRUE(rates.RemoveRateTable("STD"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate"), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateToRateGroup"), "3");  // links stay

    EXPECT_TRUE(rates.RemoveLoad(77));
    // Unlike RemoveRateTable, this takes the link along with the code: of the three links, for
    // CPU, O'K and DISK, the one for DISK goes and two remain.
    ASSERT_TRUE(rates.RemoveLoad(5));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateToRateGroup"), "2");

    FillStandard();
    ASSERT_TRUE(rates.RemoveAllRates());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORate"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateToRateGroup"), "0");
    // RemoveAllRates clears codes and links but no shifts, so the two from the second FillStandard
    // remain. The two groups are "Kept" and the one that new codes are linked to.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "2");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateGroup"), "2");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateTables);

}  // namespace
}  // namespace tavo::test
