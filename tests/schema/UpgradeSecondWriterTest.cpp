// The upgrade of a SQLite database while another program writes to it: the
// step that turns the stored passwords into text either waits for the other
// writer and completes, or stops with a plain text and leaves every password
// as it was; when only the new version cannot be written, the text says that
// another run completes the upgrade. The next run completes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "SchemaTestSupport.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "schema/CDatabaseInitialize.h"
#include "schema/CDatabaseUpgrade.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/Database.h"
#include "testsupport/SqliteWriter.h"
#include "users/CHash.h"
#include "vb/Strings.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

constexpr int kUsers = 12;

/// What the password step says when it waits for another program's lock.
const std::string kWaiting = "Waiting for another program that is writing to the database ...";

std::string UserId(int n) {
    return "USER" + std::to_string(n);
}

std::string PasswordOf(int n) {
    return "secret-" + std::to_string(n * 7);
}

/// What the run ends with.
enum class Outcome {
    Upgraded,           ///< the run waited for the other program and completed
    StepUndone,         ///< the password step was undone, the version kept
    VersionNotWritten,  ///< the step was kept, the new version could not be written
};

/// A SQLite database of the release before the salted passwords (004.100),
/// with users whose passwords are stored in the old form.
class SecondWriterUpgrade : public ::testing::Test {
  protected:
    void Prepare(int timeoutMs) {
        conn = std::make_shared<ado::Connection>();
        conn->Open(db.ConnectionString() + ";Timeout=" + std::to_string(timeoutMs));
        config = test::DialectOf(conn);
        CDatabaseInitialize init;
        init.SetAdoConnectionRef(conn);
        init.SetConfigSettingsRef(config);
        ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
        // The user table as the release before the salted form left it.
        conn->Execute("DROP TABLE TAVOUser");
        conn->Execute(
            "CREATE TABLE TAVOUser (UserID CHAR(8) NOT NULL, Password INTEGER, SessionID "
            "INTEGER, UserFullName VARCHAR(255), UserFlag1 CHAR(1), UserFlag2 CHAR(1), "
            "CrystalViewer INTEGER, DomainUserName VARCHAR(511), EmailToAddress VARCHAR(255), "
            "PRIMARY KEY (UserID))");
        for (int n = 1; n <= kUsers; ++n)
            conn->Execute("INSERT INTO TAVOUser (UserID, Password, SessionID, UserFullName) "
                          "VALUES ('" +
                          UserId(n) + "', " + std::to_string(CHash::HashPJW(PasswordOf(n))) +
                          ", 0, 'User " + std::to_string(n) + "')");
        conn->Execute("UPDATE TAVOConfig SET DatabaseVersion = '004.100'");
    }

    std::string Version() {
        ado::Recordset rs;
        rs.Open("SELECT DatabaseVersion FROM TAVOConfig", conn);
        return vb::Trim(vb::CStr(rs.Fields("DatabaseVersion").Value()));
    }

    /// The users whose password no longer verifies, and those that are gone.
    std::vector<std::string> PasswordsThatFail() {
        std::vector<std::string> failing;
        for (int n = 1; n <= kUsers; ++n) {
            ado::Recordset rs;
            rs.Open("SELECT Password FROM TAVOUser WHERE UserID = '" + UserId(n) + "'", conn);
            if (rs.Eof() ||
                !CHash::VerifyPassword(PasswordOf(n),
                                       vb::CStr(MAdoHelper::GetFieldValue(rs.Fields("Password")))))
                failing.push_back(UserId(n));
        }
        return failing;
    }

    std::string PasswordColumnType() {
        ado::Recordset rs;
        rs.Open("SELECT group_concat(name || ' ' || type) AS T FROM pragma_table_info('TAVOUser') "
                "WHERE name LIKE 'Password%'",
                conn);
        return vb::CStr(MAdoHelper::GetFieldValue(rs.Fields("T")));
    }

    /// Runs the upgrade. With a writer, the other program takes the write lock
    /// when the password step comes to the progress line `takeBefore` (its text
    /// after "Step#n: ") and holds it until `onWaiting` lets it go (it runs
    /// when the step says that it waits), or else until the run has ended.
    bool Upgrade(test::SqliteWriter* writer, const std::string& takeBefore = "",
                 const std::function<void()>& onWaiting = {}) {
        CDatabaseUpgrade upgrade;
        upgrade.SetAdoConnectionRef(conn);
        upgrade.SetConfigSettingsRef(config);
        EXPECT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
        std::string step;
        upgrade.OnProgressMessage([&](const std::string& m, bool group, bool) {
            if (group) step = m;
            if (!writer || step != "Performing 004.200 upgrade steps...") return;
            if (m == kWaiting && tookLock && onWaiting) onWaiting();
            const std::string line =
                m.rfind("Step#", 0) == 0 && m.find(": ") != std::string::npos
                    ? m.substr(m.find(": ") + 2)
                    : m;
            if (line.rfind(takeBefore, 0) != 0 || tookLock) return;
            tookLock = writer->Take();
        });
        upgrade.OnCancelCheck([&](bool canCancel, bool&) { cancelChecks += canCancel ? 1 : 0; });
        const bool ok = upgrade.UpgradeDatabase();
        lastError = upgrade.LastErrorMessage();
        return ok;
    }

    test::TestDatabase db{test::DbKind::SQLite};
    test::CurrentFolder folder{test::ShippedAdminFolder()};
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CDBInfoHolder> config;
    bool tookLock = false;
    long cancelChecks = 0;
    std::string lastError;
};

struct WriterCase {
    const char* name;
    /// The progress line of the password step at which the other program
    /// takes the write lock.
    const char* takeBefore;
    /// The data source's wait for a busy database, in milliseconds.
    int timeoutMs;
    /// The other program lets go as soon as the step says that it waits;
    /// else it holds the lock until the run has ended.
    bool letGoWhenWaiting;
    Outcome outcome;
};

