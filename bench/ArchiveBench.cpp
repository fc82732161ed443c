// The load archive's archive run (unload, compression, verification,
// marking) and restore run (extraction, load, checks, registry) of one detail
// load, on SQLite and (with scripts/test-env sourced) PostgreSQL, beside the
// databases' own tools on the same rows:
//   source scripts/test-env && build/bench/bench_archive
// - archive: `sqlite3` `.mode csv` / `.once` of the load's SELECT, or `psql`
//   `\copy (SELECT ...) TO ... (FORMAT csv)`, each followed by `zip` at the same level;
// - restore: `unzip -p` of that member into `sqlite3` `.import` (one
//   transaction) or `psql` `\copy ... FROM STDIN (FORMAT csv)`;
// - the growth of the peak anonymous resident memory (RssAnon) during the runs, at
//   TAVO_BENCH_ARCHIVE_ROWS rows (1,000,000 by default) and at a tenth of that
//   (100,000 at most);
// - each phase's share of the runs' time (from their progress messages);
// - the archive at compression levels 1 and 6 beside the default 9;
// - the bytes the process writes (write calls, /proc/self/io wchar) in one
//   archive run of twenty loads holding the same rows, against the archive's size;
// - the purge run of the archived load, which compares the archive's rows with
//   the database's first, beside the purge without that check (rows per second).
// The database is made from the shipped definition files (indexes included);
// the default compression settings (DEFLATE, level 9). At the full row count
// our runs and the peers' run round by round, alternately first, so that both
// meet the same load of a shared machine, and each round prints its ratios.
// The run ends with the medians (three rounds each), the ratios peer time /
// our time, each round's ratio and the memory growth.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

#include "ArchiveFixture.h"
#include "BenchMeasures.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "archive/CLoadArchiveFileEntry.h"
#include "archive/CLoadArchiveMgrDB.h"
#include "archive/CLoadArchiveRestorePurge.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/CDBBulkLoadADO.h"
#include "platform/EAdminTables.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace {

using namespace tavo;
namespace fs = std::filesystem;
using bench::Median;
using bench::PeakRssAnon;
using bench::RssSampler;
using bench::Times;
using Clock = std::chrono::steady_clock;

long Rows() {
    const char* text = std::getenv("TAVO_BENCH_ARCHIVE_ROWS");
    return text != nullptr && std::atol(text) > 0 ? std::atol(text) : 1000000;
}
long BaselineRows() {
    return std::min<long>(100000, std::max<long>(1, Rows() / 10));
}

/// Archive sizes by name, in bytes.
std::map<std::string, double>& Sizes() {
    static std::map<std::string, double> sizes;
    return sizes;
}

const char* KindName(test::DbKind kind) {
    return kind == test::DbKind::SQLite ? "SQLite" : "PostgreSQL";
}

/// Bytes written by this process's write calls so far (/proc/self/io wchar).
double WrittenBytes() {
    std::ifstream io("/proc/self/io");
    std::string line;
    while (std::getline(io, line))
        if (line.rfind("wchar:", 0) == 0) return std::atof(line.c_str() + 6);
    return 0;
}

/// Bytes written in a run and the archive's size, by name.
std::map<std::string, std::pair<double, double>>& Written() {
    static std::map<std::string, std::pair<double, double>> written;
    return written;
}

/// Seconds spent in each phase of the runs, by run name and phase.
std::map<std::string, std::map<std::string, double>>& Phases() {
    static std::map<std::string, std::map<std::string, double>> phases;
    return phases;
}

/// Times the phases of one run from its progress messages. The archive run
/// compresses a load on another thread while it is unloaded: "unload" holds
/// that overlap, "compression" what is left of it after the last row and the
/// archive's one write.
class PhaseClock : public ILoadArchiveRunEvents {
  public:
    void EventArchiveProgress(int32_t, const std::string& msg, const CLoadArchiveEntry*, int32_t,
                              int32_t, int64_t, bool&) override {
        Mark(msg);
    }
    void EventRestoreProgress(int32_t, const std::string& msg, const CLoadArchiveEntry*, int32_t,
                              int32_t, bool&) override {
        Mark(msg);
    }
    /// Ends the last phase; the seconds of each.
    std::map<std::string, double> Stop() {
        Switch(current_);
        return spent_;
    }

