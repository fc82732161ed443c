// DeployReports over 500 small report definition files through a registered
// reporting component program that answers at once (one process per file:
// the address let, Load, the two folder lets and UploadRDL), beside the
// anchor: 500 starts of the same program through the piped child, one
// request and answer each. Required: at most 1.3 times the anchor (the class
// adds the folder listing, the configuration file read and the protocol, not
// processes).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchMeasures.h"
#include "platform/CConfigSettings.h"
#include "reports/CReportingServices.h"
#include "reports/MReportFormatter.h"
#include "win/Components.h"
#include "win/PipedChild.h"

namespace {

namespace fs = std::filesystem;

constexpr int Reports = 500;

constexpr const char* Program = R"(#!/bin/sh
while IFS= read -r line; do
  case "$line" in
    call*Load*) printf 'ok\tTrue\n' ;;
    call*UploadRDL*) printf 'ok\t4: uploaded\n' ;;
    *) printf 'ok\t\n' ;;
  esac
done
)";

/// A server folder with the custom reports, the registered program and the
/// administration folder as the current folder, made once.
struct Setup {
    fs::path root;
    fs::path program;
    tavo::CConfigSettings settings;

    Setup() {
        root = tavo::bench::RemovedAtExit(fs::temp_directory_path() / "tavo-bench-report-deploy");
        fs::remove_all(root);
        fs::create_directories(root / "Admin");
        fs::create_directories(root / "Reports" / "Custom");
        fs::create_directories(root / "Reports" / "Standard");
        for (int i = 0; i < Reports; ++i) {
            std::ofstream(root / "Reports" / "Custom" / ("R" + std::to_string(i) + ".rdl"))
                << "<Report xmlns=\"http://schemas.microsoft.com/sqlserver/reporting/2016/01/"
                   "reportdefinition\"/>";
        }
        program = root / "formatter.sh";
        std::ofstream(program) << Program;
        fs::permissions(program, fs::perms::owner_all);
        setenv("TAVO_MACHINE_DIR", (root / "machine").c_str(), 1);
        tavo::win::Component c;
        c.progId = tavo::MReportFormatter::ProgID;
        c.classId = "{00000000-0000-0000-0000-000000000500}";
        c.kind = tavo::win::ComponentKind::Program;
        c.file = program;
        tavo::win::Components::Register(c);
        fs::current_path(root / "Admin");
        settings.SetReportCustomPath((root / "Reports" / "Custom").string() + "/");
        settings.SetReportStandardPath((root / "Reports" / "Standard").string() + "/");
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void BM_Anchor_PipedChildStarts(benchmark::State& state) {
    const std::string program = TheSetup().program.string();
    for (auto _ : state) {
        for (int i = 0; i < Reports; ++i) {
            tavo::win::PipedChild child;
            if (child.Start({program}) != 0) state.SkipWithError("start failed");
            child.WriteLine("call\tUploadRDL\tCUSTOM");
            std::string line;
            child.ReadLine(line, -1);
            benchmark::DoNotOptimize(line);
            child.End();
        }
    }
    state.SetItemsProcessed(state.iterations() * Reports);
}

void BM_DeployReports(benchmark::State& state) {
    Setup& setup = TheSetup();
    for (auto _ : state) {
        tavo::CReportingServices rs;
        rs.SetConfigSettingsRef(&setup.settings);
        if (!rs.DeployReports() || rs.DeployedinCustomFolder() != Reports) {
            state.SkipWithError(rs.LastErrorMessage().c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * Reports);
}

BENCHMARK(BM_Anchor_PipedChildStarts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeployReports)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
