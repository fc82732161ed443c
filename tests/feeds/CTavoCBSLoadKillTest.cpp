#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DetailFiles.h"
#include "UsageFixture.h"
#include "feeds/CFeedLoadSteps.h"
#include "feeds/CTavoCBSLoad.h"
#include "host/Scripted.h"
#include "platform/IDBInfo.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

constexpr const char* kChildConnection = "TAVO_LOAD_CHILD_CONNECTION";
constexpr const char* kChildFile = "TAVO_LOAD_CHILD_FILE";
constexpr const char* kChildReport = "TAVO_LOAD_CHILD_REPORT";

/// The child's side of the kill test: loads the detail file the parent names
/// into the parent's database. Skipped when not started by the parent.
/// A child started by ServerLoadKill: the parent's database and the
/// child's own variable. Skipped when not started by the parent.
class ServerLoadChild : public testing::Test {
  protected:
    void SetUp() override {
        const char* connection = std::getenv(kChildConnection);
        if (connection == nullptr) GTEST_SKIP() << "run by ServerLoadKill only";
        conn->Open(connection);
        settings->SetConnectionString(connection);
    }
    static std::string Variable(const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr ? std::string() : value;
    }
    host::ScopedScriptedHost host;
    std::shared_ptr<ado::Connection> conn = std::make_shared<ado::Connection>();
    std::shared_ptr<CConfigSettings> settings = std::make_shared<CConfigSettings>();
};

/// Loads the detail file the parent names into the parent's database.
TEST_F(ServerLoadChild, LoadsTheDetailFileTheParentNames) {
    CTavoCBSLoad loader;
    loader.SetAdoConnectionRef(conn);
    loader.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(loader.LoadGroupBegin());
    loader.SetFileName(Variable(kChildFile));
    EXPECT_TRUE(loader.LoadFileFromCBS(EAdminLoadCBS_Detail)) << loader.LastErrorMessage();
}

/// Registers a load, reports its id and database session, and waits to be killed.
TEST_F(ServerLoadChild, RegistersALoadAndWaits) {
    const std::string report = Variable(kChildReport);
    CFeedLoadSteps steps("Process: Detail File Load", conn, settings.get(), nullptr);
    std::string error;
    ASSERT_TRUE(steps.Register(0, error)) << error;
    std::string session = "0";
    if (settings->DBInfo()->DBType() == EDBType_PostgreSQL)
        session = vb::CStr(conn->Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
    const std::string partial = report + ".part";
    std::ofstream(partial) << steps.LoadTrackingUID() << " " << session << "\n";
    std::filesystem::rename(partial, report);
    for (;;) ::pause();
}

class ServerLoadKill : public test::UsageTest {
  protected:
    std::string DetailFile(int records) {
        const std::string path = (dir / "detail.txt").string();
        test::WriteDetailFile(path, records, 3);
        return path;
    }
    /// Starts this test program as the loading child.
    pid_t StartChild(const std::string& file) {
        return StartChild("ServerLoadChild.LoadsTheDetailFileTheParentNames",
                          std::string(kChildFile) + "=" + file);
    }
    /// Starts this test program as the child test `test`, with `variable` set.
    pid_t StartChild(const std::string& test, const std::string& variable) {
        return test::StartTestChild(
            test, {std::string(kChildConnection) + "=" + db->ConnectionString(), variable});
    }
    test::TempDir dir;
};

TEST_P(ServerLoadKill, AKilledLoadLeavesNoRowAndNoCompletedRegistration) {
    const std::string file = DetailFile(3000);
    // One whole load first: how long a child takes here sets the range of
    // the moments at which the next ten are killed.
    const auto started = std::chrono::steady_clock::now();
    const pid_t whole = StartChild(file);
    ASSERT_GT(whole, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(whole, &status, 0), whole);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 9000);
    std::mt19937 random(20260101u + static_cast<unsigned>(GetParam()));
    std::uniform_int_distribution<long> moment(0, static_cast<long>(span));
    for (int run = 0; run < 10; ++run) {
        const pid_t pid = StartChild(file);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Every stored row belongs to a completed load, and every completed
        // load has all its rows.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail d WHERE NOT EXISTS (SELECT 1 FROM "
                        "TAVOLoadTracking t WHERE t.LoadTrackingUID = d.LoadTrackingUID AND "
                        "t.FileType = 'Detail')"),
                  0)
            << "run " << run;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking t WHERE t.FileType = 'Detail' "
                        "AND t.TotalRecsLoaded <> (SELECT COUNT(*) FROM TAVODetail d WHERE "
                        "d.LoadTrackingUID = t.LoadTrackingUID)"),
                  0)
            << "run " << run;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail") % 9000, 0);
}

// Two programs load at once, round after round: neither fails, and each
// loads every record (on SQLite one waits for the other's write lock).
TEST_P(ServerLoadKill, TwoLoadsAtOnceBothLoadEverything) {
    const std::string file = DetailFile(300);
    for (int round = 1; round <= 3; ++round) {
        const pid_t first = StartChild(file);
        const pid_t second = StartChild(file);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        for (const pid_t pid : {first, second}) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "a load failed in round " << round;
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE FileType='Detail' AND "
                        "TotalRecsLoaded=900"),
                  2 * round);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 1800L * round);
    }
}

/// Waits (at most a minute) until `done` holds.
template <class Condition>
bool Eventually(Condition done) {
    for (int i = 0; i < 600; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

TEST_P(ServerLoadKill, TheNextLoadRemovesTheRegistrationOfAKilledLoadAndNoOther) {
    const std::string file = DetailFile(4);
    const std::string report = (dir / "registered").string();
    const pid_t pid =
        StartChild("ServerLoadChild.RegistersALoadAndWaits", std::string(kChildReport) + "=" + report);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(report); }));
    int32_t id = 0;
    long session = 0;
    std::ifstream(report) >> id >> session;
    ASSERT_GT(id, 0);
    const std::string registered =
        "SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=" + std::to_string(id);
    const auto load = [&] {
        CTavoCBSLoad loader;
        loader.SetAdoConnectionRef(conn);
        loader.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(loader.LoadGroupBegin());
        loader.SetFileName(file);
        EXPECT_TRUE(loader.LoadFileFromCBS(EAdminLoadCBS_Detail)) << loader.LastErrorMessage();
    };

    // The child's load is running: its registration stays.
    load();
    EXPECT_EQ(Count(registered), 1);

    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (GetParam() == test::DbKind::PostgreSQL) {
        ASSERT_TRUE(Eventually([&] {
            return Count("SELECT COUNT(*) FROM pg_stat_activity WHERE pid=" +
                         std::to_string(session)) == 0;
        })) << "the killed child's session stays open";
    }
    load();
    EXPECT_EQ(Count(registered), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE FileType='Detail'"), 2);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ServerLoadKill);

}  // namespace
}  // namespace tavo
