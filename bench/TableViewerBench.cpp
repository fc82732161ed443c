// The table viewer over a table shaped like the detail table (12 columns of
// numbers, texts and dates), 100,000 and 1,000,000 rows, on SQLite and
// PostgreSQL, offscreen, the large-table question answered Yes:
//   FirstScreen  - from TableRefresh (the viewer made before, untimed) to the
//                  first screen of rows in the model;
//   FirstAnchor  - the same count statement plus a raw streaming read of the
//                  first 4,096 rows on a fresh connection (target: FirstScreen
//                  within 1.5 times this);
//   WholeTable   - the grid moved to its last row after the refresh (untimed);
//                  counter peakMB: the growth of the peak resident memory
//                  during the move (target: under 64 MB, and the same for both
//                  sizes);
//   WholeAnchor  - a raw streaming read of all rows (target: WholeTable at
//                  least half its rows per second).
// On PostgreSQL the anchors read inside a transaction, as the viewer does (a
// streaming read outside one has the server keep the whole result first).
// Run with scripts/test-env sourced for the PostgreSQL rows:
//   source scripts/test-env && build/bench/bench_tableviewer
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

#include "WindowBench.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "tools/forms/CFDBTableViewer.h"

namespace {

using namespace tavo;

/// The connection string of product 0 (SQLite, a file in /tmp) or 1 (PostgreSQL); "" when
/// unavailable.
std::string ConnectionString(int product) {
    if (product == 0) {
        static const std::string file = [] {
            auto path = std::filesystem::temp_directory_path() /
                        ("tavo-bench-viewer-" + std::to_string(getpid()) + ".sqlite");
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

/// Starts a new peak of the resident memory.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// A viewer made as its callers make it, not yet refreshed.
std::unique_ptr<CFDBTableViewer> NewViewer(int product, long rows) {
    auto viewer = std::make_unique<CFDBTableViewer>();
    viewer->TableConnectionString(ConnectionString(product));
    viewer->Editable(false);
    viewer->TableName(TableName(rows));
    viewer->Widget()->resize(900, 600);
    return viewer;
}

/// Refreshes the viewer (Yes to the question) and shows its window; false
/// when the refresh failed.
bool RefreshAndShow(CFDBTableViewer& viewer, host::ScopedScriptedHost& host) {
    host.msgBox->Answer(host::vbYes);
    if (!viewer.TableRefresh()) return false;
    viewer.Widget()->show();
    return true;
}

/// A viewer refreshed on the table, its window shown.
std::unique_ptr<CFDBTableViewer> Viewer(int product, long rows, host::ScopedScriptedHost& host) {
    auto viewer = NewViewer(product, rows);
    return RefreshAndShow(*viewer, host) ? std::move(viewer) : nullptr;
}

QTableView* Grid(CFDBTableViewer& viewer) {
    return viewer.Widget()->findChild<QTableView*>("fgTableContents");
}

void FirstScreen(benchmark::State& state) {
    const int product = static_cast<int>(state.range(0));
    const long rows = state.range(1);
    if (!Prepare(product, rows, state)) return;
    host::ScopedScriptedHost host;
    for (auto _ : state) {
        state.PauseTiming();
        auto viewer = NewViewer(product, rows);
        state.ResumeTiming();
        if (!RefreshAndShow(*viewer, host)) {
            state.SkipWithError("the viewer did not refresh");
            return;
        }
        QApplication::processEvents();
        QAbstractItemModel* model = Grid(*viewer)->model();
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                benchmark::DoNotOptimize(model->index(r, c).data());
        state.PauseTiming();
        viewer.reset();
        state.ResumeTiming();
    }
}

void FirstAnchor(benchmark::State& state) {
    const int product = static_cast<int>(state.range(0));
    const long rows = state.range(1);
    if (!Prepare(product, rows, state)) return;
    for (auto _ : state) {
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(ConnectionString(product));
        conn->CommandTimeout(0);
        // Like the viewer on PostgreSQL: a read-only transaction of its own.
        if (product == 1) conn->BeginTrans();
        auto count = conn->Execute("SELECT COUNT(*) AS TableRecordCount FROM " + TableName(rows));
        benchmark::DoNotOptimize(count->Fields(0L).Value());
        ado::Recordset rs;
        rs.Open("SELECT * FROM " + TableName(rows), conn, ado::FetchMode::Streaming, 4096);
        ado::Fields& f = rs.Fields();
        for (int r = 0; r < 4096 && !rs.Eof(); ++r, rs.MoveNext())
            for (long c = 0; c < f.Count(); ++c) benchmark::DoNotOptimize(f[c].Value());
        rs.Close();
        if (product == 1) conn->RollbackTrans();
    }
}

void WholeTable(benchmark::State& state) {
    const int product = static_cast<int>(state.range(0));
    const long rows = state.range(1);
    if (!Prepare(product, rows, state)) return;
    host::ScopedScriptedHost host;
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto viewer = Viewer(product, rows, host);
        if (!viewer) {
            state.SkipWithError("the viewer did not refresh");
            return;
        }
        QApplication::processEvents();
        const long before = StatusKb("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        QTableView* grid = Grid(*viewer);
        grid->scrollToBottom();
        QApplication::processEvents();
        QAbstractItemModel* model = grid->model();
        benchmark::DoNotOptimize(model->index(model->rowCount() - 1, 0).data());
        state.PauseTiming();
        peakMb = std::max(peakMb, (StatusKb("VmHWM") - before) / 1024.0);
        if (model->rowCount() != rows) state.SkipWithError("the grid did not reach the last row");
        viewer.reset();
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(
        static_cast<double>(rows) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["peakMB"] = peakMb;
}

void WholeAnchor(benchmark::State& state) {
    const int product = static_cast<int>(state.range(0));
    const long rows = state.range(1);
    if (!Prepare(product, rows, state)) return;
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(ConnectionString(product));
    conn->CommandTimeout(0);
    for (auto _ : state) {
        if (product == 1) conn->BeginTrans();
        ado::Recordset rs;
        rs.Open("SELECT * FROM " + TableName(rows), conn, ado::FetchMode::Streaming, 4096);
        ado::Fields& f = rs.Fields();
        for (; !rs.Eof(); rs.MoveNext())
            for (long c = 0; c < f.Count(); ++c) benchmark::DoNotOptimize(f[c].Value());
        rs.Close();
        if (product == 1) conn->RollbackTrans();
    }
    state.counters["rows/s"] = benchmark::Counter(
        static_cast<double>(rows) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"pg", "rows"});
    for (int product : {0, 1})
        for (long rows : {100000L, 1000000L}) b->Args({product, rows});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(FirstScreen)->Apply(Sizes)->Iterations(5);
BENCHMARK(FirstAnchor)->Apply(Sizes)->Iterations(5);
BENCHMARK(WholeTable)->Apply(Sizes)->Iterations(2);
BENCHMARK(WholeAnchor)->Apply(Sizes)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    return tavo::bench::RunWindowBenchmarks(argc, argv);
}
