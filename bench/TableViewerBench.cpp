// The table viewer over a table shaped like the detail table (12 columns of
// numbers, texts and dates), 100,000 and 1,000,000 rows, on SQLite and
// PostgreSQL, offscreen, the large-table question answered Yes. Each run
// times, one after the other:
//   first block  - the peer: on a fresh connection the same count statement
//                  and a raw read of the first 4,096 rows as the database
//                  gives them at their fastest without holding the whole
//                  result (SQLite: one page of 4,096 rows by rowid;
//                  PostgreSQL: a streaming read inside a transaction);
//   first screen - the viewer's TableRefresh (its window made before,
//                  untimed) up to the first 40 rows read from the grid
//                  (target: at most 1.5 times the first block);
//   whole table  - from the same TableRefresh to the grid moved to its last
//                  row; the process's peak resident memory from just before
//                  the refresh to that last row, and its growth over what
//                  the process held then (target: the peak at 1,000,000 rows
//                  within 32 MB of that at 100,000);
//   raw stream   - the peer: a raw streaming read of all rows (target: the
//                  whole table at least half its speed).
// Each run's ratios are printed; the counters are their medians.
// Run with scripts/test-env sourced for the PostgreSQL rows:
//   source scripts/test-env && build/bench/bench_tableviewer
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

#include "BenchMeasures.h"
#include "WindowBench.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/CDBInfoSQLite.h"
#include "tools/forms/CFDBTableViewer.h"

namespace {

using namespace tavo;
/// The connection string of product 0 (SQLite, a file in /tmp) or 1 (PostgreSQL); "" when
/// unavailable.
std::string ConnectionString(int product) {
    if (product == 0) {
        static const std::string file = [] {
            auto path = bench::RemovedAtExit(std::filesystem::temp_directory_path() /
                        ("tavo-bench-viewer-" + std::to_string(getpid()) + ".sqlite"));
            std::filesystem::remove(path);
            return path.string();
        }();
        return "Driver=SQLite3;Database=" + file;
    }
    const char* dsn = std::getenv("TAVO_TEST_PG_DSN");
    return dsn ? std::string("DSN=") + dsn : std::string();
}

std::string TableName(long rows) {
    return "BenchDetail" + std::to_string(rows);
}

/// Makes the table of `rows` rows once per product; false when the product is not there.
bool Prepare(int product, long rows, benchmark::State& state) {
    static std::map<std::pair<int, long>, bool> made;
    const std::string cs = ConnectionString(product);
    if (cs.empty()) {
        state.SkipWithError("PostgreSQL test server not available (source scripts/test-env)");
        return false;
    }
    if (made[{product, rows}]) return true;
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(cs);
    conn->CommandTimeout(0);
    const std::string table = TableName(rows);
    conn->Execute("DROP TABLE IF EXISTS " + table);
    conn->Execute("CREATE TABLE " + table +
                  " (DetailUID INTEGER, LoadTrackingUID INTEGER, SystemID VARCHAR(8), "
                  "AccountCode VARCHAR(60), ResourceCode VARCHAR(16), ResourceDesc VARCHAR(40), "
                  "StartDate TIMESTAMP, EndDate TIMESTAMP, Quantity DOUBLE PRECISION, "
                  "Rate DOUBLE PRECISION, Amount DOUBLE PRECISION, JobName VARCHAR(20))");
    const std::string values =
        "n, 1 + n / 20000, 'SYS' || (n % 7), 'DEPT' || (n % 97) || '-ACCOUNT-' || (n % 5003), "
        "'RES' || (n % 40), 'Resource number ' || (n % 40), " +
        std::string(product == 0
                        ? "datetime('2026-01-01', '+' || (n % 365) || ' days'), "
                          "datetime('2026-01-01', '+' || (n % 365) || ' days', '+1 hours'), "
                        : "timestamp '2026-01-01' + (n % 365) * interval '1 day', "
                          "timestamp '2026-01-01 01:00' + (n % 365) * interval '1 day', ") +
        "(n % 1000) * 0.5, 0.25, (n % 1000) * 0.125, 'JOB' || (n % 3000)";
    const std::string last = std::to_string(rows);
    if (product == 0) {
        conn->BeginTrans();
        conn->Execute("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < " +
                      last + ") INSERT INTO " + table + " SELECT " + values + " FROM s");
        conn->CommitTrans();
    } else {
        conn->Execute("INSERT INTO " + table + " SELECT " + values + " FROM generate_series(1, " +
                      last + ") AS s(n)");
        conn->Execute("ANALYZE " + table);
    }
    made[{product, rows}] = true;
    return true;
}

/// A kibibyte figure of /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    }
    return 0;
}

/// Hands freed memory back and starts a new peak of the resident memory.
void ResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

