#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "testsupport/AdminFolder.h"
#include "testsupport/TempDir.h"
#include "win/Process.h"
#include "win/Registry.h"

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
        std::string err;
        return Run(std::move(args), exitCode, err);
    }
    std::string Run(std::vector<std::string> args, int& exitCode, std::string& err) {
        args.insert(args.begin(), TAVO_ADMIN_EXE);
        std::string out;
        EXPECT_EQ(tavo::win::Process::Run(args, out, err, exitCode), 0);
        return out;
    }
    /// Sets up the default data source and initialises its database.
    void Initialise() {
        int code = -1;
        Run({"--setup-default-datasource"}, code);
        ASSERT_EQ(code, 0);
        const std::string progress = Run({"--initialize-database"}, code);
        ASSERT_EQ(code, 0) << progress;
    }
    fs::path Database() const { return dir.path() / "tavo.db"; }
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
    // SQLite: "Load Archiving & Purging", not the SQL Server stored procedures.
    EXPECT_EQ(entries.size(), 93u);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "KEY_DATALOAD_ARCHIVING"), entries.end());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "KEY_MENU_MAIN");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "KEY_TABLEVIEW_CLIENT"), entries.end());
    EXPECT_TRUE(fs::exists(screenshot));
    EXPECT_GT(fs::file_size(screenshot), 0u);
}

/// Runs one statement on an SQLite file with the sqlite3 program; its output.
std::string Sql(const fs::path& file, const std::string& statement) {
    std::string out, err;
    int code = -1;
    EXPECT_EQ(tavo::win::Process::Run({"sqlite3", file.string(), statement}, out, err, code), 0);
    EXPECT_EQ(code, 0) << err;
    return out;
}

