#pragma once

#include <string>

namespace tavo::vb {

/// The user's regional settings as the VB run time sees them. SQL text, files
/// and stored values never use them; they affect only what is shown to and
/// parsed from a person (IsNumeric, IsDate, CStr of dates, CDbl of text).
/// The host's locale seam installs them; the default is the US form.
struct RegionalSettings {
    char decimalSeparator = '.';
    char groupSeparator = ',';
    /// Short date pattern in VB Format notation, e.g. "M/d/yyyy" or "dd.MM.yyyy".
    std::string shortDateFormat = "M/d/yyyy";
    /// Long time pattern, e.g. "h:mm:ss AMPM" or "HH:mm:ss".
    std::string timeFormat = "h:nn:ss AMPM";
};

const RegionalSettings& Regional();
void SetRegional(const RegionalSettings& settings);

}  // namespace tavo::vb
