#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tavo::test {

/// Seconds since 1970 UTC of a UTC date and time.
inline int64_t Utc(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return static_cast<int64_t>(timegm(&t));
}

/// Sets the time zone (a POSIX TZ rule or a zone name) for the life of the
/// object.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* rule) {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    bool hadOld_ = false;
    std::string old_;
};

}  // namespace tavo::test
