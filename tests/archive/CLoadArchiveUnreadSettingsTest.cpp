// Archive, purge and restore runs whose stored settings (the archive folder,
// the compression) cannot be read as they start: on SQLite another program
// holds the database's exclusive lock, on PostgreSQL the server has ended the
// session of the settings' own connection while the run's connection still
// works. The settings then hold their defaults, the default archive folder
// among them: the run stops at once with the settings' reason and what it did
// not do, before it makes, writes, marks or deletes anything, in the stored
// archive folder and in the default one alike. A read of the settings that
// fails once the run has begun changes nothing the run read as it started.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ZipMembers.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/PrivateAdminFolder.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

/// Every file below `folder` (none when it does not exist), as paths
/// relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
    return files;
}

class UnreadSettingsRun;

/// One of the runs, on a load that is ready for it.
struct RunCase {
    const char* name;
    const char* done;  // what the run would have done to the load: "archived"
    /// Brings load 1 to the state the run starts from, with the settings
    /// readable.
    std::function<void(UnreadSettingsRun&)> prepare;
    std::function<bool(CLoadArchiveRestorePurge&, std::vector<CLoadArchiveEntry>&)> call;
};

class UnreadSettingsRun : public test::ArchiveRunTest {
  public:
    void SetUp() override {
        test::ArchiveRunTest::SetUp();
        if (IsSkipped()) return;
        // Whatever the runs make in the current folder (the default archive
        // folder) stays in the test's folder.
        here.emplace();
        if (OnSQLite()) {
            // Another program's lock is waited for a second. The connections
            // of a process to one SQLite file share one session, whose wait
            // is the one its first connection asked for: the fixture's
            // settings, which hold a connection of their own, go first.
            connection = db->ConnectionString() + ";Timeout=1000";
            run.SetConfigSettingsRef(nullptr);
            settings.reset();
            conn->Close();
            conn = std::make_shared<ado::Connection>();
            conn->Open(connection);
            run.SetAdoConnectionRef(conn);
        } else {
            // The settings' own session is known by its name.
            connection = db->ConnectionString() + ";pqopt={application_name=" + SessionName() + "}";
        }
        // The settings as the program holds them: read, with the archive
        // folder stored.
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(connection);
        settings->Load();
        ASSERT_TRUE(settings->SettingsRead()) << settings->LoadFailure();
        settings->SetArchivePath(archive.path().string());
        ASSERT_FALSE(settings->IsChanged(CConfigSettings::Setting_ArchivePath))
            << settings->LastErrorMessage();
        run.SetConfigSettingsRef(settings.get());
        defaultFolder = settings->ArchivePathExpected();
        ASSERT_NE(fs::path(defaultFolder), archive.path());
    }

    bool OnSQLite() const { return GetParam() == test::DbKind::SQLite; }
    std::string SessionName() const { return "tavo_unread_" + db->Schema(); }
    /// The server ends the session of the settings' own connection.
    void EndTheSettingsSession() {
        EXPECT_EQ(vb::CLng(conn->Execute("SELECT COUNT(pg_terminate_backend(pid, 10000)) "
                                         "FROM pg_stat_activity WHERE application_name = '" +
                                         SessionName() + "'")
                               ->Fields(0L)
                               .Value()),
                  1);
    }
    /// One read of the settings fails, as the next getter's would: another
    /// program holds SQLite's exclusive lock while it reads (and lets go
    /// afterwards), or the server has ended the settings' session.
    void FailASettingsRead() {
        std::optional<test::OtherProcessLock> other;
        if (OnSQLite())
            other.emplace(*db, std::vector<std::string>{"TAVODetail"},
                          test::OtherProcessLock::Hold::Exclusive);
        else
            EndTheSettingsSession();
        LetTheSettingsAge();
        EXPECT_FALSE(settings->ReadIfStale()) << "the settings were read all the same";
    }
    /// Lets the next getter of the settings read them again, as it does
    /// when their last read is older than 100 ms.
    void LetTheSettingsAge() { host.clock->Advance(200); }
    /// Archives load 1 (and purges it when `purge`) with the settings readable.
    void Archive(bool purge) {
        std::vector<CLoadArchiveEntry> list = {Entry(1)};
        LetTheSettingsAge();
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, purge)) << run.LastErrorMessage();
    }
    /// The loads of the Restore tab, as it offers them.
    std::vector<CLoadArchiveEntry> Archived() {
        std::vector<CLoadArchiveEntry> entries;
        for (const std::string& name : test::Names(archive.path()))
            for (const auto& e : test::EntriesOf(archive.path(), name)) entries.push_back(e);
        return entries;
    }

    std::optional<test::PrivateAdminFolder> here;
    std::string connection;
    std::string defaultFolder;
};

