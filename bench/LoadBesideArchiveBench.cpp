// What an archive run on SQLite costs the programs that write beside it: a
// small server load, and a configuration save, started while another program
// archives a big detail load of the same database file, against the same load
// and save with nothing beside them; and the longest the run keeps the file's
// write lock from others:
//   build/bench/bench_loadbesidearchive
// - the big load: TAVO_BENCH_ARCHIVE_ROWS rows (900,000 by default), archived
//   without purge by a second process of this program (the archive run takes
//   the SQLite file's write lock as a separate program does);
// - the measured writers start as soon as the run holds the write lock to
//   read the load (tried without waiting from "Unloading from database..."
//   on), each on a connection of its own whose data source waits up to ten
//   minutes for a lock, so a wait shows as time and never as a failure;
// - the load: LoadGroupBegin, LoadFileFromCBS(Detail) of a file of 1,000
//   records (3,000 rows) with UseBulkLoad True, LoadGroupEnd; the save: one
//   changed Organization Name, which the settings object saves at once;
// - the longest hold: through a connection of its own, outside the library,
//   the write lock is tried without waiting every 5 ms while a run works; the
//   longest stretch it could not be had.
// Each round measures the writers both beside a run and alone, beside first
// in odd rounds and alone first in even ones, so that both meet the same load
// of a shared machine, and prints its ratios (time alone / time beside: 1.00
// when the run holds the writer back not at all) and the archive runs' own
// times. The run ends with the medians of the rounds.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "BenchMeasures.h"
#include "ado/Connection.h"
#include "archive/CLoadArchiveRestorePurge.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "feeds/CTavoCBSLoad.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

extern char** environ;

namespace {

using namespace tavo;
namespace fs = std::filesystem;
using bench::Median;
using bench::Times;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildConnection = "TAVO_BENCH_BESIDE_CHILD";
constexpr const char* kChildArchive = "TAVO_BENCH_BESIDE_ARCHIVE";
constexpr const char* kChildSignal = "TAVO_BENCH_BESIDE_SIGNAL";
constexpr long kLoadRecords = 1000;
/// The writers' data source waits this long for a lock.
constexpr const char* kLongTimeout = ";Timeout=600000";

long Rows() {
    const char* text = std::getenv("TAVO_BENCH_ARCHIVE_ROWS");
    return text != nullptr && std::atol(text) > 0 ? std::atol(text) : 900000;
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- The archive run, in a process of its own ------------------------------

/// Tells the parent through the pipe when the run begins to read the load.
class UnloadSignal : public ILoadArchiveRunEvents {
  public:
    explicit UnloadSignal(int fd) : fd_(fd) {}
    void EventArchiveProgress(int32_t, const std::string& msg, const CLoadArchiveEntry*, int32_t,
                              int32_t, int64_t, bool&) override {
        if (told_ || msg != "Unloading from database...") return;
        told_ = true;
        Say("unloading\n");
    }
    void Say(const std::string& line) const {
        if (::write(fd_, line.data(), line.size()) < 0) std::perror("write");
    }

  private:
    int fd_;
    bool told_ = false;
};

/// The child's work: archives load 1, without purge; says "done <seconds>
/// <1 or 0>" at the end.
int ArchiveInChild(const char* connection) {
    host::ScopedScriptedHost host;
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(connection);
    conn->CommandTimeout(0);
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(connection);
    settings->SetArchivePath(std::getenv(kChildArchive));
    CLoadArchiveMgrDB mgr;
    mgr.SetAdoConnectionRef(conn);
    mgr.SetConfigSettingsRef(settings.get());
    std::vector<CLoadArchiveEntry> all, list;
    mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true, true, true,
                            true, all);
    for (const auto& entry : all)
        if (entry.LoadTrackingUID() == 1) list.push_back(entry);
    UnloadSignal signal(std::atoi(std::getenv(kChildSignal)));
    CLoadArchiveRestorePurge run;
    run.SetAdoConnectionRef(conn);
    run.SetConfigSettingsRef(settings.get());
    run.SetEvents(&signal);
    const auto start = Clock::now();
    const bool ok = !list.empty() && run.ArchiveLoadsByEntryList(list, false);
    const double seconds = Since(start);
    if (!ok) std::fprintf(stderr, "archive run failed: %s\n", run.LastErrorMessage().c_str());
    signal.Say("done " + std::to_string(seconds) + " " + (ok ? "1" : "0") + "\n");
    return ok ? 0 : 1;
}

/// An archive run of load 1 started in a process of this program.
class ArchiveBeside {
  public:
    ArchiveBeside(const bench::ArchiveFixture& f) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        read_ = fds[0];
        std::vector<std::string> env = {
            std::string(kChildConnection) + "=" + f.db.ConnectionString(),
            std::string(kChildArchive) + "=" + f.archive.path().string(),
            std::string(kChildSignal) + "=" + std::to_string(fds[1])};
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe";
        std::vector<char*> argv = {exe.data(), nullptr};
        if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        ::close(fds[1]);
    }
    ~ArchiveBeside() {
        Wait();
        if (read_ >= 0) ::close(read_);
    }
    /// Waits until the run reads the load; false when it ended first.
    bool Unloading() { return Line().rfind("unloading", 0) == 0; }
    /// True once the run has ended (its last line read, or the pipe
    /// ended), after waiting at most `milliseconds` for a line.
    bool Ended(int milliseconds) {
        if (!last_.empty() || read_ < 0) return true;
        struct pollfd p {
            read_, POLLIN, 0
        };
        if (::poll(&p, 1, milliseconds) == 0) return false;
        const std::string line = Line();
        if (line.rfind("done", 0) == 0 || line.empty()) last_ = line.empty() ? "ended" : line;
        return !last_.empty();
    }
    /// Waits for the run's end; its seconds, or a negative value when it failed.
    double Seconds() {
        const std::string line = last_.empty() ? Line() : last_;
        Wait();
        double seconds = -1;
        int ok = 0;
        if (std::sscanf(line.c_str(), "done %lf %d", &seconds, &ok) != 2 || !ok || status_ != 0)
            return -1;
        return seconds;
    }

