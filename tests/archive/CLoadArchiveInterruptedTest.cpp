// An archive run that another program or the server interrupts: another
// program holds the registry's rows while the run marks its loads archived,
// or the server ends the run's session while it unloads a load. The run
// says what happened in the words its box shows for such a case.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/CTableConfigOptions.h"
#include "platform/MAdoHelper.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/ServerSessions.h"

namespace tavo {
namespace {

/// Runs `at` once, at the first progress event whose text is `text`.
struct ActAtProgress : test::RunRecorder {
    void EventArchiveProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry,
                              int32_t n, int32_t k, int64_t bytes, bool& cancel) override {
        test::RunRecorder::EventArchiveProgress(pct, msg, entry, n, k, bytes, cancel);
        if (n >= 0 && k >= 0)
            lastCounts = msg + " " + std::to_string(k) + " of " + std::to_string(n);
        if (msg == text && at) std::exchange(at, nullptr)();
    }
    std::string text;
    std::function<void()> at;
    /// The text and the counts of the last event that gave counts.
    std::string lastCounts;
};

class ArchiveInterrupted : public test::ArchiveRunTest {
  protected:
    bool OnSQLite() const { return GetParam() == test::DbKind::SQLite; }
    /// Lends the run a connection and a configuration object of their own
    /// that wait at most `milliseconds` for another program's lock where the
    /// driver bounds the wait itself (SQLite: the data source's Timeout; the
    /// process's connections to the file share one session).
    void DriverLockWait(int milliseconds) {
        if (!OnSQLite()) return;
        const std::string text =
            db->ConnectionString() + ";Timeout=" + std::to_string(milliseconds);
        conn->Close();
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(text);
        settings->SetArchivePath(archive.path().string());
        conn = std::make_shared<ado::Connection>();
        conn->Open(text);
        run.SetAdoConnectionRef(conn);
        run.SetConfigSettingsRef(settings.get());
    }
};

// Another program holds the registry's rows (PostgreSQL: SELECT ... FOR
// UPDATE in an open transaction; SQLite: the database's write lock) from the
// verification of the archive on, past the stored time-out (10 s; the
// connection's own is a minute): the run gives up on the lock with the
// sentence of a lock, not the driver's text of a time-out, and marks no
// load. It waits once: within 30 s, where a wait for the mark of each of
// its five loads would take 50 s. The archive stays, and a run over the same
// loads after the other program has finished records it.
TEST_P(ArchiveInterrupted, ARegistryRowHeldWhileTheLoadsAreMarkedEndsWithTheLockSentence) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 1), AddLoad(2, "Detail", 2, 2),
                                           AddLoad(3, "Detail", 1, 3), AddLoad(4, "Detail", 1, 4),
                                           AddLoad(5, "Detail", 1, 5)};
    const auto rows = [&] { return Rows(1) + Rows(2) + Rows(3) + Rows(4) + Rows(5); };
    conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=10");
    DriverLockWait(10000);
    conn->CommandTimeout(60);
    std::unique_ptr<test::OtherProcessLock> other;
    ActAtProgress events;
    events.text = "Verifying data files for loads...";
    events.at = [&] {
        other = std::make_unique<test::OtherProcessLock>(
            *db, std::vector<std::string>{"TAVOLoadTracking"}, test::OtherProcessLock::Hold::Write);
    };
    run.SetEvents(&events);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, /*purge=*/true));
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(other && other->Holds()) << "the other program took no lock";
    other->Release();
    EXPECT_EQ(run.LastErrorMessage(),
              "Another program kept the database locked for writing longer than the data "
              "source's timeout; the loads were not marked archived. Archive them again when "
              "that program has finished.");
    EXPECT_GE(waited, std::chrono::seconds(5)) << "the run did not wait for the lock";
    EXPECT_LT(waited, std::chrono::seconds(30)) << "the run waited more than once";
    EXPECT_EQ(events.lastCounts, "Updating archive file table... 0 of 5");
    EXPECT_EQ(Marked("DateArchived"), 0);
    EXPECT_EQ(Marked("DateDeleted"), 0);
    EXPECT_EQ(rows(), 8);
    const std::vector<std::string> archives = test::Names(archive.path());
    ASSERT_EQ(archives, std::vector<std::string>{"TAVOArchive_20050101_20050528_1.zip"});

    run.SetEvents(&recorder);
    std::vector<CLoadArchiveEntry> again = {Entry(1), Entry(2), Entry(3), Entry(4), Entry(5)};
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(again, /*purge=*/true)) << run.LastErrorMessage();
    EXPECT_EQ(test::Names(archive.path()), archives) << "the archive written is recorded";
    EXPECT_EQ(Marked("DateArchived"), 5);
    EXPECT_EQ(rows(), 0);
}

