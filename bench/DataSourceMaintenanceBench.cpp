// "TAVO Data Source Maintenance" of the main window used again and again, as
// an administrator does in a long session: the main window made as the program
// makes it and shown, the maintenance window shown over the real data-source
// store and closed, then the reconnection (list refresh, the new connection,
// the settings, the start-up checks, the tree rebuilt and painted), on SQLite
// and (with scripts/test-env sourced) PostgreSQL, where the data source's role
// gives its password. Peer: as many plain connections through the same data
// source (open, one statement, close); on SQLite they share the file's open
// session, so there they measure only the layer's bookkeeping.
//
// - BM_MaintenanceUse and BM_PlainConnect: one use, one connection per
//   iteration.
// - Then, per database, 10 uses to warm up and five rounds of 20 uses beside
//   20 plain connections (which goes first alternates), each round printing
//   both times with their ratio (use / connection) and the growth of RssAnon
//   (after malloc_trim) per use and per connection; the run ends with the
//   growth over the 100 uses and the 100 connections. Target: the uses keep
//   no memory, under 2 kB a use. Each use used to keep about 40 kB on either
//   database: the rebuilt tree drew its icons anew, and the pixmap cache kept
//   the pictures of every icon painted (up to its 10 MB).
//   build/bench/bench_datasource_maintenance
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <QApplication>
#include <QPushButton>

#include "FMain.h"
#include "WindowBench.h"
#include "ado/Connection.h"
#include "platform/CConfigSettings.h"
#include "platform/CWebDSN.h"
#include "platform/MAdoHelper.h"
#include "shell/CMainController.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CFormWindow.h"
#include "utilities/forms/MFormHelper.h"
#include "utilities/forms/MQtHost.h"