/// Reads every value of the rows of `rs` (at most `rows` of them).
void ReadRows(ado::Recordset& rs, long rows) {
    ado::Fields& f = rs.Fields();
    for (long r = 0; r < rows && !rs.Eof(); ++r, rs.MoveNext())
        for (long c = 0; c < f.Count(); ++c) benchmark::DoNotOptimize(f[c].Value());
}

/// The peer of the first screen: count and the first 4,096 rows.
double FirstBlock(int product, long rows) {
    const auto start = std::chrono::steady_clock::now();
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(ConnectionString(product));
    conn->CommandTimeout(0);
    if (product == 1) conn->BeginTrans();
    auto count = conn->Execute("SELECT COUNT(*) AS TableRecordCount FROM " + TableName(rows));
    benchmark::DoNotOptimize(count->Fields(0L).Value());
    const std::string statement =
        product == 0 ? CDBInfoSQLite().FormatKeysetPage(TableName(rows), "1=1", std::nullopt, 4096)
                     : "SELECT * FROM " + TableName(rows);
    ado::Recordset rs;
    rs.Open(statement, conn, ado::FetchMode::Streaming, 4096);
    ReadRows(rs, 4096);
    rs.Close();
    if (product == 1) conn->RollbackTrans();
    return Seconds(start);
}

/// The peer of the whole table: a raw streaming read of every row.
double RawStream(int product, long rows) {
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(ConnectionString(product));
    conn->CommandTimeout(0);
    const auto start = std::chrono::steady_clock::now();
    if (product == 1) conn->BeginTrans();
    ado::Recordset rs;
    rs.Open("SELECT * FROM " + TableName(rows), conn, ado::FetchMode::Streaming, 4096);
    ReadRows(rs, rows);
    rs.Close();
    if (product == 1) conn->RollbackTrans();
    return Seconds(start);
}

void Viewer(benchmark::State& state) {
    const int product = static_cast<int>(state.range(0));
    const long rows = state.range(1);
    if (!Prepare(product, rows, state)) return;
    host::ScopedScriptedHost host;
    std::vector<double> firstRatios, wholeRatios, screens, wholes;
    double peakMb = 0, growthMb = 0;
    int run = 0;
    for (auto _ : state) {
        // Both the peer and the viewer start from a heap handed back to the
        // system (the viewer's for its peak memory), so both pay for the
        // memory they take.
        malloc_trim(0);
        const double firstBlock = FirstBlock(product, rows);

        auto viewer = std::make_unique<CFDBTableViewer>();
        viewer->TableConnectionString(ConnectionString(product));
        viewer->Editable(false);
        viewer->TableName(TableName(rows));
        viewer->Widget()->resize(900, 600);
        ResetPeak();
        const long before = StatusKb("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        host.msgBox->Answer(host::vbYes);
        if (!viewer->TableRefresh()) {
            state.SkipWithError("the viewer did not refresh");
            return;
        }
        viewer->Widget()->show();
        QApplication::processEvents();
        QTableView* grid = viewer->Widget()->findChild<QTableView*>("fgTableContents");
        QAbstractItemModel* model = grid->model();
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                benchmark::DoNotOptimize(model->index(r, c).data());
        const double screen = Seconds(start);
        grid->scrollToBottom();
        QApplication::processEvents();
        benchmark::DoNotOptimize(model->index(model->rowCount() - 1, 0).data());
        const double whole = Seconds(start);
        const long peak = StatusKb("VmHWM");
        if (model->rowCount() != rows) state.SkipWithError("the grid did not reach the last row");
        viewer.reset();

        const double raw = RawStream(product, rows);
        peakMb = std::max(peakMb, peak / 1024.0);
        growthMb = std::max(growthMb, (peak - before) / 1024.0);
        firstRatios.push_back(screen / firstBlock);
        wholeRatios.push_back(raw / whole);
        screens.push_back(screen);
        wholes.push_back(whole);
        std::printf(
            "%s %ld rows, run %d: first screen %.1f ms / first block %.1f ms = %.2f; "
            "whole table %.0f ms, raw stream %.0f ms: %.2f of its speed; peak %.1f MB "
            "(+%.1f MB)\n",
            product == 0 ? "SQLite" : "PostgreSQL", rows, ++run, screen * 1e3, firstBlock * 1e3,
            screen / firstBlock, whole * 1e3, raw * 1e3, raw / whole, peak / 1024.0,
            (peak - before) / 1024.0);
        std::fflush(stdout);
    }
    state.counters["screen/block"] = bench::Median(firstRatios);
    state.counters["whole/raw"] = bench::Median(wholeRatios);
    state.counters["screen_ms"] = bench::Median(screens) * 1e3;
    state.counters["whole_ms"] = bench::Median(wholes) * 1e3;
    state.counters["peakMB"] = peakMb;
    state.counters["growthMB"] = growthMb;
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"pg", "rows"});
    for (int product : {0, 1})
        for (long rows : {100000L, 1000000L}) b->Args({product, rows});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Viewer)->Apply(Sizes)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return tavo::bench::RunWindowBenchmarks(argc, argv);
}
