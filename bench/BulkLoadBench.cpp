// Rows per second of CDBBulkLoadADO into a detail-shaped table (14 columns),
// inside one transaction as the feed loaders use it, beside `sqlite3 .import`
// and `psql \copy` of the same rows from a CSV file (run as child processes and
// timed whole). Run with scripts/test-env sourced for the PostgreSQL rows:
//   source scripts/test-env && build/bench/bench_bulkload
// TAVO_BENCH_BULK_ROWS sets the row count (100000 by default).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "BulkLoadTestSupport.h"
#include "ado/Connection.h"
#include "platform/CDBBulkLoadADO.h"

// POSIX leaves this declaration to the program. Run() hands it on so the tools see the same
// environment as the benchmark.
extern char** environ;

namespace {

using namespace tavo;
using Clock = std::chrono::steady_clock;

// The values travel as benchmark arguments and are cast back from state.range(0).
enum Product { SQLite = 0, PostgreSQL = 1 };

// Text that is not a number reads as 0, so it falls back to the default just as zero and negative
// counts do.
long RowCount() {
    const char* text = std::getenv("TAVO_BENCH_BULK_ROWS");
    return text != nullptr && std::atol(text) > 0 ? std::atol(text) : 100000;
}

// The process id in the name keeps runs at the same time apart. The folder is made on the first
// call and stays the same for the whole run.
std::filesystem::path WorkFolder() {
    static const std::filesystem::path folder = [] {
        auto path = bench::RemovedAtExit(std::filesystem::temp_directory_path() /
                    ("tavo-bench-bulk-" + std::to_string(getpid())));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

/// The rows, made once: as values for the loader and as a CSV file for the tools.
const std::vector<ado::Row>& Rows() {
    // Built on the first call, which both benchmarks make before their loops, so making the rows
    // is never timed. The CSV stream closes when the lambda returns, so the file is complete
    // before a tool reads it.
    static const std::vector<ado::Row> rows = [] {
        std::vector<ado::Row> out;
        const long n = RowCount();
        out.reserve(static_cast<std::size_t>(n));
        std::ofstream csv(WorkFolder() / "detail.csv", std::ios::binary | std::ios::trunc);
        for (long i = 0; i < n; ++i) {
            const vb::Date start = vb::MakeDate(2026, 1, 1 + i % 28, i % 24, i % 60, 0);
            const vb::Date end = vb::MakeDate(2026, 1, 1 + i % 28, i % 24, i % 60, 30);
            ado::Row row = {int32_t{42},
                            static_cast<int32_t>(i / 4),
                            static_cast<int32_t>(i % 4 + 1),
                            "ACCOUNT" + std::to_string(i % 5000),
                            int32_t{1},
                            start,
                            end,
                            "A",
                            "job " + std::to_string(i),
                            "CBS",
                            "CPU" + std::to_string(i % 10),
                            i * 0.125,
                            vb::MakeDate(2026, 1, 1),
                            vb::MakeDate(2026, 1, 31)};
            // Fields are written without quoting, which holds only while no generated text
            // contains a comma, a quote or a line break.
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0) csv << ',';
                if (row[c].Type() == vb::VarType::Date) {
                    csv << vb::ToIsoDateTime(std::get<vb::Date>(row[c].Raw()));
                } else if (row[c].Type() == vb::VarType::Double) {
                    csv << std::get<double>(row[c].Raw());
                } else {
                    csv << vb::CStr(row[c]);
                }
            }
            csv << '\n';
            // The row is moved away here, so its CSV line has to be written before this.
            out.push_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

/// The connection string of the product, and the table's qualified name; ""
/// when the product is not available here.
std::string ConnectionString(Product product) {
    if (product == SQLite)
        return "Driver=SQLite3;Database=" + (WorkFolder() / "bench.sqlite").string();
    // Without the variable the string is empty, which the benchmarks take as the sign to skip
    // PostgreSQL.
    const char* dsn = std::getenv("TAVO_TEST_PG_DSN");
    return dsn ? std::string("DSN=") + dsn : std::string();
}

std::string Table(Product product) {
    return product == SQLite ? "TAVODetail" : "tavo_bench_bulk.TAVODetail";
}

/// A connection on which the detail table has just been made empty.
std::shared_ptr<ado::Connection> FreshTable(Product product) {
    // Dropping and creating the table gives each iteration the same start, whatever an earlier
    // iteration or run left behind. On PostgreSQL the schema has to exist before the table's
    // qualified name can be used.
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(ConnectionString(product));
    conn->CommandTimeout(0);
    if (product == PostgreSQL)
        conn->Execute("CREATE SCHEMA IF NOT EXISTS tavo_bench_bulk", nullptr,
                      ado::adExecuteNoRecords);
    conn->Execute("DROP TABLE IF EXISTS " + Table(product), nullptr, ado::adExecuteNoRecords);
    conn->Execute(test::DetailTableSql(Table(product)), nullptr, ado::adExecuteNoRecords);
    return conn;
}

long CountRows(ado::Connection& conn, Product product) {
    auto rs = conn.Execute("SELECT COUNT(*) FROM " + Table(product));
    return vb::CLng(rs->Fields(0L).Value());
}

/// Runs a program with its arguments (no shell) and waits; true when it exited 0.
bool Run(const std::vector<std::string>& args) {
    // The pointers borrow the strings in args, which outlive the spawn call. The list must end
    // with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is discarded, so a tool's error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The program is looked up on PATH. Failure comes back as the return value and leaves no child
    // to wait for.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as failed too, since it has no exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Report(benchmark::State& state, long rows) {
    // A rate counter is divided by the measured time, so the rows of all iterations are summed:
    // 100000 rows in 5 iterations over 2 seconds give 250000 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// Times the load from BeginTrans through CommitTrans, including the column declarations. Making
// the table and counting its rows stay outside the clock.
void BM_AdoLoader(benchmark::State& state) {
    const auto product = static_cast<Product>(state.range(0));
    if (ConnectionString(product).empty()) {
        state.SkipWithError("PostgreSQL test server not available (source scripts/test-env)");
        return;
    }
    const auto& rows = Rows();
    for (auto _ : state) {
        auto conn = FreshTable(product);
        const auto started = Clock::now();
        conn->BeginTrans();
        CDBBulkLoadADO loader;
        bool ok = loader.Initialize(conn, Table(product), 14);
        ok = ok && test::DeclareDetailColumns(loader);
        for (const ado::Row& row : rows) {
            loader.StartNewRow();
            for (const vb::Variant& v : row) loader.AddRowValue(v);
            // Once a step has failed, ok stays false and the later CommitRow and Finish calls are
            // skipped. The failure is reported after the clock has stopped.
            ok = ok && loader.CommitRow();
        }
        ok = ok && loader.Finish();
        conn->CommitTrans();
        const std::chrono::duration<double> took = Clock::now() - started;
        state.SetIterationTime(took.count());
        // The count comes from the table itself, so a load that reports success but misses rows
        // still fails the benchmark.
        if (!ok || CountRows(*conn, product) != static_cast<long>(rows.size())) {
            state.SkipWithError(("the load failed: " + loader.LastErrorMessage()).c_str());
            return;
        }
    }
    Report(state, static_cast<long>(rows.size()));
}

// Loads the same rows with the database's own command line tool. The time covers the whole child
// process, including its start and its connection.
void BM_DatabaseTool(benchmark::State& state) {
    const auto product = static_cast<Product>(state.range(0));
    const char* socket = std::getenv("TAVO_TEST_PG_SOCKET_DIR");
    // psql connects through the socket folder and not through the DSN, so PostgreSQL needs both
    // variables.
    if (ConnectionString(product).empty() || (product == PostgreSQL && socket == nullptr)) {
        state.SkipWithError("PostgreSQL test server not available (source scripts/test-env)");
        return;
    }
    const auto& rows = Rows();
    const std::string csv = (WorkFolder() / "detail.csv").string();
    for (auto _ : state) {
        auto conn = FreshTable(product);
        if (product == SQLite) conn->Close();  // the tool is another writer of the file
        std::vector<std::string> command;
        if (product == SQLite) {
            // The import command is a single argument. Because the table already exists, sqlite3
            // takes the first CSV line as data and not as column names.
            command = {"sqlite3", (WorkFolder() / "bench.sqlite").string(),
                       ".import --csv " + csv + " TAVODetail"};
        } else {
            // With \copy it is psql that reads the file, so the server needs no access to the work
            // folder.
            command = {
                "psql", "-q",
                "-h",   socket,
                "-U",   "tavo",
                "-d",   "tavo_test",
                "-c",   "\\copy " + Table(product) + " FROM '" + csv + "' WITH (FORMAT csv)"};
        }
        const auto started = Clock::now();
        const bool ok = Run(command);
        const std::chrono::duration<double> took = Clock::now() - started;
        state.SetIterationTime(took.count());
        // Opened again only after the time is taken, because CountRows needs a connection.
        if (product == SQLite) conn->Open(ConnectionString(product));
        if (!ok || CountRows(*conn, product) != static_cast<long>(rows.size())) {
            state.SkipWithError((command[0] + " did not load the rows").c_str());
            return;
        }
    }
    Report(state, static_cast<long>(rows.size()));
}

// Manual time makes the library use the values given to SetIterationTime, which leaves the table
// setup and the row check out of the results.
BENCHMARK(BM_AdoLoader)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The arguments match those of BM_AdoLoader, so each product's loader and tool can be compared
// directly.
BENCHMARK(BM_DatabaseTool)
    ->Arg(SQLite)
    ->Arg(PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