namespace {

using namespace tavo;
namespace fs = std::filesystem;

constexpr int kWarmUp = 10;
constexpr int kRounds = 5;
constexpr int kPerRound = 20;

/// The PostgreSQL role and database of the run, and the role's password.
std::string PgName() {
    return "tavo_bench_dsmaint_" + std::to_string(::getpid());
}
std::string PgPassword() {
    return "bench-" + std::to_string(::getpid()) + "-pw";
}

/// A statement as the test server's superuser.
void PgAdmin(const std::string& statement) {
    ado::Connection admin;
    admin.Open(std::string("DSN=") + std::getenv("TAVO_TEST_PG_DSN"));
    admin.Execute(statement, nullptr, ado::adExecuteNoRecords);
    admin.Close();
}

/// The program's folders in the temporary folder: the machine and user
/// stores, a copy of the administration folder (the current folder) and a
/// user odbc.ini with the data sources of the test environment, one on an
/// SQLite file of ours and one on the PostgreSQL database of the run.
fs::path Folder() {
    static const fs::path folder = [] {
        const fs::path made = bench::RemovedAtExit(
            fs::temp_directory_path() / ("tavo-bench-dsmaint-" + std::to_string(::getpid())));
        fs::create_directories(made / "Admin");
        fs::copy(fs::path(TAVO_SOURCE_DIR) / "product/Admin", made / "Admin",
                 fs::copy_options::recursive);
        setenv("TAVO_MACHINE_DIR", (made / "machine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (made / "config").c_str(), 1);
        std::string ini;
        if (const char* user = std::getenv("ODBCINI")) {
            std::ifstream in(user);
            std::stringstream text;
            text << in.rdbuf();
            ini = text.str() + "\n";
        }
        ini += "[BenchLite]\nDriver=SQLite3\nDatabase=" + (made / "tavo.db").string() + "\n";
        if (const char* socket = std::getenv("TAVO_TEST_PG_SOCKET_DIR"))
            ini += "\n[BenchPG]\nDriver=PostgreSQL ANSI\nServername=" + std::string(socket) +
                   "\nPort=5432\nDatabase=" + PgName() + "\n";
        std::ofstream(made / "odbc.ini") << ini;
        setenv("ODBCINI", (made / "odbc.ini").c_str(), 1);
        fs::current_path(made / "Admin");
        return made;
    }();
    return folder;
}

/// One data source of the store, the administrator's default, on an
/// initialised database, and the main window loaded on it and shown. The
/// maintenance window is closed as soon as it shows.
struct Session {
    explicit Session(bool pg) {
        const fs::path folder = Folder();
        std::string dsn = "BenchLite";
        std::string user, password;
        if (pg) {
            // A database of its own, owned by a role that gives its password
            // (kept in the store, enciphered, as an administrator gives it).
            if (std::getenv("TAVO_TEST_PG_DSN") == nullptr) return;
            PgAdmin("CREATE ROLE " + PgName() + " LOGIN PASSWORD '" + PgPassword() +
                    "' IN ROLE tavo_password_login");
            PgAdmin("CREATE DATABASE " + PgName() + " OWNER " + PgName());
            pgMade = true;
            dsn = "BenchPG";
            user = PgName();
            password = PgPassword();
        }
        CWebDSN store;
        store.UpdateDataSource(dsn, dsn, user, password, "", "");
        store.SetDefaultAdminWebSiteUID(dsn);
        connectionString = MAdoHelper::MakeConnectionString(dsn, user, password, "", "");
        if (const std::string failed = test::InitializeDatabase(connectionString);
            !failed.empty()) {
            std::fprintf(stderr, "%s\n", failed.c_str());
            return;
        }
        MFormHelper::SetShowHook([](CFormWindow& window) {
            if (auto* close = window.findChild<QPushButton*>("btnOK")) close->click();
        });
        // The window as the program makes it: its own environment, with the
        // question of the web reports version among the start-up checks.
        window = std::make_unique<FMain>();
        window->Load();
        window->resize(640, 900);
        window->show();
        QApplication::processEvents();
        ready = MAdoHelper::IsConnectionOpen(window->Controller().ConnectionMember());
    }
    ~Session() {
        window.reset();
        MFormHelper::SetShowHook(nullptr);
        if (!pgMade) return;
        PgAdmin("DROP DATABASE IF EXISTS " + PgName() + " WITH (FORCE)");
        PgAdmin("DROP ROLE IF EXISTS " + PgName());
    }

    /// One use of "TAVO Data Source Maintenance" from the tree, and the main
    /// window painted after it.
    void Use() {
        window->Controller().NodeClick("KEY_MAINT_WEBDSN");
        QApplication::processEvents();
    }
    /// One plain connection through the same data source.
    void Connect() {
        ado::Connection connection;
        connection.Open(connectionString);
        connection.Execute("SELECT 1");
        connection.Close();
    }

    bool pgMade = false;
    std::string connectionString;
    std::unique_ptr<FMain> window;
    bool ready = false;
};

/// The time and the RssAnon growth (after malloc_trim) of `kPerRound` runs.
struct Measure {
    double ms = 0;
    long kb = 0;
};

Measure Runs(const std::function<void()>& run) {
    const auto trimmedKb = [] {
        malloc_trim(0);
        return bench::RssAnonKb();
    };
    const long before = trimmedKb();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPerRound; ++i) run();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {ms, trimmedKb() - before};
}

/// `run` of a session on the database of the state's argument, once an iteration.
void EachIteration(benchmark::State& state, void (Session::*run)()) {
    Session session(state.range(0) == 1);
    if (!session.ready) {
        state.SkipWithError("the database is not available");
        return;
    }
    for (auto _ : state) (session.*run)();
}

void BM_MaintenanceUse(benchmark::State& state) {
    EachIteration(state, &Session::Use);
}

void BM_PlainConnect(benchmark::State& state) {
    EachIteration(state, &Session::Connect);
}

BENCHMARK(BM_MaintenanceUse)->Apply(bench::OnBothDatabases);
BENCHMARK(BM_PlainConnect)->Apply(bench::OnBothDatabases);

void PrintMemoryRounds(bool pg) {
    const char* name = pg ? "PostgreSQL" : "SQLite";
    Session session(pg);
    if (!session.ready) {
        std::printf("%s: the database is not available\n", name);
        return;
    }
    for (int i = 0; i < kWarmUp; ++i) session.Use();
    long usesKb = 0, connectsKb = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // Which of the two goes first alternates between rounds.
        Measure use, connect;
        if (round % 2 == 1) {
            use = Runs([&] { session.Use(); });
            connect = Runs([&] { session.Connect(); });
        } else {
            connect = Runs([&] { session.Connect(); });
            use = Runs([&] { session.Use(); });
        }
        usesKb += use.kb;
        connectsKb += connect.kb;
        std::printf(
            "%s, round %d: %d uses %.1f ms / %d plain connections %.1f ms = %.2f; RssAnon "
            "%+.1f kB per use, %+.1f kB per connection\n",
            name, round, kPerRound, use.ms, kPerRound, connect.ms,
            connect.ms > 0 ? use.ms / connect.ms : 0.0, static_cast<double>(use.kb) / kPerRound,
            static_cast<double>(connect.kb) / kPerRound);
        std::fflush(stdout);
    }
    const int total = kRounds * kPerRound;
    const double perUse = static_cast<double>(usesKb) / total;
    std::printf(
        "%s: RssAnon %+ld kB over %d uses (%+.2f kB per use, target < 2), %+ld kB over %d "
        "plain connections (%+.2f kB per connection)\n",
        name, usesKb, total, perUse, connectsKb, total, static_cast<double>(connectsKb) / total);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWindowBenchmarks(
        argc, argv,
        [] {
            // The program's host: its yields and message boxes.
            InstallQtHost();
            Folder();
        },
        [] {
            PrintMemoryRounds(false);
            PrintMemoryRounds(true);
        });
}
