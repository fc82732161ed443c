// The event viewer over a store of 1,000,000 event records of which 10,000
// fall in the last 7 days (4,000 of them today), offscreen. Anchor in the same
// run: CTavoEventLog::ReadAllEvents of the same period alone. Targets: the
// window's RefreshForm takes at most 1.25 times the anchor; expanding the
// largest date node takes under 100 ms.   build/bench/bench_eventviewer
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QTreeWidget>

#include "BenchMeasures.h"
#include "WindowBench.h"
#include "host/Host.h"
#include "tools/CEventViewerFilter.h"
#include "tools/forms/CFEventViewer.h"
#include "utilities/CTavoEventLog.h"
#include "win/EventLog.h"

namespace {

using namespace tavo;

constexpr long kRecords = 1000000;
constexpr long kRecent = 10000;
constexpr long kToday = 4000;
constexpr long kEntriesPerRun = 50;

std::filesystem::path Dir() {
    static const std::filesystem::path dir =
        bench::RemovedAtExit(std::filesystem::temp_directory_path() /
                             ("tavo-bench-eventviewer-" + std::to_string(getpid())));
    return dir;
}

/// The entry text of a run's line: the process lines, then the message.
std::string Text(long record) {
    const long run = record / kEntriesPerRun;
    return "Process: Feed Load\r\nProcess Id: " + std::to_string(1000 + run) +
           "\r\nLoaded block " + std::to_string(record) + " of the detail file.";
}

/// Writes the store: the first record through the event log (which makes the
/// store), the others in one transaction straight into its table, oldest first.
void MakeStore() {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int64_t today = now - now % 86400 + 3600;  // an hour after midnight UTC
    auto timeOf = [&](long i) -> int64_t {
        const long old = kRecords - kRecent;
        if (i < old) return today - 8 * 86400 - static_cast<int64_t>(old - i) * 30;  // 8+ days back
        const long recent = i - old;
        if (recent >= kRecent - kToday) return today + (recent - (kRecent - kToday));  // today
        return today - (6 - recent / 1000) * 86400 + recent % 1000;  // six earlier days
    };
    win::EventRecord first;
    first.source = "TAVO";
    first.eventType = 4;
    first.category = 2;
    first.eventId = static_cast<uint32_t>(CTavoEventLog::InformationEventId);
    first.timeGenerated = first.timeWritten = timeOf(0);
    first.computer = "bench";
    first.strings = {Text(0)};
    if (win::EventLog::Report(win::EventLog::Application, first) != 0) std::abort();

    sqlite3* db = nullptr;
    if (sqlite3_open(win::EventLog::StorePath().c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO EventRecords(Log, TimeGenerated, TimeWritten, EventID, "
                       "EventType, Category, Source, Computer, User, Strings, Data) VALUES "
                       "('Application', ?, ?, ?, ?, ?, 'TAVO', 'bench', '', ?, NULL)",
                       -1, &insert, nullptr);
    for (long i = 1; i < kRecords; ++i) {
        const bool error = i % 97 == 0;
        const std::string strings = Text(i) + std::string(1, '\0');
        sqlite3_bind_int64(insert, 1, timeOf(i));
        sqlite3_bind_int64(insert, 2, timeOf(i));
        const uint32_t id = static_cast<uint32_t>(error ? CTavoEventLog::ErrorEventId
                                                        : CTavoEventLog::InformationEventId);
        sqlite3_bind_int64(insert, 3, static_cast<int64_t>(id));
        sqlite3_bind_int64(insert, 4, error ? 1 : 4);
        sqlite3_bind_int64(insert, 5, i % 10 == 0 ? 1 : i % 10 == 1 ? 3 : 2);
        sqlite3_bind_blob(insert, 6, strings.data(), static_cast<int>(strings.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

/// The anchor: the store's read of the last 7 days alone.
void BM_ReadAllEvents(benchmark::State& state) {
    long kept = 0;
    for (auto _ : state) {
        CTavoEventLog log;
        std::vector<WinEventLogRecord> list;
        long count = 0;
        if (!log.ReadAllEvents(-1, true, CEventViewerFilter::OldestDate(host::Today(), 7), list,
                               count))
            state.SkipWithError("read failed");
        kept = count;
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["entries"] = static_cast<double>(kept);
}

/// The window's read and tree of the same period.
void BM_RefreshForm(benchmark::State& state) {
    CFEventViewer viewer;
    viewer.RefreshFilter();
    viewer.Widget()->show();
    for (auto _ : state) {
        if (!viewer.RefreshForm()) state.SkipWithError("refresh failed");
    }
}

/// Expanding today's node under "Processing", the date with most entries.
void BM_ExpandLargestDate(benchmark::State& state) {
    CFEventViewer viewer;
    viewer.RefreshFilter();
    viewer.Widget()->show();
    auto* tree = viewer.Widget()->findChild<QTreeWidget*>("tvwMain");
    int children = 0;
    for (auto _ : state) {
        state.PauseTiming();
        viewer.RefreshForm();
        QTreeWidgetItem* processing = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == "Processing") processing = tree->topLevelItem(i);
        if (processing == nullptr || processing->childCount() == 0) {
            state.SkipWithError("no processing dates");
            break;
        }
        QTreeWidgetItem* today = processing->child(0);
        state.ResumeTiming();
        today->setExpanded(true);
        QApplication::processEvents();
        children = today->childCount();
    }
    state.counters["process_nodes"] = children;
}

BENCHMARK(BM_ReadAllEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RefreshForm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ExpandLargestDate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::create_directories(Dir() / "config");
    setenv("TAVO_MACHINE_DIR", (Dir() / "machine").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Dir() / "config").c_str(), 1);
    const int result = tavo::bench::RunWindowBenchmarks(argc, argv, MakeStore);
    std::filesystem::remove_all(Dir());
    return result;
}