void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.name;
}

class UpgradeSecondWriterTest : public SecondWriterUpgrade,
                                public ::testing::WithParamInterface<WriterCase> {
  protected:
    void SetUp() override { Prepare(GetParam().timeoutMs); }
};

TEST_P(UpgradeSecondWriterTest, EveryPasswordVerifiesAfterTheRunAndAfterTheNextOne) {
    const WriterCase& c = GetParam();
    {
        test::SqliteWriter writer(db.File());
        bool waitSaid = false;
        const bool ok = Upgrade(&writer, c.takeBefore, [&] {
            waitSaid = true;
            if (c.letGoWhenWaiting) writer.Release();
        });
        writer.Release();
        ASSERT_TRUE(tookLock) << "the other program never held the lock from \"" << c.takeBefore
                              << "\"";
        switch (c.outcome) {
            case Outcome::Upgraded:
                EXPECT_TRUE(waitSaid) << "the step did not wait for the other program";
                EXPECT_TRUE(ok) << lastError;
                EXPECT_EQ(Version(), test::NewestDatabaseVersion());
                EXPECT_EQ(PasswordColumnType(), "Password VARCHAR(128)");
                break;
            case Outcome::StepUndone:
                EXPECT_FALSE(ok);
                EXPECT_NE(lastError.find("Another program is writing to the database; the upgrade "
                                         "step was undone and the database version was kept."),
                          std::string::npos)
                    << lastError;
                EXPECT_EQ(Version(), "004.100");
                EXPECT_EQ(PasswordColumnType(), "Password INTEGER") << "nothing of the step is left";
                break;
            case Outcome::VersionNotWritten:
                EXPECT_FALSE(ok);
                EXPECT_NE(lastError.find("Unable to set the database version. Another program is "
                                         "writing to the database; run the upgrade again when it "
                                         "has finished: that run completes the upgrade. ("),
                          std::string::npos)
                    << lastError;
                EXPECT_EQ(Version(), "004.100");
                EXPECT_EQ(PasswordColumnType(), "Password VARCHAR(128)") << "the step is kept";
                break;
        }
        EXPECT_EQ(PasswordsThatFail(), std::vector<std::string>{}) << lastError;
    }
    // Without the other writer the next run completes whatever the first left.
    ASSERT_TRUE(Upgrade(nullptr)) << lastError;
    EXPECT_EQ(Version(), test::NewestDatabaseVersion());
    EXPECT_EQ(PasswordColumnType(), "Password VARCHAR(128)");
    EXPECT_EQ(PasswordsThatFail(), std::vector<std::string>{});
}

// The step's transaction takes the lock as it begins: the other program can
// take it before the step begins or after it has committed, never in between
// (TheStepHoldsTheLockFromItsBegin).
INSTANTIATE_TEST_SUITE_P(
    Sqlite, UpgradeSecondWriterTest,
    ::testing::Values(WriterCase{"HeldFromTheStepsStartToTheEnd", "Performing 004.200", 300, false,
                                 Outcome::StepUndone},
                      WriterCase{"LetGoWhileTheStepWaits", "Performing 004.200", 60000, true,
                                 Outcome::Upgraded},
                      WriterCase{"HeldFromTheStepsEndToTheEnd", "All steps completed", 300, false,
                                 Outcome::VersionNotWritten}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return info.param.name; });

TEST_F(SecondWriterUpgrade, TheStepHoldsTheLockFromItsBegin) {
    // Once the step has begun, another program finds the lock taken, even
    // before the step's first write.
    Prepare(300);
    test::SqliteWriter writer(db.File());
    ASSERT_TRUE(Upgrade(&writer, "Add the new")) << lastError;
    EXPECT_FALSE(tookLock) << "the other program took the lock inside the step";
    EXPECT_EQ(Version(), test::NewestDatabaseVersion());
    EXPECT_EQ(PasswordsThatFail(), std::vector<std::string>{});
}

/// The host's yield, counted; `onYield` runs at each.
class WatchedYield : public host::IYield {
  public:
    void Yield() override {
        ++count;
        if (onYield) onYield();
    }
    long count = 0;
    std::function<void()> onYield;
};

TEST_F(SecondWriterUpgrade, AStepThatWaitsForTheLockWaitsWithoutSpinning) {
    // While the step waits for the other program, it blocks on the lock: it
    // asks about a cancel and lets the window run a few times a second, not
    // thousands of times. The other program lets go once the window has been
    // served five times after the step said that it waits.
    Prepare(60000);
    auto yield = std::make_shared<WatchedYield>();
    host::SetYield(yield);
    test::SqliteWriter writer(db.File());
    long servedBeforeTheWait = -1;
    yield->onYield = [&] {
        if (servedBeforeTheWait >= 0 && yield->count - servedBeforeTheWait >= 5 && writer.Holds())
            writer.Release();
    };
    const auto start = std::chrono::steady_clock::now();
    const bool ok =
        Upgrade(&writer, "Performing 004.200", [&] { servedBeforeTheWait = yield->count; });
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    host::SetYield(nullptr);
    ASSERT_TRUE(tookLock);
    EXPECT_GE(servedBeforeTheWait, 0) << "the step did not say that it waits";
    ASSERT_TRUE(ok) << lastError;
    EXPECT_LE(cancelChecks, 10 + waitedMs / 10) << "in " << waitedMs << " ms";
    EXPECT_LE(yield->count, 10 + waitedMs / 10) << "in " << waitedMs << " ms";
    EXPECT_GE(yield->count - servedBeforeTheWait, 5) << "the window is served while the step waits";
}

}  // namespace
}  // namespace tavo
