// The server feed loader end to end against the databases' own bulk tools.
//
// A deterministic generator writes a server detail file (200306 layout, one to
// five resources a record, three on average) and the same rows as a CSV file
// in the detail table's column order with the values the loader stores. Each
// run builds a fresh database from the shipped definition files (indexes
// included), then measures:
// - LoadGroupBegin, LoadFileFromCBS(Detail) with UseBulkLoad True and
//   LoadGroupEnd: parsing, the duplicate check, registration, inserts,
//   completion and commit;
// - the peers on the same table and indexes: `sqlite3` `.import` of the CSV in
//   one transaction with the journal and synchronous settings of the library's
//   own connection, and `psql` `\copy ... FROM ... (FORMAT csv)`;
// - the parse alone beside `wc -l` of the same file, the row-by-row path, a
//   summary file of as many lines, and the cost of psqlODBC's savepoint pair
//   around each statement;
// - the peak anonymous resident memory (RssAnon) of a 100,000-record load and
//   of the full load.
// The full load and its peer run round by round, alternately first, so that
// both meet the same load of a shared machine; each round prints its ratio
// (peer time / loader time). At the end it prints the medians, the ratios,
// each round's ratio and the memory growth against their targets.
//
//   source scripts/test-env && build/bench/bench_serverload
//
// TAVO_BENCH_LOAD_RECORDS sets the record count (1,000,000 by default; a
// smaller count gives a quick run). The files go to the temporary folder and
// are removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchMeasures.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "feeds/CTavoCBSLoad.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"
#include "usage/MUsageRows.h"
#include "vb/OleDate.h"