/// The version a database has one step behind the newest: that of the
/// shipped upgrade step before the newest one (steps are "TAVOUpg_<version>.xml"
/// and run in the text order of their versions).
std::string VersionBeforeNewestStep() {
    std::vector<std::string> versions;
    for (const auto& entry :
         fs::directory_iterator(tavo::test::ShippedAdminFolder() / "DBObjects" / "Standard")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("TAVOUpg_") && name.ends_with(".xml"))
            versions.push_back(name.substr(8, name.size() - 12));
    }
    std::sort(versions.begin(), versions.end());
    EXPECT_GE(versions.size(), 2u);
    return versions.size() >= 2 ? versions[versions.size() - 2] : "";
}

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(TavoAdmin, RefusesUnknownAndExtraArgumentsWithTheUsageAndChangesNothing) {
    Initialise();
    Sql(Database(), "UPDATE TAVOConfig SET OrgName = 'Kept'");
    const std::vector<std::vector<std::string>> refused = {
        {"--no-such-option"},
        {"--initialize-database", "extra", "junk"},
        {"--initialize-database", "--replace-existing", "extra"},
        {"--initialize-database", "--no-such-option"},
        {"--snapshot"},
        {"--snapshot", "a.png", "b.png"},
        {"stray"},
        {"--setup-default-datasource", "A", "B", "C"},
        {"--open"},
        {"--open", "KEY_NO_SUCH_WINDOW"},
        {"--open", "KEY_PROCESS_VERSIONS", "a.png", "extra"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        int code = -1;
        std::string err;
        const std::string out = Run(args, code, err);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(Contains(err, "usage:\n")) << err;
        EXPECT_TRUE(Contains(err, "tavo-admin --initialize-database [--replace-existing]")) << err;
    }
    EXPECT_EQ(Sql(Database(), "SELECT OrgName FROM TAVOConfig"), "Kept\n");
    int code = -1;
    const std::string usage = Run({"--help"}, code);
    EXPECT_EQ(code, 0);
    for (const char* line :
         {"tavo-admin --snapshot FILE", "tavo-admin --open KEY", "tavo-admin --check-database",
          "tavo-admin --setup-default-datasource [ID] [DSN]"})
        EXPECT_TRUE(Contains(usage, line)) << usage;
}

TEST(TavoAdminBuild, TheRunnerOfScheduledTasksIsBesideTheProgram) {
    // The crontab lines name the runner beside the program that schedules.
    const fs::path runner = fs::path(TAVO_ADMIN_EXE).parent_path() / "tavo-taskrun";
    ASSERT_TRUE(fs::is_regular_file(runner)) << runner;
    EXPECT_EQ(::access(runner.c_str(), X_OK), 0) << runner;
    std::string out, err;
    int code = -1;
    ASSERT_EQ(tavo::win::Process::Run({runner.string(), "--task"}, out, err, code), 0);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(Contains(err, "usage:")) << err;
}

TEST_F(TavoAdmin, OpenNamesAKeyThatNoWindowIsRegisteredUnder) {
    int code = -1;
    std::string err;
    const std::string out = Run({"--open", "KEY_NO_SUCH_WINDOW"}, code, err);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(Contains(err,
                         "tavo-admin: unknown argument: no window is registered under "
                         "\"KEY_NO_SUCH_WINDOW\"\n"))
        << err;
}

// A branch of the tree opens no window: refused like a key of nothing.
TEST_F(TavoAdmin, OpenRefusesABranchOfTheTree) {
    int code = -1;
    std::string err;
    const std::string out = Run({"--open", "KEY_MENU_SYSADMIN"}, code, err);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(Contains(err,
                         "tavo-admin: unknown argument: \"KEY_MENU_SYSADMIN\" is a branch of "
                         "the tree, which opens no window\n"))
        << err;
}

// The help names where the keys --open takes are listed.
TEST_F(TavoAdmin, TheHelpSaysWhereTheKeysOfOpenAreListed) {
    int code = -1;
    const std::string out = Run({"--help"}, code);
    EXPECT_EQ(code, 0);
    std::string help = out.substr(out.find("--open KEY"));
    help = help.substr(0, help.find("tavo-admin --help"));
    std::string words, word;
    for (std::istringstream in(help); in >> word;) words += (words.empty() ? "" : " ") + word;
    EXPECT_TRUE(Contains(words,
                         "every entry of the main window's tree (the \"entry:\" lines of "
                         "--snapshot FILE)"))
        << words;
}

struct OpenCase {
    const char* name;
    const char* key;
    const char* caption;
    /// The text of a message the entry shows instead of a window; "" for a window.
    const char* message = "";
};

class TavoAdminOpen : public TavoAdmin, public testing::WithParamInterface<OpenCase> {};

TEST_P(TavoAdminOpen, SavesTheOpenedWindowOverTheMainWindow) {
    const OpenCase& c = GetParam();
    Initialise();
    Sql(Database(), "INSERT INTO TAVOInpSrcMachineList (MachineName) VALUES ('COLLECTOR-1')");
    const fs::path screenshot = fs::path(TAVO_BINARY_DIR) / "screenshots" /
                                ("tavo_admin_open_" + std::string(c.name) + ".png");
    fs::create_directories(screenshot.parent_path());
    fs::remove(screenshot);
    int code = -1;
    std::string err;
    const std::string out = Run({"--open", c.key, screenshot.string()}, code, err);
    EXPECT_EQ(code, 0) << err;
    EXPECT_TRUE(Contains(out, "caption: " + std::string(c.caption) + "\n")) << out << err;
    if (*c.message != '\0') {
        EXPECT_TRUE(Contains(out, "message: " + std::string(c.message))) << out << err;
    }
    EXPECT_TRUE(fs::exists(screenshot));
}

// A relative FILE is a file of the folder tavo-admin was started in, not of
// the administration folder it works in.
TEST_F(TavoAdmin, ARelativeSnapshotFileIsTakenFromTheStartingFolder) {
    Initialise();
    const fs::path start = dir.path() / "started here";
    fs::create_directories(start / "out");
    const std::vector<std::vector<std::string>> cases = {
        {"--snapshot", "out/main.png"},
        {"--open", "KEY_INPUTSOURCE_MAINT_MACHINELIST", "out/window.png"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front());
        std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"",
                                            start.string(), TAVO_ADMIN_EXE};
        command.insert(command.end(), args.begin(), args.end());
        std::string out, err;
        int code = -1;
        ASSERT_EQ(tavo::win::Process::Run(command, out, err, code), 0);
        EXPECT_EQ(code, 0) << err;
        EXPECT_TRUE(Contains(out, "caption: ")) << out;
        const fs::path file = start / args.back();
        std::error_code ec;
        EXPECT_GT(fs::file_size(file, ec), 0u) << file << ": " << ec.message();
        EXPECT_FALSE(fs::exists(tavo::test::ShippedAdminFolder() / args.back()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TavoAdminOpen,
    testing::Values(OpenCase{"machine_list", "KEY_INPUTSOURCE_MAINT_MACHINELIST",
                             "Input Sources - Machine List Maintenance"},
                    OpenCase{"database_upgrade", "KEY_MAINT_DBUPGRADE", "Database Upgrade"},
                    // Entries of the tree that the main window handles itself.
                    OpenCase{"data_source_maintenance", "KEY_MAINT_WEBDSN",
                             "TAVO Data Source Maintenance"},
                    OpenCase{"table_viewer", "KEY_TABLEVIEW_CLIENT", "Table Viewer"},
                    // Entries that show a message: the run saves the message.
                    OpenCase{"rate_identifiers", "KEY_MAINT_RATEIDENTIFIERS", "TAVO Administrator",
                             "You are about to update the Rate Identifiers table"},
                    OpenCase{"conversion_builder", "KEY_PROCESS_CEBUILDER", "TAVO Administrator",
                             "TAVO Conversion Builder is not available."},
                    OpenCase{"report_image", "KEY_MAINT_DEPLOYREPORTIMAGE", "TAVO Administrator",
                             "Please run the Administrator from the TAVO Server PC"}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// An entry of the tree that the connected database's tree does not hold
// (the stored procedures are SQL Server's) is not opened either: --open opens
// what a click of the tree could open.
TEST_F(TavoAdmin, OpenRefusesAnEntryTheTreeDoesNotOfferOnThisDatabase) {
    Initialise();
    const fs::path screenshot = dir.path() / "procedures.png";
    int code = -1;
    std::string err;
    const std::string out = Run({"--open", "KEY_MAINT_DBSPEXEC", screenshot.string()}, code, err);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(Contains(out, "Stored Procedure Execute")) << out;
    EXPECT_TRUE(Contains(err,
                         "tavo-admin: the tree of this database has no entry "
                         "\"KEY_MAINT_DBSPEXEC\"; nothing was opened\n"))
        << err;
    EXPECT_FALSE(fs::exists(screenshot));
}

TEST_F(TavoAdmin, InitializeDatabaseRefusesAnInitialisedDatabaseAndReplacesItOnlyWhenAsked) {
    Initialise();
    Sql(Database(), "UPDATE TAVOConfig SET OrgName = 'Kept'");
    Sql(Database(), "DELETE FROM TAVOLanguage");
    const std::string before = FileBytes(Database());
    int code = -1;
    std::string err;
    const std::string out = Run({"--initialize-database"}, code, err);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(Contains(err, "the data source \"TAVO\" (database " + Database().string() +
                                  ") is already initialised; nothing was changed."))
        << err;
    EXPECT_TRUE(Contains(err, "tavo-admin --initialize-database --replace-existing")) << err;
    EXPECT_TRUE(Contains(err, "To drop the product's tables (tables of your own stay)")) << err;
    EXPECT_EQ(FileBytes(Database()), before);
    EXPECT_EQ(Run({"--check-database"}, code),
              "the data source \"TAVO\" (database " + Database().string() + ") is initialised.\n");
    EXPECT_EQ(code, 0);

    Sql(Database(), "CREATE TABLE MyOwnNotes (Note TEXT); INSERT INTO MyOwnNotes VALUES ('mine')");
    const std::string progress = Run({"--initialize-database", "--replace-existing"}, code);
    ASSERT_EQ(code, 0) << progress;
    EXPECT_EQ(Sql(Database(), "SELECT OrgName, DatabaseVersion FROM TAVOConfig"),
              "Vid Avu Vive Didiriv|" + tavo::test::NewestDatabaseVersion() + "\n");
    EXPECT_NE(Sql(Database(), "SELECT COUNT(*) FROM TAVOLanguage"), "0\n");
    EXPECT_EQ(Sql(Database(), "SELECT Note FROM MyOwnNotes"), "mine\n");
}

// Product tables without a recorded version: an initialisation that stopped.
TEST_F(TavoAdmin, AnIncompleteDatabaseIsNamedAndReplacedOnlyWhenAsked) {
    Initialise();
    Sql(Database(), "UPDATE TAVOConfig SET DatabaseVersion = NULL");
    int code = -1;
    std::string err;
    Run({"--initialize-database"}, code, err);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(Contains(err, "holds the tables of an initialisation that did not finish")) << err;
    const std::string state = Run({"--check-database"}, code);
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(Contains(state, "tavo-admin --initialize-database --replace-existing")) << state;
    Run({"--initialize-database", "--replace-existing"}, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Sql(Database(), "SELECT DatabaseVersion FROM TAVOConfig"),
              tavo::test::NewestDatabaseVersion() + "\n");
}

TEST_F(TavoAdmin, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
    int code = -1;
    Run({"--setup-default-datasource"}, code);
    ASSERT_EQ(code, 0);
    const std::string junk(8192, 'x');
    dir.Write("tavo.db", junk);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--initialize-database"},
          std::vector<std::string>{"--initialize-database", "--replace-existing"}}) {
        std::string err;
        const std::string out = Run(args, code, err);
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(Contains(out, "Tables dropped.")) << out;
        EXPECT_TRUE(Contains(err, "not a database")) << err;
        EXPECT_TRUE(Contains(err, "Nothing was changed.")) << err;
    }
    EXPECT_EQ(FileBytes(Database()), junk);
}

TEST_F(TavoAdmin, ASnapshotThatCannotBeWrittenEndsWithAnError) {
    Initialise();
    int code = -1;
    std::string err;
    Run({"--snapshot", (dir.path() / "no-such-folder" / "main.png").string()}, code, err);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(Contains(err, "the snapshot could not be written")) << err;
}

/// What start-up meets, and what a snapshot run must then name.
struct StartupCase {
    const char* name;
    /// Prepares the machine store and the database.
    std::function<void(class TavoAdminOwnStore&)> prepare;
    /// Texts the reason on standard error holds ("{database}" and "{store}"
    /// stand for the database file and the machine store's file).
    std::vector<std::string> named;
    /// The caption of the window the snapshot holds.
    std::string caption;
    /// The number of tree entries it holds.
    std::size_t entries;
};

/// tavo-admin on a machine store of its own, so that a store without a data
/// source or a damaged one touches no other test.
class TavoAdminOwnStore : public TavoAdmin {
  protected:
    void SetUp() override {
        TavoAdmin::SetUp();
        if (IsSkipped()) return;
        const char* old = std::getenv("TAVO_MACHINE_DIR");
        oldMachineDir_ = old != nullptr ? old : "";
        setenv("TAVO_MACHINE_DIR", (dir.path() / "machine").c_str(), 1);
    }
    void TearDown() override { setenv("TAVO_MACHINE_DIR", oldMachineDir_.c_str(), 1); }

  public:
    void SetUpDataSource() {
        int code = -1;
        Run({"--setup-default-datasource"}, code);
        ASSERT_EQ(code, 0);
    }
    void DamageDatabase() {
        SetUpDataSource();
        dir.Write("tavo.db", std::string(8192, 'x'));
    }
    void DamageMachineStore() {
        std::ofstream(tavo::win::Registry::HivePath(tavo::win::Hive::LocalMachine),
                      std::ios::binary | std::ios::trunc)
            << std::string(4096, 'x');
    }
    using TavoAdmin::Database;
    using TavoAdmin::Initialise;
    tavo::test::TempDir& Dir() { return dir; }

  private:
    std::string oldMachineDir_;
};

class TavoAdminStartup : public TavoAdminOwnStore,
                         public testing::WithParamInterface<StartupCase> {};

std::string HiveFile() {
    return tavo::win::Registry::HivePath(tavo::win::Hive::LocalMachine).string();
}

std::string Expand(std::string text, const std::string& name, const std::string& value) {
    for (auto at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
    return text;
}

// A snapshot run never waits for a user: it saves what start-up shows and
// ends with status 1, naming the messages and windows that would have waited.
// The run is bounded so that a run that waits fails instead of hanging.
TEST_P(TavoAdminStartup, ASnapshotSavesWhatStartUpShowsAndNamesWhyItEnded) {
    GetParam().prepare(*this);
    const fs::path screenshot = fs::path(TAVO_BINARY_DIR) / "screenshots" /
                                ("tavo_admin_" + std::string(GetParam().name) + ".png");
    fs::create_directories(screenshot.parent_path());
    fs::remove(screenshot);
    int code = -1;
    std::string out, err;
    ASSERT_EQ(
        tavo::win::Process::Run(
            {"timeout", "60", TAVO_ADMIN_EXE, "--snapshot", screenshot.string()}, out, err, code),
        0);
    EXPECT_EQ(code, 1) << err;
    EXPECT_TRUE(Contains(err, "tavo-admin: start-up waits for a user: it ")) << err;
    for (const std::string& text : GetParam().named) {
        const std::string expected =
            Expand(Expand(text, "{database}", Database().string()), "{store}", HiveFile());
        EXPECT_TRUE(Contains(err, expected)) << expected << "\n" << err;
    }
    EXPECT_TRUE(Contains(out, "caption: " + GetParam().caption + "\n")) << out;
    std::size_t entries = 0;
    for (auto at = out.find("\nentry: "); at != std::string::npos;
         at = out.find("\nentry: ", at + 1))
        ++entries;
    EXPECT_EQ(entries, GetParam().entries) << out;
    EXPECT_TRUE(fs::exists(screenshot));
}

INSTANTIATE_TEST_SUITE_P(
    Startup, TavoAdminStartup,
    testing::Values(
        StartupCase{"NoDataSource",
                    [](TavoAdminOwnStore&) {},
                    {"opened the window \"TAVO Data Source Maintenance\"",
                     "showed the message \"Please configure a data source"},
                    "TAVO Data Source Maintenance",
                    0},
        // Named once, and no data-source set-up is offered.
        StartupCase{"DamagedMachineStore",
                    [](TavoAdminOwnStore& t) {
                        t.SetUpDataSource();
                        t.DamageMachineStore();
                    },
                    {"it showed the message \"Unable to load TAVO Data Source list: The "
                     "data-source store cannot be read: {store}: file is not a database\"\n"},
                    "",
                    0},
        // Named with its file, and no tree is built on it.
        StartupCase{"DamagedDatabase",
                    [](TavoAdminOwnStore& t) { t.DamageDatabase(); },
                    {"it showed the message \"Unable to make a connection to the database  The "
                     "database {database} cannot be read: file is not a database"},
                    "TAVO - TAVO Administrator",
                    0},
        StartupCase{"EmptyDatabase",
                    [](TavoAdminOwnStore& t) {
                        t.SetUpDataSource();
                        Sql(t.Database(), "CREATE TABLE Other (Id INTEGER)");
                    },
                    {"it showed the message \"The database {database} holds none of the "
                     "product's tables.    Would you like to open Database Initialization now?\"; "
                     "then opened the window \"Database Initialization\""},
                    "Database Initialization",
                    0},
        StartupCase{"IncompleteDatabase",
                    [](TavoAdminOwnStore& t) {
                        t.Initialise();
                        Sql(t.Database(), "UPDATE TAVOConfig SET DatabaseVersion = NULL");
                    },
                    {"not completely initialised"},
                    "TAVO - TAVO Administrator",
                    93},
        StartupCase{"DatabaseOneVersionBehind",
                    [](TavoAdminOwnStore& t) {
                        t.Initialise();
                        Sql(t.Database(), "UPDATE TAVOConfig SET DatabaseVersion = '" +
                                              VersionBeforeNewestStep() + "'");
                    },
                    {"showed the message \"A database upgrade is available.",
                     "then opened the window \"Database Upgrade\""},
                    "Database Upgrade",
                    0}),
    [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

/// Another program that holds an SQLite database exclusively (BEGIN
/// EXCLUSIVE in a sqlite3 shell of its own) from its construction, which
/// returns once readers are locked out, to its end.
class ExclusiveShell {
  public:
    explicit ExclusiveShell(const fs::path& database)
        : shell_(::popen(("sqlite3 '" + database.string() + "' >/dev/null").c_str(), "w")) {
        if (shell_ == nullptr) return;
        // It waits for the readers that look whether it holds the lock.
        std::fputs(".timeout 30000\nBEGIN EXCLUSIVE;\n", shell_);
        std::fflush(shell_);
        // Held once a reader that does not wait is refused.
        for (int attempt = 0; attempt < 200 && !held_; ++attempt) {
            std::string out, err;
            int code = 0;
            tavo::win::Process::Run(
                {"sqlite3", database.string(), "SELECT COUNT(*) FROM sqlite_master"}, out, err,
                code);
            held_ = code != 0 && Contains(err, "database is locked");
            if (!held_) ::usleep(50000);
        }
    }
    ~ExclusiveShell() {
        if (shell_ == nullptr) return;
        std::fputs("ROLLBACK;\n.quit\n", shell_);
        ::pclose(shell_);
    }
    ExclusiveShell(const ExclusiveShell&) = delete;
    ExclusiveShell& operator=(const ExclusiveShell&) = delete;
    bool Held() const { return held_; }

  private:
    FILE* shell_;
    bool held_ = false;
};

// Another program holds the database across the start: the start-up ends
// after one wait of the data source's time-out with the sentence that says
// so, not after one wait per statement. The run says how often and how long
// start-up waited under the waits its statements share, and how many
// statements gave up waiting: one shared wait, of the time-out and at most
// the end of one slice past it (a quarter of the time-out is left for a
// loaded machine), where a second wait would double it, and one statement,
// where a statement that waited on its own would add one.
TEST_F(TavoAdminOwnStore, UnderAnotherProgramsExclusiveLockTheStartupEndsAfterOneWait) {
    constexpr long kTimeoutMs = 10000;
    Initialise();
    std::ofstream(Dir().path() / "odbc.ini")
        << "[TAVO]\nDriver=SQLite3\nDatabase=" << Database().string() << "\nTimeout=" << kTimeoutMs
        << "\n";
    ExclusiveShell other(Database());
    ASSERT_TRUE(other.Held());
    const fs::path screenshot =
        fs::path(TAVO_BINARY_DIR) / "screenshots" / "tavo_admin_under_exclusive_lock.png";
    fs::create_directories(screenshot.parent_path());
    int code = -1;
    std::string out, err;
    ASSERT_EQ(
        tavo::win::Process::Run(
            {"timeout", "120", TAVO_ADMIN_EXE, "--snapshot", screenshot.string()}, out, err, code),
        0);
    EXPECT_EQ(code, 1) << err;
    EXPECT_TRUE(Contains(err,
                         "it showed the message \"Unable to make a connection to the database  "
                         "Another program kept the database locked for writing longer than the "
                         "data source's timeout; nothing was read from it. Start again when that "
                         "program has finished.  No data source is in use."))
        << err;
    const std::string said = "tavo-admin: start-up waited for other programs' locks in 1 shared "
                             "wait, ";
    const auto at = err.find(said);
    ASSERT_NE(at, std::string::npos) << err;
    char* rest = nullptr;
    const long waitedMs = std::strtol(err.c_str() + at + said.size(), &rest, 10);
    EXPECT_GE(waitedMs, kTimeoutMs) << err;
    EXPECT_LT(waitedMs, kTimeoutMs + kTimeoutMs / 4) << err;
    // The one statement that met the lock gave up; no other waited on its own.
    EXPECT_EQ(std::string(rest).rfind(" ms in all; 1 statement gave up waiting\n", 0), 0u) << err;
}

// An entry opened from the command line after a start-up that could not
// connect: the tree is empty because no database is connected, and that is
// what is said.
TEST_F(TavoAdminOwnStore, OpenAfterAStartupThatCouldNotConnectSaysNoDatabaseIsConnected) {
    DamageDatabase();
    const fs::path screenshot = Dir().path() / "config.png";
    int code = -1;
    std::string err;
    const std::string out = Run({"--open", "KEY_MAINT_CONFIG", screenshot.string()}, code, err);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(Contains(err, "cannot be read")) << err;
    EXPECT_TRUE(Contains(err,
                         "tavo-admin: no database is connected, so \"KEY_MAINT_CONFIG\" cannot "
                         "be opened; nothing was opened\n"))
        << err;
    EXPECT_FALSE(Contains(err, "has no entry")) << err;
    EXPECT_FALSE(fs::exists(screenshot));
}

TEST_F(TavoAdminOwnStore, ADamagedMachineStoreIsNamedByTheInitialisation) {
    SetUpDataSource();
    DamageMachineStore();
    int code = -1;
    std::string err;
    Run({"--initialize-database"}, code, err);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(Contains(err, "tavo-admin: The data-source store cannot be read: " + HiveFile() +
                                  ": file is not a database"))
        << err;
}

// scripts/run prepares the default through scripts/prepare-default. Two first
// uses with two data folders but one user odbc.ini (HOME moved, a container):
// the second finds "TAVO" on the first database, says so and initialises
// nothing, so the first database keeps its rows.
TEST_F(TavoAdmin, TwoFirstUsesWithOneOdbcIniKeepTheFirstDatabase) {
    std::ofstream(dir.path() / "odbc.ini", std::ios::trunc) << "";
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    const fs::path script = fs::path(TAVO_SOURCE_DIR) / "scripts" / "prepare-default";
    auto prepare = [&](const fs::path& dataHome, std::string& out) {
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        std::string err;
        int code = -1;
        EXPECT_EQ(
            tavo::win::Process::Run({"bash", script.string(), TAVO_ADMIN_EXE}, out, err, code), 0);
        out += err;
        return code;
    };
    const fs::path first = dir.path() / "first" / "tavo" / "tavo.db";
    const fs::path second = dir.path() / "second" / "tavo" / "tavo.db";
    std::string out;
    ASSERT_EQ(prepare(dir.path() / "first", out), 0) << out;
    EXPECT_TRUE(Contains(out, "run: initialising the new database " + first.string())) << out;
    EXPECT_EQ(fs::status(first.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    Sql(first, "UPDATE TAVOConfig SET OrgName = 'First database'");
    const std::string users = Sql(first, "SELECT COUNT(*) FROM TAVOUser");

    ASSERT_EQ(prepare(dir.path() / "second", out), 0) << out;
    EXPECT_FALSE(Contains(out, "initialising")) << out;
    EXPECT_TRUE(Contains(out, "reaches " + first.string())) << out;
    EXPECT_TRUE(Contains(out, "nothing is initialised")) << out;
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(Sql(first, "SELECT OrgName, DatabaseVersion FROM TAVOConfig"),
              "First database|" + tavo::test::NewestDatabaseVersion() + "\n");
    EXPECT_EQ(Sql(first, "SELECT COUNT(*) FROM TAVOUser"), users);

    // The first folder again: its database is not new, so it is left as it is.
    ASSERT_EQ(prepare(dir.path() / "first", out), 0) << out;
    EXPECT_FALSE(Contains(out, "initialising")) << out;
    EXPECT_EQ(Sql(first, "SELECT OrgName FROM TAVOConfig"), "First database\n");

    // "TAVO" naming the default file of the second folder by another spelling
    // reaches that very file: new and empty, it is initialised.
    std::ofstream(dir.path() / "odbc.ini", std::ios::trunc)
        << "[TAVO]\nDriver=SQLite3\nDatabase = "
        << (dir.path() / "second/../second//tavo/tavo.db").string() << "\n";
    ASSERT_EQ(prepare(dir.path() / "second", out), 0) << out;
    EXPECT_TRUE(Contains(out, "run: initialising the new database " + second.string())) << out;
    EXPECT_EQ(Sql(second, "SELECT DatabaseVersion FROM TAVOConfig"),
              tavo::test::NewestDatabaseVersion() + "\n");
    EXPECT_EQ(Sql(first, "SELECT OrgName FROM TAVOConfig"), "First database\n");
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

// A user odbc.ini that cannot be written ends scripts/prepare-default with
// what failed and the file, and nothing after it runs.
TEST_F(TavoAdmin, PreparingTheDefaultSaysWhichOdbcIniCouldNotBeWritten) {
    const fs::path script = fs::path(TAVO_SOURCE_DIR) / "scripts" / "prepare-default";
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    fs::create_directories(dir.path() / "a folder");
    const struct {
        const char* name;
        fs::path file;
        const char* why;
    } cases[] = {
        {"NoFolder", dir.path() / "missing" / "odbc.ini", "its folder does not exist"},
        {"AFolder", dir.path() / "a folder", "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("ODBCINI", c.file.c_str(), 1);
        std::string out, err;
        int code = -1;
        ASSERT_EQ(
            tavo::win::Process::Run({"bash", script.string(), TAVO_ADMIN_EXE}, out, err, code), 0);
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(Contains(err, "run: the ODBC data source \"TAVO\" could not be written into " +
                                      c.file.string() + ": " + c.why))
            << out << err;
        EXPECT_FALSE(fs::exists(dir.path() / "data" / "tavo" / "tavo.db"));
    }
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

// scripts/run prepares the default at every start: a data source the user
// chose since stands, and only a default that names no data source of the
// store any more goes back to "TAVO".
TEST_F(TavoAdminOwnStore, PreparingTheDefaultAgainKeepsTheChosenDataSource) {
    const fs::path other = dir.path() / "other.db";
    std::ofstream(dir.path() / "odbc.ini", std::ios::trunc)
        << "[Other]\nDriver=SQLite3\nDatabase=" << other.string() << "\n";
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    const fs::path script = fs::path(TAVO_SOURCE_DIR) / "scripts" / "prepare-default";
    auto prepare = [&] {
        std::string out, err;
        int code = -1;
        EXPECT_EQ(
            tavo::win::Process::Run({"bash", script.string(), TAVO_ADMIN_EXE}, out, err, code), 0);
        EXPECT_EQ(code, 0) << out << err;
        return out + err;
    };
    auto check = [&] {
        int code = -1;
        std::string err;
        return Run({"--check-database"}, code, err) + err;
    };
    const fs::path tavoDb = dir.path() / "data" / "tavo" / "tavo.db";
    std::string out = prepare();
    EXPECT_TRUE(Contains(out, "run: initialising the new database " + tavoDb.string())) << out;
    EXPECT_TRUE(Contains(check(), "the data source \"TAVO\"")) << check();

    // The user picks "Other", a database of no product tables yet.
    int code = -1;
    Run({"--setup-default-datasource", "Other"}, code);
    ASSERT_EQ(code, 0);
    fs::remove(tavoDb);
    out = prepare();
    EXPECT_TRUE(Contains(out, "the administrator's data source is \"Other\", chosen before"))
        << out;
    EXPECT_FALSE(Contains(out, "initialising")) << out;
    EXPECT_TRUE(Contains(check(), "the data source \"Other\"")) << check();
    EXPECT_TRUE(Contains(check(), "holds none of the product's tables")) << check();
    EXPECT_FALSE(fs::exists(tavoDb));

    // "Other" is taken out of the store: "TAVO" is the default again.
    ASSERT_EQ(tavo::win::Registry::DeleteKey(tavo::win::Hive::LocalMachine,
                                             "SOFTWARE\\TAVO\\Admin\\Web Data Sources\\Other"),
              0);
    out = prepare();
    EXPECT_TRUE(Contains(out, "run: initialising the new database " + tavoDb.string())) << out;
    EXPECT_TRUE(Contains(check(), "the data source \"TAVO\"")) << check();
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

/// The shell block of README.md that follows `heading`.
std::string ReadmeBlock(const std::string& heading) {
    const std::string readme = FileBytes(fs::path(TAVO_SOURCE_DIR) / "README.md");
    const std::size_t at = readme.find(heading);
    if (at == std::string::npos) return "";
    const std::size_t begin = readme.find("```sh\n", at);
    const std::size_t end = readme.find("```\n", begin + 6);
    if (begin == std::string::npos || end == std::string::npos) return "";
    return readme.substr(begin + 6, end - begin - 6);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// The machine's system ODBC set-up (the driver and data source files that
/// `odbcinst -j` names without ODBCSYSINI), copied into `folder`, with the
/// log folder of every PostgreSQL driver set to `logs`: psqlODBC writes its
/// communication log (CommLog, on in Debian's entries) there instead of /tmp.
void CopySystemOdbcSetUp(const fs::path& folder, const fs::path& logs) {
    std::string out, err;
    int code = -1;
    ASSERT_EQ(
        tavo::win::Process::Run({"env", "-u", "ODBCSYSINI", "odbcinst", "-j"}, out, err, code), 0);
    ASSERT_EQ(code, 0) << err;
    auto named = [&out](const std::string& label) {
        const std::size_t at = out.find(label);
        const std::size_t colon = out.find(": ", at);
        if (at == std::string::npos || colon == std::string::npos) return fs::path();
        return fs::path(out.substr(colon + 2, out.find('\n', colon) - colon - 2));
    };
    const fs::path drivers = named("DRIVERS");
    const fs::path sources = named("SYSTEM DATA SOURCES");
    ASSERT_FALSE(drivers.empty()) << out;
    fs::create_directories(folder);
    fs::create_directories(logs);
    std::istringstream in(FileBytes(drivers));
    std::ofstream copy(folder / "odbcinst.ini");
    for (std::string line; std::getline(in, line);) {
        copy << line << "\n";
        if (line.size() > 1 && line.front() == '[' && line.find("PostgreSQL") != std::string::npos)
            copy << "Logdir=" << logs.string() << "\n";
    }
    ASSERT_TRUE(copy.flush());
    std::error_code ec;
    if (!sources.empty() && fs::exists(sources, ec))
        fs::copy_file(sources, folder / "odbc.ini", fs::copy_options::overwrite_existing);
}

// The README's command-line way to a PostgreSQL server, run as written on a
// fresh home folder against the test server: its host, database, role and
// password put in for the example's, the role one that must give its password.
TEST(TavoAdminReadme, TheCommandLineWayReachesAnInitialisedDatabaseOnPostgreSQL) {
    const char* socket = std::getenv("TAVO_TEST_PG_SOCKET_DIR");
    if (socket == nullptr || std::getenv("TAVO_TEST_PG_DSN") == nullptr)
        GTEST_SKIP() << "the PostgreSQL test server is not available (TAVO_TEST_PG_DSN is not set)";
    std::string block = ReadmeBlock("From the command line");
    ASSERT_TRUE(Contains(block, "tavo-admin --initialize-database")) << block;
    const std::string id = std::to_string(::getpid());
    const std::string role = "readme_role_" + id;
    const std::string database = "readme_db_" + id;
    const std::string password = "pw-" + id + "-x";
    auto psql = [&](const std::string& statement) {
        std::string out, err;
        int code = -1;
        EXPECT_EQ(tavo::win::Process::Run({"psql", "-h", socket, "-U", "tavo", "-d", "postgres",
                                           "-v", "ON_ERROR_STOP=1", "-qc", statement},
                                          out, err, code),
                  0);
        EXPECT_EQ(code, 0) << err;
    };
    psql("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "' IN ROLE tavo_password_login");
    psql("CREATE DATABASE " + database + " OWNER " + role);

    block = Replaced(block, "db.example.org:5432:tavo:tavo:the-password",
                     std::string(socket) + ":5432:" + database + ":" + role + ":" + password);
    block = Replaced(block, "db.example.org", socket);
    block = Replaced(block, "Database=tavo\n", "Database=" + database + "\n");
    block = Replaced(block, "Username=tavo\n", "Username=" + role + "\n");
    block = Replaced(block, "tavo-admin --", std::string(TAVO_ADMIN_EXE) + " --");
    ASSERT_FALSE(Contains(block, "tavo\n")) << block;

    // A fresh account: its home folder is the test's, which the driver manager
    // and libpq find through the passwd database of a real account; here they
    // are told by ODBCINI and PGPASSFILE. The system ODBC set-up is the
    // machine's, its drivers' logs kept in the test's folder.
    tavo::test::TempDir dir;
    const fs::path home = dir.path() / "home";
    CopySystemOdbcSetUp(dir.path() / "system-odbc", dir.path() / "driver-logs");
    const std::vector<std::string> fresh = {"env",
                                            "-u",
                                            "XDG_DATA_HOME",
                                            "-u",
                                            "XDG_CONFIG_HOME",
                                            "ODBCSYSINI=" + (dir.path() / "system-odbc").string(),
                                            "HOME=" + home.string(),
                                            "ODBCINI=" + (home / ".odbc.ini").string(),
                                            "PGPASSFILE=" + (home / ".pgpass").string(),
                                            "TAVO_MACHINE_DIR=" + (dir.path() / "machine").string(),
                                            "TAVO_USER_DIR=" + (dir.path() / "user").string(),
                                            "QT_QPA_PLATFORM=offscreen"};
    fs::create_directories(home);
    auto run = [&](const std::vector<std::string>& command, std::string& out, std::string& err) {
        std::vector<std::string> args = fresh;
        args.insert(args.end(), command.begin(), command.end());
        int code = -1;
        EXPECT_EQ(tavo::win::Process::Run(args, out, err, code), 0);
        return code;
    };
    std::string out, err;
    EXPECT_EQ(run({"bash", "-euc", block}, out, err), 0) << block << out << err;
    EXPECT_TRUE(Contains(out, "Database initialization completed.")) << out << err;
    EXPECT_FALSE(Contains(FileBytes(home / ".odbc.ini"), password));

    EXPECT_EQ(run({TAVO_ADMIN_EXE, "--check-database"}, out, err), 0) << out << err;
    EXPECT_EQ(out, "the data source \"TAVOPG\" (database " + database + ") is initialised.\n")
        << err;
    psql("DROP DATABASE " + database + " WITH (FORCE)");
    psql("DROP ROLE " + role);
}

}  // namespace
