// The rate code list of a large rate model on SQLite: every rate row gets the
// long title of its code's group through one sorted title table and a binary
// search.   build/bench/bench_rates
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchMeasures.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "rates/CTableRate.h"

namespace {

using namespace tavo;

constexpr int kTables = 4;

/// A new SQLite file holding `codes` rate codes in each of kTables rate tables,
/// each code in one of 50 groups, the links inserted in descending code order.
std::shared_ptr<ado::Connection> RateModel(const std::filesystem::path& file, long codes) {
    std::filesystem::remove(file);
    auto conn = std::make_shared<ado::Connection>();
    conn->Open("Driver=SQLite3;Database=" + file.string());
    conn->Execute("CREATE TABLE TAVORate (RateTable CHAR(8), RateCode CHAR(8), RateIndex INTEGER, "
                  "RateValue FLOAT, Description VARCHAR(255))");
    conn->Execute("CREATE TABLE TAVORateGroup (RateGroup INTEGER, GroupTitleLong VARCHAR(255))");
    conn->Execute("CREATE TABLE TAVORateToRateGroup (RateCode CHAR(8), RateGroup INTEGER)");
    ado::Transaction tx(*conn);
    for (int g = 1; g <= 50; ++g)
        conn->Execute("INSERT INTO TAVORateGroup VALUES (" + std::to_string(g) + ", 'Group " +
                      std::to_string(g) + "')");
    for (long c = codes; c >= 1; --c) {
        const std::string code = "C" + std::to_string(c);
        conn->Execute("INSERT INTO TAVORateToRateGroup VALUES ('" + code + "', " +
                      std::to_string(c % 50 + 1) + ")");
        for (int t = 0; t < kTables; ++t)
            conn->Execute("INSERT INTO TAVORate VALUES ('T" + std::to_string(t) + "', '" + code +
                          "', " + std::to_string(c) + ", 1.5, 'rate " + code + "')");
    }
    tx.commit();
    return conn;
}

void RateCodeList(benchmark::State& state) {
    const auto file = bench::RemovedAtExit(
        std::filesystem::temp_directory_path() /
        ("tavo-bench-rates-" + std::to_string(state.range(0)) + "-" + std::to_string(getpid()) +
         ".sqlite"));
    const auto conn = RateModel(file, state.range(0));
    CTableRate rates;
    rates.SetAdoConnectionRef(conn);
    for (auto _ : state) {
        vb::Variant list;
        long count = 0;
        if (!rates.GetRateCodeList("", list, count))
            state.SkipWithError(rates.LastErrorMessage().c_str());
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kTables);
    conn->Close();
    std::filesystem::remove(file);
}

BENCHMARK(RateCodeList)->ArgName("codes")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
