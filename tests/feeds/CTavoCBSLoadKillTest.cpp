#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DetailFiles.h"
#include "UsageFixture.h"
#include "feeds/CTavoCBSLoad.h"
#include "host/Scripted.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

extern char** environ;

namespace tavo {
namespace {

constexpr const char* kChildConnection = "TAVO_LOAD_CHILD_CONNECTION";
constexpr const char* kChildFile = "TAVO_LOAD_CHILD_FILE";

/// The child's side of the kill test: loads the detail file the parent names
/// into the parent's database. Skipped when not started by the parent.
TEST(ServerLoadChild, LoadsTheDetailFileTheParentNames) {
    const char* connection = std::getenv(kChildConnection);
    const char* file = std::getenv(kChildFile);
    if (connection == nullptr || file == nullptr) GTEST_SKIP() << "run by ServerLoadKill only";
    host::ScopedScriptedHost host;
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(connection);
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(connection);
    CTavoCBSLoad loader;
    loader.SetAdoConnectionRef(conn);
    loader.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(loader.LoadGroupBegin());
    loader.SetFileName(file);
    EXPECT_TRUE(loader.LoadFileFromCBS(EAdminLoadCBS_Detail)) << loader.LastErrorMessage();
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
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        env.push_back(std::string(kChildConnection) + "=" + db->ConnectionString());
        env.push_back(std::string(kChildFile) + "=" + file);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe";
        std::string filter = "--gtest_filter=ServerLoadChild.*";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&quiet);
        return pid;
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

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ServerLoadKill);

}  // namespace
}  // namespace tavo
