// The load tracking window on a registry of 100,000 loads in a SQLite file, on
// the offscreen platform: the list of the registry alone (the query and its
// 13 text columns), and the window's whole rebuild (the registry read, the rows
// with their load-group separators, the keyed list filled and its columns
// fitted), in the default order (Apply Filters) and after a click on "Start
// Date". The run ends with five rounds of the peer (the same query read with
// raw ODBC calls, every column as text) and both rebuilds back to back, each
// round's times and ratios printed. Target: each rebuild of 100,000 loads,
// end to end, under one second.   build/bench/bench_loadtracking
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QHeaderView>

#include "BenchMeasures.h"
#include "WindowBench.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "usage/CTableLoadTracking.h"
#include "usage/MLoadListQuery.h"
#include "usage/forms/CFLoadTrackingMaint.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace {

using namespace tavo;

constexpr long kLoads = 100000;

std::filesystem::path File() {
    static const std::filesystem::path file =
        bench::RemovedAtExit(std::filesystem::temp_directory_path() /
                             ("tavo-bench-loadtracking-" + std::to_string(getpid()) + ".sqlite"));
    return file;
}

/// The registry of `loads` live completed loads of the four listed types,
/// three loads to a group.
std::shared_ptr<ado::Connection> Registry(long loads) {
    static std::shared_ptr<ado::Connection> conn;
    if (conn) return conn;
    std::filesystem::remove(File());
    conn = std::make_shared<ado::Connection>();
    conn->Open("Driver=SQLite3;Database=" + File().string());
    conn->Execute(
        "CREATE TABLE TAVOLoadTracking (LoadTrackingUID INTEGER PRIMARY KEY, LoadGroupUID "
        "INTEGER, FileType VARCHAR(32), FileName VARCHAR(255), DateLoaded TIMESTAMP, DateDeleted "
        "TIMESTAMP, StartDate TIMESTAMP, EndDate TIMESTAMP, SourceSystem VARCHAR(32), SourceFeed "
        "VARCHAR(32), TotalRecsLoaded INTEGER, DateArchived TIMESTAMP, ArchiveLocation "
        "VARCHAR(255))");
    static const char* types[] = {"Summary", "Detail", "Ident", "ResUtil"};
    ado::Transaction tx(*conn);
    for (long id = 1; id <= loads; ++id) {
        const std::string day = vb::ToIsoDate(vb::MakeDate(2020, 1, 1 + static_cast<int>(id % 2000)));
        conn->Execute(
            "INSERT INTO TAVOLoadTracking VALUES (" + std::to_string(id) + "," +
            std::to_string(id / 3) + ",'" + types[id % 4] + "','/srv/feeds/Feed" +
            std::to_string(id % 40) + "/load" + std::to_string(id) + ".txt','" + day +
            " 04:05:06',NULL,'" + day + " 00:00:00','" + day + " 00:00:00','SYS','FEED'," +
            std::to_string(id % 5000) + ",NULL,NULL)");
    }
    tx.commit();
    return conn;
}

/// The registry's list of every live load, in the default order.
void BM_RegistryList(benchmark::State& state) {
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(Registry(kLoads));
    for (auto _ : state) {
        vb::Variant list;
        long count = 0;
        if (!registry.GetFilteredLoadList("", "", "", true, true, true, true, vb::Date::NoDate(),
                                          vb::Date::NoDate(), vb::Date::NoDate(), vb::Date::NoDate(),
                                          false, "", list, count))
            state.SkipWithError(registry.LastErrorMessage().c_str());
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kLoads);
}

/// Shows the window on the registry at 900 x 600 and returns its list.
CKeyedList* Show(CFLoadTrackingMaint& wrapper) {
    wrapper.AdoConnectionRef(Registry(kLoads));
    wrapper.RefreshFilter();
    wrapper.Widget()->resize(900, 600);
    wrapper.Widget()->show();
    return wrapper.Widget()->findChild<CKeyedList*>("lvwLoadTracking");
}

/// Apply Filters of the shown window: every live load listed.
void BM_WindowRebuild(benchmark::State& state) {
    CFLoadTrackingMaint wrapper;
    CKeyedList* list = Show(wrapper);
    for (auto _ : state) {
        wrapper.LoadInitialList();
        QApplication::processEvents();
    }
    if (list->Count() < kLoads) state.SkipWithError("loads missing");
    state.SetItemsProcessed(state.iterations() * kLoads);
}

