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

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateShiftRemoval);

}  // namespace
}  // namespace tavo::test