  private:
    void Mark(const std::string& msg) {
        static const std::map<std::string, std::string> phases = {
            {"Unloading from database...", "unload"},
            {"Compressing unloaded file...", "compression"},
            {"Verifying data files for loads...", "verification"},
            {"Updating archive file table...", "marking"},
            {"Decompressing bulk load file ...", "extraction"},
            {"Restoring loads to database...", "other"}};
        const auto it = phases.find(msg);
        if (it != phases.end()) {
            Switch(it->second);
        } else if (msg == "*" && current_ == "extraction") {
            Switch("load");  // the first rows of the restore's load are in
        }
    }
    void Switch(const std::string& phase) {
        const auto now = Clock::now();
        spent_[current_] += std::chrono::duration<double>(now - since_).count();
        current_ = phase;
        since_ = now;
    }
    std::map<std::string, double> spent_;
    std::string current_ = "other";
    Clock::time_point since_ = Clock::now();
};

using Fixture = bench::ArchiveFixture;

bool Unavailable(benchmark::State& state, const Fixture& f) {
    if (f.db.Available()) return false;
    state.SkipWithError(f.db.SkipReason().c_str());
    return true;
}

/// The smaller row count on both products (the full one runs beside the
/// peers, in BM_BesidePeers).
void Products(benchmark::internal::Benchmark* b) {
    b->ArgNames({"db", "rows"})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    for (int db : {0, 1}) b->Args({db, BaselineRows()});
}

std::string Key(test::DbKind kind, const char* what, long rows) {
    return std::string(KindName(kind)) + " " + what + " " + std::to_string(rows);
}

/// One run of a new run object lent the fixture's connection: its time and
/// the growth of the peak RssAnon over the run's start kept under `key`. False, with the benchmark stopped with the
/// run's text, when it failed.
template <class Work>
bool Measure(benchmark::State& state, const std::string& key, Fixture& f, Work&& work) {
    CLoadArchiveRestorePurge run;
    run.SetAdoConnectionRef(f.conn);
    run.SetConfigSettingsRef(f.settings.get());
    PhaseClock phases;
    run.SetEvents(&phases);
    // The growth over what the process held before the run (the fixture's
    // rows were made in this process, and the allocator keeps that memory).
    const long before = bench::RssAnonKb();
    RssSampler rss;
    const auto start = Clock::now();
    const bool ok = work(run);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double peak = static_cast<double>(rss.Stop() - before) / 1024.0;
    if (!ok) {
        state.SkipWithError(run.LastErrorMessage().c_str());
        return false;
    }
    state.SetIterationTime(seconds);
    Times()[key].push_back(seconds);
    for (const auto& [phase, spent] : phases.Stop()) Phases()[key][phase] += spent;
    PeakRssAnon()[key] = std::max(PeakRssAnon()[key], peak);
    return true;
}

/// One archive run, without purge, of every load of the fixture, kept under
/// `key` with the archive's size. False when it failed.
bool ArchiveOnce(benchmark::State& state, const std::string& key, Fixture& f) {
    f.ClearArchives();
    auto list = f.List();
    if (!Measure(state, key, f, [&](CLoadArchiveRestorePurge& run) {
            return run.ArchiveLoadsByEntryList(list, false);
        }))
        return false;
    Sizes()[key] = static_cast<double>(fs::file_size(f.Archive()));
    return true;
}

/// The benchmarks at the full row count on each product, `iterations` runs.
void FullSize(benchmark::internal::Benchmark* b, int iterations) {
    b->ArgNames({"db", "rows"})->Args({0, Rows()})->Args({1, Rows()});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
}

/// The archive run of the load, without purge.
void BM_Archive(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    host::ScopedScriptedHost host;
    Fixture f(kind, state.range(1));
    if (Unavailable(state, f)) return;
    for (auto _ : state)
        if (!ArchiveOnce(state, Key(kind, "archive", f.rows), f)) break;
}
BENCHMARK(BM_Archive)->Apply(Products);

