// The data-source dialog over the user's odbc.ini:
// - its list at 12 and 120 data sources beside reading the file whole, in a
//   loop (the list is read again at every refresh of the window);
// - its save of one data source as a user meets it: one save in a process of
//   its own, at 10, 120 and 500 data sources, beside its floor, the same save
//   without the read-back through the driver manager (the file read, the
//   section replaced, the text written to a temporary file of its folder,
//   flushed, renamed over the file and the folder flushed), also once in a
//   process of its own. Rounds alternate which of the two goes first; each
//   round prints its times and the ratio save / floor, and the run ends with
//   the medians. TAVO_BENCH_ODBCINI_ROUNDS sets the rounds (5 by default).
//   build/bench/bench_odbcini
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BenchMeasures.h"
#include "datasources/COdbcAdministrator.h"
#include "utilities/COdbcIniFile.h"
#include "win/Process.h"

namespace {

using namespace tavo;
namespace fs = std::filesystem;

/// The program's own path, for the processes of one save each.
std::string& Self() {
    static std::string self;
    return self;
}

/// The folder of the files; a process of one save is given its parent's.
fs::path& FolderSetting() {
    static fs::path folder;
    return folder;
}

fs::path Folder() {
    fs::path& folder = FolderSetting();
    if (folder.empty()) {
        folder = bench::RemovedAtExit(fs::temp_directory_path() /
                                      ("tavo-bench-odbcini-" + std::to_string(getpid())));
        fs::create_directories(folder / "system");
        std::ofstream(folder / "system" / "odbc.ini") << "";
        std::ofstream(folder / "system" / "odbcinst.ini")
            << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    }
    return folder;
}

/// A user odbc.ini of `sources` data sources of four values each.
fs::path UserFile(int sources) {
    const fs::path file = Folder() / ("odbc-" + std::to_string(sources) + ".ini");
    std::string text = "[ODBC Data Sources]\n";
    for (int i = 0; i < sources; ++i) text += "Src" + std::to_string(i) + "=SQLite3\n";
    for (int i = 0; i < sources; ++i)
        text += "\n[Src" + std::to_string(i) + "]\nDriver=SQLite3\nDatabase=/data/tavo-" +
                std::to_string(i) + ".db\nTimeout=100\nNoWCHAR=1\n";
    std::ofstream(file, std::ios::trunc) << text;
    return file;
}

/// The values a save gives the data source in the middle of the file.
std::vector<std::pair<std::string, std::string>> ChangedValues() {
    return {{"Driver", "SQLite3"},
            {"Database", "/data/changed.db"},
            {"Timeout", "100"},
            {"NoWCHAR", "1"}};
}

std::string ChangedSource(int sources) {
    return "Src" + std::to_string(sources / 2);
}

/// The floor of a save: the file read and its section replaced as the save does,
/// and the text written once beside the file, flushed and renamed over it.
bool SaveWithoutReadBack(const fs::path& path, int sources) {
    COdbcIniFile file;
    if (!file.Load(path.string())) return false;
    file.ReplaceSection(ChangedSource(sources), ChangedValues());
    const std::string text = file.Text();
    std::string temporary = (path.parent_path() / ".floor-XXXXXX").string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = folder >= 0 && ::fsync(folder) == 0 && ok;
    if (folder >= 0) ::close(folder);
    return ok;
}

/// In a process of its own: one save ("save") or its floor ("floor") of the
/// file of `sources` data sources; prints the milliseconds it took.
int OnceInThisProcess(const std::string& what, int sources) {
    const fs::path file = Folder() / ("odbc-" + std::to_string(sources) + ".ini");
    setenv("ODBCSYSINI", (Folder() / "system").c_str(), 1);
    setenv("ODBCINI", file.c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (what == "save") {
        COdbcAdministrator admin;
        ok = admin.SetAttributes(false, ChangedSource(sources), ChangedValues());
        if (!ok) std::fprintf(stderr, "%s\n", admin.LastErrorMessage().c_str());
    } else {
        ok = SaveWithoutReadBack(file, sources);
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!ok) return 1;
    std::printf("%.3f\n", took.count());
    return 0;
}

/// Runs one save or floor in a fresh process over a fresh file; its
/// milliseconds, or -1 with `error` set.
double InFreshProcess(const std::string& what, int sources, std::string& error) {
    UserFile(sources);
    std::string out, err;
    int exitCode = 0;
    const int started = win::Process::Run(
        {Self(), "--once", what, std::to_string(sources), Folder().string()}, out, err, exitCode);
    if (started != 0 || exitCode != 0) {
        error = what + " failed: " + (started != 0 ? std::strerror(started) : err);
        return -1;
    }
    return std::atof(out.c_str());
}

int Rounds() {
    const char* rounds = std::getenv("TAVO_BENCH_ODBCINI_ROUNDS");
    return rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : 5;
}

void SaveInFreshProcess(benchmark::State& state) {
    const int sources = static_cast<int>(state.range(0));
    const std::string key = std::to_string(sources);
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::string error;
        double save = -1, floor = -1;
        const auto runSave = [&] { return (save = InFreshProcess("save", sources, error)) >= 0; };
        const auto runFloor = [&] {
            return (floor = InFreshProcess("floor", sources, error)) >= 0;
        };
        const bool done = round % 2 == 1 ? runSave() && runFloor() : runFloor() && runSave();
        if (!done) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(save / 1000);
        bench::Times()["save " + key].push_back(save);
        bench::Times()["floor " + key].push_back(floor);
        bench::Times()["ratio " + key].push_back(save / floor);
        std::printf(
            "%3d data sources, round %d (%s first): save %.1f ms, floor %.1f ms, "
            "ratio %.2f\n",
            sources, round, round % 2 == 1 ? "save" : "floor", save, floor, save / floor);
        std::fflush(stdout);
    }
}

/// Seconds per list and per reading of the file, by size.
std::map<std::string, double>& ListSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

template <class Work>
void Measure(benchmark::State& state, const std::string& name, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ListSeconds()[name] = took.count() / static_cast<double>(state.iterations());
}

void List(benchmark::State& state) {
    const int sources = static_cast<int>(state.range(0));
    setenv("ODBCSYSINI", (Folder() / "system").c_str(), 1);
    setenv("ODBCINI", UserFile(sources).c_str(), 1);
    COdbcAdministrator admin;
    Measure(state, "list" + std::to_string(sources), [&] {
        const auto listed = admin.DataSources();
        if (static_cast<int>(listed.size()) != sources) state.SkipWithError("wrong count");
    });
}

/// The list's floor: the file read whole.
void ReadWhole(benchmark::State& state) {
    const int sources = static_cast<int>(state.range(0));
    const fs::path file = UserFile(sources);
    Measure(state, "read" + std::to_string(sources), [&] {
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        benchmark::DoNotOptimize(text);
    });
}

BENCHMARK(ReadWhole)->Arg(12)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(List)->Arg(12)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveInFreshProcess)
    ->Arg(10)
    ->Arg(120)
    ->Arg(500)
    ->Iterations(Rounds())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--once") {
        FolderSetting() = argv[4];
        return OnceInThisProcess(argv[2], std::atoi(argv[3]));
    }
    Self() = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& s = ListSeconds();
    for (const int n : {12, 120}) {
        const std::string k = std::to_string(n);
        std::printf("%3d data sources: list %.3f ms, reading the file %.3f ms, list/read %.1f\n", n,
                    s["list" + k] * 1e3, s["read" + k] * 1e3, s["list" + k] / s["read" + k]);
    }
    for (const int n : {10, 120, 500}) {
        const std::string k = std::to_string(n);
        const auto& save = bench::Times()["save " + k];
        const auto& floor = bench::Times()["floor " + k];
        if (save.empty()) continue;
        std::printf(
            "%3d data sources, one save in a fresh process: median save %.1f ms, floor "
            "%.1f ms, median ratio save/floor %.2f (%zu rounds)\n",
            n, bench::Median(save), bench::Median(floor),
            bench::Median(bench::Times()["ratio " + k]), save.size());
    }
    return 0;
}