const std::vector<RunCase>& Runs() {
    static const std::vector<RunCase> runs = {
        {"archive with purge", "archived", [](UnreadSettingsRun&) {},
         [](CLoadArchiveRestorePurge& run, std::vector<CLoadArchiveEntry>& list) {
             return run.ArchiveLoadsByEntryList(list, /*PurgeLoads=*/true);
         }},
        {"purge", "purged", [](UnreadSettingsRun& test) { test.Archive(/*purge=*/false); },
         [](CLoadArchiveRestorePurge& run, std::vector<CLoadArchiveEntry>& list) {
             return run.PurgeLoadsByEntryList(list);
         }},
        {"restore", "restored", [](UnreadSettingsRun& test) { test.Archive(/*purge=*/true); },
         [](CLoadArchiveRestorePurge& run, std::vector<CLoadArchiveEntry>& list) {
             return run.RestoreLoadsByEntryList(list);
         }},
    };
    return runs;
}

// The settings cannot be read as the run starts: on SQLite another program
// holds the database's exclusive lock (a write lock would not keep a reader
// out); on PostgreSQL the server ended the settings' session. The run says
// that the settings could not be read, why, and that nothing was done, and
// leaves the database and both archive folders as they were. Once the
// settings can be read again, the same run works in the stored folder.
TEST_P(UnreadSettingsRun, ARunWhoseSettingsCannotBeReadStopsBeforeItDoesAnything) {
    for (const RunCase& kind : Runs()) {
        SCOPED_TRACE(kind.name);
        conn->Execute("DELETE FROM TAVOLoadTracking");
        conn->Execute("DELETE FROM TAVODetail");
        for (const auto& file : fs::directory_iterator(archive.path())) fs::remove_all(file.path());
        AddLoad(1, "Detail", 3, 1);
        kind.prepare(*this);
        std::vector<CLoadArchiveEntry> list =
            std::string(kind.done) == "restored" ? Archived() : std::vector{Entry(1)};
        ASSERT_EQ(list.size(), 1u);
        const std::vector<std::string> archives = test::Names(archive.path());
        const long rows = Rows(1), archived = Marked("DateArchived"),
                   deleted = Marked("DateDeleted");

        std::optional<test::OtherProcessLock> other;
        if (OnSQLite()) {
            other.emplace(*db, std::vector<std::string>{"TAVODetail"},
                          test::OtherProcessLock::Hold::Exclusive);
        } else {
            EndTheSettingsSession();
        }
        LetTheSettingsAge();
        const bool ok = kind.call(run, list);
        other.reset();
        const std::string error = run.LastErrorMessage();
        EXPECT_FALSE(ok);
        const std::string nothing = std::string("nothing was ") + kind.done;
        if (OnSQLite()) {
            std::string again = kind.name;
            again[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(again[0])));
            again = again.substr(0, again.find(' '));
            EXPECT_EQ(error,
                      "Another program kept the database locked for writing longer than the data "
                      "source's timeout; the settings could not be read, so " +
                          nothing + ". " + again +
                          " the loads again when that program has finished.");
        } else {
            EXPECT_EQ(error.rfind("The settings could not be read from the database, so " +
                                      nothing + ": ",
                                  0),
                      0u)
                << error;
            EXPECT_NE(error.find(MAdoHelper::LostConnectionText()), std::string::npos) << error;
        }
        EXPECT_EQ(test::Names(archive.path()), archives);
        EXPECT_EQ(FilesBelow(defaultFolder), std::vector<std::string>{});
        EXPECT_EQ(test::Names(work.path()), std::vector<std::string>{}) << "no run folder is left";
        EXPECT_EQ(Rows(1), rows);
        EXPECT_EQ(Marked("DateArchived"), archived);
        EXPECT_EQ(Marked("DateDeleted"), deleted);

        // Read again, the settings give the stored folder.
        LetTheSettingsAge();
        EXPECT_TRUE(kind.call(run, list)) << run.LastErrorMessage();
        EXPECT_EQ(FilesBelow(defaultFolder), std::vector<std::string>{});
        EXPECT_EQ(test::Names(archive.path()).size(), 1u);
    }
}