/// The archive run at compression levels 1 and 6 (three runs each).
void BM_ArchiveLevels(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    host::ScopedScriptedHost host;
    Fixture f(kind, state.range(1));
    if (Unavailable(state, f)) return;
    for (auto _ : state) {
        for (const int level : {1, 6}) {
            f.settings->SetArchiveCompressionLevel(level);
            if (!ArchiveOnce(state, Key(kind, ("archive level " + std::to_string(level)).c_str(), f.rows), f))
                return;
        }
    }
    f.settings->SetArchiveCompressionLevel(9);
}
BENCHMARK(BM_ArchiveLevels)->Apply([](benchmark::internal::Benchmark* b) { FullSize(b, 3); });

/// One archive run of twenty loads holding the rows between them: the bytes
/// the process writes against the archive's size.
void BM_ArchiveTwentyLoads(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    host::ScopedScriptedHost host;
    Fixture f(kind, state.range(1), 20);
    if (Unavailable(state, f)) return;
    const std::string key = Key(kind, "archive of twenty loads", f.rows);
    for (auto _ : state) {
        const double before = WrittenBytes();
        if (!ArchiveOnce(state, key, f)) break;
        Written()[key] = {WrittenBytes() - before, Sizes()[key]};
    }
}
BENCHMARK(BM_ArchiveTwentyLoads)->Apply([](benchmark::internal::Benchmark* b) { FullSize(b, 1); });

/// The restore run of the load after a purge.
void BM_Restore(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    host::ScopedScriptedHost host;
    Fixture f(kind, state.range(1));
    if (Unavailable(state, f)) return;
    auto list = f.List();
    CLoadArchiveRestorePurge archive;
    archive.SetAdoConnectionRef(f.conn);
    archive.SetConfigSettingsRef(f.settings.get());
    if (!archive.ArchiveLoadsByEntryList(list, true)) {
        state.SkipWithError(archive.LastErrorMessage().c_str());
        return;
    }
    for (auto _ : state) {
        if (!Measure(state, Key(kind, "restore", f.rows), f, [&](CLoadArchiveRestorePurge& run) {
                return run.RestoreLoadsByEntryList(list);
            }))
            break;
        if (!archive.PurgeLoadsByEntryList(list)) {
            state.SkipWithError(archive.LastErrorMessage().c_str());
            break;
        }
    }
}
BENCHMARK(BM_Restore)->Apply(Products);

std::string PsqlCommand(const Fixture& f, const std::string& copy) {
    const char* socket = std::getenv("TAVO_TEST_PG_SOCKET_DIR");
    return std::string("psql -X -q -h '") + (socket ? socket : "") + "' -U tavo -d tavo_test -c \"" +
           "SET search_path TO " + f.db.Schema() + "\" -c \"" + copy + "\"";
}

/// Runs a command line through bash, failing when any part of a pipe fails.
bool Shell(const fs::path& folder, const std::string& command) {
    const fs::path script = folder / "peer.sh";
    std::ofstream(script, std::ios::trunc) << "set -o pipefail\n" << command << "\n";
    return std::system(("bash '" + script.string() + "' >/dev/null 2>&1").c_str()) == 0;
}

/// The peer of the archive run: the load's rows out as CSV and zipped at
/// level 9 into `zip`. Its seconds, or a negative value when it failed.
double PeerArchive(Fixture& f, const std::string& csv, const std::string& zip) {
    fs::remove(csv);
    fs::remove(zip);
    const std::string select = "SELECT * FROM TAVODetail WHERE LoadTrackingUID=1";
    const std::string out =
        f.kind == test::DbKind::SQLite
            ? "sqlite3 '" + f.db.File().string() + "' '.mode csv' '.once " + csv + "' '" + select +
                  "'"
            : PsqlCommand(f, "\\copy (" + select + ") TO '" + csv + "' (FORMAT csv)");
    const auto start = Clock::now();
    const bool exported =
        Shell(f.archive.path(), out) &&
        Shell(f.archive.path(), "cd " + f.work.path().string() + " && zip -q -9 " + zip + " 1.csv");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return exported ? seconds : -1;
}