// Another program holds SQLite's write lock, or its exclusive lock, from
// before the run: the run gives up with the sentence of a lock at the first
// step that needs the database, not with the driver's text: the record of
// the database's identity where none is stored yet, else the unload of the
// loads. Nothing is archived, marked or purged.
TEST_P(ArchiveInterrupted, ALockHeldFromBeforeTheRunEndsItWithTheLockSentence) {
    if (!OnSQLite()) GTEST_SKIP() << "another program's lock of a PostgreSQL row is waited for";
    const std::string option = CTableConfigOptions::ArchiveIdentityOption;
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 1)};
    DriverLockWait(1000);
    for (const test::OtherProcessLock::NamedHold kind :
         {test::OtherProcessLock::NamedHold{"write lock", test::OtherProcessLock::Hold::Write},
          test::OtherProcessLock::NamedHold{"exclusive lock",
                                            test::OtherProcessLock::Hold::Exclusive}}) {
        for (const bool identityStored : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) +
                         (identityStored ? ", identity stored" : ", no identity yet"));
            conn->Execute("DELETE FROM TAVOConfigOptions WHERE PropertyName='" + option + "'");
            if (identityStored)
                conn->Execute(
                    "INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, "
                    "PropertyDescription, PropertyType, Sequence) VALUES ('" +
                    option + "', '0123456789abcdef0123456789abcdef', '" + option + "', 1, 0)");
            test::OtherProcessLock other(*db, {"TAVODetail"}, kind.hold);
            EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, /*purge=*/true));
            other.Release();
            EXPECT_EQ(run.LastErrorMessage(),
                      "Another program kept the database locked for writing longer than the "
                      "data source's timeout; nothing was archived. Archive the loads again when "
                      "that program has finished.");
            EXPECT_EQ(Rows(1), 3);
            EXPECT_EQ(Marked("DateArchived") + Marked("DateDeleted"), 0);
            EXPECT_TRUE(test::Names(archive.path()).empty());
        }
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveInterrupted);

