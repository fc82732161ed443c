#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/MAdoHelper.h"
#include "testsupport/Database.h"
#include "testsupport/OtherProcessLock.h"

namespace tavo::test {

/// How long the SQLite data source waits for another program's lock.
inline constexpr int kUnreadWaitMs = 500;

/// The database stops answering the main window's reads, as it does for
/// another program's large write or a restarted server: on SQLite another
/// program holds its exclusive lock on `tables` until `Release`; on
/// PostgreSQL the server ends the main window's session (for good).
class FailingReads {
  public:
    FailingReads(const TestDatabase& db, ado::Connection& conn,
                 const std::vector<std::string>& tables) {
        if (!db.File().empty()) {
            lock_ =
                std::make_unique<OtherProcessLock>(db, tables, OtherProcessLock::Hold::Exclusive);
            return;
        }
        EndConnection(db, conn);
    }
    /// Lets another program's lock go; an ended session stays ended.
    void Release() {
        if (lock_ && lock_->Holds()) lock_->Release();
    }
    /// Whether the connection was ended (the box then says how to connect anew).
    bool Ended() const { return lock_ == nullptr; }

  private:
    std::unique_ptr<OtherProcessLock> lock_;
};

/// The main window over a real database (SQLite, whose data source waits
/// kUnreadWaitMs for a lock, or PostgreSQL), with a configuration object of
/// that database lent to the windows; skipped, with the reason, where the
/// product is not reachable. A test registers its area's windows and makes
/// its tables after SetUp.
class UnreadWindowTest : public MainWindowTest {
  protected:
    std::string ConnectionExtra() const override {
        return GetParam() == DbKind::SQLite ? ";Timeout=" + std::to_string(kUnreadWaitMs) : "";
    }

    /// The database's reads fail from now on (see FailingReads).
    std::unique_ptr<FailingReads> FailReads(const std::vector<std::string>& tables) {
        return std::make_unique<FailingReads>(main->env.Database(), *conn, tables);
    }
    /// A connection of the test's own, for reading what is stored.
    std::shared_ptr<ado::Connection> Reader() { return main->env.Database().Open(); }

    /// The boxes shown since the last call are one critical box that begins
    /// with `start` and goes on with a reason, which, on an ended
    /// connection, says how to connect anew.
    void ExpectReadFailureBox(const std::string& start, bool ended) {
        const auto shown = host.msgBox->shown;
        host.msgBox->shown.clear();
        std::string all;
        for (const auto& box : shown) all += "\n[" + box.prompt + "]";
        ASSERT_EQ(shown.size(), 1u) << "the boxes:" << all;
        const std::string& prompt = shown[0].prompt;
        EXPECT_EQ(prompt.rfind(start, 0), 0u) << prompt;
        EXPECT_GT(prompt.size(), start.size()) << "the reason is said";
        EXPECT_EQ(shown[0].style & host::vbCritical, host::vbCritical) << prompt;
        if (ended) {
            EXPECT_NE(prompt.find(MAdoHelper::LostConnectionText()), std::string::npos) << prompt;
        }
    }
};

}  // namespace tavo::test
