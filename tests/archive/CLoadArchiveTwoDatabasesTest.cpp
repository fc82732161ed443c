// Two sites on one schedule: each database loads a file of the same path,
// record count and usage day, and archives it with purge in the same
// second, so that both archives carry the same name. A restore never brings
// one database's load into the other, whatever became of the identity option
// of the restoring database, and a run never removes the other's archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ado/Connection.h"
#include "archive/CLoadArchiveRestorePurge.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

using test::EntriesOf;
using test::Names;

constexpr const char* kName = "TAVOArchive_20050315_20050315_1.zip";
constexpr const char* kDetail =
    "SELECT LoadTrackingUID, DetailUID, RateCode FROM TAVODetail ORDER BY 1, 2";
constexpr const char* kIdentityRow = " WHERE PropertyName='ArchiveDatabaseIdentity'";

/// Registers load 1 (the same registry values on both sites) with `rows`
/// usage rows of the rate code `rate`.
void RegisterLoad(ado::Connection& conn, int rows, const std::string& rate) {
    conn.Execute(
        "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
        "DateLoaded, StartDate, EndDate, SourceSystem, SourceFeed, TotalRecsLoaded) VALUES (1, 1, "
        "'Detail', '/srv/P1/usage.txt', '2005-03-15 06:00:00', '2005-03-15 00:00:00', "
        "'2005-03-15 00:00:00', 'S', 'F', 600)");
    for (int i = 0; i < rows; ++i)
        conn.Execute(
            "INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode) "
            "VALUES (1, " +
            std::to_string(i) + ", 1, '" + rate + "')");
}

/// The registry's entry of load 1 on a site.
CLoadArchiveEntry Registered(const std::shared_ptr<ado::Connection>& conn,
                             CConfigSettings& settings) {
    CLoadArchiveMgrDB mgr;
    mgr.SetAdoConnectionRef(conn);
    mgr.SetConfigSettingsRef(&settings);
    std::vector<CLoadArchiveEntry> listed;
    EXPECT_TRUE(mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                        true, true, true, listed))
        << mgr.LastErrorMessage();
    EXPECT_EQ(listed.size(), 1u);
    return listed.empty() ? CLoadArchiveEntry{} : listed[0];
}

/// This database (site A, the fixture's) and a second one (site B) with its
/// own archive folder; each archives load 1 with purge at the same moment.
class TwoDatabases : public test::ArchiveRunTest {
  protected:
    void SetUp() override {
        test::ArchiveRunTest::SetUp();
        if (IsSkipped()) return;
        other = std::make_unique<test::TestDatabase>(GetParam());
        ASSERT_TRUE(other->Available()) << other->SkipReason();
        otherConn = other->Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(other->ConnectionString());
        test::CreateTables(otherConn, otherSettings,
                           {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_LoadTracking,
                            EAdminTable_Detail});
        // After the tables: the settings read the database's values then.
        otherSettings->SetArchivePath(otherArchive.path().string());
        ASSERT_EQ(otherSettings->ArchivePath(), otherArchive.path().string());
        otherRun.SetAdoConnectionRef(otherConn);
        otherRun.SetConfigSettingsRef(otherSettings.get());
    }
    void TearDown() override {
        if (otherConn) otherConn->Close();
        otherConn.reset();
        other.reset();
        test::ArchiveRunTest::TearDown();
    }

    /// Both sites start again without loads, archives or identity, register
    /// load 1 (3 rows here, 5 there) and archive it with purge.
    void ArchiveOnBothSites() {
        for (const auto& [c, folder] :
             {std::pair{conn, archive.path()}, std::pair{otherConn, otherArchive.path()}}) {
            for (const auto& name : Names(folder)) fs::remove(folder / name);
            c->Execute("DELETE FROM TAVOLoadTracking");
            c->Execute("DELETE FROM TAVODetail");
            c->Execute(std::string("DELETE FROM TAVOConfigOptions") + kIdentityRow);
        }
        settings->SetArchivePath(archive.path().string());
        RegisterLoad(*conn, 3, "A");
        RegisterLoad(*otherConn, 5, "B");
        ours = test::Rows(conn, kDetail);
        std::vector<CLoadArchiveEntry> here = {Registered(conn, *settings)};
        std::vector<CLoadArchiveEntry> there = {Registered(otherConn, *otherSettings)};
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(here, true)) << run.LastErrorMessage();
        ASSERT_TRUE(otherRun.ArchiveLoadsByEntryList(there, true)) << otherRun.LastErrorMessage();
        ASSERT_EQ(Names(archive.path()), std::vector<std::string>{kName});
        ASSERT_EQ(Names(otherArchive.path()), std::vector<std::string>{kName});
        ASSERT_EQ(here[0].DateArchived().serial, there[0].DateArchived().serial)
            << "archived in the same second";
        ASSERT_EQ(Rows(1), 0);
    }

    /// Restores load 1 of the archive in `folder` into this database, its
    /// archive folder pointed there.
    bool RestoreFrom(const fs::path& folder) {
        settings->SetArchivePath(folder.string());
        std::vector<CLoadArchiveEntry> entries = EntriesOf(folder, kName);
        const bool restored = run.RestoreLoadsByEntryList(entries);
        settings->SetArchivePath(archive.path().string());
        return restored;
    }

    static std::string Refusal() {
        return std::string("Load #1 of the archive '") + kName +
               "' is not the load #1 of this database (the archive was written by another "
               "database); it was not restored, so that neither load's rows are mixed with the "
               "other's.";
    }

    std::unique_ptr<test::TestDatabase> other;
    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
    test::TempDir otherArchive;
    CLoadArchiveRestorePurge otherRun;
    std::vector<std::string> ours;
};

