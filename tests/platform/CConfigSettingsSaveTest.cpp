// Saving the settings while another program holds the database, from a
// process of its own: on SQLite its write lock, or a read transaction that
// keeps a writer from committing; on PostgreSQL the configuration rows. The
// data source waits kWaitMs for a lock (SQLite's Timeout, PostgreSQL's
// configured command time-out).

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/SchemaTables.h"

namespace tavo {
namespace {

using test::OtherProcessLock;
using test::QueryText;
using Clock = std::chrono::steady_clock;
using S = CConfigSettings;

constexpr int kWaitMs = 2000;

class ConfigSettingsSave : public test::DatabaseTest {
  protected:
    /// How long the data source waits for another program's lock.
    virtual int WaitMs() const { return kWaitMs; }
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        const bool sqlite = GetParam() == test::DbKind::SQLite;
        const std::string connectionString =
            db->ConnectionString() + (sqlite ? ";Timeout=" + std::to_string(WaitMs()) : "");
        // The connections of a process to one SQLite file share one session,
        // whose wait is the one its first connection asked for.
        conn->Close();
        conn = std::make_shared<ado::Connection>();
        conn->Open(connectionString);
        test::CreateConfigTables(*conn);
        settings.SetConnectionString(connectionString);
        settings.Load();
        ASSERT_EQ(settings.LastErrorMessage(), "");
        if (!sqlite) settings.SetDatabaseConnectionTimeout(WaitMs() / 1000);
        settings.SetOrgName("Before Ltd");
        ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    }
    std::unique_ptr<OtherProcessLock> Lock(OtherProcessLock::Hold hold) {
        return std::make_unique<OtherProcessLock>(
            *db, std::vector<std::string>{"TAVOConfig", "TAVOConfigOptions"}, hold);
    }
    std::string Option(const std::string& name) {
        return QueryText(
            *conn, "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName='" + name + "'");
    }
    std::string OrgName() { return QueryText(*conn, "SELECT OrgName FROM TAVOConfig"); }
    /// Lets the next getter reload from the database.
    void Later() { host.clock->Advance(200); }
    /// Runs `let` and gives the milliseconds it took.
    template <class Let>
    static long Timed(Let let) {
        const Clock::time_point start = Clock::now();
        let();
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }

    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    CConfigSettings settings;
};

// Each Let saves at once. Under the other program's lock every save fails
// (how often it waits is ConfigSettingsSaveUnderALongLock's), whatever it
// has to write (the organisation's name, the settings still unsaved):
// nothing is written and, while a retry hold lives, each change stays marked
// and in memory over a reload, the organisation's name too. Once the other
// program has let go, the next save writes them all and clears the marks.
TEST_P(ConfigSettingsSave,
       UnderAnotherProgramsLockEverySaveWaitsOnceAndARetryHoldKeepsEveryChange) {
    int round = 0;
    for (const OtherProcessLock::NamedHold& c : OtherProcessLock::Kinds()) {
        SCOPED_TRACE(c.name);
        const std::string name = "Org-under-lock " + std::to_string(++round);
        const std::string before = OrgName();
        const S::RetryHold retry(settings);
        {
            std::unique_ptr<OtherProcessLock> lock = Lock(c.hold);
            ASSERT_TRUE(lock->Holds());
            settings.SetOrgName(name);
            EXPECT_NE(settings.LastErrorMessage(), "");
            // SQLite names the lock; the product says it in its sentence.
            if (GetParam() == test::DbKind::SQLite) {
                EXPECT_EQ(settings.LastErrorMessage(),
                          "Another program kept the database locked for writing longer than the "
                          "data source's timeout; the settings were not saved. Try again when "
                          "that program has finished.");
            }
            settings.SetCurrencySymbol("EUR");
            EXPECT_NE(settings.LastErrorMessage(), "");
            settings.SetAuditRate(!settings.AuditRate());
            EXPECT_NE(settings.LastErrorMessage(), "");
            for (S::ESetting id :
                 {S::Setting_OrgName, S::Setting_CurrencySymbol, S::Setting_AuditRate})
                EXPECT_TRUE(settings.IsChanged(id)) << S::StoredName(id);
            EXPECT_TRUE(settings.HasUnsavedChanges());
            EXPECT_EQ(OrgName(), before);
            EXPECT_NE(Option("CurrencySymbol"), "EUR");
            Later();
            EXPECT_EQ(settings.OrgName(), name) << "an unsaved change survives a reload";
            EXPECT_EQ(settings.CurrencySymbol(), "EUR");
        }
        EXPECT_TRUE(settings.Save()) << settings.LastErrorMessage();
        EXPECT_FALSE(settings.HasUnsavedChanges());
        EXPECT_EQ(OrgName(), name);
        EXPECT_EQ(Option("CurrencySymbol"), "EUR");
        EXPECT_EQ(Option("TAVOAuditRate"), settings.AuditRate() ? "Y" : "N");
        settings.SetCurrencySymbol("$");
    }
}

// Without a retry hold, what a save could not store is dropped at once: the
// settings hold the stored values again, unmarked, also over a reload, and
// the next save of another change writes only that; a reset, too. A retry
// hold that ends with a change still unsaved drops it the same way.
TEST_P(ConfigSettingsSave, AChangeNoSaveCouldStoreIsDroppedUnlessARetryHoldKeepsIt) {
    const auto stored = [&] {
        std::vector<std::string> rows =
            test::Rows(conn,
                       "SELECT PropertyName, PropertyValue FROM TAVOConfigOptions WHERE "
                       "PropertyName <> 'CurrencyDescription'");
        rows.push_back(OrgName());
        return rows;
    };
    const std::vector<std::string> before = stored();
    const std::string currency = settings.CurrencySymbol();
    {
        std::unique_ptr<OtherProcessLock> lock = Lock(OtherProcessLock::Hold::Write);
        ASSERT_TRUE(lock->Holds());
        settings.SetOrgName("Dropped Ltd");
        EXPECT_NE(settings.LastErrorMessage(), "");
        EXPECT_FALSE(settings.HasUnsavedChanges());
        EXPECT_EQ(settings.OrgName(), "Before Ltd");
        {
            const S::SaveHold hold(settings);
            settings.ResetToDefaults(/*KeepIdCounters=*/true);
            settings.SetCurrencySymbol("Reset-only");
        }
        EXPECT_FALSE(settings.Save());
        EXPECT_NE(settings.LastErrorMessage(), "");
        EXPECT_FALSE(settings.HasUnsavedChanges());
        EXPECT_EQ(settings.CurrencySymbol(), currency);
    }
    Later();
    EXPECT_EQ(settings.OrgName(), "Before Ltd");
    EXPECT_FALSE(settings.HasUnsavedChanges());
    settings.SetCurrencyDescription("Dollars, said after the lock");
    EXPECT_EQ(settings.LastErrorMessage(), "");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(Option("CurrencyDescription"), "Dollars, said after the lock");

    {
        const S::RetryHold retry(settings);
        {
            std::unique_ptr<OtherProcessLock> lock = Lock(OtherProcessLock::Hold::Write);
            ASSERT_TRUE(lock->Holds());
            settings.SetOrgName("Kept a while Ltd");
        }
        EXPECT_TRUE(settings.IsChanged(S::Setting_OrgName));
        EXPECT_EQ(settings.OrgName(), "Kept a while Ltd");
    }
    EXPECT_FALSE(settings.HasUnsavedChanges());
    EXPECT_EQ(settings.OrgName(), "Before Ltd");
    settings.SetCurrencyDescription("Dollars");
    EXPECT_EQ(settings.LastErrorMessage(), "");
    EXPECT_EQ(stored(), before);
}

// While another program locks even the readers out (on PostgreSQL: while the
// tables cannot be found), a reload cannot read the settings. A change made
// then cannot be stored and is dropped at once, back to the value last read;
// one kept by a retry hold is dropped when the hold ends, the reload having
// failed meanwhile. Neither is stored by a later save once the other program
// has let go.
TEST_P(ConfigSettingsSave, AChangeIsDroppedToTheValueLastReadAfterAReloadThatCouldNotRead) {
    const std::string currency = Option("CurrencySymbol");
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "kept by a retry hold" : "without a hold");
        {
            std::unique_ptr<S::RetryHold> hold;
            if (retry) hold = std::make_unique<S::RetryHold>(settings);
            test::UnreadableTables unreadable(*db, conn, {"TAVOConfig", "TAVOConfigOptions"});
            ASSERT_TRUE(unreadable.Holds());
            if (retry) {
                settings.SetOrgName("Kept a while Ltd");
                EXPECT_TRUE(settings.IsChanged(S::Setting_OrgName));
            }
            Later();
            settings.CurrencySymbol();  // the reload that cannot read
            EXPECT_NE(settings.LastErrorMessage(), "");
            settings.SetOrgName("Dropped Ltd");
            EXPECT_NE(settings.LastErrorMessage(), "");
            EXPECT_EQ(settings.HasUnsavedChanges(), retry) << "kept only by a hold";
        }
        EXPECT_FALSE(settings.HasUnsavedChanges());
        Later();
        EXPECT_EQ(settings.OrgName(), "Before Ltd");
        EXPECT_EQ(settings.CurrencySymbol(), currency);
        settings.SetCurrencyDescription(retry ? "Dollars" : "Dollars, after the lock");
        EXPECT_EQ(settings.LastErrorMessage(), "");
        EXPECT_EQ(OrgName(), "Before Ltd");
        EXPECT_EQ(Option("CurrencySymbol"), currency);
    }
}