namespace {

using namespace tavo;
namespace fs = std::filesystem;
using bench::Median;
using bench::PeakRssAnon;
using bench::RssSampler;
using bench::Times;
using Clock = std::chrono::steady_clock;

long EnvCount(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && std::atol(text) > 0 ? std::atol(text) : fallback;
}

long Records() {
    return EnvCount("TAVO_BENCH_LOAD_RECORDS", 1000000);
}
/// The smaller load the memory of the full one is compared with.
long BaselineRecords() {
    return std::min<long>(100000, std::max<long>(1, Records() / 10));
}

/// A file of this run in the temporary folder, removed when the program ends.
fs::path TempFile(const std::string& what) {
    return bench::RemovedAtExit(fs::temp_directory_path() /
                                ("tavo-serverload-" + std::to_string(getpid()) + "-" + what));
}

/// The generated files of `records` records and the resource rows they hold.
struct DetailFiles {
    std::string detail, csv;
    long rows = 0;
};

void WriteDetailFile(const std::string& path, long records, long& rows) {
    CTavoCBSDetailFile file;
    if (!file.FileOpen(path, false)) std::abort();
    for (long i = 0; i < records; ++i) {
        ICBSDetailRecord& r = *file.FileRecord();
        r.Clear();
        r.SetRecordID("SYSTEMAB");
        r.SetDetailUID(static_cast<int32_t>(i / 3 + 1));
        r.SetDetailLineNumber(static_cast<int32_t>(i % 3 + 1));
        r.SetAggregate(1);
        r.SetSortID(static_cast<int32_t>(i % 10));
        r.SetSystemID("SYS" + std::to_string(i % 17));
        r.SetWorkID("JOB" + std::to_string(i % 1009));
        const vb::Date start = vb::MakeDate(2026, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0);
        r.SetStartDateTime(start);
        r.SetEndDateTime(vb::Date{start.serial + (i % 90) / 1440.0});
        r.SetAccountingStartDate(vb::MakeDate(2026, 1 + i % 12, 1));
        r.SetAccountingEndDate(vb::MakeDate(2026, 1 + i % 12, 28));
        r.SetShift(std::to_string(1 + i % 3));
        r.SetAccountCode("DEPT" + std::to_string(i % 211) + ".PROJ" + std::to_string(i % 97));
        r.SetAuditCode("AUD" + std::to_string(i % 5));
        // 1 to 5 resources, three on average.
        const int count = 1 + static_cast<int>((i * 7919) % 5);
        r.SetResourceCount(count);
        for (int k = 1; k <= count; ++k) {
            r.SetResourceRateCode(k, "RATE" + std::to_string(k));
            r.SetResourceValue(k, ((i % 1000) - 100) * 0.125 + k);
        }
        rows += count;
        if (!file.FileWriteNext()) std::abort();
    }
}

/// The rows the loader stores for `detail` (load id 1), as CSV in the table's
/// column order, read back through the detail reader.
void WriteCsvFile(const std::string& detail, const std::string& csv) {
    CTavoCBSDetailFile file;
    if (!file.FileOpen(detail)) std::abort();
    std::ofstream out(csv, std::ios::binary);
    auto date = [](vb::Date d) { return vb::ToIsoDateTime(d); };
    auto number = [](double d) {
        char buf[32];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
    };
    while (!file.FileEOF()) {
        if (!file.FileMoveNext()) continue;
        const ICBSDetailRecord* r = file.FileRecord();
        if (!r) std::abort();
        const std::string head =
            "1," + std::to_string(r->DetailUID()) + "," + std::to_string(r->DetailLineNumber()) +
            "," + MUsageRows::Stored(r->AccountCode()) + "," + std::to_string(r->Aggregate()) +
            "," + date(r->StartDateTime()) + "," + date(r->EndDateTime()) + "," +
            MUsageRows::Stored(r->Shift()) + "," + MUsageRows::Stored(r->AuditCode()) + "," +
            MUsageRows::Stored(r->RecordID()) + ",";
        const std::string tail = "," + date(MUsageRows::StoredDate(r->AccountingStartDate())) +
                                 "," + date(MUsageRows::StoredDate(r->AccountingEndDate())) + "\n";
        for (int32_t k = 1; k <= r->ResourceCount(); ++k)
            out << head << MUsageRows::Stored(r->ResourceRateCode(k)) << ","
                << number(r->ResourceValue(k)) << tail;
    }
}

const DetailFiles& Files(long records) {
    static std::map<long, DetailFiles> made;
    auto it = made.find(records);
    if (it != made.end()) return it->second;
    DetailFiles f;
    f.detail = TempFile(std::to_string(records) + ".txt").string();
    f.csv = TempFile(std::to_string(records) + ".csv").string();
    WriteDetailFile(f.detail, records, f.rows);
    WriteCsvFile(f.detail, f.csv);
    return made.emplace(records, f).first->second;
}

/// A summary file of `lines` 200306 SUMMARY lines.
const std::string& SummaryFile(long lines) {
    static const std::string name = [lines] {
        const std::string path = TempFile("summary.txt").string();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) std::abort();
        for (long i = 0; i < lines; ++i) {
            // Columns: record id 1-8, 12 digits at 9, account 21-148, table 149,
            // rate 158, shift 166, dates 167/175, flags 183, three 18-digit
            // numbers at 194/212/230, count 248, version 262, run date and time
            // 268/276, period 282, year 284, accounting dates 288/296.
            std::fprintf(
                out,
                "SUMMARY 004004000000%-128s%-9s%-8s%c%08ld%08ld%-11s%18ld%18ld%18ld%-14d"
                "200306%08d%06d%2d%04d%08d%08d\r\n",
                ("DEPT" + std::to_string(i % 211) + ".PROJ" + std::to_string(i % 97)).c_str(),
                "TBL1", ("RATE" + std::to_string(i % 9)).c_str(), static_cast<char>('1' + i % 3),
                20260301L + i % 28, 20260328L, "YNNNNNNNNNN", 12500000L, 100000L + (i % 5000) * 7,
                1234L + i % 77, 1, 20260402, 101500, 3, 2026, 20260301, 20260331);
        }
        std::fclose(out);
        return path;
    }();
    return name;
}

// ---- Measurements kept for the summary at the end -------------------------

const char* KindName(test::DbKind kind) {
    return kind == test::DbKind::SQLite ? "SQLite" : "PostgreSQL";
}

/// A fresh database with the tables a detail or summary load writes.
struct FreshDatabase {
    explicit FreshDatabase(test::DbKind kind) : db(kind) {
        if (!db.Available()) return;
        conn = db.Open();
        conn->CommandTimeout(0);
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db.ConnectionString());
        test::CreateTables(conn, settings,
                           {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_LoadTracking,
                            EAdminTable_Detail, EAdminTable_Summary, EAdminTable_SummaryToDetail});
    }
    test::TestDatabase db;
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CConfigSettings> settings;
};

