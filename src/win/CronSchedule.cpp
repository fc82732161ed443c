#include "win/CronSchedule.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

namespace tavo::win {
namespace {

constexpr std::array<const char*, 12> MonthNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                                    "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<const char*, 7> DayNames = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr std::array<const char*, 7> DayTexts = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

struct FieldRule {
    const char* name;
    int low;
    int high;
    const char* const* names;  // three-letter names of low.. in order, or null
    int nameCount;
};

const FieldRule Rules[5] = {
    {"minute", 0, 59, nullptr, 0},
    {"hour", 0, 23, nullptr, 0},
    {"day of month", 1, 31, nullptr, 0},
    {"month", 1, 12, MonthNames.data(), 12},
    {"day of week", 0, 7, DayNames.data(), 7},
};

bool ParseValue(const std::string& text, const FieldRule& rule, int& value) {
    if (text.empty()) return false;
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        if (text.size() > 2) return false;
        for (char c : text) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        }
        value = std::stoi(text);
        return value >= rule.low && value <= rule.high;
    }
    if (rule.names == nullptr || text.size() != 3) return false;
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < rule.nameCount; ++i) {
        if (lower == rule.names[i]) {
            value = rule.low == 1 ? i + 1 : i;
            return true;
        }
    }
    return false;
}

/// Sets the bits of one field; false when an item is not valid.
bool ParseField(const std::string& field, const FieldRule& rule, std::vector<bool>& bits) {
    bits.assign(static_cast<std::size_t>(rule.high + 1), false);
    std::size_t start = 0;
    while (start <= field.size()) {
        std::size_t comma = field.find(',', start);
        if (comma == std::string::npos) comma = field.size();
        std::string item = field.substr(start, comma - start);
        start = comma + 1;
        int step = 1;
        if (std::size_t slash = item.find('/'); slash != std::string::npos) {
            std::string stepText = item.substr(slash + 1);
            if (stepText.empty() || stepText.size() > 2) return false;
            for (char c : stepText) {
                if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            }
            step = std::stoi(stepText);
            if (step < 1) return false;
            item = item.substr(0, slash);
        }
        int low = rule.low;
        int high = rule.high;
        if (item == "*") {
            if (rule.high == 7) high = 6;
        } else if (std::size_t dash = item.find('-'); dash != std::string::npos) {
            if (!ParseValue(item.substr(0, dash), rule, low) ||
                !ParseValue(item.substr(dash + 1), rule, high) || low > high)
                return false;
        } else {
            if (!ParseValue(item, rule, low)) return false;
            // "5/10" runs from 5 to the field's end, as cron reads it.
            high = step > 1 ? rule.high : low;
        }
        for (int v = low; v <= high; v += step) bits[static_cast<std::size_t>(v)] = true;
        if (comma == field.size()) break;
    }
    return true;
}

template <std::size_t N>
void CopyBits(const std::vector<bool>& from, int offset, std::bitset<N>& to) {
    for (std::size_t i = 0; i < N; ++i) {
        std::size_t source = i + static_cast<std::size_t>(offset);
        to[i] = source < from.size() && from[source];
    }
}

template <std::size_t N>
int OnlyBit(const std::bitset<N>& bits) {
    if (bits.count() != 1) return -1;
    for (std::size_t i = 0; i < N; ++i) {
        if (bits[i]) return static_cast<int>(i);
    }
    return -1;
}

bool PlainNumber(const std::string& field) {
    if (field.empty()) return false;
    for (char c : field) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

bool CronSchedule::Parse(const std::string& expression, CronSchedule& out, std::string& error) {
    std::istringstream in(expression);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.size() != 5) {
        error = "A schedule has five fields (minute, hour, day of month, month, day of week).";
        return false;
    }
    CronSchedule s;
    std::vector<bool> bits;
    for (int i = 0; i < 5; ++i) {
        if (!ParseField(fields[static_cast<std::size_t>(i)], Rules[i], bits)) {
            error = std::string("The ") + Rules[i].name + " field \"" +
                    fields[static_cast<std::size_t>(i)] + "\" is not valid.";
            return false;
        }
        s.fields_[i] = fields[static_cast<std::size_t>(i)];
        switch (i) {
            case 0: CopyBits(bits, 0, s.minutes_); break;
            case 1: CopyBits(bits, 0, s.hours_); break;
            case 2: CopyBits(bits, 0, s.days_); break;
            case 3: CopyBits(bits, 0, s.months_); break;
            default:
                CopyBits(bits, 0, s.weekdays_);
                if (bits[7]) s.weekdays_[0] = true;  // 7 is Sunday as well
                break;
        }
        if (i > 0) s.expression_ += ' ';
        s.expression_ += fields[static_cast<std::size_t>(i)];
    }
    s.dayStar_ = fields[2][0] == '*';
    s.weekdayStar_ = fields[4][0] == '*';
    out = std::move(s);
    error.clear();
    return true;
}