// Held saves: the Lets only mark what they change, and one Save writes it all.
TEST_P(ConfigSettingsSave, HeldLetsAreSavedTogetherByOneSave) {
    {
        const S::SaveHold hold(settings);
        settings.SetOrgName("Held Ltd");
        settings.SetCurrencySymbol("EUR");
        settings.SetAddressLine(2, "1 Side Street");
    }
    EXPECT_EQ(OrgName(), "Before Ltd");
    EXPECT_NE(Option("CurrencySymbol"), "EUR");
    EXPECT_TRUE(settings.IsChanged(S::Setting_AddressLine2));
    ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    EXPECT_EQ(OrgName(), "Held Ltd");
    EXPECT_EQ(Option("CurrencySymbol"), "EUR");
    EXPECT_EQ(QueryText(*conn, "SELECT AddressLine2 FROM TAVOConfig"), "1 Side Street");
    EXPECT_FALSE(settings.HasUnsavedChanges());
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigSettingsSave);

/// The settings over a data source that waits ten seconds for another
/// program's lock: long enough that one wait and several cannot be told
/// apart wrongly, however busy the machine.
class ConfigSettingsSaveUnderALongLock : public ConfigSettingsSave {
  protected:
    static constexpr int kLongWaitMs = 10000;
    int WaitMs() const override { return kLongWaitMs; }
};

