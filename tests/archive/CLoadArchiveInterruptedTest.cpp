// An archive run that another program interrupts: another program holds the
// registry's rows while the run marks its loads archived. The run says what
// happened in the words its box shows for such a case.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ado/Connection.h"
#include "platform/MAdoHelper.h"
#include "testsupport/OtherProcessLock.h"

namespace tavo {
namespace {

/// Runs `at` once, at the first progress event whose text is `text`.
struct ActAtProgress : test::RunRecorder {
    void EventArchiveProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry,
                              int32_t n, int32_t k, int64_t bytes, bool& cancel) override {
        test::RunRecorder::EventArchiveProgress(pct, msg, entry, n, k, bytes, cancel);
        if (msg == text && at) std::exchange(at, nullptr)();
    }
    std::string text;
    std::function<void()> at;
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
// verification of the archive on, past the stored time-out (2 s; the
// connection's own is a minute): the run gives up on the lock with the
// sentence of a lock, not the driver's text of a time-out, and marks no
// load. The archive stays, and a run over the same loads after the other
// program has finished records it.
TEST_P(ArchiveInterrupted, ARegistryRowHeldWhileTheLoadsAreMarkedEndsWithTheLockSentence) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 1), AddLoad(2, "Detail", 2, 2)};
    conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=2");
    DriverLockWait(2000);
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
    EXPECT_LT(waited, std::chrono::seconds(30)) << "the wait is the stored time-out's";
    EXPECT_EQ(Marked("DateArchived"), 0);
    EXPECT_EQ(Marked("DateDeleted"), 0);
    EXPECT_EQ(Rows(1) + Rows(2), 5);
    const std::vector<std::string> archives = test::Names(archive.path());
    ASSERT_EQ(archives, std::vector<std::string>{"TAVOArchive_20050101_20050228_1.zip"});

    run.SetEvents(&recorder);
    std::vector<CLoadArchiveEntry> again = {Entry(1), Entry(2)};
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(again, /*purge=*/true)) << run.LastErrorMessage();
    EXPECT_EQ(test::Names(archive.path()), archives) << "the archive written is recorded";
    EXPECT_EQ(Marked("DateArchived"), 2);
    EXPECT_EQ(Rows(1) + Rows(2), 0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveInterrupted);

}  // namespace
}  // namespace tavo
