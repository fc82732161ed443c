// The server feed loader end to end: LoadGroupBegin, LoadFileFromCBS(Detail)
// and LoadGroupEnd of a generated server detail file (200306 layout, one to
// five resources a record, three on average) into a fresh database made from
// the shipped definition files with their indexes: parsing, the duplicate
// check, registration, inserts, completion and commit. Also the file read
// with every record parsed (what the parse alone costs) and the row-by-row
// path. Run with scripts/test-env sourced for the PostgreSQL rows:
//   source scripts/test-env && build/bench/bench_serverload
// TAVO_BENCH_LOAD_RECORDS sets the record count (100,000 by default; the
// issue's figure is 1,000,000).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ado/Connection.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "feeds/CTavoCBSLoad.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"
#include "vb/OleDate.h"

namespace {

using namespace tavo;
namespace fs = std::filesystem;

long Records() {
    const char* text = std::getenv("TAVO_BENCH_LOAD_RECORDS");
    return text != nullptr && std::atol(text) > 0 ? std::atol(text) : 100000;
}

/// The detail file, written once per run; its resource rows counted.
const std::string& DetailFile(long* rows = nullptr) {
    static long resourceRows = 0;
    static const std::string name = [] {
        const fs::path path =
            fs::temp_directory_path() / ("tavo-serverload-" + std::to_string(getpid()) + ".txt");
        CTavoCBSDetailFile file;
        if (!file.FileOpen(path.string(), false)) std::abort();
        const long n = Records();
        for (long i = 0; i < n; ++i) {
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
            resourceRows += count;
            if (!file.FileWriteNext()) std::abort();
        }
        return path.string();
    }();
    if (rows) *rows = resourceRows;
    return name;
}

struct RemoveFile {
    ~RemoveFile() {
        std::error_code ec;
        fs::remove(DetailFile(), ec);
    }
};

void BM_ParseDetailFile(benchmark::State& state) {
    long rows = 0;
    const std::string& name = DetailFile(&rows);
    for (auto _ : state) {
        CTavoCBSDetailFile file;
        if (!file.FileOpen(name)) state.SkipWithError("cannot open the detail file");
        long records = 0;
        while (!file.FileEOF())
            if (file.FileMoveNext() && file.FileRecord()) ++records;
        benchmark::DoNotOptimize(records);
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(Records()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(fs::file_size(name)) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseDetailFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// One load into a fresh database of `kind`; state.range(1) is UseBulkLoad.
void BM_LoadDetailFile(benchmark::State& state) {
    const auto kind = static_cast<test::DbKind>(state.range(0));
    const bool bulk = state.range(1) != 0;
    long rows = 0;
    const std::string& name = DetailFile(&rows);
    host::ScopedScriptedHost host;
    for (auto _ : state) {
        state.PauseTiming();
        test::TestDatabase db(kind);
        if (!db.Available()) {
            state.SkipWithError(db.SkipReason().c_str());
            break;
        }
        auto conn = db.Open();
        conn->CommandTimeout(0);
        auto settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db.ConnectionString());
        test::CreateTables(conn, settings,
                           {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_LoadTracking,
                            EAdminTable_Detail});
        CTavoCBSLoad loader;
        loader.SetAdoConnectionRef(conn);
        loader.SetConfigSettingsRef(settings.get());
        loader.SetProcessPriorityClass(EPriorityClass_Normal);
        loader.SetUseBulkLoad(bulk);
        state.ResumeTiming();
        loader.LoadGroupBegin();
        loader.SetFileName(name);
        const bool loaded = loader.LoadFileFromCBS(EAdminLoadCBS_Detail);
        loader.LoadGroupEnd();
        state.PauseTiming();
        if (!loaded) state.SkipWithError(loader.LastErrorMessage().c_str());
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(Records()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadDetailFile)
    ->ArgNames({"db", "bulk"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    tavo::test::IsolateEnvironment();
    benchmark::Initialize(&argc, argv);
    RemoveFile remove;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