// Under the other program's lock, a save with three settings to write (and
// the organisation's name) waits for the lock once: well under the two waits
// it would take at the least if any write waited again (four would take 40
// seconds). Nothing is written.
TEST_P(ConfigSettingsSaveUnderALongLock, ASaveWaitsForTheLockOnceWhateverItHasToWrite) {
    for (const OtherProcessLock::NamedHold& c : OtherProcessLock::Kinds()) {
        SCOPED_TRACE(c.name);
        const S::RetryHold retry(settings);
        {
            const S::SaveHold hold(settings);
            settings.SetOrgName(std::string("Held under ") + c.name);
            settings.SetCurrencySymbol(settings.CurrencySymbol() == "EUR" ? "GBP" : "EUR");
            settings.SetAuditRate(!settings.AuditRate());
        }
        std::unique_ptr<OtherProcessLock> lock = Lock(c.hold);
        ASSERT_TRUE(lock->Holds());
        bool saved = true;
        const long waited = Timed([&] { saved = settings.Save(); });
        EXPECT_FALSE(saved);
        EXPECT_NE(settings.LastErrorMessage(), "");
        EXPECT_LT(waited, 2 * kLongWaitMs) << "one wait for the whole save";
        EXPECT_EQ(OrgName(), "Before Ltd");
        lock.reset();
        EXPECT_TRUE(settings.Save()) << settings.LastErrorMessage();
        settings.SetOrgName("Before Ltd");
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigSettingsSaveUnderALongLock);

}  // namespace
}  // namespace tavo
