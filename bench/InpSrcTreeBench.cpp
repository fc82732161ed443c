// The category window's tree data: 2,000 categories four levels deep (10,
// 100, 890, 1000) with 10,000 memberships, on SQLite, built by
// CInpSrcCategoryTree through CTableInpSrcCategory::GetCategoryTree. Floor in
// the same run: both tables read in full through the ado layer into memory.
// Beside them, the tree read as the windows once read it, two queries per
// category (its members, its sub-categories), to show the cost of one round
// trip per query. Target: the tree at most 3 times the floor. Five rounds of
// the floor beside the tree follow, each round's ratio printed.
//   build/bench/bench_inpsrc_tree
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "inputsources/CInpSrcCategoryTree.h"
#include "inputsources/CTableInpSrcCatSource.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "platform/CConfigSettings.h"
#include "vb/Variant.h"

namespace {

using namespace tavo;

constexpr int kCategories = 2000;
constexpr int kMembers = 10000;

std::filesystem::path File() {
    static const std::filesystem::path file =
        bench::RemovedAtExit(std::filesystem::temp_directory_path() /
                             ("tavo-bench-inpsrctree-" + std::to_string(getpid()) + ".sqlite"));
    return file;
}

struct Store {
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CConfigSettings> settings;
};

/// The parent of category `id`: levels of 10, 100, 890 and 1000 categories.
int ParentOf(int id) {
    if (id <= 10) return 0;
    if (id <= 110) return 1 + (id - 11) / 10;
    if (id <= 1000) return 11 + (id - 111) % 100;
    return 111 + (id - 1001) % 890;
}

Store& TheStore() {
    static Store store = [] {
        Store s;
        std::filesystem::remove(File());
        const std::string cs = "Driver=SQLite3;Database=" + File().string();
        s.conn = std::make_shared<ado::Connection>();
        s.conn->Open(cs);
        s.settings = std::make_shared<CConfigSettings>();
        s.settings->SetConnectionString(cs);
        s.conn->Execute(
            "CREATE TABLE TAVOInpSrcCategory (CategoryUID INTEGER NOT NULL PRIMARY KEY, Name "
            "VARCHAR(255), ParentUID INTEGER NOT NULL)");
        s.conn->Execute(
            "CREATE TABLE TAVOInpSrcCategorySource (CategoryUID INTEGER NOT NULL, SrcUID "
            "VARCHAR(255) NOT NULL, Description VARCHAR(255), TargetMachine VARCHAR(255), "
            "PRIMARY KEY (CategoryUID, SrcUID))");
        ado::Transaction tx(*s.conn);
        for (int id = 1; id <= kCategories; ++id)
            s.conn->Execute("INSERT INTO TAVOInpSrcCategory VALUES (" + std::to_string(id) +
                            ", 'Category " + std::to_string(id) + "', " +
                            std::to_string(ParentOf(id)) + ")");
        for (int m = 0; m < kMembers; ++m)
            s.conn->Execute("INSERT INTO TAVOInpSrcCategorySource VALUES (" +
                            std::to_string(1 + m % kCategories) + ", 'SRC-" + std::to_string(m) +
                            "', 'Source " + std::to_string(m) + "', 'MACHINE')");
        tx.commit();
        return s;
    }();
    return store;
}

void ReadAll(ado::Connection& conn, const std::string& sql, benchmark::State& state) {
    auto rs = conn.Execute(sql);
    long rows = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        for (long f = 0; f < rs->Fields().Count(); ++f)
            benchmark::DoNotOptimize(rs->Fields().Item(f).Value());
        ++rows;
    }
    if (rows == 0) state.SkipWithError("no rows");
}

void ReadBothTables(benchmark::State& state) {
    Store& s = TheStore();
    ReadAll(*s.conn, "SELECT * FROM TAVOInpSrcCategory", state);
    ReadAll(*s.conn, "SELECT * FROM TAVOInpSrcCategorySource", state);
}

void BM_Floor_BothTablesReadInFull(benchmark::State& state) {
    for (auto _ : state) ReadBothTables(state);
}
BENCHMARK(BM_Floor_BothTablesReadInFull)->Unit(benchmark::kMillisecond);

/// The tree read and listed as the windows show it.
void ReadTree(benchmark::State& state) {
    Store& s = TheStore();
    CTableInpSrcCategory categories;
    categories.SetAdoConnectionRef(s.conn);
    categories.SetConfigSettingsRef(s.settings.get());
    CInpSrcCategoryTree tree;
    if (!categories.GetCategoryTree(tree, /*WithMembers=*/true))
        state.SkipWithError(categories.LastErrorMessage().c_str());
    const auto nodes = tree.Nodes();
    if (nodes.size() != kCategories + kMembers) state.SkipWithError("wrong node count");
    benchmark::DoNotOptimize(nodes.data());
}

void BM_CategoryTree_Nodes(benchmark::State& state) {
    for (auto _ : state) ReadTree(state);
}

/// Five rounds of the floor beside the tree, each round's ratio printed.
void BM_Rounds(benchmark::State& state) {
    for (auto _ : state)
        bench::PrintRounds("category tree", 5, [&] { ReadBothTables(state); },
                           [&] { ReadTree(state); });
}
BENCHMARK(BM_CategoryTree_Nodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rounds)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Two queries per category, as the tree was read level by level.
void AddLevel(CTableInpSrcCategory& categories, CTableInpSrcCatSource& members, int32_t id,
              long& nodes) {
    std::vector<std::vector<std::string>> rows;
    long count = 0;
    members.GetSourceListForCategory(id, count, rows);
    nodes += count;
    categories.GetCategoryList(id, rows, count);
    const auto children = rows;
    for (const auto& child : children) {
        ++nodes;
        AddLevel(categories, members, std::stoi(child[0]), nodes);
    }
}

void BM_PerCategoryQueries(benchmark::State& state) {
    Store& s = TheStore();
    CTableInpSrcCategory categories;
    categories.SetAdoConnectionRef(s.conn);
    categories.SetConfigSettingsRef(s.settings.get());
    CTableInpSrcCatSource members;
    members.SetAdoConnectionRef(s.conn);
    members.SetConfigSettingsRef(s.settings.get());
    for (auto _ : state) {
        long nodes = 0;
        AddLevel(categories, members, 0, nodes);
        if (nodes != kCategories + kMembers) state.SkipWithError("wrong node count");
    }
}
BENCHMARK(BM_PerCategoryQueries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(File());
    return 0;
}
