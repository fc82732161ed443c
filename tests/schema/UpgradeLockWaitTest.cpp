// An upgrade step that meets a lock another program holds, on SQLite (the
// file's write lock) and on PostgreSQL (a table locked in another session):
// the step says that it waits, a cancel ends the wait while the lock is still
// held, and the step is undone with the version kept; once the other program
// lets go, the step goes on; a wait as long as the data source's own stops
// the step as a busy database does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SchemaTestSupport.h"
#include "ado/ComError.h"
#include "ado/Recordset.h"
#include "schema/CDatabaseUpgrade.h"
#include "testsupport/Database.h"
#include "testsupport/OtherProgramLock.h"
#include "testsupport/TempDir.h"
#include "vb/Strings.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

const std::string kWaiting = "Waiting for another program that is writing to the database ...";

/// A database at 004.100 with the table UpgT and one step to 004.200 that
/// adds a column to it.
class UpgradeLockWait : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        fs::create_directories(dir / "DBObjects" / "Standard");
        fs::create_directories(dir / "DBObjects" / "Custom");
        conn->Execute("CREATE TABLE TAVOConfig (DatabaseVersion VARCHAR(20))");
        conn->Execute("INSERT INTO TAVOConfig (DatabaseVersion) VALUES ('004.100')");
        conn->Execute("CREATE TABLE UpgT (A INTEGER)");
        dir.Write("DBObjects/Standard/TAVOTbl_TAVOConfig.xml", test::TableXml("TAVOConfig"));
        dir.Write("DBObjects/Standard/TAVOTbl_UpgT.xml", test::TableXml("UpgT"));
        dir.Write("DBObjects/Standard/TAVOUpg_1.xml",
                  test::UpgradeStepXml("004.200", {"ALTER TABLE UpgT ADD B INTEGER"}));
    }

    /// Runs the upgrade on `connection`; `onWaiting` runs when the step says
    /// that it waits, and True from it cancels at the next cancel question.
    bool Upgrade(const std::shared_ptr<ado::Connection>& connection,
                 const std::function<bool()>& onWaiting) {
        CDatabaseUpgrade upgrade;
        upgrade.SetAdoConnectionRef(connection);
        upgrade.SetConfigSettingsRef(test::DialectOf(connection));
        EXPECT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
        bool cancel = false;
        upgrade.OnProgressMessage([&](const std::string& m, bool, bool) {
            messages.push_back(m);
            if (m == kWaiting && onWaiting) cancel = onWaiting();
        });
        upgrade.OnCancelCheck([&](bool canCancel, bool& flag) {
            if (canCancel && cancel) flag = true;
        });
        const bool ok = upgrade.UpgradeDatabase();
        lastError = upgrade.LastErrorMessage();
        return ok;
    }

    long Count(const std::string& message) const {
        return std::count(messages.begin(), messages.end(), message);
    }
    std::string Recorded() {
        ado::Recordset rs;
        rs.Open("SELECT DatabaseVersion FROM TAVOConfig", conn);
        return vb::Trim(vb::CStr(rs.Fields("DatabaseVersion").Value()));
    }
    bool HasColumnB() {
        try {
            conn->Execute("SELECT B FROM UpgT");
            return true;
        } catch (const ado::ComError&) {
            return false;
        }
    }

    test::TempDir dir;
    test::CurrentFolder folder{dir.path()};
    std::vector<std::string> messages;
    std::string lastError;
};

TEST_P(UpgradeLockWait, TheStepSaysItWaitsAndACancelEndsTheWaitWhileTheLockIsHeld) {
    bool heldAtCancel = false;
    bool ok = true;
    bool heldAtEnd = false;
    {
        test::OtherProgramLock lock(*db, "UpgT");
        // Should the wait not end otherwise, the other program lets go at last.
        lock.ReleaseAfter(20000);
        ok = Upgrade(conn, [&] {
            heldAtCancel = lock.Holds();
            return true;
        });
        heldAtEnd = lock.Holds();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(lastError, "Cancelled by user");
    EXPECT_EQ(Count(kWaiting), 1) << ::testing::PrintToString(messages);
    EXPECT_TRUE(heldAtCancel);
    EXPECT_TRUE(heldAtEnd) << "the cancel waited for the other program to let go";
    EXPECT_EQ(Recorded(), "004.100");
    EXPECT_FALSE(HasColumnB()) << "the cancelled step was undone";
}

TEST_P(UpgradeLockWait, TheStepGoesOnOnceTheOtherProgramLetsGo) {
    bool ok = false;
    {
        test::OtherProgramLock lock(*db, "UpgT");
        lock.ReleaseAfter(20000);
        ok = Upgrade(conn, [&] {
            lock.Release();
            return false;
        });
    }
    EXPECT_TRUE(ok) << lastError;
    EXPECT_EQ(Count(kWaiting), 1) << ::testing::PrintToString(messages);
    EXPECT_EQ(Count("Step#1: Statement #1..."), 1)
        << "the statements of a step run again are announced once: "
        << ::testing::PrintToString(messages);
    EXPECT_EQ(Recorded(), "004.200");
    EXPECT_TRUE(HasColumnB());
}

TEST_P(UpgradeLockWait, AWaitAsLongAsTheDataSourcesOwnStopsTheStepAsABusyDatabase) {
    // The data source's wait: SQLite's Timeout, PostgreSQL's statement time-out.
    conn->Close();
    conn = std::make_shared<ado::Connection>();
    const bool sqlite = GetParam() == test::DbKind::SQLite;
    conn->Open(db->ConnectionString() + (sqlite ? ";Timeout=1500" : ""));
    if (!sqlite) conn->CommandTimeout(2);
    bool ok = true;
    bool heldAtEnd = false;
    {
        test::OtherProgramLock lock(*db, "UpgT");
        lock.ReleaseAfter(20000);
        ok = Upgrade(conn, nullptr);
        heldAtEnd = lock.Holds();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(lastError.rfind("Another program is writing to the database; the upgrade step was "
                              "undone and the database version was kept.",
                              0),
              0u)
        << lastError;
    EXPECT_EQ(Count(kWaiting), 1) << ::testing::PrintToString(messages);
    EXPECT_TRUE(heldAtEnd);
    EXPECT_EQ(Recorded(), "004.100");
    EXPECT_FALSE(HasColumnB());
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UpgradeLockWait);

}  // namespace
}  // namespace tavo