/// The peer of the restore run: the member of `zip` unzipped into the table
/// (emptied of the load first) in one transaction. Its seconds, or a negative
/// value when it failed.
double PeerRestore(Fixture& f, const std::string& zip) {
    const std::string in =
        f.kind == test::DbKind::SQLite
            ? "unzip -p " + zip + " 1.csv | sqlite3 '" + f.db.File().string() +
                  "' 'BEGIN' '.import --csv /dev/stdin TAVODetail' 'COMMIT'"
            : "unzip -p " + zip + " 1.csv | " +
                  PsqlCommand(f, "\\copy TAVODetail FROM STDIN (FORMAT csv)");
    f.conn->Execute("DELETE FROM TAVODetail WHERE LoadTrackingUID=1");
    const auto start = Clock::now();
    const bool imported = Shell(f.archive.path(), in);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    auto rs = f.conn->Execute("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1");
    return imported && vb::CLng(rs->Fields(0L).Value()) == f.rows ? seconds : -1;
}

/// The archive run (without purge) and the restore run of the load beside
/// their peers, round by round: ours first in odd rounds, the peers first in
/// even ones, so that both meet the same load of a shared machine. Prints each
/// round's ratios (peer time / our time) as it goes.
void BM_BesidePeers(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    host::ScopedScriptedHost host;
    Fixture f(kind, state.range(1));
    if (Unavailable(state, f)) return;
    const std::string csv = (f.work / "1.csv").string(), zip = (f.work / "peer.zip").string();
    const std::string archiveKey = Key(kind, "archive", f.rows);
    const std::string restoreKey = Key(kind, "restore", f.rows);
    int round = 0;
    for (auto _ : state) {
        ++round;
        const bool oursFirst = round % 2 == 1;
        double peerArchive = -1, peerRestore = -1;
        const auto ourArchive = [&] { return ArchiveOnce(state, archiveKey, f); };
        const auto theirArchive = [&] { return (peerArchive = PeerArchive(f, csv, zip)) >= 0; };
        if (!(oursFirst ? ourArchive() && theirArchive() : theirArchive() && ourArchive())) {
            if (peerArchive < 0) state.SkipWithError("the peer did not archive the load");
            break;
        }
        const auto ourRestore = [&] {
            auto list = f.List();
            CLoadArchiveRestorePurge purge;
            purge.SetAdoConnectionRef(f.conn);
            purge.SetConfigSettingsRef(f.settings.get());
            if (!purge.PurgeLoadsByEntryList(list)) {
                state.SkipWithError(purge.LastErrorMessage().c_str());
                return false;
            }
            return Measure(state, restoreKey, f, [&](CLoadArchiveRestorePurge& run) {
                return run.RestoreLoadsByEntryList(list);
            });
        };
        const auto theirRestore = [&] { return (peerRestore = PeerRestore(f, zip)) >= 0; };
        if (!(oursFirst ? ourRestore() && theirRestore() : theirRestore() && ourRestore())) {
            if (peerRestore < 0) state.SkipWithError("the peer did not restore the load");
            break;
        }
        const double ourArchiveSeconds = Times()[archiveKey].back();
        const double ourRestoreSeconds = Times()[restoreKey].back();
        state.SetIterationTime(ourArchiveSeconds + ourRestoreSeconds);
        Times()[Key(kind, "peer archive", f.rows)].push_back(peerArchive);
        Times()[Key(kind, "peer restore", f.rows)].push_back(peerRestore);
        Sizes()[Key(kind, "peer archive", f.rows)] = static_cast<double>(fs::file_size(zip));
        std::printf("%s round %d (%s first): archive %.2f s, peer %.2f s, ratio %.2f; "
                    "restore %.2f s, peer %.2f s, ratio %.2f\n",
                    KindName(kind), round, oursFirst ? "ours" : "peer", ourArchiveSeconds,
                    peerArchive, peerArchive / ourArchiveSeconds, ourRestoreSeconds, peerRestore,
                    peerRestore / ourRestoreSeconds);
        std::fflush(stdout);
    }
}
BENCHMARK(BM_BesidePeers)->Apply([](benchmark::internal::Benchmark* b) { FullSize(b, 3); });

