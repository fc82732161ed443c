#pragma once

#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "usage/CTableCalendar.h"

namespace tavo::test {

/// The statement that creates the accounting calendar table.
inline constexpr const char* kCreateCalendarTable =
    "CREATE TABLE TAVOCalendar (Year INTEGER NOT NULL, Period INTEGER NOT NULL, "
    "PeriodBeginDate TIMESTAMP, PeriodEndDate TIMESTAMP, CloseDate TIMESTAMP, "
    "PRIMARY KEY (Year, Period))";

/// An empty calendar table on a fresh database and a calendar object with
/// both references lent.
class CalendarTableTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        conn->Execute(kCreateCalendarTable);
        settings.SetConnectionString(db->ConnectionString());
        calendar.SetAdoConnectionRef(conn);
        calendar.SetConfigSettingsRef(&settings);
    }

    host::ScopedScriptedHost host;
    CConfigSettings settings;
    CTableCalendar calendar;
};

}  // namespace tavo::test