class ArchiveSessionEnded : public test::ArchiveRunTest {
  protected:
    /// Ends the session `pid` from `admin`, as a restart of the server does,
    /// and waits until it has ended.
    static void EndSession(ado::Connection& admin, const std::string& pid) {
        EXPECT_TRUE(vb::CBool(
            admin.Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")->Fields(0L).Value()));
    }
    /// After a run that failed on its ended session: the connection counts
    /// as lost, and the run's text is the sentence of a lost connection,
    /// which says how to connect anew, in place of the driver's words. The
    /// connection is opened anew.
    void ExpectTheLostConnectionsFailure() {
        const std::string error = run.LastErrorMessage();
        EXPECT_TRUE(conn->IsLost()) << error;
        EXPECT_EQ(error, MAdoHelper::LostConnectionText());
        conn->Close();
        conn->Open(db->ConnectionString());
    }
};

// The server ends the run's session (as a restart does) while the run
// unloads a load: while the server reads the rows of the next block for it
// (held there at the 1,500th row, which waits for a lock the test holds), or
// between two blocks. The run fails with the failure of the fetch, which it
// tells in the sentence of a lost connection (with how to connect anew),
// the connection counts as lost, and nothing is archived, marked or purged.
TEST_P(ArchiveSessionEnded, TheServerEndingTheSessionWhileUnloadingIsALostConnection) {
    // The detail rows are read through a view whose condition calls a
    // function for each row, which waits at the 1,500th for the advisory
    // lock 4711 while another session holds it.
    conn->Execute(
        "CREATE FUNCTION tavo_test_pause(uid INTEGER) RETURNS BOOLEAN LANGUAGE plpgsql AS $$ "
        "BEGIN IF uid = 1500 THEN PERFORM pg_advisory_lock_shared(4711); PERFORM "
        "pg_advisory_unlock_shared(4711); END IF; RETURN TRUE; END $$");
    conn->Execute("ALTER TABLE TAVODetail RENAME TO TAVODetailRows");
    conn->Execute(
        "CREATE VIEW TAVODetail AS SELECT * FROM TAVODetailRows WHERE tavo_test_pause(DetailUID)");
    conn->Execute(test::InsertSeries(
        GetParam(), "TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode)", 1, 5000,
        "1, n, 1, 'R' || CAST(n AS TEXT)"));
    for (const bool whileFetching : {true, false}) {
        SCOPED_TRACE(whileFetching ? "while the server reads a block" : "between two blocks");
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 0, 1)};
        const std::string pid =
            vb::CStr(conn->Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
        const std::shared_ptr<ado::Connection> admin = db->Open();
        const auto end = [&] { EndSession(*admin, pid); };
        std::thread ender;
        std::atomic<bool> runEnded{false};
        ActAtProgress events;
        events.text = "*";  // the first thousand rows unloaded
        events.at = [&] {
            if (!whileFetching) {
                end();
                return;
            }
            admin->Execute("SELECT pg_advisory_lock(4711)");
            ender = std::thread([&] {
                // Ends the session once it waits for the lock; lets the lock go.
                while (!runEnded &&
                       vb::CLng(admin
                                    ->Execute("SELECT COUNT(*) FROM pg_locks WHERE "
                                              "locktype='advisory' AND NOT granted AND pid=" +
                                              pid)
                                    ->Fields(0L)
                                    .Value()) == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (!runEnded) end();
                admin->Execute("SELECT pg_advisory_unlock(4711)");
            });
        };
        run.SetEvents(&events);
        EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, /*purge=*/true));
        runEnded = true;
        if (ender.joinable()) ender.join();
        EXPECT_FALSE(events.at) << "the run unloaded no block";
        ExpectTheLostConnectionsFailure();
        EXPECT_EQ(Rows(1), 5000);
        EXPECT_EQ(Marked("DateArchived"), 0);
        EXPECT_TRUE(test::Names(archive.path()).empty());
        conn->Execute("DELETE FROM TAVOLoadTracking");
    }
}

// The server ends the run's session (as a restart does) while the run works
// outside the database, at each step at which it comes back to it: after the
// unload, before the archive is verified, before the loads are marked
// archived (the first statement of the marking's transaction then fails
// with the driver's own word that the connection is down), and before the
// purge. The run fails with the failure of that statement, which it tells in
// the sentence of a lost connection (with how to connect anew), the
// connection counts as lost at once, and no row is purged.
TEST_P(ArchiveSessionEnded, TheServerEndingTheSessionBetweenTheStepsIsALostConnection) {
    for (const char* step : {"Compressing unloaded file...", "Verifying data files for loads...",
                             "Updating archive file table...", "Purging from database..."}) {
        SCOPED_TRACE(step);
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 5, 1)};
        const std::string pid = test::BackendPid(*conn);
        const std::shared_ptr<ado::Connection> admin = db->Open();
        ActAtProgress events;
        events.text = step;
        events.at = [&] { EndSession(*admin, pid); };
        run.SetEvents(&events);
        EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, /*purge=*/true));
        EXPECT_FALSE(events.at) << "the run did not reach the step";
        ExpectTheLostConnectionsFailure();
        EXPECT_EQ(Rows(1), 5);
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        for (const std::string& name : test::Names(archive.path()))
            std::filesystem::remove(archive.path() / name);
    }
}

INSTANTIATE_TEST_SUITE_P(Db, ArchiveSessionEnded, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
