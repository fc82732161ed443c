#pragma once

#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>

#include "host/Host.h"
#include "win/EventLog.h"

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

/// Sets the time zone (a POSIX TZ rule) for the life of the object.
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

/// A clock whose reads come in pairs around each timed call: the first of a
/// pair gives the current time, the second that time plus the next scripted
/// duration (seconds), so each read of the log "takes" a chosen time.
class ScriptedDurationClock : public host::IClock {
  public:
    explicit ScriptedDurationClock(std::deque<double> seconds) : seconds_(std::move(seconds)) {}
    double Milliseconds() override {
        if (!second_) {
            second_ = true;
            return now_;
        }
        second_ = false;
        double d = 0.1;
        if (!seconds_.empty()) {
            d = seconds_.front();
            seconds_.pop_front();
        }
        now_ += d * 1000.0;
        return now_;
    }
    vb::Date Now() override { return vb::MakeDate(2026, 1, 15, 10, 30, 0); }

  private:
    std::deque<double> seconds_;
    double now_ = 1000.0;
    bool second_ = false;
};

/// Appends one Application record of `source` with chosen times (now when 0).
inline void Append(const std::string& source, uint16_t type, uint16_t category, uint32_t id,
                   const std::string& text, int64_t generated = 0, int64_t written = 0) {
    win::EventRecord r;
    r.source = source;
    r.eventType = type;
    r.category = category;
    r.eventId = id;
    r.timeGenerated = generated;
    r.timeWritten = written != 0 ? written : generated;
    r.computer = "h";
    r.strings = {text};
    win::EventLog::Report(win::EventLog::Application, r);
}

}  // namespace tavo::test
