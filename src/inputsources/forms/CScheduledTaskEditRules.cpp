/*
 * Translates between a five-field cron expression and the values behind the editor's presets.
 * FromExpression recognises the forms that ToExpression writes and keeps other text as Custom.
 * ScheduleText and Validate go the other way: they build the expression with ToExpression and hand
 * it to win::CronSchedule::Parse, so both judge the text that the schedule stands for.
 */
#include "inputsources/forms/CScheduledTaskEditRules.h"

#include <sstream>

#include "win/CronSchedule.h"

namespace tavo {
namespace {

bool Number(const std::string& text, int low, int high, int& value) {
    // Two digits at most, which keeps std::stoi from overflowing; "07" passes as 7, while a sign
    // or "1-5" fails. `value` is written even when the range test then fails.
    if (text.empty() || text.size() > 2) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    value = std::stoi(text);
    return value >= low && value <= high;
}

std::vector<std::string> Fields(const std::string& expression) {
    std::istringstream in(expression);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    return fields;
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

const std::vector<std::string>& CScheduledTaskEditRules::PresetNames() {
    static const std::vector<std::string> names{"Daily", "Weekly", "Monthly", "Every N minutes",
                                                "Custom"};
    return names;
}

CScheduledTaskEditRules::Schedule CScheduledTaskEditRules::FromExpression(
    const std::string& expression) {
    Schedule s;
    const std::vector<std::string> f = Fields(expression);
    if (f.empty()) return s;
    s.expression = Trim(expression);
    // Set before the fields are examined, so each early return below leaves the text intact as
    // Custom.
    s.preset = Custom;
    if (f.size() != 5) return s;
    int n = 0;
    if (f[0].rfind("*/", 0) == 0 && Number(f[0].substr(2), 1, 59, n) && f[1] == "*" &&
        f[2] == "*" && f[3] == "*" && f[4] == "*") {
        s.preset = EveryNMinutes;
        s.minutes = n;
        return s;
    }
    int minute = 0;
    int hour = 0;
    if (!Number(f[0], 0, 59, minute) || !Number(f[1], 0, 23, hour) || f[3] != "*") return s;
    if (f[2] == "*" && f[4] == "*") {
        s.preset = Daily;
    } else if (f[2] == "*") {
        std::array<bool, 7> days{};
        std::istringstream list(f[4]);
        for (std::string item; std::getline(list, item, ',');) {
            int d = 0;
            // A range or a day name is no plain number, so the whole expression stays Custom; the
            // days gathered so far are in a local array and are dropped.
            if (!Number(item, 0, 7, d)) return s;
            // Cron allows both 0 and 7 for Sunday, and the remainder maps them to one slot: "1,7"
            // sets days 1 and 0, which ToExpression writes back as "0,1".
            days[static_cast<std::size_t>(d % 7)] = true;
        }
        s.preset = Weekly;
        s.days = days;
    } else if (f[4] == "*" && Number(f[2], 1, 31, n)) {
        s.preset = Monthly;
        s.dayOfMonth = n;
    } else {
        return s;
    }
    s.hour = hour;
    s.minute = minute;
    return s;
}

std::string CScheduledTaskEditRules::ToExpression(const Schedule& s) {
    const std::string at = std::to_string(s.minute) + " " + std::to_string(s.hour);
    switch (s.preset) {
        case Daily: return at + " * * *";
        case Weekly: {
            std::string days;
            for (std::size_t d = 0; d < 7; ++d) {
                if (!s.days[d]) continue;
                if (!days.empty()) days += ',';
                days += std::to_string(d);
            }
            // With no day chosen the field becomes "*", the same text as Daily. ScheduleText and
            // Validate look for that final '*'.
            return at + " * * " + (days.empty() ? std::string("*") : days);
        }
        case Monthly: return at + " " + std::to_string(s.dayOfMonth) + " * *";
        case EveryNMinutes: return "*/" + std::to_string(s.minutes) + " * * * *";
        case Custom: break;
    }
    return Trim(s.expression);
}

CScheduledTaskEditRules::Controls CScheduledTaskEditRules::ControlsFor(Preset preset) {
    Controls c;
    c.time = preset == Daily || preset == Weekly || preset == Monthly;
    c.days = preset == Weekly;
    c.dayOfMonth = preset == Monthly;
    c.minutes = preset == EveryNMinutes;
    c.expression = preset == Custom;
    return c;
}

std::string CScheduledTaskEditRules::ScheduleText(const Schedule& schedule) {
    // Checked before parsing, since a Weekly schedule without days reads as a daily one. With a
    // day chosen the expression ends in a digit.
    if (schedule.preset == Weekly && ToExpression(schedule).back() == '*')
        return "Choose at least one day of the week.";
    win::CronSchedule parsed;
    std::string error;
    if (!win::CronSchedule::Parse(ToExpression(schedule), parsed, error)) return error;
    return parsed.Text();
}

std::string CScheduledTaskEditRules::Validate(const std::string& application,
                                              const Schedule& schedule) {
    if (Trim(application).empty()) return "Application: enter the program the task runs.";
    if (schedule.preset == Weekly && ToExpression(schedule).back() == '*')
        return "Days: choose at least one day of the week.";
    win::CronSchedule parsed;
    std::string error;
    if (!win::CronSchedule::Parse(ToExpression(schedule), parsed, error))
        return "Cron expression: " + error;
    return "";
}

}  // namespace tavo
