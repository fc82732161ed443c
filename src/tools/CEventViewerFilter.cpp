/*
 * Turns the typed number of days into the start date of an event log read. CheckDays must succeed
 * before its number goes to OldestDate, which does no range check of its own. No function keeps
 * state, and StoredDays and RestoredDays replace unusable text with the default.
 */
#include "tools/CEventViewerFilter.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "vb/Information.h"
#include "vb/Strings.h"

namespace tavo {

std::string CEventViewerFilter::StoredDays(const std::string& dayText) {
    return vb::IsNumericText(dayText) ? dayText : DefaultDays;
}

std::string CEventViewerFilter::RestoredDays(const std::string& stored) {
    if (stored.empty() || !vb::IsNumericText(stored)) return DefaultDays;
    return stored;
}

bool CEventViewerFilter::CheckDays(const std::string& dayText, long& days, std::string& message) {
    std::string invariant;
    if (!vb::ParseNumericText(dayText, invariant)) {
        message = NotNumericText;
        return false;
    }
    // Whole numbers round half to even, as a conversion to a 32-bit number does.
    const double value = std::nearbyint(std::strtod(invariant.c_str(), nullptr));
    // The negated test also refuses NaN, which fails both comparisons, and it keeps the cast below
    // within range.
    if (!(value >= std::numeric_limits<int32_t>::min() &&
          value <= std::numeric_limits<int32_t>::max())) {
        message = NotNumericText;
        return false;
    }
    days = static_cast<long>(value);
    // "0.5" rounds to 0 and is refused here, while "1.5" rounds to 2 and passes.
    if (days < 1) {
        message = BelowOneText;
        return false;
    }
    message.clear();
    return true;
}

vb::Date CEventViewerFilter::OldestDate(vb::Date today, long days) {
    // A period reaching before the first representable date reads everything.
    try {
        // For 7 days this goes back 6, because today counts as one of them.
        return vb::DateAdd("d", -static_cast<double>(days - 1), vb::DateValueOf(today));
    } catch (const std::exception&) {
        return vb::Date::NoDate();
    }
}

std::string CEventViewerFilter::MachineToRead(const std::string& machineText) {
    const bool local = machineText.empty() || vb::UCase(machineText) == vb::UCase(LocalMachine);
    return local ? "" : machineText;
}

}  // namespace tavo
