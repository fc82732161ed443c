#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "utilities/CTavoEventLog.h"
#include "testsupport/SchemaTables.h"
#include "vb/Variant.h"

namespace tavo::test {

/// The configuration tables, the registry and the usage tables on a fresh
/// database, and a configuration object on its connection string.
class UsageTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        CreateTables(
            conn, settings,
            {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_LoadTracking,
             EAdminTable_Detail, EAdminTable_DetailIdent, EAdminTable_Ident, EAdminTable_Summary,
             EAdminTable_SummaryToDetail, EAdminTable_ResourceUtil, EAdminTable_RateIdentifiers});
    }

    /// Stores a configuration option (replacing it) and lets the next getter reload.
    void SetOption(const std::string& name, const std::string& value) {
        conn->Execute("DELETE FROM TAVOConfigOptions WHERE PropertyName='" + name + "'");
        conn->Execute(
            "INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, "
            "PropertyDescription, PropertyType, Sequence) VALUES ('" +
            name + "', '" + value + "', '" + name + "', 2, 0)");
        host.clock->Advance(200);
    }
    std::string Option(const std::string& name) {
        const auto rows = Rows(
            conn, "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName='" + name + "'");
        return rows.empty() ? "<none>" : rows[0].substr(0, rows[0].size() - 1);
    }
    /// The client, budget, contact and rate tables that the mainframe and
    /// desktop loaders fill, and the calendar the budgets are cut by.
    void CreateClientAndRateTables() {
        CreateTables(conn, settings,
                     {EAdminTable_Calendar, EAdminTable_Client, EAdminTable_ClientBudget,
                      EAdminTable_ClientContact, EAdminTable_ClientContactNumber,
                      EAdminTable_Rate, EAdminTable_RateGroup, EAdminTable_RateToRateGroup,
                      EAdminTable_RateShift});
    }
    /// Every entry of the event log, oldest first.
    static std::vector<WinEventLogRecord> EventLogEntries() {
        CTavoEventLog log;
        std::vector<WinEventLogRecord> list;
        long count = 0;
        EXPECT_TRUE(log.ReadAllEvents(-1, false, vb::Date::NoDate(), list, count));
        return list;
    }
    long Count(const std::string& sql) {
        auto rs = conn->Execute(sql);
        return vb::CLng(rs->Fields(0L).Value());
    }

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
};

}  // namespace tavo::test
