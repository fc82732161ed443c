#pragma once

// What the database benchmarks keep for their summaries: medians, the peak
// anonymous resident memory (RssAnon) of a run sampled while it works, and
// rounds of a measured run beside its anchor with each round's ratio.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tavo::bench {

/// Registers a file or folder that the program makes in the temporary folder
/// for removal, with everything below it, when the program ends (after main
/// returns, or at exit()); gives `path` back.
inline std::filesystem::path RemovedAtExit(std::filesystem::path path) {
    static std::vector<std::filesystem::path> paths;
    static const bool registered = [] {
        std::atexit([] {
            for (const std::filesystem::path& made : paths) {
                std::error_code ec;
                std::filesystem::remove_all(made, ec);
            }
        });
        return true;
    }();
    (void)registered;
    paths.push_back(path);
    return path;
}

/// The times of the runs by name, and the highest RssAnon (MB) by name.
inline std::map<std::string, std::vector<double>>& Times() {
    static std::map<std::string, std::vector<double>> times;
    return times;
}
inline std::map<std::string, double>& PeakRssAnon() {
    static std::map<std::string, double> peaks;
    return peaks;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

/// RssAnon of this process in kB (0 when unreadable).
inline long RssAnonKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
    return 0;
}

/// Samples RssAnon every 5 ms while it lives; Stop() gives the highest seen.
class RssSampler {
  public:
    RssSampler()
        : thread_([this] {
              while (!stop_) {
                  peak_ = std::max(peak_.load(), RssAnonKb());
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~RssSampler() { Stop(); }
    long Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        peak_ = std::max(peak_.load(), RssAnonKb());
        return peak_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<long> peak_{0};
    std::thread thread_;
};

/// The processor time this process (not its children) has used so far, in
/// seconds: user and system.
struct ProcessorTime {
    double user = 0, system = 0;
    static ProcessorTime Now() {
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
    }
    ProcessorTime operator-(const ProcessorTime& before) const {
        return {user - before.user, system - before.system};
    }
};

/// Runs `anchor`, then `measured`, `rounds` times, and prints under `title`
/// each round's two times and its ratio measured / anchor.
inline void PrintRounds(const std::string& title, int rounds, const std::function<void()>& anchor,
                        const std::function<void()>& measured) {
    const auto time = [](const std::function<void()>& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    for (int round = 1; round <= rounds; ++round) {
        const double a = time(anchor);
        const double m = time(measured);
        std::printf("%s, round %d: %.1f ms / anchor %.1f ms = %.2f\n", title.c_str(), round, m, a,
                    a > 0 ? m / a : 0.0);
        std::fflush(stdout);
    }
}

}  // namespace tavo::bench
