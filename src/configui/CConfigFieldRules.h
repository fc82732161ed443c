#pragma once

#include <optional>
#include <string>

namespace tavo {

/// The input rules of the "Configuration" dialog's fields as plain functions
/// of the fields' state: the window asks them and acts on the answer.
class CConfigFieldRules {
  public:
    /// The option buttons of the close date, in their index order.
    enum ECloseDateOption : long {
        CloseDateNone = -1,  ///< no option selected
        CloseDateNoDate = 0,
        CloseDateSpecific = 1,
        CloseDateDayOfMonth = 2,
    };

    static constexpr const char* IpAddressRefusedText = "Digits or a period is allowed";
    static constexpr const char* IpAddressRefusedTitle = "Invalid Character entered";
    static constexpr const char* DayOfMonthText = "Day of month must be between 1 and 31";
    static constexpr const char* CompressionWarningText =
        "Warning: This compression type is not compatible with standard ZIP file utilities.";
    static constexpr const char* CompressionWarningTitle = "Archive";
    /// The row of `cmbArchiveCompressionType` that warns when chosen ("BurrowsWheeler").
    static constexpr long CompressionWarningRow = 3;

    /// Whether the IP-address field takes `Key` typed after `TextBefore` (its
    /// whole text before the key, wherever the caret stands): backspace always;
    /// a period unless the text ends in one or holds three; a digit unless the
    /// last three characters of a text longer than two hold no period.
    static bool IpAddressKeyAccepted(const std::string& TextBefore, char Key);
    /// Whether a numeric field takes the typed `Key`: digits and backspace only.
    static bool NumericKeyAccepted(char Key);

    /// The day-of-month check on leaving `txtProcessCloseDate`: with "Use Day
    /// Of Month:" selected the text must be a number whose whole value is 1 to
    /// 31; with any other option every text passes.
    static bool DayOfMonthValid(long CloseDateOption, const std::string& Text);

    struct CloseDateEnabling {
        bool PickerEnabled;
        bool DayEnabled;
    };
    /// The date picker is enabled for "Use Specific Date:", the day field for
    /// "Use Day Of Month:", neither otherwise.
    static CloseDateEnabling CloseDateFields(long CloseDateOption);
    /// `txtReportInvoiceNumber` is enabled exactly when automation is ticked.
    static bool InvoiceNumberEnabled(bool AutomationTicked) { return AutomationTicked; }
    /// The four custom-site fields are shown unless the chosen row starts with "D".
    static bool CustomSiteFieldsVisible(const std::string& ChosenRow);
    /// Whether choosing `Row` of the compression types warns: only the
    /// "BurrowsWheeler" row, and only while the window is visible.
    static bool CompressionWarningDue(long Row, bool WindowVisible);
    /// The object name of the field that takes the focus when the inner page
    /// `Page` (0 "Paths", 1 "Options", 2 "Invoice ") of the Reporting page is
    /// entered; "" for any other index.
    static std::string ReportInnerPageFocus(long Page);

    /// The first failing check of OK: the field to focus, the box's title and text.
    struct Failure {
        std::string Field;
        std::string Title;
        std::string Text;
        friend bool operator==(const Failure&, const Failure&) = default;
    };
    /// OK's checks of the two time-outs in their order: the web session
    /// time-out at least 1, the report script time-out from 600 to 2700. An
    /// empty text is "Missing Entry"; a value out of range or a text that is no
    /// number under the user's regional settings is "Invalid Entry".
    static std::optional<Failure> CheckOk(const std::string& WebSessionTimeoutMinutes,
                                          const std::string& WebReportScriptTimeout);

    /// The whole-number value of a field's text: a number under the user's
    /// regional settings, rounded with halves to even; none for any other text.
    static std::optional<double> WholeNumber(const std::string& Text);
};

}  // namespace tavo
