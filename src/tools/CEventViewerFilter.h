#pragma once

#include <string>

#include "vb/OleDate.h"

namespace tavo {

/// The event viewer's filter: the day text the user types, its check before a
/// read, the oldest date it gives, and the value kept in the user's settings.
class CEventViewerFilter {
  public:
    static constexpr const char* DefaultDays = "7";
    static constexpr const char* LocalMachine = "(local)";
    static constexpr const char* NotNumericText = "Number of days must be numeric.";
    static constexpr const char* BelowOneText = "Number of days must be 1 or greater.";

    /// The value stored as "FilterNumberOfDays": the day text when numeric, else "7".
    static std::string StoredDays(const std::string& dayText);
    /// The day text restored from the stored value: "7" when it is missing,
    /// empty or not numeric.
    static std::string RestoredDays(const std::string& stored);
    /// Checks the day text before a read: true with the number of days, or
    /// false with the text to show. A number beyond a 32-bit whole number is
    /// refused as not numeric.
    static bool CheckDays(const std::string& dayText, long& days, std::string& message);
    /// Midnight of today minus `days` − 1 days: 1 is today only.
    static vb::Date OldestDate(vb::Date today, long days);
    /// Whether a typed character is kept in the day text: digits and backspace.
    static bool DayKeyAccepted(char c) { return (c >= '0' && c <= '9') || c == '\b'; }
    /// The machine whose log is read: "" (this machine) for "(local)" in any
    /// letter case or an empty text.
    static std::string MachineToRead(const std::string& machineText);
};

}  // namespace tavo