/// The purge run of the archived load, which compares the rows of the
/// archive with those of the database before it deletes them, beside the
/// purge without that check (the database side's PurgeLoadByEntry: delete
/// and mark), round by round, alternately first; the load is restored
/// between purges (not measured). Prints each round's rows per second and
/// their ratio (checked / unchecked).
void BM_PurgeCheck(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    host::ScopedScriptedHost host;
    Fixture f(kind, state.range(1));
    if (Unavailable(state, f)) return;
    f.ClearArchives();
    auto list = f.List();
    CLoadArchiveRestorePurge run;
    run.SetAdoConnectionRef(f.conn);
    run.SetConfigSettingsRef(f.settings.get());
    if (!run.ArchiveLoadsByEntryList(list, false)) {
        state.SkipWithError(run.LastErrorMessage().c_str());
        return;
    }
    const std::string checkedKey = Key(kind, "purge checked", f.rows);
    const std::string plainKey = Key(kind, "purge unchecked", f.rows);
    const auto timed = [&](const std::string& key, auto&& work) {
        const auto start = Clock::now();
        const bool ok = work();
        Times()[key].push_back(std::chrono::duration<double>(Clock::now() - start).count());
        return ok;
    };
    const auto checked = [&] {
        return timed(checkedKey, [&] { return run.PurgeLoadsByEntryList(list); }) ||
               (state.SkipWithError(run.LastErrorMessage().c_str()), false);
    };
    const auto unchecked = [&] {
        CLoadArchiveMgrDB mgr;
        mgr.SetAdoConnectionRef(f.conn);
        mgr.SetConfigSettingsRef(f.settings.get());
        return timed(plainKey, [&] { return mgr.PurgeLoadByEntry(list.front()); }) ||
               (state.SkipWithError(mgr.LastErrorMessage().c_str()), false);
    };
    const auto restore = [&] {
        return run.RestoreLoadsByEntryList(list) ||
               (state.SkipWithError(run.LastErrorMessage().c_str()), false);
    };
    int round = 0;
    for (auto _ : state) {
        ++round;
        const bool checkedFirst = round % 2 == 1;
        if (!((checkedFirst ? checked() : unchecked()) && restore() &&
              (checkedFirst ? unchecked() : checked()) && restore()))
            break;
        const double a = Times()[checkedKey].back(), b = Times()[plainKey].back();
        state.SetIterationTime(a);
        std::printf(
            "%s purge round %d (%s first): checked %.2f s, %.0f rows/s; unchecked %.2f "
            "s, %.0f rows/s; ratio %.2f\n",
            KindName(kind), round, checkedFirst ? "checked" : "unchecked", a,
            static_cast<double>(f.rows) / a, b, static_cast<double>(f.rows) / b, b / a);
        std::fflush(stdout);
    }
}
BENCHMARK(BM_PurgeCheck)->Apply([](benchmark::internal::Benchmark* b) { FullSize(b, 3); });

