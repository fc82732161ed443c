/*
 * Checks how CTableRate stores the shifts of a rate code, lists them and writes an edited list
 * back. The list is an array addressed by column, then row, both from 1; row r stands for shift r
 * + 1, so eight rows cover shifts 2 to 9 whether stored or not. Tests change cells of that array,
 * pass it to UpdateRateShiftList and compare the stored rows. The columns used here are 3 for the
 * shift, 4 for the value, 5 for the description, 17 and 18 for the two dates and 19 for the
 * comments.
 */
#include "rates/CTableRate.h"

#include <gtest/gtest.h>

#include "RateFixture.h"
#include "vb/RegionalScope.h"

namespace tavo::test {
namespace {

class RateShifts : public RateTest {
  protected:
    std::vector<std::string> Shifts() {
        return Query("SELECT ShiftCode, RateValue, Description, RateValue1, RateValue11, EffDate, "
                     "TermDate, Comments FROM TAVORateShift");
    }
    static std::string Cell(const vb::Variant& list, long column, long row) {
        return vb::CStr(list.Array().At(column, row));
    }
};

TEST_P(RateShifts, ShiftCodesAreWholeNumbersFromOneToNine) {
    for (const char* bad : {"0", "10", "x", "", "1.5", "-1"}) {
        EXPECT_FALSE(rates.AddRateShift("STD", "CPU", bad, RateShiftValues{})) << bad;
        EXPECT_EQ(rates.LastErrorMessage(), "Shift code must be between 1 and 9.") << bad;
    }
    // No rate code CPU exists in this test, so a shift can be stored without its code.
    EXPECT_TRUE(rates.AddRateShift("STD", "CPU", "1", RateShiftValues{}));
    EXPECT_TRUE(rates.AddRateShift("STD", "CPU", "9", RateShiftValues{}));
    EXPECT_FALSE(rates.AddRateShift(" ", "CPU", "2", RateShiftValues{}));
    EXPECT_EQ(rates.LastErrorMessage(), "Rate table cannot be blank.");
    EXPECT_FALSE(rates.UpdateRateShift("STD", " ", 2, RateShiftValues{}));
    EXPECT_EQ(rates.LastErrorMessage(), "Rate code cannot be blank.");
}

TEST_P(RateShifts, ACodeWithoutShiftsListsEightDefaultRows) {
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(rates.GetRateShiftList("STD", "CPU", list, count));
    ASSERT_EQ(count, 8);
    for (long r = 1; r <= 8; ++r) {
        EXPECT_EQ(Cell(list, 3, r), std::to_string(r + 1));
        EXPECT_EQ(Cell(list, 4, r), "0");
        EXPECT_EQ(Cell(list, 17, r), "01/01/1980");
        EXPECT_EQ(Cell(list, 18, r), "12/31/2030");
        EXPECT_EQ(Cell(list, 5, r), "");
    }
}

TEST_P(RateShifts, AListWrittenBackAddsTheMissingShiftsWithTheDefaultDatesInAnyLocale) {
    // The scope lasts to the end of the test, so reading the list, writing it back and the final
    // query all run with a decimal comma; 2.5 turns into the text "2,5" and must be read back as
    // the same number.
    vb::test::RegionalScope german(vb::test::RegionalScope::German());
    RateShiftValues stored;
    stored.RateValue = vb::Currency::FromDouble(2.5);
    stored.Description = "it's night";
    // Flags[0] ends up in column RateValue1, the fourth value of a row from Shifts().
    stored.Flags[0] = "F";
    ASSERT_TRUE(rates.AddRateShift("O'STD", "CPU", "3", stored));
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(rates.GetRateShiftList("O'STD", "CPU", list, count));
    EXPECT_EQ(Cell(list, 4, 2), "2,5");
    EXPECT_EQ(Cell(list, 5, 2), "it's night");
    list.Array().At(19, 8) = std::string("last");
    ASSERT_TRUE(rates.UpdateRateShiftList(list, count)) << rates.LastErrorMessage();
    const auto rows = Shifts();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "2|0||||1980-01-01 00:00:00|2030-12-31 00:00:00||") << "default texts are month/day/year";
    EXPECT_EQ(rows[1], "3|2,5|it's night|F||<NULL>|<NULL>||");  // no date stays no date
    EXPECT_EQ(rows[7].substr(rows[7].size() - 5), "last|");
}

TEST_P(RateShifts, StoredShiftsOutsideTwoToNineAreNeitherShownNorWritten) {
    RateShiftValues one;
    one.Description = "shift one";
    ASSERT_TRUE(rates.AddRateShift("STD", "CPU", "1", one));
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(rates.GetRateShiftList("STD", "CPU", list, count));
    EXPECT_EQ(Cell(list, 3, 1), "2");
    EXPECT_EQ(Cell(list, 5, 1), "");
    list.Array().At(3, 8) = std::string("1");  // a row that names shift 1 is left alone
    list.Array().At(5, 8) = std::string("overwritten");
    ASSERT_TRUE(rates.UpdateRateShiftList(list, count));
    EXPECT_EQ(Scalar("SELECT Description FROM TAVORateShift WHERE ShiftCode='1'"), "shift one");
    // Shift 1 and the shifts 2 to 8 of the first seven rows make 8; row 8 was skipped, so no shift
    // 9 was added.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift"), "8");
}

TEST_P(RateShifts, UnreadableTextsFallBackAndARowReadAndWrittenStaysAsItWas) {
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(rates.GetRateShiftList("STD", "CPU", list, count));
    list.Array().At(4, 1) = std::string("abc");
    list.Array().At(17, 1) = std::string("not a date");
    list.Array().At(18, 1) = std::string("never");
    // Just the first row is written, and the single stored row shows that reading the list stored
    // nothing either. The text "abc" becomes 0, and an unreadable end date becomes 2099-12-31, not
    // the 12/31/2030 listed for a shift that is not stored.
    ASSERT_TRUE(rates.UpdateRateShiftList(list, 1));
    EXPECT_EQ(Shifts(), std::vector<std::string>{
                            "2|0||||1980-01-01 00:00:00|2099-12-31 00:00:00||"});

    RateShiftValues noDates;
    noDates.RateValue = vb::Currency::FromDouble(1.25);
    ASSERT_TRUE(rates.UpdateRateShift("STD", "CPU", 2, noDates));
    ASSERT_TRUE(rates.GetRateShiftList("STD", "CPU", list, count));
    // A date that is NULL in the table goes back as NULL; the fallbacks for unreadable texts do
    // not apply to it.
    ASSERT_TRUE(rates.UpdateRateShiftList(list, 1));
    EXPECT_EQ(Shifts(), std::vector<std::string>{"2|1.25||||<NULL>|<NULL>||"});
    EXPECT_TRUE(rates.UpdateRateShiftList(list, 0));
    // No shift of code NONE was stored before, and the update still reports success.
    EXPECT_TRUE(rates.UpdateRateShift("STD", "NONE", 4, noDates));
}

TEST_P(RateShifts, AStoredShiftCodeThatIsNoNumberFailsTheListWithItsDefaults) {
    conn->Execute("INSERT INTO TAVORateShift (RateTable, RateCode, ShiftCode) VALUES "
                  "('STD', 'CPU', 'x')");
    vb::Variant list;
    long count = 0;
    EXPECT_FALSE(rates.GetRateShiftList("STD", "CPU", list, count));
    // rfind with position 0 tests for a prefix; 13 is Visual Basic's number for a type mismatch.
    // The eight default rows are handed over in spite of the failure.
    EXPECT_EQ(rates.LastErrorMessage().rfind("Err#13", 0), 0u) << rates.LastErrorMessage();
    EXPECT_EQ(count, 8);
    EXPECT_EQ(Cell(list, 17, 8), "01/01/1980");
}

TEST_P(RateShifts, RemovalsTakeOneShiftOrAllShiftsOfOneTable) {
    for (const char* shift : {"2", "3", "4"}) {
        ASSERT_TRUE(rates.AddRateShift("STD", "CPU", shift, RateShiftValues{}));
        ASSERT_TRUE(rates.AddRateShift("OTHER", "CPU", shift, RateShiftValues{}));
    }
    // Both tables hold shifts 2, 3 and 4 of the same code, so taking 3 from STD leaves two there,
    // while OTHER keeps its three to the end.
    ASSERT_TRUE(rates.RemoveRateShiftFromRateCode("STD", "CPU", "3"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE RateTable='STD'"), "2");
    ASSERT_TRUE(rates.RemoveAllRateShiftsFromRateCode("STD", "CPU"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE RateTable='STD'"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVORateShift WHERE RateTable='OTHER'"), "3");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateShifts);

}  // namespace
}  // namespace tavo::test
