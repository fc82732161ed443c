// The archive run's marking and the purge wait for another program's lock as
// the stored command time-out says, as the loads do, whatever the
// connection's own: a stored time-out gives up on the lock after it with the
// sentence of a lock, and a stored 0 waits as long as the lock is held.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ado/Connection.h"
#include "testsupport/LockWaiter.h"

namespace tavo {
namespace {

using Clock = std::chrono::steady_clock;

class ArchiveStoredTimeOut : public test::ArchiveRunTest {
  protected:
    /// Another session holds the lock `sql` takes until Release, or, when
    /// `seconds` > 0, until `seconds` after the run is seen waiting for it.
    void Hold(const std::string& sql, long seconds) {
        holder = db->Open();
        holder->BeginTrans();
        holder->Execute(sql);
        runEnded = false;
        if (seconds <= 0) return;
        releaser = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex);
            while (!runEnded && !test::ThisProcessWaits(test::DbKind::PostgreSQL, holder.get()))
                ended.wait_for(lock, std::chrono::milliseconds(5));
            ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return runEnded; });
            holder->CommitTrans();
        });
    }
    /// Lets the lock go (at once, when a releaser waits).
    void Release() {
        if (!releaser.joinable()) {
            holder->CommitTrans();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            runEnded = true;
        }
        ended.notify_one();
        releaser.join();
    }
    void Store(long seconds, long own) {
        conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=" + std::to_string(seconds));
        conn->CommandTimeout(own);
    }

    std::shared_ptr<ado::Connection> holder;
    std::thread releaser;
    std::mutex mutex;
    std::condition_variable ended;
    bool runEnded = false;
};

constexpr const char* kRowLock =
    "SELECT DetailUID FROM TAVODetail WHERE LoadTrackingUID=1 AND DetailUID=2 FOR UPDATE";
constexpr const char* kRegistryLock =
    "UPDATE TAVOLoadTracking SET SourceFeed=SourceFeed WHERE LoadTrackingUID=1";

// Stored 0 (no limit) under a connection whose own time-out is 1 second:
// the marking and the purge wait for the other program, which lets go 3
// seconds after each is seen waiting for it, and go on.
TEST_P(ArchiveStoredTimeOut, AStoredZeroWaitsAsLongAsTheLockIsHeld) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 1)};
    Store(0, 1);
    Hold(kRegistryLock, 3);
    const bool archived = run.ArchiveLoadsByEntryList(list, /*purge=*/false);
    Release();
    ASSERT_TRUE(archived) << run.LastErrorMessage();
    EXPECT_EQ(Marked("DateArchived"), 1);

    Hold(kRowLock, 3);
    const bool purged = run.PurgeLoadsByEntryList(list);
    Release();
    EXPECT_TRUE(purged) << run.LastErrorMessage();
    EXPECT_EQ(Rows(1), 0);
    EXPECT_EQ(Marked("DateDeleted"), 1);
    EXPECT_EQ(conn->CommandTimeout(), 1) << "the connection keeps its own time-out";
}

// A stored time-out of 2 seconds under a connection whose own is a minute:
// the purge gives up on a row another program keeps locked after the stored
// time-out (one wait of 2 seconds against 60), with the sentence of a lock.
TEST_P(ArchiveStoredTimeOut, ThePurgeWaitsTheStoredTimeOutNotTheConnectionsOwn) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 1)};
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, /*purge=*/false)) << run.LastErrorMessage();
    Store(2, 60);
    Hold(kRowLock, 0);
    const auto start = Clock::now();
    const bool purged = run.PurgeLoadsByEntryList(list);
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    Release();
    EXPECT_FALSE(purged);
    EXPECT_EQ(run.LastErrorMessage(),
              "Another program kept the database locked for writing longer than the data "
              "source's timeout; Load #1 was not purged. Purge it again when that program has "
              "finished.");
    EXPECT_LT(waited, 30.0) << "the stored 2 seconds, not the connection's 60";
    EXPECT_EQ(Rows(1), 3);
    EXPECT_EQ(Marked("DateDeleted"), 0);
    EXPECT_EQ(conn->CommandTimeout(), 60) << "the connection keeps its own time-out";
}

INSTANTIATE_TEST_SUITE_P(Db, ArchiveStoredTimeOut, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
