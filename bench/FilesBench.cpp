// Throughput of the text-file readers and of CSV records over one large file
// of CR LF lines in Windows-1252, beside `wc -l` on the same file; at the end
// five rounds of `wc -l` and each reader back to back print each round's ratio.
//
// TAVO_BENCH_FILE_MB: size of the file in MB (64 by default, 1024 for 1 GB).
// TAVO_BENCH_DIR: where the file is made (the temporary folder by default); it
// is kept there and reused by later runs of the same size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include "BenchMeasures.h"
#include "utilities/CCSVFile.h"
#include "utilities/CTextFileReaderMapped.h"
#include "utilities/CTextFileReaderScrRun.h"
#include "utilities/CTextFileReaderVB.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct DataFile {
    std::string path;
    int64_t bytes = 0;
    int64_t lines = 0;
};

/// A CSV-like record of 60 to 100 bytes; every 16th holds Windows-1252 letters.
std::string Record(int64_t i) {
    std::string r = std::to_string(100000 + i % 900000) + ",\"Client " + std::to_string(i % 977) +
                    "\",2026-01-" + std::to_string(10 + i % 18) + " 10:30:00,CPU," +
                    std::to_string(i % 10000) + "." + std::to_string(i % 90 + 10) + ",";
    r += (i % 16 == 0) ? "Caf\xE9 Z\xFCrich \x80" : "usage of the batch job";
    r.append(static_cast<std::size_t>(i % 41), 'x');
    return r + "\r\n";
}

const DataFile& Data() {
    static const DataFile data = [] {
        const char* mb = std::getenv("TAVO_BENCH_FILE_MB");
        const int64_t size = (mb ? std::atoll(mb) : 64) * 1024 * 1024;
        const char* dir = std::getenv("TAVO_BENCH_DIR");
        DataFile d;
        // A file of TAVO_BENCH_DIR is kept for the next run; one of the
        // temporary folder goes at the end.
        d.path = (fs::path(dir ? dir : fs::temp_directory_path().string()) /
                  ("tavo-bench-lines-" + std::to_string(size >> 20) + "MB.txt"))
                     .string();
        if (dir == nullptr) tavo::bench::RemovedAtExit(d.path);
        std::string chunk;
        std::ofstream out;
        const bool reuse =
            fs::exists(d.path) && static_cast<int64_t>(fs::file_size(d.path)) >= size;
        if (!reuse) out.open(d.path, std::ios::binary | std::ios::trunc);
        for (int64_t i = 0; d.bytes < size; ++i) {
            const std::string r = Record(i);
            d.bytes += static_cast<int64_t>(r.size());
            ++d.lines;
            if (reuse) continue;
            chunk += r;
            if (chunk.size() >= (1 << 20)) {
                out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                chunk.clear();
            }
        }
        if (!reuse) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        return d;
    }();
    return data;
}

void Finish(benchmark::State& state, int64_t lines) {
    if (lines != Data().lines) state.SkipWithError("wrong line count");
    state.SetItemsProcessed(state.iterations() * Data().lines);
    state.SetBytesProcessed(state.iterations() * Data().bytes);
    state.counters["lines"] = static_cast<double>(Data().lines);
}

template <class Reader, bool Bytes>
void BM_Reader(benchmark::State& state) {
    int64_t lines = 0;
    for (auto _ : state) {
        Reader reader;
        if (!reader.FileOpen(Data().path)) state.SkipWithError("open failed");
        lines = 0;
        long number = 0;
        std::size_t total = 0;
        while (!reader.AtEOF()) {
            if constexpr (Bytes)
                total += reader.ReadLineBytes(number).size();
            else
                total += reader.ReadLine(number).size();
            ++lines;
        }
        benchmark::DoNotOptimize(total);
    }
    Finish(state, lines);
}

/// One `wc -l` of the file; false when it fails.
bool RunWcL() {
    const std::string path = Data().path;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("wc"), const_cast<char*>("-l"),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && status == 0;
}

void BM_WcL(benchmark::State& state) {
    for (auto _ : state)
        if (!RunWcL()) state.SkipWithError("wc -l failed");
    Finish(state, Data().lines);
}

void BM_CSVRecords(benchmark::State& state) {
    int64_t records = 0;
    for (auto _ : state) {
        tavo::CCSVFile csv;
        if (!csv.OpenFile(Data().path, /*allowWrites=*/false)) state.SkipWithError("open failed");
        records = 0;
        std::string field;
        std::size_t total = 0;
        while (csv.ReadRecord()) {
            while (csv.GetField(field)) total += field.size();
            ++records;
        }
        benchmark::DoNotOptimize(total);
    }
    Finish(state, records);
}

BENCHMARK(BM_Reader<tavo::CTextFileReaderMapped, true>)
    ->Name("Mapped/ReadLineBytes")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Reader<tavo::CTextFileReaderMapped, false>)
    ->Name("Mapped/ReadLine")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Reader<tavo::CTextFileReaderVB, false>)
    ->Name("VB/ReadLine")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Reader<tavo::CTextFileReaderScrRun, false>)
    ->Name("ScrRun/ReadLine")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WcL)->Name("wc -l")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CSVRecords)
    ->Name("CSV/ReadRecord+GetField")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// Seconds `work` takes.
template <class Work>
double Seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Five rounds of `wc -l` and each reader back to back, with each round's
/// ratio (wc -l time / reader time): the peer measured in the same moment.
void PrintRatiosToWcL() {
    struct Reader {
        const char* name;
        std::function<std::unique_ptr<tavo::ITextFileReader>()> make;
    };
    const std::vector<Reader> readers = {
        {"Mapped", [] { return std::make_unique<tavo::CTextFileReaderMapped>(); }},
        {"VB", [] { return std::make_unique<tavo::CTextFileReaderVB>(); }},
        {"ScrRun", [] { return std::make_unique<tavo::CTextFileReaderScrRun>(); }}};
    std::printf("\nReaders beside wc -l (ReadLineBytes of every line; ratio = wc -l / reader):\n");
    for (const Reader& r : readers) {
        std::vector<double> ratios;
        std::string each;
        for (int round = 0; round < 5; ++round) {
            const double wc = Seconds([] { RunWcL(); });
            const double ours = Seconds([&] {
                auto reader = r.make();
                if (!reader->FileOpen(Data().path)) return;
                long number = 0;
                std::size_t total = 0;
                while (!reader->AtEOF()) total += reader->ReadLineBytes(number).size();
                benchmark::DoNotOptimize(total);
            });
            ratios.push_back(wc / ours);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%s%.2f", round ? ", " : "", wc / ours);
            each += buf;
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("  %-7s median %.2f; each round: %s\n", r.name, ratios[ratios.size() / 2],
                    each.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Data();  // make the file before anything is timed
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatiosToWcL();
    return 0;
}
