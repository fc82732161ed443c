#pragma once

#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>

#include "host/Host.h"
#include "testsupport/TimeZone.h"
#include "win/EventLog.h"

namespace tavo::test {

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
