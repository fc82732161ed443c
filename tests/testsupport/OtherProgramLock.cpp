/*
 * Holds a lock in a second database session and lets it go at most once, whichever thread gets
 * there first. SQLite's lock belongs to writer_, PostgreSQL's to the open transaction of
 * connection_, and just one of the two is set. Immediate, timed and waited-for release all end in
 * End, which tests and clears holds_ under mutex_.
 */
#include "testsupport/OtherProgramLock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "testsupport/Database.h"
#include "testsupport/LockWaiter.h"
#include "testsupport/SqliteWriter.h"

namespace tavo::test {

OtherProgramLock::OtherProgramLock(const TestDatabase& db, const std::string& table) {
    if (db.Kind() == DbKind::SQLite) {
        writer_ = std::make_unique<SqliteWriter>(db.File());
        holds_ = writer_->Take();
    } else {
        connection_ = db.Open();
        connection_->BeginTrans();
        connection_->Execute("LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE");
        holds_ = true;
    }
    EXPECT_TRUE(holds_) << "the other program could not take its lock";
}

OtherProgramLock::~OtherProgramLock() {
    Release();
}

void OtherProgramLock::Release() {
    // End comes before the join because its notification wakes a releaser still waiting; after
    // ReleaseAfter(60000) the join would otherwise last the full minute.
    End();
    if (releaser_.joinable()) releaser_.join();
}

void OtherProgramLock::ReleaseAfter(int milliseconds) {
    // Assigning to a std::thread that is still joinable terminates the process, so an earlier
    // releaser is waited out first.
    if (releaser_.joinable()) releaser_.join();
    releaser_ = std::thread([this, milliseconds] {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // True means Release came first and nothing is left to do. On a time-out the block
            // ends before End runs, since End locks mutex_ itself.
            if (released_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [this] { return !holds_; }))
                return;
        }
        End();
    });
}

void OtherProgramLock::ReleaseOnceWaitedFor() {
    if (releaser_.joinable()) releaser_.join();
    const DbKind kind = writer_ ? DbKind::SQLite : DbKind::PostgreSQL;
    releaser_ = std::thread([this, kind] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        bool waited = false;
        while (!waited && std::chrono::steady_clock::now() < end) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!holds_) return;
            // The holding session is asked under the lock, so that a Release
            // on another thread does not end its transaction meanwhile.
            waited = ThisProcessWaits(kind, connection_.get());
            // Waiting on the condition gives up mutex_ between polls, so Release can get in and
            // cut the 5 ms short.
            if (!waited &&
                released_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !holds_; }))
                return;
        }
        EXPECT_TRUE(waited) << "nothing waited for the lock";
        End();
    });
}

void OtherProgramLock::End() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!holds_) return;
        // Not held from here on: what waited for the lock may go on as soon as
        // it is let go, before this thread returns.
        holds_ = false;
        if (writer_) writer_->Release();
        if (connection_) connection_->RollbackTrans();
    }
    released_.notify_all();
}

}  // namespace tavo::test