/// Makes a read of the settings fail (FailASettingsRead) at the first
/// progress event of a run whose text is `at`.
struct SettingsReadFailsAt : ILoadArchiveRunEvents {
    SettingsReadFailsAt(std::string text, std::function<void()> action)
        : at(std::move(text)), fail(std::move(action)) {}
    void EventArchiveProgress(int32_t, const std::string& msg, const CLoadArchiveEntry*, int32_t,
                              int32_t, int64_t, bool&) override {
        if (msg != at || failed) return;
        failed = true;
        fail();
    }
    std::string at;
    std::function<void()> fail;
    bool failed = false;
};

// The settings were read as an archive run with purge started; a read of
// them fails later on (another program's exclusive lock for a moment on
// SQLite, the settings' session ended on PostgreSQL), before the run has
// compressed its loads, or after it has verified its archive. The run goes
// on with what it read as it started: its load is compressed with the stored
// method and level (not the default Deflate at level 9), and the purge finds
// the archive in the stored archive folder, not in the default one.
TEST_P(UnreadSettingsRun, ASettingsReadThatFailsDuringARunChangesNothingTheRunRead) {
    settings->SetArchiveCompressionType("BURROWSWHEELER");
    settings->SetArchiveCompressionLevel(1);
    ASSERT_FALSE(settings->HasUnsavedChanges()) << settings->LastErrorMessage();
    for (const char* at : {"Compressing contents file", "Verifying data files for loads..."}) {
        SCOPED_TRACE(at);
        conn->Execute("DELETE FROM TAVOLoadTracking");
        conn->Execute("DELETE FROM TAVODetail");
        for (const auto& file : fs::directory_iterator(archive.path())) fs::remove_all(file.path());
        AddLoad(1, "Detail", 3, 1);
        LetTheSettingsAge();
        ASSERT_TRUE(settings->ReadIfStale()) << settings->LoadFailure();
        std::vector<CLoadArchiveEntry> list = {Entry(1)};
        SettingsReadFailsAt events(at, [this] { FailASettingsRead(); });
        run.SetEvents(&events);
        EXPECT_TRUE(run.ArchiveLoadsByEntryList(list, /*PurgeLoads=*/true))
            << run.LastErrorMessage();
        run.SetEvents(&recorder);
        EXPECT_TRUE(events.failed) << "the run raised no such event";
        const std::vector<std::string> archives = test::Names(archive.path());
        ASSERT_EQ(archives.size(), 1u);
        EXPECT_EQ(test::MemberCompression((archive.path() / archives[0]).string(),
                                          CLoadArchiveFileEntry::DataFileOf(1)),
                  "bzip2 level 1");
        EXPECT_EQ(Rows(1), 0) << "the load was not purged";
        EXPECT_EQ(Marked("DateDeleted"), 1);
        EXPECT_EQ(FilesBelow(defaultFolder), std::vector<std::string>{});
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UnreadSettingsRun);

}  // namespace
}  // namespace tavo
