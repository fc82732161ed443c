// Records per second of the server detail file: writing records in the 200306
// layout, reading them back with every record parsed, and reading with only
// the record lines found (what a loader's first pass costs).
//
// TAVO_BENCH_DETAIL_RECORDS: records in the file (200,000 by default, about
// 95 MB with three resources each). The file is made once per run in the
// temporary folder and removed at the end.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "feedfiles/CTavoCBSDetailFile.h"
#include "vb/OleDate.h"

namespace {

namespace fs = std::filesystem;

int64_t Records() {
    const char* n = std::getenv("TAVO_BENCH_DETAIL_RECORDS");
    return n ? std::atoll(n) : 200000;
}

std::string FileName() {
    return (fs::temp_directory_path() / ("tavo-detail-bench-" + std::to_string(getpid()) + ".txt"))
        .string();
}

/// Writes `records` records of three resources each.
bool WriteFile(const std::string& name, int64_t records) {
    tavo::CTavoCBSDetailFile file;
    if (!file.FileOpen(name, false)) return false;
    tavo::ICBSDetailRecord& r = *file.FileRecord();
    for (int64_t i = 0; i < records; ++i) {
        r.Clear();
        r.SetRecordID("SYSTEMAB");
        r.SetDetailUID(static_cast<int32_t>(i / 4));
        r.SetDetailLineNumber(static_cast<int32_t>(i % 4));
        r.SetAggregate(1);
        r.SetSystemID("SYS-" + std::to_string(i % 17));
        r.SetWorkID("JOB" + std::to_string(i));
        r.SetStartDateTime(tavo::vb::MakeDate(2026, 1, 1 + static_cast<int>(i % 28), 8, 0, 0));
        r.SetEndDateTime(tavo::vb::MakeDate(2026, 1, 1 + static_cast<int>(i % 28), 9, 30, 0));
        r.SetAccountingStartDate(tavo::vb::MakeDate(2026, 1, 1));
        r.SetAccountingEndDate(tavo::vb::MakeDate(2026, 1, 31));
        r.SetShift("1");
        r.SetAccountCode("ACCT." + std::to_string(i % 5000));
        r.SetAuditCode("AUD");
        r.SetResourceCount(3);
        for (int32_t k = 1; k <= 3; ++k) {
            r.SetResourceRateCode(k, "RATE" + std::to_string(k));
            r.SetResourceValue(k, static_cast<double>(i % 1000) * 0.125 + k);
        }
        if (!file.FileWriteNext()) return false;
    }
    file.FileClose();
    return true;
}

void BM_WriteDetailFile(benchmark::State& state) {
    const std::string name = FileName();
    const int64_t records = Records();
    for (auto _ : state)
        if (!WriteFile(name, records)) state.SkipWithError("the file cannot be written");
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(name)));
    fs::remove(name);
}

void ReadFile(benchmark::State& state, bool parse) {
    const std::string name = FileName();
    const int64_t records = Records();
    if (!WriteFile(name, records)) {
        state.SkipWithError("the file cannot be written");
        return;
    }
    double units = 0;
    for (auto _ : state) {
        tavo::CTavoCBSDetailFile file;
        if (!file.FileOpen(name)) state.SkipWithError("the file cannot be read");
        int64_t read = 0;
        while (file.FileMoveNext()) {
            ++read;
            if (parse) units += file.FileRecord()->ResourceValue(1);
        }
        if (read != records) state.SkipWithError("records went missing");
    }
    benchmark::DoNotOptimize(units);
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(name)));
    fs::remove(name);
}

void BM_ReadDetailFileParsed(benchmark::State& state) {
    ReadFile(state, true);
}
void BM_ReadDetailFileLinesOnly(benchmark::State& state) {
    ReadFile(state, false);
}

}  // namespace

BENCHMARK(BM_WriteDetailFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadDetailFileParsed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadDetailFileLinesOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
