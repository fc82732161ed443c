#pragma once

#include <array>
#include <string>
#include <vector>

namespace tavo {

/// The rules of the scheduled-task editor without its widgets: the schedule
/// presets and the cron expression they stand for, both ways, which controls
/// each preset uses, and the checks of the record before it is saved.
class CScheduledTaskEditRules {
  public:
    enum Preset { Daily = 0, Weekly = 1, Monthly = 2, EveryNMinutes = 3, Custom = 4 };

    /// "Daily", "Weekly", "Monthly", "Every N minutes", "Custom" (in Preset order).
    static const std::vector<std::string>& PresetNames();

    struct Schedule {
        Preset preset = Daily;
        int hour = 2;
        int minute = 0;
        std::array<bool, 7> days{};  // Sunday (0) to Saturday (6)
        int dayOfMonth = 1;
        int minutes = 15;
        std::string expression;  // the Custom text
    };

    /// The preset and its values of an expression; one that matches no
    /// preset is Custom with the expression as it stands; "" (no schedule)
    /// is Daily at 02:00.
    static Schedule FromExpression(const std::string& expression);
    /// The expression of the preset's values (Custom: the text trimmed).
    static std::string ToExpression(const Schedule& schedule);

    /// The controls a preset uses.
    struct Controls {
        bool time = false;
        bool days = false;
        bool dayOfMonth = false;
        bool minutes = false;
        bool expression = false;
    };
    static Controls ControlsFor(Preset preset);

    /// The readable text of the schedule, or why it is not valid.
    static std::string ScheduleText(const Schedule& schedule);

    /// "" when the record can be saved, else a text that names the field.
    static std::string Validate(const std::string& application, const Schedule& schedule);
};

}  // namespace tavo