bool CronSchedule::DayMatches(int month, int day, int weekday) const {
    if (!months_[static_cast<std::size_t>(month)]) return false;
    const bool dayOk = days_[static_cast<std::size_t>(day)];
    const bool weekdayOk = weekdays_[static_cast<std::size_t>(weekday)];
    if (!dayStar_ && !weekdayStar_) return dayOk || weekdayOk;
    return dayOk && weekdayOk;
}

bool CronSchedule::NextRun(vb::Date after, vb::Date& next) const {
    using namespace std::chrono;
    const vb::DateParts p = vb::SplitDate(after);
    sys_days day = year_month_day{year{p.year}, month{static_cast<unsigned>(p.month)},
                                  std::chrono::day{static_cast<unsigned>(p.day)}};
    // The first candidate is the minute after the one `after` falls in.
    int hour = p.hour;
    int minute = p.minute + 1;
    if (minute == 60) {
        minute = 0;
        ++hour;
    }
    if (hour == 24) {
        hour = 0;
        day += days{1};
    }
    for (int i = 0; i < 28 * 366 + 1; ++i, day += days{1}, hour = 0, minute = 0) {
        const year_month_day ymd{day};
        const int wd = static_cast<int>(weekday{day}.c_encoding());
        if (!DayMatches(static_cast<int>(static_cast<unsigned>(ymd.month())),
                        static_cast<int>(static_cast<unsigned>(ymd.day())), wd))
            continue;
        for (int h = hour; h < 24; ++h) {
            if (!hours_[static_cast<std::size_t>(h)]) continue;
            for (int m = h == hour ? minute : 0; m < 60; ++m) {
                if (!minutes_[static_cast<std::size_t>(m)]) continue;
                next = vb::MakeDate(static_cast<int>(ymd.year()),
                                    static_cast<int>(static_cast<unsigned>(ymd.month())),
                                    static_cast<int>(static_cast<unsigned>(ymd.day())), h, m, 0);
                return true;
            }
        }
    }
    return false;
}

std::string CronSchedule::Text() const {
    const bool allMonths = fields_[3] == "*";
    if (fields_[1] == "*" && fields_[2] == "*" && allMonths && fields_[4] == "*") {
        if (fields_[0] == "*") return "Every minute";
        if (fields_[0].rfind("*/", 0) == 0 && PlainNumber(fields_[0].substr(2)))
            return "Every " + std::to_string(std::stoi(fields_[0].substr(2))) + " minutes";
    }
    const int m = OnlyBit(minutes_);
    const int h = OnlyBit(hours_);
    if (allMonths && m >= 0 && h >= 0 && PlainNumber(fields_[0]) && PlainNumber(fields_[1])) {
        char at[16];
        std::snprintf(at, sizeof at, "At %02d:%02d", h, m);
        if (fields_[2] == "*" && fields_[4] == "*") return std::string(at) + " every day";
        if (fields_[2] == "*" && weekdays_.any()) {
            std::vector<std::string> names;
            for (std::size_t d = 1; d <= 7; ++d) {
                if (weekdays_[d % 7]) names.push_back(DayTexts[d % 7]);  // Monday first
            }
            std::string list;
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
                list += names[i];
            }
            return std::string(at) + " every " + list;
        }
        if (fields_[4] == "*" && PlainNumber(fields_[2]))
            return std::string(at) + " on day " + std::to_string(std::stoi(fields_[2])) +
                   " of every month";
    }
    return "Cron schedule: " + expression_;
}

}  // namespace tavo::win
