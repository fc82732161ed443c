/*
 * Gives client tests a fresh set of tables and a CTableClient wired to them. SetUp lets the base
 * open the database, points the settings at it, creates the tables, and only then hands the
 * connection and settings to the client object.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clients/CTableClient.h"
#include "host/Scripted.h"
#include "platform/EAdminTables.h"
#include "testsupport/SchemaTables.h"

namespace tavo::test {

/// The client tables (with the rate, level and access tables the client
/// class reads) on a fresh database, and a client object with both references.
class ClientTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the code
        // below would run without a prepared database.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        CreateTables(conn, settings,
                     {EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_ClientContact,
                      EAdminTable_ClientContactNumber, EAdminTable_ConfigAccountLevel,
                      EAdminTable_Rate, EAdminTable_UserGroup, EAdminTable_UserToUserGroup,
                      EAdminTable_UserGroupAccountCode, EAdminTable_UserGroupAccountStructure});
        clients.SetAdoConnectionRef(conn);
        // This is a raw pointer: settings is declared before clients and so outlives it.
        clients.SetConfigSettingsRef(settings.get());
    }

    std::vector<std::string> Query(const std::string& sql) { return Rows(conn, sql); }
    // Fetches the matching rows and counts them; an empty condition counts the whole table.
    long Count(const std::string& table, const std::string& where = "") {
        return static_cast<long>(
            Query("SELECT * FROM " + table + (where.empty() ? "" : " WHERE " + where)).size());
    }

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CTableClient clients;
};

}  // namespace tavo::test
