// Settings read once, then a read that fails: on SQLite another program holds
// the database's exclusive lock (no reader gets in); on PostgreSQL the server
// has ended the session of the settings' own connection. The settings keep
// what they read last, never their defaults; a save writes only what its
// caller changed, over what another program stored since the read.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "testsupport/Database.h"
#include "testsupport/OtherProcessLock.h"

namespace tavo {
namespace {

using test::QueryText;
using S = CConfigSettings;

/// Every value the getters give, each after its name.
std::vector<std::string> Values(S& settings) {
    std::vector<std::string> values;
    for (long line = 1; line <= 4; ++line)
        values.push_back("AddressLine" + std::to_string(line) + "=" + settings.AddressLine(line));
#define TAVO_VALUE_OF(Name, ...) \
    values.push_back(std::string(#Name) + "=" + vb::CStr(vb::Variant(settings.Name())));
    TAVO_CONFIG_SETTINGS(TAVO_VALUE_OF)
#undef TAVO_VALUE_OF
    return values;
}

class ConfigSettingsFailedRead : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        if (OnSQLite()) {
            // Another program's lock is waited for a second. The connections
            // of a process to one SQLite file share one session, whose wait
            // is the one its first connection asked for.
            connection = db->ConnectionString() + ";Timeout=1000";
            conn->Close();
            conn = std::make_shared<ado::Connection>();
            conn->Open(connection);
        } else {
            // The settings' own session is known by its name.
            connection = db->ConnectionString() + ";pqopt={application_name=" + SessionName() + "}";
        }
        test::CreateConfigTables(*conn);
        settings.SetConnectionString(connection);
        settings.Load();
        ASSERT_TRUE(settings.SettingsRead()) << settings.LoadFailure();
    }

    bool OnSQLite() const { return GetParam() == test::DbKind::SQLite; }
    std::string SessionName() const { return "tavo_settings_" + db->Schema(); }
    /// Lets the next getter read the settings again.
    void Later() { host.clock->Advance(200); }

    /// Stores a value other than its default in many settings, the folders
    /// among them.
    void StoreOwnValues() {
        {
            const S::SaveHold hold(settings);
            settings.SetOrgName("Kept Org");
            settings.SetAddressLine(3, "3 Kept Street");
            settings.SetProcessDefinitionPath((admin.Path() / "Definitions").string());
            settings.SetArchivePath((admin.Path() / "Archives").string());
            settings.SetReportCustomPath((admin.Path() / "Custom").string());
            settings.SetCurrencySymbol("KPT");
            settings.SetUse13Periods(true);
            settings.SetSessionTimeoutMinutes(17);
            settings.SetInvoiceNumber(4242);
            settings.SetCustomReportGroupID(77);
            settings.SetArchiveCompressionType("NONE");
            settings.SetArchiveCompressionLevel(3);
            settings.SetWebPortNumber(8181);
            settings.SetAuditRate(!settings.AuditRate());
            settings.SetLastReportingDate(vb::DateSerial(2030, 6, 30));
        }
        ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    }

    /// Makes the next read of the settings fail while it lives (SQLite);
    /// on PostgreSQL ends the settings' session at once.
    std::unique_ptr<test::OtherProcessLock> FailTheNextRead() {
        std::unique_ptr<test::OtherProcessLock> lock;
        if (OnSQLite()) {
            lock = std::make_unique<test::OtherProcessLock>(*db, std::vector<std::string>{"TAVOConfig", "TAVOConfigOptions"},
                         test::OtherProcessLock::Hold::Exclusive);
            EXPECT_TRUE(lock->Holds());
        } else {
            // The settings' own session (a save's, just closed, may still be
            // listed).
            EXPECT_GE(std::stoi(QueryText(*conn,
                                          "SELECT COUNT(pg_terminate_backend(pid, 10000)) FROM "
                                          "pg_stat_activity WHERE application_name = '" +
                                              SessionName() + "'")),
                      1);
        }
        return lock;
    }

    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    std::string connection;
    S settings;
};

// After a read that failed every getter gives the value read before, the
// folders above all, and the settings say that and why their last read
// failed; nothing is written meanwhile. Once the database answers again the
// next read gives the stored values.
TEST_P(ConfigSettingsFailedRead, EveryGetterKeepsTheValueLastReadAfterAReadThatFailed) {
    StoreOwnValues();
    Later();
    const std::vector<std::string> before = Values(settings);
    ASSERT_TRUE(settings.SettingsRead());
    EXPECT_EQ(settings.OrgName(), "Kept Org");
    EXPECT_EQ(settings.ProcessDefinitionPath(), (admin.Path() / "Definitions").string() + "/");
    {
        std::unique_ptr<test::OtherProcessLock> lock = FailTheNextRead();
        Later();
        EXPECT_EQ(Values(settings), before);
        EXPECT_FALSE(settings.SettingsRead());
        EXPECT_TRUE(settings.SettingsEverRead());
        EXPECT_NE(settings.LoadFailure(), "");
        EXPECT_FALSE(settings.HasUnsavedChanges()) << "nothing waits to be written";
        EXPECT_FALSE(settings.HoldsUnreadDefault(S::Setting_ProcessDefinitionPath));
        if (!OnSQLite()) {
            EXPECT_TRUE(settings.LoadLostConnection());
        }
        // Read again while it still fails (on PostgreSQL a new session could
        // be opened now, which reads them).
        Later();
        EXPECT_EQ(Values(settings), before);
    }
    Later();
    EXPECT_EQ(Values(settings), before);
    EXPECT_TRUE(settings.SettingsRead()) << settings.LoadFailure();
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Kept Org");
    EXPECT_EQ(QueryText(*conn, "SELECT PropertyValue FROM TAVOConfigOptions WHERE "
                               "PropertyName = 'CurrencySymbol'"),
              "KPT");
}

// A change not yet saved (kept for its caller's next try) stays over a read
// that failed, beside the values read before, and is stored by the next save
// once the settings can be read again.
TEST_P(ConfigSettingsFailedRead, AChangeNotYetSavedStaysBesideTheValuesReadBefore) {
    StoreOwnValues();
    const S::RetryHold retry(settings);
    {
        const S::SaveHold hold(settings);
        settings.SetCurrencySymbol("NEW");
    }
    ASSERT_TRUE(settings.IsChanged(S::Setting_CurrencySymbol));
    {
        std::unique_ptr<test::OtherProcessLock> lock = FailTheNextRead();
        Later();
        EXPECT_EQ(settings.CurrencySymbol(), "NEW");
        EXPECT_FALSE(settings.SettingsRead());
        EXPECT_TRUE(settings.IsChanged(S::Setting_CurrencySymbol));
        EXPECT_EQ(settings.OrgName(), "Kept Org");
        EXPECT_EQ(settings.SessionTimeoutMinutes(), 17);
        EXPECT_FALSE(settings.Save()) << "nothing is written while the settings cannot be read";
        EXPECT_EQ(settings.CurrencySymbol(), "NEW");
    }
    Later();
    ASSERT_TRUE(settings.ReadAgain()) << settings.LoadFailure();
    EXPECT_EQ(settings.CurrencySymbol(), "NEW");
    ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    EXPECT_EQ(QueryText(*conn, "SELECT PropertyValue FROM TAVOConfigOptions WHERE "
                               "PropertyName = 'CurrencySymbol'"),
              "NEW");
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Kept Org");
}

// Another administrator stores the organisation's name and another setting
// between this object's read and its save: the save (which writes the name
// every time) stores only this caller's change and keeps the other's, and
// the object then gives the name stored.
TEST_P(ConfigSettingsFailedRead, ASaveKeepsWhatAnotherStoredSinceTheRead) {
    StoreOwnValues();
    conn->Execute("UPDATE TAVOConfig SET OrgName = 'Second Admin Org', AddressLine1 = 'Other 1'");
    conn->Execute("UPDATE TAVOConfigOptions SET PropertyValue = 'OTH' WHERE PropertyName = "
                  "'CurrencySymbol'");
    {
        const S::SaveHold hold(settings);
        settings.SetCustomReportGroupID(55);
    }
    ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Second Admin Org");
    EXPECT_EQ(QueryText(*conn, "SELECT AddressLine1 FROM TAVOConfig"), "Other 1");
    EXPECT_EQ(QueryText(*conn, "SELECT CustomReportGroupID FROM TAVOConfig"), "55");
    EXPECT_EQ(QueryText(*conn, "SELECT PropertyValue FROM TAVOConfigOptions WHERE "
                               "PropertyName = 'CurrencySymbol'"),
              "OTH");
    EXPECT_EQ(settings.OrgName(), "Second Admin Org");

    // A save with nothing to write keeps it too.
    conn->Execute("UPDATE TAVOConfig SET OrgName = 'Third Admin Org'");
    ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Third Admin Org");
}

// A definitions folder stored empty is filled in with the default folder by
// the read, to be stored by the next save: unless another administrator
// stored a folder meanwhile, which then stands and is the one given.
TEST_P(ConfigSettingsFailedRead, AFolderFilledInForAnEmptySettingNeverReplacesOneStoredSince) {
    const auto stored = [&] {
        return QueryText(*conn, "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName = "
                                "'ProcessDefinitionPath'");
    };
    const std::string other = (admin.Path() / "Other definitions").string();
    for (const bool another : {true, false}) {
        SCOPED_TRACE(another ? "another stores a folder" : "still empty at the save");
        conn->Execute("DELETE FROM TAVOConfigOptions WHERE PropertyName = 'ProcessDefinitionPath'");
        Later();
        settings.CurrencySymbol();  // the read that fills it in
        ASSERT_TRUE(settings.IsChanged(S::Setting_ProcessDefinitionPath));
        const std::string filled = settings.ProcessDefinitionPath();
        if (another)
            conn->Execute("INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, "
                          "PropertyDescription, PropertyType, Sequence) VALUES "
                          "('ProcessDefinitionPath', '" + other + "', 'x', 1, 0)");
        settings.SetCurrencySymbol(another ? "FIL" : "EMP");
        EXPECT_EQ(settings.LastErrorMessage(), "");
        EXPECT_FALSE(settings.IsChanged(S::Setting_ProcessDefinitionPath));
        EXPECT_EQ(stored(), another ? other : filled.substr(0, filled.size() - 1));
        EXPECT_EQ(settings.ProcessDefinitionPath(), another ? other + "/" : filled);
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigSettingsFailedRead);

// Settings whose first read fails hold their defaults, and say so for each
// setting no caller set: nothing may act on a folder of theirs. A value a
// caller set is no unread default.
TEST(ConfigSettingsNeverRead, DefaultsOfSettingsNeverReadAreKnownAsSuch) {
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    S settings;
    settings.SetConnectionString("Driver=SQLite3;Database=/nonexistent/folder/x.db");
    settings.Load();
    EXPECT_FALSE(settings.SettingsRead());
    EXPECT_FALSE(settings.SettingsEverRead());
    EXPECT_TRUE(settings.HoldsUnreadDefault(S::Setting_ProcessDefinitionPath));
    EXPECT_TRUE(settings.HoldsUnreadDefault(S::Setting_ArchivePath));
    EXPECT_EQ(settings.UnreadDefaultRefusal("the process definition folder")
                  .rfind("The settings could not be read, so the process definition folder is not "
                         "known and nothing was done: Unable to connect to the database to read "
                         "the settings",
                         0),
              0u)
        << settings.UnreadDefaultRefusal("the process definition folder");
    settings.SetProcessDefinitionPath((admin.Path() / "Mine").string());
    EXPECT_FALSE(settings.HoldsUnreadDefault(S::Setting_ProcessDefinitionPath));
    EXPECT_TRUE(settings.HoldsUnreadDefault(S::Setting_ArchivePath));
}

}  // namespace
}  // namespace tavo
