// The upgrade of a SQLite database while another program writes to it: the
// step that turns the stored passwords into text either waits for the other
// writer and completes, or stops with a plain text and leaves every password
// as it was; the next run completes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "SchemaTestSupport.h"
#include "ado/Recordset.h"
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

std::string UserId(int n) {
    return "USER" + std::to_string(n);
}

std::string PasswordOf(int n) {
    return "secret-" + std::to_string(n * 7);
}

struct WriterCase {
    const char* name;
    /// The statement of the password step (by its description's start)
    /// before which the other program takes the write lock.
    const char* takeBefore;
    /// The statement before which it lets go; "" when it holds the lock
    /// until the run has ended.
    const char* releaseBefore;
    /// The data source's wait for a busy database, in milliseconds.
    int timeoutMs;
    /// > 0: the other program lets go this long after taking the lock.
    int releaseAfterMs;
};

class UpgradeSecondWriterTest : public ::testing::TestWithParam<WriterCase> {
  protected:
    void SetUp() override {
        conn = std::make_shared<ado::Connection>();
        conn->Open(db.ConnectionString() + ";Timeout=" + std::to_string(GetParam().timeoutMs));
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

    bool Upgrade(test::SqliteWriter* writer) {
        CDatabaseUpgrade upgrade;
        upgrade.SetAdoConnectionRef(conn);
        upgrade.SetConfigSettingsRef(config);
        EXPECT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
        std::string step;
        upgrade.OnProgressMessage([&](const std::string& m, bool group, bool) {
            if (group) step = m;
            if (!writer || step != "Performing 004.200 upgrade steps...") return;
            const std::string statement = m.substr(m.find(": ") == std::string::npos
                                                       ? m.size()
                                                       : m.find(": ") + 2);
            const WriterCase& c = GetParam();
            if (statement.rfind(c.takeBefore, 0) == 0) {
                // Inside the step's transaction the lock is the step's own.
                tookAt = writer->Take() ? statement : "";
                if (writer->Holds() && c.releaseAfterMs > 0) writer->ReleaseAfter(c.releaseAfterMs);
            }
            if (*c.releaseBefore && statement.rfind(c.releaseBefore, 0) == 0) writer->Release();
        });
        const bool ok = upgrade.UpgradeDatabase();
        lastError = upgrade.LastErrorMessage();
        return ok;
    }

    test::TestDatabase db{test::DbKind::SQLite};
    test::CurrentFolder folder{test::ShippedAdminFolder()};
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CDBInfoHolder> config;
    std::string tookAt;
    std::string lastError;
};

TEST_P(UpgradeSecondWriterTest, EveryPasswordVerifiesAfterTheRunAndAfterTheNextOne) {
    {
        test::SqliteWriter writer(db.File());
        const bool ok = Upgrade(&writer);
        writer.Release();
        if (ok) {
            EXPECT_EQ(Version(), test::NewestDatabaseVersion());
            EXPECT_EQ(PasswordColumnType(), "Password VARCHAR(128)");
        } else {
            EXPECT_NE(lastError.find("Another program is writing to the database; the upgrade "
                                     "step was undone and the database version was kept."),
                      std::string::npos)
                << lastError;
            EXPECT_EQ(Version(), "004.100");
            EXPECT_EQ(PasswordColumnType(), "Password INTEGER") << "nothing of the step is left";
        }
        EXPECT_EQ(PasswordsThatFail(), std::vector<std::string>{})
            << "lock taken before \"" << tookAt << "\", run " << (ok ? "succeeded" : "failed")
            << ": " << lastError;
    }
    // Without the other writer the next run completes whatever the first left.
    conn->Execute("UPDATE TAVOConfig SET DatabaseVersion = '004.100'");
    ASSERT_TRUE(Upgrade(nullptr)) << lastError;
    EXPECT_EQ(Version(), test::NewestDatabaseVersion());
    EXPECT_EQ(PasswordColumnType(), "Password VARCHAR(128)");
    EXPECT_EQ(PasswordsThatFail(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Sqlite, UpgradeSecondWriterTest,
    ::testing::Values(
        WriterCase{"HeldFromTheAddToTheEnd", "Add the new", "", 300, 0},
        WriterCase{"HeldOverTheAdd", "Add the new", "Copy the values", 300, 0},
        WriterCase{"HeldOverTheCopy", "Copy the values", "Drop the old", 300, 0},
        WriterCase{"HeldFromTheCopyToTheEnd", "Copy the values", "", 300, 0},
        WriterCase{"HeldOverTheDrop", "Drop the old", "Rename the new", 300, 0},
        WriterCase{"HeldFromTheRenameToTheEnd", "Rename the new", "", 300, 0},
        WriterCase{"LetGoWhileTheAddWaits", "Add the new", "", 60000, 200}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tavo