/// One load of `file` as `type` into `fresh`; the seconds it took, or a
/// negative value with `error` set.
double Load(FreshDatabase& fresh, const std::string& file, EAdminCBSLoadTypes type, bool bulk,
            std::string& error) {
    CTavoCBSLoad loader;
    loader.SetAdoConnectionRef(fresh.conn);
    loader.SetConfigSettingsRef(fresh.settings.get());
    loader.SetProcessPriorityClass(EPriorityClass_Normal);
    loader.SetUseBulkLoad(bulk);
    const auto start = Clock::now();
    loader.LoadGroupBegin();
    loader.SetFileName(file);
    const bool loaded = loader.LoadFileFromCBS(type);
    loader.LoadGroupEnd();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!loaded) error = loader.LastErrorMessage();
    return loaded ? seconds : -1;
}

long Count(ado::Connection& conn, const std::string& table) {
    auto rs = conn.Execute("SELECT COUNT(*) FROM " + table);
    return static_cast<long>(vb::CDbl(rs->Fields(0L).Value()));
}

std::string RowsPerSecond(double rows, double seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f k rows/s", rows / seconds / 1000);
    return buf;
}

// ---- Benchmarks ---------------------------------------------------------------

/// A counter of `n` things per second of iteration time.
benchmark::Counter PerSecond(double n) {
    return benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

/// True (with the reason given to the benchmark) when the product is not here.
bool Unavailable(benchmark::State& state, const FreshDatabase& fresh) {
    if (fresh.db.Available()) return false;
    state.SkipWithError(fresh.db.SkipReason().c_str());
    return true;
}

/// Both products in range(0) (0 SQLite, 1 PostgreSQL), each run timed by the
/// benchmark itself.
void OnBothProducts(benchmark::internal::Benchmark* b) {
    b->ArgNames({"db"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

void BM_ParseDetailFile(benchmark::State& state) {
    const DetailFiles& f = Files(Records());
    for (auto _ : state) {
        CTavoCBSDetailFile file;
        if (!file.FileOpen(f.detail)) state.SkipWithError("cannot open the detail file");
        long records = 0;
        while (!file.FileEOF())
            if (file.FileMoveNext() && file.FileRecord()) ++records;
        benchmark::DoNotOptimize(records);
    }
    state.counters["records/s"] = PerSecond(static_cast<double>(Records()));
    state.counters["MB/s"] = PerSecond(static_cast<double>(fs::file_size(f.detail)) / 1e6);
}
BENCHMARK(BM_ParseDetailFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// `wc -l` of the same file: the floor of reading its lines.
void BM_WcLines(benchmark::State& state) {
    const DetailFiles& f = Files(Records());
    const std::string command = "wc -l '" + f.detail + "' >/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("wc -l failed");
    state.counters["MB/s"] = PerSecond(static_cast<double>(fs::file_size(f.detail)) / 1e6);
}
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The same rows as the file of `f` through the database's own tool into
/// `fresh`: `sqlite3` `.import` in one transaction, or `psql` `\copy`. The
/// seconds it took, or a negative value with `error` set.
double PeerImport(FreshDatabase& fresh, test::DbKind kind, const DetailFiles& f,
                  std::string& error) {
    std::string command;
    if (kind == test::DbKind::SQLite) {
        // The journal and synchronous settings of the library's own connection.
        auto pragma = [&](const char* name) {
            auto rs = fresh.conn->Execute(std::string("PRAGMA ") + name);
            return vb::NzStr(rs->Fields(0L).Value());
        };
        const std::string script = TempFile("import.sql").string();
        std::ofstream(script) << "PRAGMA journal_mode=" << pragma("journal_mode")
                              << ";\nPRAGMA synchronous=" << pragma("synchronous")
                              << ";\nBEGIN;\n.import --csv '" << f.csv << "' TAVODetail\nCOMMIT;\n";
        command = "sqlite3 '" + fresh.db.File().string() + "' <'" + script + "' >/dev/null";
    } else {
        const char* socket = std::getenv("TAVO_TEST_PG_SOCKET_DIR");
        command = std::string("psql -X -q -h '") + (socket ? socket : "") +
                  "' -U tavo -d tavo_test -c \"\\copy " + fresh.db.Schema() + ".TAVODetail FROM '" +
                  f.csv + "' (FORMAT csv)\" >/dev/null";
    }
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0 || Count(*fresh.conn, "TAVODetail") != f.rows) {
        error = "the peer did not load the rows: " + command;
        return -1;
    }
    return seconds;
}

/// A detail load of BaselineRecords() records into a fresh database of
/// range(0); range(1) is UseBulkLoad. Keeps each run's time and the peak
/// RssAnon of the bulk load.
void BM_LoadDetailFile(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    const long records = BaselineRecords();
    const bool bulk = state.range(1) != 0;
    const DetailFiles& f = Files(records);
    host::ScopedScriptedHost host;
    const std::string key =
        std::string(KindName(kind)) + (bulk ? " bulk " : " rows ") + std::to_string(records);
    for (auto _ : state) {
        FreshDatabase fresh(kind);
        if (Unavailable(state, fresh)) break;
        std::string error;
        RssSampler sampler;
        const double seconds = Load(fresh, f.detail, EAdminLoadCBS_Detail, bulk, error);
        const long peak = sampler.Stop();
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (Count(*fresh.conn, "TAVODetail") != f.rows) {
            state.SkipWithError("the table does not hold the file's rows");
            break;
        }
        state.SetIterationTime(seconds);
        Times()[key].push_back(seconds);
        PeakRssAnon()[key] = std::max(PeakRssAnon()[key], peak / 1024.0);
    }
    state.counters["records/s"] = PerSecond(static_cast<double>(records));
    state.counters["rows/s"] = PerSecond(static_cast<double>(f.rows));
}
// The smaller load first: the memory of the full load is compared with it.
BENCHMARK(BM_LoadDetailFile)
    ->ArgNames({"db", "bulk"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

/// The full detail load (UseBulkLoad True) and the peer's import of the same
/// rows, round by round into fresh databases of range(0): the loader first in
/// odd rounds, the peer first in even ones, so that both meet the same load of
/// a shared machine. Prints each round's ratio (peer time / loader time) as it
/// goes; the iteration time is the loader's.
void BM_LoadBesidePeer(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    const DetailFiles& f = Files(Records());
    host::ScopedScriptedHost host;
    const std::string key = std::string(KindName(kind)) + " bulk " + std::to_string(Records());
    int round = 0;
    for (auto _ : state) {
        ++round;
        double ours = -1, peer = -1;
        long peak = 0;
        bench::ProcessorTime cpu;
        std::string error;
        const auto loader = [&] {
            FreshDatabase fresh(kind);
            if (Unavailable(state, fresh)) return false;
            RssSampler sampler;
            const bench::ProcessorTime before = bench::ProcessorTime::Now();
            ours = Load(fresh, f.detail, EAdminLoadCBS_Detail, true, error);
            cpu = bench::ProcessorTime::Now() - before;
            peak = sampler.Stop();
            if (ours >= 0 && Count(*fresh.conn, "TAVODetail") != f.rows) {
                error = "the table does not hold the file's rows";
                ours = -1;
            }
            return ours >= 0;
        };
        const auto tool = [&] {
            FreshDatabase fresh(kind);
            if (Unavailable(state, fresh)) return false;
            peer = PeerImport(fresh, kind, f, error);
            return peer >= 0;
        };
        const bool done = round % 2 == 1 ? loader() && tool() : tool() && loader();
        if (!done) {
            if (!error.empty()) state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(ours);
        Times()[key].push_back(ours);
        Times()[std::string(KindName(kind)) + " peer"].push_back(peer);
        PeakRssAnon()[key] = std::max(PeakRssAnon()[key], peak / 1024.0);
        Times()[key + " user"].push_back(cpu.user);
        Times()[key + " system"].push_back(cpu.system);
        std::printf(
            "%s round %d (%s first): loader %.2f s (processor: user %.2f s, system "
            "%.2f s), peer %.2f s, ratio %.2f\n",
            KindName(kind), round, round % 2 == 1 ? "loader" : "peer", ours, cpu.user, cpu.system,
            peer, peer / ours);
        std::fflush(stdout);
    }
    state.counters["rows/s"] = PerSecond(static_cast<double>(f.rows));
}
BENCHMARK(BM_LoadBesidePeer)->Apply(OnBothProducts)->Iterations(3);

/// The row-by-row path (UseBulkLoad False) at the full count, one run.
void BM_LoadDetailFileRowByRow(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    const DetailFiles& f = Files(Records());
    host::ScopedScriptedHost host;
    for (auto _ : state) {
        FreshDatabase fresh(kind);
        if (Unavailable(state, fresh)) break;
        std::string error;
        const double seconds = Load(fresh, f.detail, EAdminLoadCBS_Detail, false, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["rows/s"] = PerSecond(static_cast<double>(f.rows));
}
BENCHMARK(BM_LoadDetailFileRowByRow)->Apply(OnBothProducts)->Iterations(1);

/// A summary file of as many lines as the detail file has records.
void BM_LoadSummaryFile(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    const std::string& file = SummaryFile(Records());
    host::ScopedScriptedHost host;
    for (auto _ : state) {
        FreshDatabase fresh(kind);
        if (Unavailable(state, fresh)) break;
        std::string error;
        const double seconds = Load(fresh, file, EAdminLoadCBS_Summary, true, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["lines/s"] = PerSecond(static_cast<double>(Records()));
}
BENCHMARK(BM_LoadSummaryFile)->Apply(OnBothProducts)->Iterations(1);

/// What psqlODBC's statement-level rollback adds to each statement inside a
/// transaction: a SAVEPOINT before and a RELEASE after. 1,000 pairs.
void BM_PostgreSQLSavepointPair(benchmark::State& state) {
    test::TestDatabase db(test::DbKind::PostgreSQL);
    if (!db.Available()) {
        state.SkipWithError(db.SkipReason().c_str());
        return;
    }
    auto conn = db.Open();
    conn->BeginTrans();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            conn->Execute("SAVEPOINT bench_pair", nullptr, ado::adExecuteNoRecords);
            conn->Execute("RELEASE SAVEPOINT bench_pair", nullptr, ado::adExecuteNoRecords);
        }
    }
    conn->RollbackTrans();
    state.counters["pairs/s"] = PerSecond(1000);
}
BENCHMARK(BM_PostgreSQLSavepointPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PrintSummary() {
    std::printf("\nServer detail load, %ld records, %ld rows (median of the runs above)\n",
                Records(), Files(Records()).rows);
    const double rows = static_cast<double>(Files(Records()).rows);
    struct Target {
        const char* kind;
        const char* peer;
        double required;
    };
    for (const Target t :
         {Target{"SQLite", "sqlite3 .import", 0.70}, Target{"PostgreSQL", "psql \\copy", 0.85}}) {
        const std::vector<double>& loads =
            Times()[std::string(t.kind) + " bulk " + std::to_string(Records())];
        const std::vector<double>& peers = Times()[std::string(t.kind) + " peer"];
        const double ours = Median(loads);
        const double peer = Median(peers);
        if (ours <= 0 || peer <= 0) {
            std::printf("  %-10s not measured\n", t.kind);
            continue;
        }
        std::printf(
            "  %-10s loader %.2f s (%s), %s %.2f s (%s): ratio %.2f (required >= %.2f) %s\n",
            t.kind, ours, RowsPerSecond(rows, ours).c_str(), t.peer, peer,
            RowsPerSecond(rows, peer).c_str(), peer / ours, t.required,
            peer / ours >= t.required ? "met" : "NOT MET");
        // Round n of the loader beside round n of the peer.
        std::string each;
        for (std::size_t i = 0; i < std::min(loads.size(), peers.size()); ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%.2f", i ? ", " : "", peers[i] / loads[i]);
            each += buf;
        }
        std::printf("  %-10s each round's ratio (alternated): %s\n", t.kind, each.c_str());
        const std::string key = std::string(t.kind) + " bulk " + std::to_string(Records());
        std::printf("  %-10s loader's processor time: user %.2f s, system %.2f s\n", t.kind,
                    Median(Times()[key + " user"]), Median(Times()[key + " system"]));
    }
    for (const char* kind : {"SQLite", "PostgreSQL"}) {
        const double small =
            PeakRssAnon()[std::string(kind) + " bulk " + std::to_string(BaselineRecords())];
        const double full = PeakRssAnon()[std::string(kind) + " bulk " + std::to_string(Records())];
        if (small <= 0 || full <= 0) continue;
        std::printf(
            "  %-10s peak RssAnon %.1f MB at %ld records, %.1f MB at %ld: +%.1f MB "
            "(required < 16 MB) %s\n",
            kind, small, BaselineRecords(), full, Records(), full - small,
            full - small < 16 ? "met" : "NOT MET");
    }
}

}  // namespace

int main(int argc, char** argv) {
    tavo::test::IsolateEnvironment();
    benchmark::Initialize(&argc, argv);
    // The files first, so no run pays for them.
    Files(BaselineRecords());
    Files(Records());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
