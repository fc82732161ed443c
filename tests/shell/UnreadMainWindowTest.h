#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConnectedMainWindow.h"
#include "ado/Connection.h"
#include "platform/MAdoHelper.h"
#include "testsupport/OtherProcessLock.h"

namespace tavo::test {

/// Windows opened through the main window while what they show cannot be
/// read. The SQLite data source waits `kLockWaitMs` for another program's
/// lock; `outside` is a connection of the test's own, for changes and checks
/// that the main window's connection does not make.
class UnreadMainWindowTest : public MainWindowTest {
  protected:
    static constexpr int kLockWaitMs = 300;

    std::string ConnectionExtra() const override {
        return OnSqlite() ? ";Timeout=" + std::to_string(kLockWaitMs) : std::string();
    }
    bool OnSqlite() const { return GetParam() == DbKind::SQLite; }

    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        outside = main->env.Database().Open();
        ASSERT_NE(outside, nullptr);
    }

    /// Keeps the main window from reading `tables`: on SQLite another
    /// program's exclusive lock until ReleaseLock; on PostgreSQL the server
    /// ends the main window's session.
    void MakeUnreadable(const std::vector<std::string>& tables) {
        if (OnSqlite()) {
            lock = std::make_unique<OtherProcessLock>(main->env.Database(), tables,
                                                      OtherProcessLock::Hold::Exclusive);
        } else {
            EndConnection(main->env.Database(), *conn);
        }
    }
    void ReleaseLock() {
        if (lock) lock->Release();
        lock.reset();
    }

    /// The one box shown: critical, its prompt `prefix` and a reason, which
    /// after a session the server ended (`ended`) says how to connect anew.
    void ExpectOneFailureBox(const std::string& prefix, bool ended) {
        ASSERT_EQ(host.msgBox->shown.size(), 1u)
            << ::testing::PrintToString(host.msgBox->Prompts());
        const std::string& prompt = host.msgBox->shown[0].prompt;
        EXPECT_EQ(prompt.rfind(prefix, 0), 0u) << prompt;
        EXPECT_GT(prompt.size(), prefix.size()) << "the reason is said";
        EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
        if (ended) {
            EXPECT_NE(prompt.find(MAdoHelper::LostConnectionText()), std::string::npos) << prompt;
        }
    }

    std::shared_ptr<ado::Connection> outside;
    std::unique_ptr<OtherProcessLock> lock;
};

}  // namespace tavo::test
