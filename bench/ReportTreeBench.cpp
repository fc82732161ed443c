// The report group tree window's refresh over 1,000 groups (five levels, one
// start group at the top, each group holding the next level's groups) with 10
// reports each, offscreen, on SQLite and (when TAVO_TEST_PG_DSN names a data
// source) on PostgreSQL. Anchor in the same run: the same statements (the
// start list, then per group its member groups and its reports) through
// CTableReport with their rows read and dropped. Target: the refresh takes at
// most 1.5 times the anchor. Five rounds of both follow the benchmarks, each
// round's ratio printed.   build/bench/bench_report_tree
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "WindowBench.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "platform/CConfigSettings.h"
#include "reports/CTableReport.h"
#include "reports/forms/CFReportGroupMaint.h"
#include "vb/Variant.h"

namespace {

using namespace tavo;

constexpr int kGroups = 1000;
constexpr int kReportsPerGroup = 10;

std::filesystem::path File() {
    static const std::filesystem::path file =
        bench::RemovedAtExit(std::filesystem::temp_directory_path() /
                             ("tavo-bench-reporttree-" + std::to_string(getpid()) + ".sqlite"));
    return file;
}

struct Store {
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CConfigSettings> settings;
};

/// The tree: group 1 is start group 1; groups 2..1000 hang below it in four
/// more levels (5, 25, 125 and 844 groups); every group holds 10 reports.
Store MakeStore(const std::string& connectionString) {
    Store store;
    store.conn = std::make_shared<ado::Connection>();
    store.conn->Open(connectionString);
    for (const char* table :
         {"TAVOReport", "TAVOReportGroup", "TAVOReportToReportGroup", "TAVOReportStart"}) {
        try {
            store.conn->Execute(std::string("DROP TABLE ") + table);
        } catch (const std::exception&) {
        }
    }
    store.conn->Execute(
        "CREATE TABLE TAVOReport (ReportID INTEGER PRIMARY KEY, ReportName VARCHAR(128), "
        "ReportFile VARCHAR(255), ReportDescription VARCHAR(255), ReportTemplateFile "
        "VARCHAR(255))");
    store.conn->Execute(
        "CREATE TABLE TAVOReportGroup (ReportGroupID INTEGER PRIMARY KEY, ReportGroupName "
        "VARCHAR(128), ReportGroupDesc VARCHAR(255))");
    store.conn->Execute(
        "CREATE TABLE TAVOReportToReportGroup (ReportGroupID INTEGER, MemberID INTEGER, "
        "MemberType CHAR(1), Sequence INTEGER)");
    store.conn->Execute(
        "CREATE TABLE TAVOReportStart (ReportStartID INTEGER PRIMARY KEY, ReportStartGroup "
        "INTEGER)");
    store.conn->Execute(
        "CREATE INDEX TAVOReportToReportGroup_G ON TAVOReportToReportGroup "
        "(ReportGroupID, MemberType)");
    ado::Transaction tx(*store.conn);
    int report = 0;
    for (int g = 1; g <= kGroups; ++g) {
        const std::string id = std::to_string(g);
        store.conn->Execute("INSERT INTO TAVOReportGroup VALUES (" + id + ", 'Group " + id +
                            "', 'About group " + id + "')");
        // Parents by level: 1 | 2..6 | 7..31 | 32..156 | 157..1000.
        if (g > 1) {
            const int parent = g <= 6     ? 1
                               : g <= 31  ? 2 + (g - 7) / 5
                               : g <= 156 ? 7 + (g - 32) / 5
                                          : 32 + (g - 157) % 125;
            store.conn->Execute("INSERT INTO TAVOReportToReportGroup VALUES (" +
                                std::to_string(parent) + ", " + id + ", 'G', " + id + ")");
        }
        for (int r = 1; r <= kReportsPerGroup; ++r) {
            const std::string rid = std::to_string(++report);
            store.conn->Execute("INSERT INTO TAVOReport VALUES (" + rid + ", 'Report " + rid +
                                "', 'r" + rid + ".rdl', 'About report " + rid + "', '')");
            store.conn->Execute("INSERT INTO TAVOReportToReportGroup VALUES (" + id + ", " + rid +
                                ", 'R', " + std::to_string(r) + ")");
        }
    }
    store.conn->Execute("INSERT INTO TAVOReportStart VALUES (1, 1)");
    tx.commit();
    store.settings = std::make_shared<CConfigSettings>();
    store.settings->SetConnectionString(connectionString);
    return store;
}

Store& SQLiteStore() {
    static Store store =
        MakeStore("Driver=SQLite3;Database=" + (std::filesystem::remove(File()), File()).string());
    return store;
}

Store* PostgresStore() {
    static std::unique_ptr<Store> store;
    const char* dsn = std::getenv("TAVO_TEST_PG_DSN");
    if (dsn == nullptr) return nullptr;
    if (!store) store = std::make_unique<Store>(MakeStore(std::string("DSN=") + dsn));
    return store.get();
}

Store* StoreOf(const benchmark::State& state) {
    return state.range(0) == 0 ? &SQLiteStore() : PostgresStore();
}

/// Reads the member groups and reports of a group, then of its members.
long Walk(CTableReport& store, int32_t group) {
    vb::Variant groups, reports;
    long groupCount = 0, reportCount = 0;
    store.GetReportGroupList(group, groups, groupCount);
    long nodes = 1;
    for (long r = 1; r <= groupCount; ++r) {
        const int32_t child = vb::CLng(groups.Array().At(1, r));
        store.GetReportListForGroup(child, reports, reportCount);
        nodes += reportCount + Walk(store, child);
    }
    return nodes;
}

/// The refresh's statements with their rows read and dropped; the nodes met.
long ReadStatements(CTableReport& store) {
    vb::Variant starts;
    long count = 0;
    store.GetReportStartList(starts, count);
    long nodes = 0;
    for (long r = 1; r <= count; ++r) nodes += Walk(store, vb::CLng(starts.Array().At(2, r)));
    return nodes;
}

/// The anchor: the refresh's statements with their rows read and dropped.
void BM_Statements(benchmark::State& state) {
    Store* s = StoreOf(state);
    if (s == nullptr) {
        state.SkipWithError("TAVO_TEST_PG_DSN is not set");
        return;
    }
    CTableReport store;
    store.SetAdoConnectionRef(s->conn);
    store.SetConfigSettingsRef(s->settings.get());
    long nodes = 0;
    for (auto _ : state) {
        nodes = ReadStatements(store);
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

/// Five rounds of the anchor beside the shown window's refresh, each round's
/// ratio printed, on each database there is.
void PrintRatios() {
    for (int product : {0, 1}) {
        Store* s = product == 0 ? &SQLiteStore() : PostgresStore();
        if (s == nullptr) continue;
        CTableReport store;
        store.SetAdoConnectionRef(s->conn);
        store.SetConfigSettingsRef(s->settings.get());
        CFReportGroupMaint wrapper;
        wrapper.AdoConnectionRef(s->conn);
        wrapper.ConfigSettingsRef(s->settings);
        bench::PrintTreeRounds(std::string(product == 0 ? "SQLite" : "PostgreSQL") + " refresh",
                               *dynamic_cast<FReportGroupMaint*>(wrapper.Widget()),
                               [&] { benchmark::DoNotOptimize(ReadStatements(store)); });
    }
}

/// The window's refresh (F5) of the shown tree.
void BM_WindowRefresh(benchmark::State& state) {
    Store* s = StoreOf(state);
    if (s == nullptr) {
        state.SkipWithError("TAVO_TEST_PG_DSN is not set");
        return;
    }
    CFReportGroupMaint wrapper;
    wrapper.AdoConnectionRef(s->conn);
    wrapper.ConfigSettingsRef(s->settings);
    bench::TimeTreeRefresh(state, *dynamic_cast<FReportGroupMaint*>(wrapper.Widget()));
}

BENCHMARK(BM_Statements)->Apply(bench::OnBothDatabases);
BENCHMARK(BM_WindowRefresh)->Apply(bench::OnBothDatabases);

}  // namespace

int main(int argc, char** argv) {
    const int result = tavo::bench::RunWindowBenchmarks(argc, argv, {}, PrintRatios);
    std::filesystem::remove(File());
    return result;
}
