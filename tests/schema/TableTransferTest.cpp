// Tables moved from one database product to another through table data files,
// then read by the data classes the windows use.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "clients/CTableClient.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "rates/CTableRate.h"
#include "schema/CTableManager.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "users/CTableUserGroup.h"
#include "vb/Currency.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

using test::DbKind;

// The one list serves both the creation of the tables in each database and the transfer, so a
// table added here is created, unloaded and loaded alike.
const std::vector<long> kTables{EAdminTable_Client,
                                EAdminTable_ClientBudget,
                                EAdminTable_ClientContact,
                                EAdminTable_ClientContactNumber,
                                EAdminTable_ConfigAccountLevel,
                                EAdminTable_Rate,
                                EAdminTable_RateGroup,
                                EAdminTable_RateToRateGroup,
                                EAdminTable_RateShift,
                                EAdminTable_RateIdentifiers,
                                EAdminTable_Report,
                                EAdminTable_User,
                                EAdminTable_UserConfigOptions,
                                EAdminTable_UserGroup,
                                EAdminTable_UserGroupConfigOptions,
                                EAdminTable_UserToUserGroup,
                                EAdminTable_UserGroupAccountCode,
                                EAdminTable_UserGroupReport,
                                EAdminTable_UserGroupAccountStructure};

// One database with the tables above, and the data classes on it.
struct Side {
    // When the database kind is not available the constructor returns early and `conn` and
    // `settings` stay null, so a test must ask `db.Available()` before it uses anything else of a
    // Side.
    explicit Side(DbKind kind) : db(kind) {
        if (!db.Available()) return;
        conn = db.Open();
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db.ConnectionString());
        test::CreateTables(conn, settings, kTables);
        manager.SetAdoConnectionRef(conn);
        manager.SetConfigSettingsRef(settings);
        users.SetAdoConnectionRef(conn);
        // The three data classes get a plain pointer, which does not keep the settings alive; the
        // `settings` member has to outlive them.
        users.SetConfigSettingsRef(settings.get());
        rates.SetAdoConnectionRef(conn);
        rates.SetConfigSettingsRef(settings.get());
        clients.SetAdoConnectionRef(conn);
        clients.SetConfigSettingsRef(settings.get());
    }

    // The order of the members matters: they are destroyed in reverse, so the data classes go
    // first, then the settings and the connection, and the database last.
    test::TestDatabase db;
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CConfigSettings> settings;
    CTableManager manager;
    CTableUserGroup users;
    CTableRate rates;
    CTableClient clients;
};

class TableTransfer : public ::testing::Test {
  protected:
    // Unloads every table of `from` and loads the files into `to`.
    void Move(Side& from, Side& to) {
        std::vector<long> ids = kTables;
        // The files in `folder` are the only link between the two databases. A failed ASSERT
        // returns from Move alone, so the test still runs its checks on `to` afterwards.
        ASSERT_TRUE(from.manager.UnloadTables(ids, folder.path().string()))
            << from.manager.LastErrorMessage();
        ASSERT_TRUE(to.manager.LoadTables(ids, folder.path().string()))
            << to.manager.LastErrorMessage();
    }

    host::ScopedScriptedHost host;
    test::TempDir folder;
};

// PostgreSQL hands back a CHAR value padded with blanks to its full width, while SQLite compares
// text with the trailing blanks counted. An id such as ADMIN in a CHAR(8) column would arrive with
// three blanks and no longer be found by its plain text, unless the transfer takes them off.
TEST_F(TableTransfer, FixedWidthKeysFromPostgreSQLAreFoundInSQLite) {
    Side from(DbKind::PostgreSQL);
    // A missing PostgreSQL skips the test, whereas a missing SQLite below fails it.
    if (!from.db.Available()) GTEST_SKIP() << from.db.SkipReason();
    Side to(DbKind::SQLite);
    ASSERT_TRUE(to.db.Available()) << to.db.SkipReason();

    ASSERT_TRUE(from.users.AddGroup("ADMINS", "Administrators", EGroupType_Administrator, "Y", "Y",
                                    "Y", ""))
        << from.users.LastErrorMessage();
    ASSERT_TRUE(from.users.AddUser("ADMIN", "s3cret", "Administrator", false, false, 0, ""))
        << from.users.LastErrorMessage();
    ASSERT_TRUE(from.users.AddUserToGroup("ADMIN", "ADMINS")) << from.users.LastErrorMessage();
    ASSERT_TRUE(from.rates.AddRateCode(0, "STD", "ZZRATE")) << from.rates.LastErrorMessage();
    // The UPDATE has no WHERE and reaches each rate row; that is enough here, since the test adds
    // just one.
    from.conn->Execute("UPDATE TAVORate SET Description = 'Zed rate'");
    ASSERT_TRUE(from.clients.AddClient(0, "ZZ.UNI", "STD", "University"))
        << from.clients.LastErrorMessage();
    // Thirteen periods for two codes make 26 budget rows. The amount is 100 plus the period, so a
    // row read back shows which period it came from.
    for (long period = 0; period <= 12; ++period) {
        for (const char* code : {"TOTAL", "ZZRATE"})
            ASSERT_TRUE(from.clients.AddClientBudget(
                0, "ZZ.UNI", code, 2026, period, vb::Currency::FromDouble(100.0 + period),
                vb::Currency{}, vb::Currency{}, vb::Currency{}))
                << from.clients.LastErrorMessage();
    }

    Move(from, to);

    std::string hash, fullName, domain, mail;
    int32_t session = 0;
    bool flag1 = false, flag2 = false;
    int16_t viewer = 0;
    EXPECT_TRUE(
        to.users.GetUser("ADMIN", hash, session, fullName, flag1, flag2, viewer, domain, mail))
        << to.users.LastErrorMessage();
    EXPECT_EQ(fullName, "Administrator");
    vb::Variant list;
    long count = 0;
    // The user was added as ADMIN and is asked for in lower case, so the lookup has to ignore case
    // as well as find the key.
    ASSERT_TRUE(to.users.GetGroupListForUser("admin", list, count)) << to.users.LastErrorMessage();
    ASSERT_EQ(count, 1);
    // Seven characters are the six of the id and the bar; a padded id would have a blank where the
    // bar is expected.
    EXPECT_EQ(test::ListRow(list, 1).substr(0, 7), "ADMINS|");

    EXPECT_TRUE(to.rates.RateCodeExists("STD", "ZZRATE"));
    RateCodeValues rate;
    EXPECT_TRUE(to.rates.GetRateCode("STD", "ZZRATE", rate)) << to.rates.LastErrorMessage();
    EXPECT_EQ(rate.Description, "Zed rate");

    ASSERT_TRUE(to.clients.GetClientBudgetRateList("ZZ.UNI", list, count))
        << to.clients.LastErrorMessage();
    // The description beside ZZRATE shows that the code stored with the budget still matches the
    // one in the rate table; TOTAL has no rate row and so no description.
    EXPECT_EQ(test::ListRows(list, count),
              (std::vector<std::string>{"*TOTAL*||", "ZZRATE|Zed rate|"}));
    for (const char* code : {"TOTAL", "ZZRATE"}) {
        ASSERT_TRUE(to.clients.GetClientBudgetYearDetails("ZZ.UNI", 2026, code, list, count))
            << to.clients.LastErrorMessage();
        ASSERT_EQ(count, 13) << code;
        // Row 13 is the last one, period 12, with the amount 100 + 12 = 112.
        EXPECT_EQ(test::ListRow(list, 13).substr(0, 7), "12|112|") << code;
    }
}

}  // namespace
}  // namespace tavo