TEST_P(TwoDatabases, TheOtherDatabasesArchiveOfTheSameNameIsRefused) {
    ArchiveOnBothSites();
    const std::string identity = Option("ArchiveDatabaseIdentity");
    ASSERT_NE(identity, "<none>");

    EXPECT_FALSE(RestoreFrom(otherArchive.path()));
    EXPECT_EQ(run.LastErrorMessage(), Refusal());
    EXPECT_EQ(Rows(1), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE DateDeleted IS NULL"), 0);
    EXPECT_EQ(Option("ArchiveDatabaseIdentity"), identity);

    // The database's own archive comes back whole.
    ASSERT_TRUE(RestoreFrom(archive.path())) << run.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn, kDetail), ours);

    // Not into a free id either.
    conn->Execute("DELETE FROM TAVOLoadTracking");
    conn->Execute("DELETE FROM TAVODetail");
    EXPECT_FALSE(RestoreFrom(otherArchive.path()));
    EXPECT_EQ(run.LastErrorMessage(), Refusal());
    EXPECT_EQ(Rows(1), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 0);
    EXPECT_EQ(Option("ArchiveDatabaseIdentity"), identity);
}

// The identity option of this database stands, is gone or was changed, and
// its registry rows hold the proof of their archive or were marked by the
// build before it (no proof). The other database's archive is refused in
// every case; the database's own archive comes back while the option stands,
// and without it only through the proof.
TEST_P(TwoDatabases, WithoutItsIdentityOptionADatabaseRestoresOnlyWhatItsRegistryProvesItsOwn) {
    enum class IdentityOption { Stands, Gone, Changed };
    struct Case {
        const char* name;
        IdentityOption option;
        bool proof;
        bool ownRestores;
    };
    const std::vector<Case> cases{
        {"option stands, proof recorded", IdentityOption::Stands, true, true},
        {"option stands, marked by the earlier build", IdentityOption::Stands, false, true},
        {"option gone, proof recorded", IdentityOption::Gone, true, true},
        {"option gone, marked by the earlier build", IdentityOption::Gone, false, false},
        {"option changed, proof recorded", IdentityOption::Changed, true, true},
        {"option changed, marked by the earlier build", IdentityOption::Changed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveOnBothSites();
        if (!c.proof) conn->Execute("UPDATE TAVOLoadTracking SET ArchiveDatabaseIdentity = NULL");
        if (c.option == IdentityOption::Gone)
            conn->Execute(std::string("DELETE FROM TAVOConfigOptions") + kIdentityRow);
        if (c.option == IdentityOption::Changed)
            conn->Execute(std::string("UPDATE TAVOConfigOptions SET PropertyValue='0123abcd'") +
                          kIdentityRow);
        const std::string option = Option("ArchiveDatabaseIdentity");

        EXPECT_FALSE(RestoreFrom(otherArchive.path()));
        EXPECT_EQ(run.LastErrorMessage(), Refusal());
        EXPECT_EQ(Rows(1), 0);

        if (c.ownRestores) {
            ASSERT_TRUE(RestoreFrom(archive.path())) << run.LastErrorMessage();
            EXPECT_EQ(test::Rows(conn, kDetail), ours);
        } else {
            EXPECT_FALSE(RestoreFrom(archive.path()));
            EXPECT_EQ(run.LastErrorMessage(), Refusal());
            EXPECT_EQ(Rows(1), 0);
        }
        EXPECT_EQ(Option("ArchiveDatabaseIdentity"), option)
            << "a restore leaves the option as it found it";
    }
}

// This database archives its load again into the folder of the other, where
// the archive its registry names stands under the same name: that archive is
// the other database's and stays, and the other still restores from it.
TEST_P(TwoDatabases, ARunNeverRemovesTheOtherDatabasesArchiveOfTheNameItsRegistryNames) {
    ArchiveOnBothSites();
    ASSERT_TRUE(RestoreFrom(archive.path())) << run.LastErrorMessage();
    settings->SetArchivePath(otherArchive.path().string());
    std::vector<CLoadArchiveEntry> again = {Registered(conn, *settings)};
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(again, true)) << run.LastErrorMessage();
    const std::string second = "TAVOArchive_20050315_20050315_2.zip";
    EXPECT_EQ(Names(otherArchive.path()), (std::vector<std::string>{kName, second}));
    EXPECT_EQ(Names(archive.path()), std::vector<std::string>{kName}) << "not the run's folder";

    const auto theirs = test::Rows(otherConn, kDetail);
    std::vector<CLoadArchiveEntry> entries = EntriesOf(otherArchive.path(), kName);
    ASSERT_TRUE(otherRun.RestoreLoadsByEntryList(entries)) << otherRun.LastErrorMessage();
    EXPECT_EQ(test::Rows(otherConn, kDetail).size(), 5u);
    EXPECT_TRUE(theirs.empty());
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoDatabases);

}  // namespace
}  // namespace tavo
