/*
 * Gives user and group tests a scripted host, a freshly created schema and a `store` sharing the
 * fixture's connection `conn`, so `Query` sees what the store wrote.
 */
#pragma once

#include <memory>
#include <string>

#include "AccessTables.h"
#include "host/Scripted.h"
#include "users/CTableUserGroup.h"

namespace tavo::test {

/// The access tables on a fresh database and a store with both references.
class UserGroupTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base only ends that call, so stop before using the database.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        CreateTables(conn, settings, AccessTables());
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
    }

    std::vector<std::string> Query(const std::string& sql) { return Rows(conn, sql); }

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CTableUserGroup store;
};

}  // namespace tavo::test
