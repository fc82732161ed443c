#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"
#include "win/Process.h"

namespace {

namespace fs = std::filesystem;

/// The data source "TAVO" on a database file as a user data source, over the
/// machine's SQLite driver: what scripts/run sets up. The user file is one of
/// the test's own (ODBCINI); the system ODBC set-up is the machine's, with no
/// ODBCSYSINI.
class TavoAdmin : public testing::Test {
  protected:
    void SetUp() override {
        unsetenv("ODBCSYSINI");
        std::string driver, err;
        int code = 0;
        ASSERT_EQ(
            tavo::win::Process::Run({"odbcinst", "-q", "-d", "-n", "SQLite3"}, driver, err, code),
            0);
        if (code != 0 || driver.find("[SQLite3]") == std::string::npos)
            GTEST_SKIP() << "the SQLite ODBC driver is not installed: " << err;
        const fs::path userIni = dir.path() / "odbc.ini";
        std::ofstream(userIni) << "[TAVO]\nDriver=SQLite3\nDatabase="
                               << (dir.path() / "tavo.db").string() << "\n";
        setenv("ODBCINI", userIni.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    /// Runs tavo-admin with `args`; its standard output.
    std::string Run(std::vector<std::string> args, int& exitCode) {
        args.insert(args.begin(), TAVO_ADMIN_EXE);
        std::string out, err;
        EXPECT_EQ(tavo::win::Process::Run(args, out, err, exitCode), 0);
        return out;
    }
    tavo::test::TempDir dir;
};

TEST_F(TavoAdmin, StartsOnTheInitialisedDefaultDataSourceWithTheWholeTree) {
    int code = -1;
    Run({"--setup-default-datasource"}, code);
    ASSERT_EQ(code, 0);
    const std::string progress = Run({"--initialize-database"}, code);
    ASSERT_EQ(code, 0) << progress;
    EXPECT_NE(progress.find("Database initialization completed."), std::string::npos) << progress;

    const fs::path screenshot = fs::path(TAVO_BINARY_DIR) / "screenshots" / "tavo_admin_main.png";
    fs::create_directories(screenshot.parent_path());
    fs::remove(screenshot);
    const std::string out = Run({"--snapshot", screenshot.string()}, code);
    EXPECT_EQ(code, 0);

    EXPECT_NE(out.find("caption: TAVO - TAVO Administrator\n"), std::string::npos) << out;
    std::istringstream lines(out);
    std::vector<std::string> entries;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("entry: ")) entries.push_back(line.substr(7));
    EXPECT_EQ(entries.size(), 92u);  // SQLite: no SQL Server entries
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "KEY_MENU_MAIN");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "KEY_TABLEVIEW_CLIENT"), entries.end());
    EXPECT_TRUE(fs::exists(screenshot));
    EXPECT_GT(fs::file_size(screenshot), 0u);
}

TEST_F(TavoAdmin, RefusesAnUnknownOption) {
    int code = -1;
    Run({"--no-such-option"}, code);
    EXPECT_EQ(code, 2);
}

}  // namespace
