/*
 * Answers the dialog's input questions from the values passed in, keeping no state and touching no
 * window. One group of rules judges single keystrokes, another judges finished text, and the rest
 * map a selected option, row or page to what the window should show, enable or focus. The checks
 * on finished text share WholeNumber, so ranges are compared with the rounded value and not with
 * the typed one.
 */
#include "configui/CConfigFieldRules.h"

#include <cmath>
#include <cstdlib>

#include "vb/Information.h"

namespace tavo {

namespace {

constexpr char Backspace = 8;

// Compares character codes directly, so the result does not depend on the C locale and a negative
// char is harmless.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool CConfigFieldRules::IpAddressKeyAccepted(const std::string& TextBefore, char Key) {
    if (Key == Backspace) return true;
    if (Key == '.') {
        if (!TextBefore.empty() && TextBefore.back() == '.') return false;
        long periods = 0;
        for (char c : TextBefore)
            if (c == '.') ++periods;
        return periods < 3;
    }
    if (IsDigit(Key)) {
        // Up to two characters cannot yet hold a full three-digit group. After "192" another digit
        // is refused, while after "192.1" the last three characters "2.1" contain a period and the
        // digit is taken.
        if (TextBefore.size() <= 2) return true;
        return TextBefore.substr(TextBefore.size() - 3).find('.') != std::string::npos;
    }
    return false;
}

bool CConfigFieldRules::NumericKeyAccepted(char Key) { return Key == Backspace || IsDigit(Key); }

// ParseNumericText rewrites the user's regional notation into the form strtod reads. A number too
// large for a double becomes infinite and is refused like text that is no number. Halves go to the
// even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::optional<double> CConfigFieldRules::WholeNumber(const std::string& Text) {
    std::string invariant;
    if (!vb::ParseNumericText(Text, invariant)) return std::nullopt;
    const double value = std::strtod(invariant.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    // The default rounding mode takes halves to the even neighbour.
    return std::nearbyint(value);
}

bool CConfigFieldRules::DayOfMonthValid(long CloseDateOption, const std::string& Text) {
    if (CloseDateOption != CloseDateDayOfMonth) return true;
    const std::optional<double> day = WholeNumber(Text);
    // The range applies after rounding: 31.4 passes as 31, but 31.5 becomes 32 and fails.
    return day && *day >= 1 && *day <= 31;
}

CConfigFieldRules::CloseDateEnabling CConfigFieldRules::CloseDateFields(long CloseDateOption) {
    return {CloseDateOption == CloseDateSpecific, CloseDateOption == CloseDateDayOfMonth};
}

bool CConfigFieldRules::CustomSiteFieldsVisible(const std::string& ChosenRow) {
    return ChosenRow.empty() || ChosenRow[0] != 'D';
}

bool CConfigFieldRules::CompressionWarningDue(long Row, bool WindowVisible) {
    return WindowVisible && Row == CompressionWarningRow;
}

std::string CConfigFieldRules::ReportInnerPageFocus(long Page) {
    switch (Page) {
        case 0: return "txtReportStandardPath";
        case 1: return "dtpReportLastReportingDate";
        case 2: return "chkReportInvoiceAutomation";
        default: return "";
    }
}

std::optional<CConfigFieldRules::Failure> CConfigFieldRules::CheckOk(
    const std::string& WebSessionTimeoutMinutes, const std::string& WebReportScriptTimeout) {
    struct Check {
        const char* field;
        const std::string& text;
        double minimum;
        double maximum;
        const char* minimumText;
        const char* maximumText;
    };
    // The order decides which failure is reported first. HUGE_VAL leaves the session time-out
    // without an upper limit, because WholeNumber yields finite values only, so its empty maximum
    // text is never returned.
    const Check checks[] = {
        {"txtWebSessionTimeoutMinutes", WebSessionTimeoutMinutes, 1, HUGE_VAL,
         "The minimum value allowed for the Web Session Timeout is 1", ""},
        {"txtWebReportScriptTimeout", WebReportScriptTimeout, 600, 2700,
         "The minimum value allowed for the Report Script Timeout is 600",
         "The maximum value allowed for the Report Script Timeout is 2700"},
    };
    for (const Check& check : checks) {
        if (check.text.empty()) return Failure{check.field, "Missing Entry", check.minimumText};
        const std::optional<double> value = WholeNumber(check.text);
        // Text that is no number shares the minimum's message. The value is already rounded, so
        // 599.5 counts as 600 and passes.
        if (!value || *value < check.minimum)
            return Failure{check.field, "Invalid Entry", check.minimumText};
        if (*value > check.maximum) return Failure{check.field, "Invalid Entry", check.maximumText};
    }
    return std::nullopt;
}

}  // namespace tavo
