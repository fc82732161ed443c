// The load tracking window on a registry of 100,000 loads in a SQLite file, on
// the offscreen platform: the list of the registry alone (the query and its
// 13 text columns), and the window's whole rebuild (that list, the rows with
// their load-group separators, the keyed list filled and its columns fitted),
// in the default order and after a click on "Start Date". Target: the
// window's part (rebuild minus registry list) of 100,000 loads under one
// second.   build/bench/bench_loadtracking
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QHeaderView>

#include "WindowBench.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "usage/CTableLoadTracking.h"
#include "usage/forms/CFLoadTrackingMaint.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace {

using namespace tavo;

constexpr long kLoads = 100000;

std::filesystem::path File() {
    return std::filesystem::temp_directory_path() /
           ("tavo-bench-loadtracking-" + std::to_string(getpid()) + ".sqlite");
}

/// The registry of `loads` live completed loads of the four listed types,
/// three loads to a group.
std::shared_ptr<ado::Connection> Registry(long loads) {
    static std::shared_ptr<ado::Connection> conn;
    if (conn) return conn;
    std::filesystem::remove(File());
    conn = std::make_shared<ado::Connection>();
    conn->Open("Driver=SQLite3;Database=" + File().string());
    conn->Execute(
        "CREATE TABLE TAVOLoadTracking (LoadTrackingUID INTEGER PRIMARY KEY, LoadGroupUID "
        "INTEGER, FileType VARCHAR(32), FileName VARCHAR(255), DateLoaded TIMESTAMP, DateDeleted "
        "TIMESTAMP, StartDate TIMESTAMP, EndDate TIMESTAMP, SourceSystem VARCHAR(32), SourceFeed "
        "VARCHAR(32), TotalRecsLoaded INTEGER, DateArchived TIMESTAMP, ArchiveLocation "
        "VARCHAR(255))");
    static const char* types[] = {"Summary", "Detail", "Ident", "ResUtil"};
    ado::Transaction tx(*conn);
    for (long id = 1; id <= loads; ++id) {
        const std::string day = vb::ToIsoDate(vb::MakeDate(2020, 1, 1 + static_cast<int>(id % 2000)));
        conn->Execute(
            "INSERT INTO TAVOLoadTracking VALUES (" + std::to_string(id) + "," +
            std::to_string(id / 3) + ",'" + types[id % 4] + "','/srv/feeds/Feed" +
            std::to_string(id % 40) + "/load" + std::to_string(id) + ".txt','" + day +
            " 04:05:06',NULL,'" + day + " 00:00:00','" + day + " 00:00:00','SYS','FEED'," +
            std::to_string(id % 5000) + ",NULL,NULL)");
    }
    tx.commit();
    return conn;
}

/// The registry's list of every live load, in the default order.
void BM_RegistryList(benchmark::State& state) {
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(Registry(kLoads));
    for (auto _ : state) {
        vb::Variant list;
        long count = 0;
        if (!registry.GetFilteredLoadList("", "", "", true, true, true, true, vb::Date::NoDate(),
                                          vb::Date::NoDate(), vb::Date::NoDate(), vb::Date::NoDate(),
                                          false, "", list, count))
            state.SkipWithError(registry.LastErrorMessage().c_str());
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kLoads);
}

/// Apply Filters of the shown window: every live load listed.
void BM_WindowRebuild(benchmark::State& state) {
    CFLoadTrackingMaint wrapper;
    wrapper.AdoConnectionRef(Registry(kLoads));
    wrapper.RefreshFilter();
    wrapper.Widget()->resize(900, 600);
    wrapper.Widget()->show();
    auto* list = wrapper.Widget()->findChild<CKeyedList*>("lvwLoadTracking");
    for (auto _ : state) {
        wrapper.LoadInitialList();
        QApplication::processEvents();
    }
    if (list->Count() < kLoads) state.SkipWithError("loads missing");
    state.SetItemsProcessed(state.iterations() * kLoads);
}

/// A click on "Start Date": the list rebuilt in the registry's order by start date.
void BM_WindowColumnClick(benchmark::State& state) {
    CFLoadTrackingMaint wrapper;
    wrapper.AdoConnectionRef(Registry(kLoads));
    wrapper.RefreshFilter();
    wrapper.Widget()->resize(900, 600);
    wrapper.Widget()->show();
    wrapper.LoadInitialList();
    auto* list = wrapper.Widget()->findChild<CKeyedList*>("lvwLoadTracking");
    for (auto _ : state) {
        emit list->header()->sectionClicked(3);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kLoads);
}

BENCHMARK(BM_RegistryList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowColumnClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
    // Remembered window values go to a hive of the run, not the user's.
    const auto hive = std::filesystem::temp_directory_path() /
                      ("tavo-bench-loadtracking-" + std::to_string(getpid()));
    std::filesystem::create_directories(hive);
    setenv("XDG_CONFIG_HOME", hive.c_str(), 1);
    setenv("TAVO_MACHINE_DIR", hive.c_str(), 1);
    const int result = tavo::bench::RunWindowBenchmarks(argc, argv);
    std::filesystem::remove(File());
    std::filesystem::remove_all(hive);
    return result;
}