void PrintSummary() {
    std::printf("\nLoad archive, one detail load of %ld rows (medians of the runs above)\n", Rows());
    struct Target {
        const char* what;
        const char* peer;
        test::DbKind kind;
        double required;
    };
    for (const Target t : {Target{"archive", "sqlite3 csv + zip", test::DbKind::SQLite, 0.70},
                           Target{"archive", "psql \\copy + zip", test::DbKind::PostgreSQL, 0.70},
                           Target{"restore", "unzip -p | .import", test::DbKind::SQLite, 0.50},
                           Target{"restore", "unzip -p | \\copy", test::DbKind::PostgreSQL, 0.40}}) {
        const double ours = Median(Times()[Key(t.kind, t.what, Rows())]);
        const double peer = Median(Times()[Key(t.kind, (std::string("peer ") + t.what).c_str(), Rows())]);
        if (ours <= 0 || peer <= 0) {
            std::printf("  %-10s %s not measured\n", KindName(t.kind), t.what);
            continue;
        }
        std::printf("  %-10s %s %.2f s, %s %.2f s: ratio %.2f (required >= %.2f) %s\n",
                    KindName(t.kind), t.what, ours, t.peer, peer, peer / ours, t.required,
                    peer / ours >= t.required ? "met" : "NOT MET");
        // Each round beside the peer's run of the same round (alternated).
        const auto& runs = Times()[Key(t.kind, t.what, Rows())];
        const auto& peers = Times()[Key(t.kind, (std::string("peer ") + t.what).c_str(), Rows())];
        std::printf("             rounds:");
        for (std::size_t i = 0; i < runs.size() && i < peers.size(); ++i)
            std::printf(" %.2f/%.2f s = %.2f", peers[i], runs[i], peers[i] / runs[i]);
        std::printf("\n");
    }
    for (const auto kind : {test::DbKind::SQLite, test::DbKind::PostgreSQL}) {
        for (const char* what : {"archive", "restore"}) {
            if (!PeakRssAnon().count(Key(kind, what, BaselineRows())) ||
                !PeakRssAnon().count(Key(kind, what, Rows())))
                continue;
            const double small = PeakRssAnon()[Key(kind, what, BaselineRows())];
            const double full = PeakRssAnon()[Key(kind, what, Rows())];
            std::printf("  %-10s %s peak RssAnon growth %.1f MB at %ld rows, %.1f MB at %ld: "
                        "%+.1f MB (required < 16 MB) %s\n",
                        KindName(kind), what, small, BaselineRows(), full, Rows(), full - small,
                        full - small < 16 ? "met" : "NOT MET");
        }
        const double ours = Sizes()[Key(kind, "archive", Rows())];
        const double peer = Sizes()[Key(kind, "peer archive", Rows())];
        if (ours > 0 && peer > 0)
            std::printf("  %-10s archive %.1f MB, the peer's zip %.1f MB\n", KindName(kind),
                        ours / 1e6, peer / 1e6);
        for (const int level : {1, 6}) {
            const std::string key = Key(kind, ("archive level " + std::to_string(level)).c_str(), Rows());
            if (Times()[key].empty()) continue;
            std::printf("  %-10s archive at level %d: %.2f s (level 9: %.2f s), %.1f MB\n",
                        KindName(kind), level, Median(Times()[key]),
                        Median(Times()[Key(kind, "archive", Rows())]), Sizes()[key] / 1e6);
        }
        const std::string twenty = Key(kind, "archive of twenty loads", Rows());
        if (Written().count(twenty))
            std::printf("  %-10s archive of twenty loads: %.1f MB written by the process, "
                        "archive %.1f MB (%.1f times)\n",
                        KindName(kind), Written()[twenty].first / 1e6,
                        Written()[twenty].second / 1e6,
                        Written()[twenty].first / Written()[twenty].second);
        const auto& checked = Times()[Key(kind, "purge checked", Rows())];
        const auto& unchecked = Times()[Key(kind, "purge unchecked", Rows())];
        if (!checked.empty() && !unchecked.empty())
            std::printf(
                "  %-10s purge with its check %.2f s (%.0f rows/s), without %.2f s "
                "(%.0f rows/s): ratio %.2f\n",
                KindName(kind), Median(checked), static_cast<double>(Rows()) / Median(checked),
                Median(unchecked), static_cast<double>(Rows()) / Median(unchecked),
                Median(unchecked) / Median(checked));
        for (const char* what : {"archive", "restore"}) {
            const auto& phases = Phases()[Key(kind, what, Rows())];
            double total = 0;
            for (const auto& [phase, spent] : phases) total += spent;
            if (total <= 0) continue;
            std::printf("  %-10s %s phases:", KindName(kind), what);
            for (const auto& [phase, spent] : phases)
                std::printf(" %s %.0f %%", phase.c_str(), 100 * spent / total);
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    tavo::test::IsolateEnvironment();
    // The archive runs take the shipped format files from the administration folder.
    const tavo::test::InFolder admin;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
