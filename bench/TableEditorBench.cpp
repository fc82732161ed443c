// A 100,000-row account code conversion table read and written back by the
// table editors' table class (CAcctConversionTable: Load, then Save through a
// temporary file renamed over the table), beside the anchor: the same file
// read with CTextFileReaderScrRun, each line split at its commas, and written
// back with CTextFileWriterScrRun. Required: at most 2 times the anchor.
// The window part: the conversion table editor offscreen, LoadTable (grid
// filled) then OK (grid read back, file written), the window shown.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include "BenchMeasures.h"
#include "WindowBench.h"
#include "processing/CTableFile.h"
#include "processing/forms/CFAcctTableMaint.h"
#include "utilities/CTextFileReaderScrRun.h"
#include "utilities/CTextFileWriterScrRun.h"

namespace {

namespace fs = std::filesystem;

const std::string& TableFile() {
    static const std::string path = [] {
        const std::string file =
            tavo::bench::RemovedAtExit(fs::temp_directory_path() / "tavo-bench-conversion-100000.txt")
                .string();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 100000; ++i) {
            out << 100000 + i * 10 << ',' << 100009 + i * 10 << ",DEPT" << i % 977 << "-@" << i % 10
                << "-COST" << i % 53 << "\r\n";
        }
        return file;
    }();
    return path;
}

void BM_Anchor_ReadSplitWrite(benchmark::State& state) {
    const std::string in = TableFile();
    const std::string out = in + ".anchor";
    for (auto _ : state) {
        std::vector<std::vector<std::string>> rows;
        tavo::CTextFileReaderScrRun reader;
        reader.FileOpen(in);
        long number = 0;
        while (!reader.AtEOF()) {
            const std::string line = reader.ReadLine(number);
            std::vector<std::string> fields;
            std::size_t start = 0;
            for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
                 start = comma + 1) {
                fields.push_back(line.substr(start, comma - start));
            }
            fields.push_back(line.substr(start));
            rows.push_back(std::move(fields));
        }
        reader.FileClose();
        tavo::CTextFileWriterScrRun writer;
        writer.FileOpen(out);
        for (const auto& row : rows) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) line += (i ? "," : "") + row[i];
            writer.WriteLine(line);
        }
        writer.FileClose();
        benchmark::DoNotOptimize(rows.size());
    }
    fs::remove(out);
}
BENCHMARK(BM_Anchor_ReadSplitWrite)->Unit(benchmark::kMillisecond);

void BM_ConversionTable_LoadSave(benchmark::State& state) {
    const std::string in = TableFile();
    const std::string out = in + ".table";
    for (auto _ : state) {
        tavo::CAcctConversionTable table;
        if (!table.Load(in) || !table.Save(out))
            state.SkipWithError(table.LastErrorMessage().c_str());
        benchmark::DoNotOptimize(table.Rows().size());
    }
    fs::remove(out);
}
BENCHMARK(BM_ConversionTable_LoadSave)->Unit(benchmark::kMillisecond);

void BM_AcctTableWindow_LoadTableOk(benchmark::State& state) {
    const std::string in = TableFile();
    const std::string out = in + ".window";
    fs::copy_file(in, out, fs::copy_options::overwrite_existing);
    tavo::CFAcctTableMaint wrapper;
    QWidget* window = wrapper.Widget();
    auto* ok = window->findChild<QPushButton*>("btnOk");
    for (auto _ : state) {
        if (!wrapper.LoadTable(out)) state.SkipWithError("LoadTable failed");
        window->show();
        QApplication::processEvents();
        ok->click();
        if (window->isVisible()) state.SkipWithError("OK failed");
    }
    fs::remove(out);
}
BENCHMARK(BM_AcctTableWindow_LoadTableOk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return tavo::bench::RunWindowBenchmarks(argc, argv);
}
