/*
 * Builds a process id from a UTC time by splitting it into whole seconds, which give the calendar
 * fields, and the milliseconds left over.
 */
#include "utilities/MProcessID.h"

#include <cstdio>
#include <ctime>

namespace tavo::MProcessID {

std::string NewProcessID() {
    return ProcessIDAt(std::chrono::system_clock::now());
}

std::string ProcessIDAt(std::chrono::system_clock::time_point utc) {
    using namespace std::chrono;
    // Rounding down keeps the remainder within 0 to 999 even before 1970: half a second before the
    // epoch is second -1 plus 500 ms.
    const auto seconds = floor<std::chrono::seconds>(utc);
    const auto millis = duration_cast<milliseconds>(utc - seconds).count();
    const std::time_t t = system_clock::to_time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%04d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(millis));
    return text;
}

}  // namespace tavo::MProcessID
