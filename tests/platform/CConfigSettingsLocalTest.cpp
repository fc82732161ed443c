/*
 * Exercises the part of the settings that comes from registry values and the data-source store,
 * with fake providers standing in where a database's kind matters. Tests write a registry value or
 * a store entry first, then ask a settings object and compare what it gives, or what it wrote
 * back. The scripted clock moves when a test advances it, so the 100 ms limit on rebuilding the
 * connection string can be checked on both sides without waiting. Several tests change the
 * registry or store under a living object, to show which getters notice at once and which wait.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/FakeProvider.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/CWebDSN.h"
#include "win/Registry.h"

namespace tavo {
namespace {

constexpr const char* AdminKey = "SOFTWARE\\TAVO\\Admin";

void SetMachineValue(const std::string& name, const std::string& value) {
    win::Registry::SetValue(win::Hive::LocalMachine, AdminKey, win::RegData::String(name, value));
}

// A value that cannot be read gives "<missing>", so a failed write cannot pass for one that stored
// empty text.
std::string MachineValue(const std::string& name) {
    win::RegData d;
    if (win::Registry::QueryValue(win::Hive::LocalMachine, AdminKey, name, d) != 0)
        return "<missing>";
    return d.text;
}

/// Registry values and the data-source store of one machine, no database.
class ConfigSettingsLocal : public ::testing::Test {
  protected:
    // Fixture members are built before the test body and destroyed after it, so each settings
    // object, a local of its test, lives wholly within them.
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
};

// The eight date digits and the six time digits are read by position: "20240131", one skipped
// character, "235930". A space and an X there must give the same moment.
TEST_F(ConfigSettingsLocal, LastUpdateDateIgnoresTheNinthCharacter) {
    for (const char* stored : {"20240131 235930", "20240131X235930"}) {
        SetMachineValue("LastUpdateDate", stored);
        CConfigSettings settings;
        settings.LoadLocalParams();
        EXPECT_EQ(vb::ToIsoDateTime(settings.LastUpdateDate()), "2024-01-31 23:59:30") << stored;
    }
}

// "XX" stands where the month belongs, so the conversion fails with error 13, VB's type mismatch.
// A getter is enough to meet it. Load must report the same error rather than one about the
// unreachable database, and Save must then refuse.
TEST_F(ConfigSettingsLocal, UnreadableLastUpdateDateEndsLoadWithItsText) {
    SetMachineValue("LastUpdateDate", "2024XX31 235930");
    CConfigSettings settings;
    settings.SetConnectionString("Driver=SQLite3;Database=/nonexistent/folder/x.db");
    EXPECT_EQ(settings.DataSourceName(), "");
    EXPECT_EQ(settings.LastErrorMessage().rfind("Err#13", 0), 0u) << settings.LastErrorMessage();
    settings.Load();
    EXPECT_EQ(settings.LastErrorMessage().rfind("Err#13", 0), 0u) << settings.LastErrorMessage();
    EXPECT_FALSE(settings.Save());
}

// The class name leads to the Clsid {1234}, and that to the library's path. Dropping the file name
// and its folder turns C:\Prog\Admin\Lib.dll into C:\Prog\, which is also stored.
TEST_F(ConfigSettingsLocal, InstallLocationFallsBackToTheRegisteredLibraryAndIsWrittenBack) {
    win::Registry::SetValue(win::Hive::ClassesRoot, "TavoAdminLib.CConfigSettings\\Clsid",
                            win::RegData::String("", "{1234}"));
    win::Registry::SetValue(win::Hive::ClassesRoot, "CLSID\\{1234}\\InProcServer32",
                            win::RegData::String("", "C:\\Prog\\Admin\\Lib.dll"));
    CConfigSettings settings;
    EXPECT_EQ(vb::CStr(settings.InstallLocation()), "C:\\Prog\\");
    EXPECT_EQ(MachineValue("InstallLocation"), "C:\\Prog\\");
    // A stored location wins over the registered library, and the same object sees the new value
    // without a reload.
    SetMachineValue("InstallLocation", "/opt/tavo/");
    EXPECT_EQ(vb::CStr(settings.InstallLocation()), "/opt/tavo/");
}

TEST_F(ConfigSettingsLocal, MapUrlIsWrittenOnEverySaveLocalParms) {
    CConfigSettings settings;
    settings.SetShowMapURL("https://maps.example/?q=%1");
    EXPECT_EQ(MachineValue("ShowMapURL"), "https://maps.example/?q=%1");
    // Removed behind the object's back: the save must write the value again from memory, though no
    // setter marked it as changed since.
    win::Registry::DeleteValue(win::Hive::LocalMachine, AdminKey, "ShowMapURL");
    EXPECT_TRUE(settings.SaveLocalParms());
    EXPECT_EQ(MachineValue("ShowMapURL"), "https://maps.example/?q=%1");
    // The getter prefers what the registry holds now to the value this object set earlier.
    SetMachineValue("ShowMapURL", "other");
    EXPECT_EQ(settings.ShowMapURL(), "other");
}

TEST_F(ConfigSettingsLocal, DateFormatComesFromTheUserHive) {
    CConfigSettings settings;
    EXPECT_EQ(settings.DateFormatString(), "mm/dd/yyyy");
    // The user's format is returned as stored, letter case included, and is picked up by an object
    // that has already answered with the fallback.
    win::Registry::SetValue(win::Hive::CurrentUser, "Control Panel\\International",
                            win::RegData::String("sShortDate", "dd.MM.yyyy"));
    EXPECT_EQ(settings.DateFormatString(), "dd.MM.yyyy");
}

TEST_F(ConfigSettingsLocal, DataSourceComesFromTheAdministratorsStoreEntry) {
    CWebDSN store;
    ASSERT_TRUE(store.UpdateDataSource("Main", "MainDsn", "admin", "s3cret", "ODBC", "dbo"));
    // The settings find their entry through this default UID, so it must name the entry stored
    // above.
    store.SetDefaultAdminWebSiteUID("Main");
    CConfigSettings settings;
    EXPECT_EQ(settings.DataSourceName(), "MainDsn");
    EXPECT_EQ(settings.DataSourceUserID(), "admin");
    EXPECT_EQ(settings.DataSourcePassword(), "s3cret");
    EXPECT_EQ(settings.DataSourceParams(), "ODBC");
    // The store holds "dbo"; the settings add the dot that separates it from an object's name.
    EXPECT_EQ(settings.DatabaseObjectPrefix(), "dbo.");
    const std::string built = settings.ConnectionString();
    EXPECT_NE(built.find("MainDsn"), std::string::npos) << built;
    EXPECT_NE(built.find("TAVODBObjectPrefix=dbo."), std::string::npos) << built;

    ASSERT_TRUE(store.UpdateDataSource("Main", "OtherDsn", "admin", "s3cret", "ODBC", "dbo"));
    // Even an explicit reload of the local values does not rebuild the string early: at 50 ms it
    // is still the old one, at 50 + 60 = 110 ms the new one.
    settings.LoadLocalParams();
    host.clock->Advance(50);
    EXPECT_EQ(settings.ConnectionString(), built) << "rebuilt at most every 100 ms";
    host.clock->Advance(60);
    EXPECT_NE(settings.ConnectionString().find("OtherDsn"), std::string::npos);

    // An explicit string replaces the store's entry altogether, so the name and prefix taken from
    // there become empty.
    settings.SetConnectionString("DSN=Explicit");
    EXPECT_EQ(settings.ConnectionString(), "DSN=Explicit");
    EXPECT_EQ(settings.DataSourceName(), "");
    EXPECT_EQ(settings.DatabaseObjectPrefix(), "");
}

TEST_F(ConfigSettingsLocal, ResetToDefaultsGivesSqlServerTheDboPrefix) {
    auto fake = std::make_shared<ado::FakeProvider>("Microsoft SQL Server");
    ado::FakeProvider::Register("FakeSqlServer", fake);
    CWebDSN store;
    // The entry's prefix is left empty, so the "dbo." expected below can come only from the reset.
    ASSERT_TRUE(store.UpdateDataSource("Main", "FakeSqlServer", "", "", "", ""));
    store.SetDefaultAdminWebSiteUID("Main");
    CConfigSettings settings;
    settings.LoadLocalParams();
    settings.ResetToDefaults();
    // Passes the 100 ms limit, so that the string is built anew with the prefix.
    host.clock->Advance(150);
    const std::string built = settings.ConnectionString();
    ado::FakeProvider::Register("FakeSqlServer", nullptr);
    EXPECT_NE(built.find("TAVODBObjectPrefix=dbo."), std::string::npos) << built;
    EXPECT_EQ(settings.OrgName(), "Vid Avu Vive Didiriv");
}

TEST_F(ConfigSettingsLocal, DialectFollowsTheDataSourceItsPrefixAndTheConnection) {
    auto sqlServer = std::make_shared<ado::FakeProvider>("Microsoft SQL Server");
    auto postgres = std::make_shared<ado::FakeProvider>("PostgreSQL");
    ado::FakeProvider::Register("FakeSqlServer", sqlServer);
    ado::FakeProvider::Register("FakePostgres", postgres);
    CWebDSN store;
    ASSERT_TRUE(store.UpdateDataSource("Main", "FakeSqlServer", "", "", "", ""));
    store.SetDefaultAdminWebSiteUID("Main");
    CConfigSettings settings;
    settings.LoadLocalParams();

    const std::shared_ptr<IDBInfo> first = settings.DBInfo();
    EXPECT_EQ(first->DBType(), EDBType_SQLServer);
    EXPECT_EQ(first->ObjectPrefix(), "");
    // Compares the pointers, not the contents: an unchanged source must give the very same object.
    EXPECT_EQ(settings.DBInfo(), first) << "kept while nothing changed";

    // The scripted clock stands still: only the registry write tells of the change.
    ASSERT_TRUE(store.UpdateDataSource("Main", "FakeSqlServer", "", "", "", "tavo"));
    const std::shared_ptr<IDBInfo> prefixed = settings.DBInfo();
    EXPECT_EQ(prefixed->ObjectPrefix(), "tavo.");
    EXPECT_EQ(prefixed->DBType(), EDBType_SQLServer);

    // Another data source: its string is rebuilt after 100 ms, then the dialect follows.
    ASSERT_TRUE(store.UpdateDataSource("Main", "FakePostgres", "", "", "", ""));
    // 110 ms is just past the limit; without this step the old connection string could still
    // decide the dialect.
    host.clock->Advance(110);
    const std::shared_ptr<IDBInfo> moved = settings.DBInfo();
    EXPECT_EQ(moved->DBType(), EDBType_PostgreSQL);
    EXPECT_EQ(moved->ObjectPrefix(), "");

    // An explicit connection string ignores the store and its prefix.
    ASSERT_TRUE(store.UpdateDataSource("Main", "FakePostgres", "", "", "", "tavo"));
    // The prefix is seen at once again, which proves the store's "tavo" was in effect before the
    // explicit string discards it.
    EXPECT_EQ(settings.DBInfo()->ObjectPrefix(), "tavo.");
    settings.SetConnectionString("DSN=FakeSqlServer");
    const std::shared_ptr<IDBInfo> explicitOne = settings.DBInfo();
    EXPECT_EQ(explicitOne->DBType(), EDBType_SQLServer);
    EXPECT_EQ(explicitOne->ObjectPrefix(), "");
    // The dialect object is kept for an explicit string as well.
    EXPECT_EQ(settings.DBInfo(), explicitOne);

    ado::FakeProvider::Register("FakeSqlServer", nullptr);
    ado::FakeProvider::Register("FakePostgres", nullptr);
}

}  // namespace
}  // namespace tavo
