#include "rates/CTableRate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RateFixture.h"
#include "ado/Connection.h"

namespace tavo::test {
namespace {

/// The shift window's removal of every shift of a code, given the shifts as
/// the window read them, while another administrator works on the same code
/// on a connection of their own.
class RateShiftRemoval : public RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        if (IsSkipped()) return;
        otherConn = db->Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(db->ConnectionString());
        other.SetAdoConnectionRef(otherConn);
        other.SetConfigSettingsRef(otherSettings.get());
    }
    void Store(const char* shift, double value, const std::string& description) {
        RateShiftValues values;
        values.RateValue = vb::Currency::FromDouble(value);
        values.Description = description;
        ASSERT_TRUE(rates.AddRateShift("STD", "CPU", shift, values)) << rates.LastErrorMessage();
    }
    std::vector<std::string> Shifts() {
        return Query("SELECT RateTable, ShiftCode, RateValue, Description FROM TAVORateShift");
    }

    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
    CTableRate other;
};

TEST_P(RateShiftRemoval, OnlyShiftsStillAsReadAreRemoved) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        std::string failure;  // empty: every shift of the code is removed
    };
    const std::vector<Case> cases{
        {"nothing changed meanwhile", [] {}, ""},
        {"a shift read as stored now holds another value",
         [this] {
             otherConn->Execute("UPDATE TAVORateShift SET RateValue = 5 WHERE ShiftCode = '3'");
         },
         "Shift 3 of rate code 'CPU' of rate table 'STD' was changed by another administrator."},
        {"a shift read as stored now has another description",
         [this] {
             otherConn->Execute(
                 "UPDATE TAVORateShift SET Description = 'Late' WHERE ShiftCode = '2'");
         },
         "Shift 2 of rate code 'CPU' of rate table 'STD' was changed by another administrator."},
        {"a shift read as not stored now holds a value",
         [this] {
             RateShiftValues values;
             values.RateValue = vb::Currency::FromDouble(5);
             ASSERT_TRUE(other.AddRateShift("STD", "CPU", "7", values));
         },
         "Shift 7 of rate code 'CPU' of rate table 'STD' was changed by another administrator."},
        {"a shift read as not stored now stored with the values of none",
         [this] {
             vb::Variant list;
             long count = 0;
             ASSERT_TRUE(other.GetRateShiftList("STD", "CPU", list, count));
             ASSERT_TRUE(other.UpdateRateShiftList(list, count));
         },
         ""},
        {"a shift removed meanwhile",
         [this] { ASSERT_TRUE(other.RemoveRateShiftFromRateCode("STD", "CPU", "3")); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->Execute("DELETE FROM TAVORateShift");
        Store("2", 0, "Evening");
        Store("3", 0, "");
        ASSERT_TRUE(rates.AddRateShift("OTHER", "CPU", "2", RateShiftValues{}));
        vb::Variant read;
        long count = 0;
        ASSERT_TRUE(rates.GetRateShiftList("STD", "CPU", read, count));
        c.meanwhile();
        const std::vector<std::string> meanwhile = Shifts();
        EXPECT_EQ(rates.RemoveAllRateShiftsAsRead("STD", "CPU", read, count), c.failure.empty())
            << rates.LastErrorMessage();
        EXPECT_EQ(rates.LastErrorMessage(), c.failure);
        if (c.failure.empty())
            EXPECT_EQ(Shifts(), std::vector<std::string>{"OTHER|2|0||"});
        else
            EXPECT_EQ(Shifts(), meanwhile) << "nothing removed";
    }
}

// The shift window's save after another administrator removed shifts it had
// read: a removed shift it left alone stays removed; one it changed is
// refused by name and nothing is written; a shift that was not stored when
// read is added as before.
TEST_P(RateShiftRemoval, ASaveNeverBringsBackAShiftAnotherAdministratorRemoved) {
    struct Case {
        const char* name;
        long row;  // the list row edited: shift row + 1
        std::string description;
        std::string failure;
        std::vector<std::string> stored;
    };
    const std::vector<Case> cases{
        {"a shift not stored when read is described", 3, "Late", "", {"STD|4|0|Late|"}},
        {"the removed shift is described",
         1,
         "Early",
         "Shift 2 of rate code 'CPU' of rate table 'STD' was removed by another administrator.",
         {}},
    };
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU")) << rates.LastErrorMessage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->Execute("DELETE FROM TAVORateShift");
        Store("2", 1.5, "Evening");
        vb::Variant read;
        long count = 0;
        ASSERT_TRUE(rates.GetRateShiftList("STD", "CPU", read, count));
        ASSERT_TRUE(other.RemoveAllRateShiftsFromRateCode("STD", "CPU"));
        vb::Variant edited = read;
        edited.Array().At(5, c.row) = c.description;
        EXPECT_EQ(rates.UpdateRateShiftListChanges(read, edited, count), c.failure.empty())
            << rates.LastErrorMessage();
        EXPECT_EQ(rates.LastErrorMessage(), c.failure);
        // Only the shifts with a value or a description: the others a save
        // adds hold the values of none.
        EXPECT_EQ(Query("SELECT RateTable, ShiftCode, RateValue, Description FROM TAVORateShift "
                        "WHERE RateValue <> 0 OR Description <> ''"),
                  c.stored);
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateShiftRemoval);

}  // namespace
}  // namespace tavo::test
