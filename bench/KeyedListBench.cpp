// The keyed list of the window kit (a view on a model of its own) with
// 100,000 rows on the offscreen platform: a refill (rows made from the texts a data class returns,
// sorted by the sort in force, columns fitted, the selection restored by key) and a header click
// sorting by a text, a whole-number and a date column. Target: a refill and a sort of 100,000 rows
// together under one second.

#include <string>
#include <vector>

#include <QApplication>
#include <QHeaderView>

#include <benchmark/benchmark.h>

#include "WindowBench.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/MListViewHelper.h"

namespace {

using tavo::CKeyedList;
namespace helper = tavo::MListViewHelper;

constexpr int RowCount = 100000;

/// One row of a rate code list as the data class returns it.
struct Row {
    std::string table, code, description, index, value, effective;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> made;
        made.reserve(RowCount);
        for (int i = 0; i < RowCount; ++i) {
            const int scrambled = static_cast<int>((static_cast<long long>(i) * 7919) % RowCount);
            made.push_back({"TABLE" + std::to_string(i % 50), "CODE" + std::to_string(scrambled),
                            "Usage of rate " + std::to_string(scrambled) + " by the batch jobs",
                            std::to_string((i * 31) % RowCount), std::to_string(i % 977) + ".25",
                            std::to_string(i % 12 + 1) + "/" + std::to_string(i % 28 + 1) + "/" +
                                std::to_string(2000 + i % 26)});
        }
        return made;
    }();
    return rows;
}

/// A shown list of 900 x 600 pixels with the rate code list's columns.
class Bench {
  public:
    Bench() {
        list.resize(900, 600);
        list.SetColumns({{"Rate Table"},
                         {"Rate Code"},
                         {"Description"},
                         {"Index", helper::ColumnTypeLong},
                         {"Value"},
                         {"Effective", helper::ColumnTypeDate}});
        list.show();
    }

    void Fill() {
        auto fill = list.Refill();
        for (const Row& row : Rows()) {
            const QString table = QString::fromStdString(row.table);
            const QString code = QString::fromStdString(row.code);
            fill.Add(QStringLiteral("R#") + table.leftJustified(8) + code.leftJustified(8),
                     {table, code, QString::fromStdString(row.description),
                      QString::fromStdString(row.index), QString::fromStdString(row.value),
                      QString::fromStdString(row.effective)},
                     {row.table, row.code});
        }
        fill.End();
        QApplication::processEvents();
    }

    void Click(int column) {
        emit list.header()->sectionClicked(column);
        QApplication::processEvents();
    }

    CKeyedList list;
};

void Check(benchmark::State& state, const Bench& bench) {
    if (bench.list.Count() != RowCount) state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * RowCount);
}

/// A first fill of the list and a click on the description header.
void BM_FillAndSort(benchmark::State& state) {
    Rows();
    for (auto _ : state) {
        Bench bench;
        bench.Fill();
        bench.Click(2);
        state.PauseTiming();
        if (bench.list.Count() != RowCount) state.SkipWithError("wrong row count");
        bench.list.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

/// A refill of a list sorted by the description with one row selected: the
/// rows come back sorted and the row is selected again.
void BM_RefillSortedWithSelection(benchmark::State& state) {
    Bench bench;
    bench.Fill();
    bench.Click(2);
    bench.list.SelectRow(RowCount / 2);
    const QString key = bench.list.SelectedKey();
    for (auto _ : state) {
        bench.Fill();
        if (bench.list.SelectedKey() != key) state.SkipWithError("selection not restored");
    }
    Check(state, bench);
}

/// A header click on a filled list: column 2 text, 3 whole numbers, 5 dates.
void BM_HeaderClick(benchmark::State& state) {
    Bench bench;
    bench.Fill();
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) bench.Click(column);
    Check(state, bench);
}

BENCHMARK(BM_FillAndSort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RefillSortedWithSelection)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_HeaderClick)
    ->ArgName("column")
    ->Arg(2)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
    return tavo::bench::RunWindowBenchmarks(argc, argv);
}