/// A click on "Start Date": the list rebuilt in the registry's order by start date.
void BM_WindowColumnClick(benchmark::State& state) {
    CFLoadTrackingMaint wrapper;
    CKeyedList* list = Show(wrapper);
    wrapper.LoadInitialList();
    for (auto _ : state) {
        emit list->header()->sectionClicked(3);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kLoads);
}

/// Wall and process CPU seconds of `work`.
template <class Work>
std::pair<double, double> Seconds(Work&& work) {
    timespec wall0{}, cpu0{}, wall1{}, cpu1{};
    clock_gettime(CLOCK_MONOTONIC, &wall0);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    work();
    clock_gettime(CLOCK_MONOTONIC, &wall1);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    const auto diff = [](const timespec& a, const timespec& b) {
        return static_cast<double>(b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
    };
    return {diff(wall0, wall1), diff(cpu0, cpu1)};
}

/// The peer: the window's registry query in its default order read with raw
/// ODBC calls, every column fetched as text. The rows read.
long RawRegistryRead() {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const std::string cs = "Driver=SQLite3;Database=" + File().string();
    SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr,
                     SQL_DRIVER_NOPROMPT);
    const std::string sql =
        "SELECT * FROM TAVOLoadTracking WHERE FileType IN ('Summary','Detail','Ident','ResUtil') "
        "AND DateDeleted IS NULL ORDER BY " +
        BuildLoadOrderBy("", false);
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    long rows = 0;
    char text[512];
    SQLLEN indicator;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            SQLGetData(stmt, c, SQL_C_CHAR, text, sizeof text, &indicator);
            benchmark::DoNotOptimize(text);
        }
        ++rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return rows;
}

/// Five rounds of the peer, Apply Filters and a click on "Start Date", back
/// to back, with each round's wall times (process CPU times beside them) and
/// ratios (ours / peer), then the medians against the target.
void PrintRounds() {
    CFLoadTrackingMaint wrapper;
    CKeyedList* list = Show(wrapper);
    wrapper.LoadInitialList();
    std::printf("\nThe list of %ld loads end to end beside the raw read of its query "
                "(wall ms, CPU ms in brackets; ratio = ours / raw):\n",
                kLoads);
    std::vector<double> filters, clicks;
    for (int round = 1; round <= 5; ++round) {
        long rows = 0;
        const auto raw = Seconds([&] { rows = RawRegistryRead(); });
        const auto apply = Seconds([&] {
            wrapper.LoadInitialList();
            QApplication::processEvents();
        });
        const auto click = Seconds([&] {
            emit list->header()->sectionClicked(3);
            QApplication::processEvents();
        });
        if (rows != kLoads || list->Count() < kLoads) std::printf("  loads missing\n");
        filters.push_back(apply.first);
        clicks.push_back(click.first);
        std::printf("  round %d: raw %.0f (%.0f); Apply Filters %.0f (%.0f), ratio %.2f; "
                    "column click %.0f (%.0f), ratio %.2f\n",
                    round, raw.first * 1e3, raw.second * 1e3, apply.first * 1e3,
                    apply.second * 1e3, apply.first / raw.first, click.first * 1e3,
                    click.second * 1e3, click.first / raw.first);
    }
    std::sort(filters.begin(), filters.end());
    std::sort(clicks.begin(), clicks.end());
    const auto verdict = [](double seconds) { return seconds < 1.0 ? "met" : "MISSED"; };
    std::printf("  median: Apply Filters %.0f ms, column click %.0f ms (target < 1000 ms: %s, %s)\n",
                filters[2] * 1e3, clicks[2] * 1e3, verdict(filters[2]), verdict(clicks[2]));
}

BENCHMARK(BM_RegistryList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowColumnClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
    // Remembered window values go to a hive of the run, not the user's.
    const auto hive = std::filesystem::temp_directory_path() /
                      ("tavo-bench-loadtracking-" + std::to_string(getpid()));
    std::filesystem::create_directories(hive);
    setenv("XDG_CONFIG_HOME", hive.c_str(), 1);
    setenv("TAVO_MACHINE_DIR", hive.c_str(), 1);
    const int result = tavo::bench::RunWindowBenchmarks(argc, argv, {}, PrintRounds);
    std::filesystem::remove(File());
    std::filesystem::remove_all(hive);
    return result;
}
