#pragma once

#include <string>

#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo {

/// Turns a date-range keyword into the start (00:00:00) and end (23:59:59) of
/// its range, relative to today's local date (read from the host clock at each
/// call). Keywords, compared without regard to case, each also with "**" in
/// front: "RNDATE" (today), "CURDAY" (yesterday to today), "CURWEK" (this week,
/// Sunday to Saturday), "CURMON" or "CURRENT" (this month), "PREDAY"
/// (yesterday), "PREWEK" (last week), "PREMON" or "PREVIOUS" (last month);
/// "CURRENT" and "PREVIOUS" have no "**" form. An unrecognised keyword gives
/// False and the empty date (year 100).
class CTAVODate {
public:
    /// `dateEnd` = the end of the keyword's range; the empty date and False for an
    /// unrecognised keyword.
    bool GetDateEndFromTAVOKeyword(const std::string& tavoKeyword, vb::Date& dateEnd) const;
    /// `dateStart` = the start of the keyword's range, as the end form.
    bool GetDateStartFromTAVOKeyword(const std::string& tavoKeyword, vb::Date& dateStart) const;
    /// Start, then (only when the start succeeded) end; True when both did. For an
    /// unrecognised keyword `dateStart` becomes the empty date and `dateEnd` stays.
    bool GetDateRangeFromTAVOKeyword(const std::string& tavoKeyword, vb::Date& dateStart,
                                     vb::Date& dateEnd) const;

    /// The keyword taken as text; on success `dateEnd` receives the end as a date.
    /// Returns a Boolean. A keyword that is no text (Null, an object) gives False
    /// and leaves `dateEnd` alone.
    vb::Variant VtGetDateEndFromTAVOKeyword(const vb::Variant& tavoKeyword,
                                            vb::Variant& dateEnd) const;
    vb::Variant VtGetDateStartFromTAVOKeyword(const vb::Variant& tavoKeyword,
                                              vb::Variant& dateStart) const;
    /// Sets both only when both succeeded.
    vb::Variant VtGetDateRangeFromTAVOKeyword(const vb::Variant& tavoKeyword,
                                              vb::Variant& dateStart, vb::Variant& dateEnd) const;
};

}  // namespace tavo