  private:
    std::string Line() {
        std::string line;
        char c = 0;
        while (read_ >= 0 && ::read(read_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    void Wait() {
        if (pid_ <= 0) return;
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int read_ = -1;
    std::string last_;
    int status_ = -1;
};

// ---- The writers ----------------------------------------------------------------

/// A server detail file of `records` records of three resources each.
std::string DetailFile(const fs::path& folder, long records) {
    const std::string path = (folder / "beside.txt").string();
    CTavoCBSDetailFile file;
    if (!file.FileOpen(path, false)) return {};
    for (long i = 1; i <= records; ++i) {
        ICBSDetailRecord& r = *file.FileRecord();
        r.Clear();
        r.SetRecordID("SYSTEMAB");
        r.SetDetailUID(static_cast<int32_t>(i));
        r.SetDetailLineNumber(1);
        r.SetSystemID("SYS-ID");
        r.SetStartDateTime(vb::MakeDate(2025, 3, 15, 8, 0, 0));
        r.SetEndDateTime(vb::MakeDate(2025, 3, 15, 9, 0, 0));
        r.SetAccountCode("ACCT." + std::to_string(i % 50));
        r.SetResourceCount(3);
        for (int k = 1; k <= 3; ++k) {
            r.SetResourceRateCode(k, "R" + std::to_string(k));
            r.SetResourceValue(k, static_cast<double>(i * k));
        }
        if (!file.FileWriteNext()) return {};
    }
    file.FileClose();
    return path;
}

/// The small load on a connection of its own; its seconds, or a negative
/// value with `error` set. Its rows and registration are removed afterwards.
double LoadOnce(bench::ArchiveFixture& f, const std::string& file, std::string& error) {
    const std::string connection = f.db.ConnectionString() + kLongTimeout;
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(connection);
    conn->CommandTimeout(0);
    CConfigSettings settings;
    settings.SetConnectionString(connection);
    CTavoCBSLoad loader;
    loader.SetAdoConnectionRef(conn);
    loader.SetConfigSettingsRef(&settings);
    loader.SetUseBulkLoad(true);
    const auto start = Clock::now();
    loader.LoadGroupBegin();
    loader.SetFileName(file);
    const bool loaded = loader.LoadFileFromCBS(EAdminLoadCBS_Detail);
    loader.LoadGroupEnd();
    const double seconds = Since(start);
    conn->Close();
    if (!loaded) error = "the load failed: " + loader.LastErrorMessage();
    f.conn->Execute("DELETE FROM TAVODetail WHERE LoadTrackingUID <> 1");
    f.conn->Execute("DELETE FROM TAVOLoadTracking WHERE LoadTrackingUID <> 1");
    return loaded ? seconds : -1;
}

/// One changed setting saved by a settings object of its own; its seconds,
/// or a negative value with `error` set.
double SaveOnce(bench::ArchiveFixture& f, int round, std::string& error) {
    CConfigSettings settings;
    settings.SetConnectionString(f.db.ConnectionString() + kLongTimeout);
    settings.Load();
    const std::string name = "Beside an archive run " + std::to_string(round);
    const auto start = Clock::now();
    settings.SetOrgName(name);
    const double seconds = Since(start);
    CConfigSettings check;
    check.SetConnectionString(f.db.ConnectionString());
    check.Load();
    if (check.OrgName() != name) {
        error = "the setting was not saved: " + settings.LastErrorMessage();
        return -1;
    }
    return seconds;
}

/// A connection to the database file outside the library, which tries the
/// write lock without waiting.
class LockProbe {
  public:
    explicit LockProbe(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~LockProbe() { sqlite3_close(db_); }
    bool Opened() const { return db_ != nullptr; }
    /// True when another connection holds the write lock at this moment.
    bool Held() {
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return true;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

  private:
    sqlite3* db_ = nullptr;
};

/// `writer` beside an archive run of the big load, started as soon as the
/// run holds the write lock to read the load; its seconds, and the run's in
/// `archiveSeconds`. Negative with `error` set when either failed.
template <class Writer>
double Beside(bench::ArchiveFixture& f, double& archiveSeconds, std::string& error,
              Writer&& writer) {
    f.ClearArchives();
    LockProbe probe(f.db.File());
    ArchiveBeside run(f);
    if (!probe.Opened() || !run.Unloading()) {
        error = "the archive run ended before it read the load";
        return -1;
    }
    while (!probe.Held() && !run.Ended(1)) {
    }
    const double seconds = writer();
    archiveSeconds = run.Seconds();
    if (archiveSeconds < 0 && error.empty()) error = "the archive run failed";
    return archiveSeconds < 0 ? -1 : seconds;
}

/// The longest stretch, in seconds, that a connection outside the library
/// could not take the write lock while an archive run worked (tried every
/// 5 ms without waiting); the run's seconds in `archiveSeconds`.
double LongestHold(bench::ArchiveFixture& f, double& archiveSeconds, std::string& error) {
    f.ClearArchives();
    LockProbe probe(f.db.File());
    if (!probe.Opened()) {
        error = "the database file could not be opened";
        return -1;
    }
    ArchiveBeside run(f);
    double longest = 0;
    bool held = false;
    Clock::time_point heldSince = Clock::now();
    while (!run.Ended(5)) {
        const bool now = probe.Held();
        if (now && !held) heldSince = Clock::now();
        if (!now && held) longest = std::max(longest, Since(heldSince));
        held = now;
    }
    if (held) longest = std::max(longest, Since(heldSince));
    archiveSeconds = run.Seconds();
    if (archiveSeconds < 0) {
        error = "the archive run failed";
        return -1;
    }
    return longest;
}

void BM_WritersBesideArchiveRun(benchmark::State& state) {
    host::ScopedScriptedHost host;
    bench::ArchiveFixture f(test::DbKind::SQLite, Rows());
    const std::string file = DetailFile(f.work.path(), kLoadRecords);
    if (file.empty()) {
        state.SkipWithError("the detail file could not be written");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        const bool besideFirst = round % 2 == 1;
        std::string error;
        double archiveLoad = -1, archiveSave = -1;
        double loadBeside = -1, loadAlone = -1, saveBeside = -1, saveAlone = -1;
        const auto loadWithRun = [&] {
            loadBeside = Beside(f, archiveLoad, error, [&] { return LoadOnce(f, file, error); });
            return loadBeside >= 0;
        };
        const auto loadOnItsOwn = [&] { return (loadAlone = LoadOnce(f, file, error)) >= 0; };
        const auto saveWithRun = [&] {
            saveBeside = Beside(f, archiveSave, error, [&] { return SaveOnce(f, round, error); });
            return saveBeside >= 0;
        };
        const auto saveOnItsOwn = [&] { return (saveAlone = SaveOnce(f, -round, error)) >= 0; };
        double archiveProbed = -1, held = -1;
        const bool done =
            (besideFirst ? loadWithRun() && loadOnItsOwn() && saveWithRun() && saveOnItsOwn()
                         : loadOnItsOwn() && loadWithRun() && saveOnItsOwn() && saveWithRun()) &&
            (held = LongestHold(f, archiveProbed, error)) >= 0;
        if (!done) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(loadBeside);
        Times()["load beside"].push_back(loadBeside);
        Times()["load alone"].push_back(loadAlone);
        Times()["save beside"].push_back(saveBeside);
        Times()["save alone"].push_back(saveAlone);
        Times()["longest hold"].push_back(held);
        for (const double run : {archiveLoad, archiveSave, archiveProbed})
            Times()["archive run"].push_back(run);
        std::printf(
            "round %d (%s first): load beside %.2f s, alone %.2f s, ratio %.3f; "
            "save beside %.2f s, alone %.3f s, ratio %.3f; longest hold %.2f s; "
            "archive runs %.2f s, %.2f s, %.2f s\n",
            round, besideFirst ? "beside" : "alone", loadBeside, loadAlone, loadAlone / loadBeside,
            saveBeside, saveAlone, saveAlone / saveBeside, held, archiveLoad, archiveSave,
            archiveProbed);
        std::fflush(stdout);
    }
}
BENCHMARK(BM_WritersBesideArchiveRun)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void PrintSummary() {
    if (Times()["load beside"].empty()) return;
    std::printf(
        "\nWriters beside an archive run of a detail load of %ld rows on SQLite "
        "(medians of the rounds)\n",
        Rows());
    for (const char* what : {"load", "save"}) {
        const double beside = Median(Times()[std::string(what) + " beside"]);
        const double alone = Median(Times()[std::string(what) + " alone"]);
        std::printf("  %s beside the run %.2f s, alone %.3f s: ratio %.3f, held back %.2f s\n",
                    what, beside, alone, alone / beside, beside - alone);
    }
    std::printf("  longest the run kept the write lock from others %.2f s\n",
                Median(Times()["longest hold"]));
    std::printf("  archive run %.2f s\n", Median(Times()["archive run"]));
}

}  // namespace

int main(int argc, char** argv) {
    tavo::test::IsolateEnvironment();
    // The archive runs take the shipped format files from the administration folder.
    const tavo::test::InFolder admin;
    if (const char* connection = std::getenv(kChildConnection)) return ArchiveInChild(connection);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
