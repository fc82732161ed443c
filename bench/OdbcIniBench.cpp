// The data-source dialog's list and save over odbc.ini files of 12 and of 120
// data sources, beside their floor in the same run: reading the file whole
// and replacing it once (a temporary file of its folder, fsync, rename).
// Each run prints its ratio (list or save time / floor time); a list or a
// save that reads or writes the file more than once, or grows faster than
// the file, shows as a ratio that grows with the number of data sources.
//   build/bench/bench_odbcini
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "datasources/COdbcAdministrator.h"

namespace {

using namespace tavo;
namespace fs = std::filesystem;

fs::path Folder() {
    static const fs::path folder = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("tavo-bench-odbcini-" + std::to_string(getpid()));
        fs::create_directories(dir / "system");
        std::ofstream(dir / "system" / "odbc.ini") << "";
        std::ofstream(dir / "system" / "odbcinst.ini")
            << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
        setenv("ODBCSYSINI", (dir / "system").c_str(), 1);
        return dir;
    }();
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
    setenv("ODBCINI", file.c_str(), 1);
    return file;
}

/// Seconds per operation by name, for the ratios printed at the end.
std::map<std::string, double>& Seconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

template <class Work>
void Measure(benchmark::State& state, const std::string& name, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    Seconds()[name] = took.count() / static_cast<double>(state.iterations());
}

void List(benchmark::State& state) {
    const int sources = static_cast<int>(state.range(0));
    UserFile(sources);
    COdbcAdministrator admin;
    Measure(state, "list" + std::to_string(sources), [&] {
        const auto listed = admin.DataSources();
        if (static_cast<int>(listed.size()) != sources) state.SkipWithError("wrong count");
    });
}

void Save(benchmark::State& state) {
    const int sources = static_cast<int>(state.range(0));
    UserFile(sources);
    COdbcAdministrator admin;
    const std::string name = "Src" + std::to_string(sources / 2);
    int i = 0;
    Measure(state, "save" + std::to_string(sources), [&] {
        const std::vector<std::pair<std::string, std::string>> values = {
            {"Driver", "SQLite3"},
            {"Database", "/data/changed-" + std::to_string(++i % 2) + ".db"},
            {"Timeout", "100"},
            {"NoWCHAR", "1"}};
        if (!admin.SetAttributes(false, name, values)) state.SkipWithError("save failed");
    });
}

/// The floor: the file read whole, then written once beside itself, flushed
/// and renamed over itself.
void Floor(benchmark::State& state) {
    const int sources = static_cast<int>(state.range(0));
    const fs::path file = UserFile(sources);
    const std::string temporary = file.string() + ".tmp";
    Measure(state, "floor" + std::to_string(sources), [&] {
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0)
            state.SkipWithError("floor write failed");
    });
}

BENCHMARK(Floor)->Arg(12)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(List)->Arg(12)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(12)->Arg(120)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& s = Seconds();
    for (const int n : {12, 120}) {
        const std::string k = std::to_string(n);
        std::printf("%3d data sources: list %.3f ms, save %.3f ms, floor %.3f ms; "
                    "list/floor %.2f, save/floor %.2f\n",
                    n, s["list" + k] * 1e3, s["save" + k] * 1e3, s["floor" + k] * 1e3,
                    s["list" + k] / s["floor" + k], s["save" + k] / s["floor" + k]);
    }
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
