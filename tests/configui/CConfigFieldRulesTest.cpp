/*
 * Pins the rules behind the configuration fields: which keys a field takes, which fields enable
 * one another, and which failure OK reports for a bad time-out. The rules are static functions
 * over plain characters, text and option numbers, so the tests call them directly and need no
 * window. Most tests walk a table of inputs and stream the failing one into the message. Only the
 * last installs a scripted host, because it swaps the regional settings under which text is read
 * as a number.
 */
#include "configui/CConfigFieldRules.h"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "host/Scripted.h"

namespace tavo {
namespace {

using Rules = CConfigFieldRules;

/// Types `text` key by key into the IP-address field; the first refused key's index, or -1.
long FirstRefusedKey(const std::string& text) {
    // Grows only by accepted keys, so each key is judged against what stands before it. Typing
    // "1921" returns 3, since the last digit would be the fourth in a row.
    std::string field;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!Rules::IpAddressKeyAccepted(field, text[i])) return static_cast<long>(i);
        field += text[i];
    }
    return -1;
}

TEST(ConfigFieldRules, IpAddressFieldTakesDigitGroupsAndSinglePeriods) {
    EXPECT_EQ(FirstRefusedKey("192.168.10.1"), -1);
    struct Case {
        std::string before;
        char key;
        bool accepted;
    };
    // Only the digits after the last period count: "192.16" still takes an '8', while "192.168"
    // takes no more. An empty field accepts a period, so the rule judges single keys and not
    // whether the whole text is an address. Backspace passes even after a complete one.
    const Case cases[] = {
        {"192.168.10.1", '.', false},  // a fourth period
        {"192.", '.', false},          // two periods in a row
        {"192", '4', false},           // a fourth digit in a row
        {"192.168", '1', false},
        {"192.16", '8', true},
        {"12", '3', true},
        {"1.2", '3', true},
        {"192", 'a', false},
        {"192", ' ', false},
        {"192", '/', false},
        {"", '.', true},
        {"192", '\b', true},
        {"192.168.10.1", '\b', true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::IpAddressKeyAccepted(c.before, c.key), c.accepted)
            << "'" << c.before << "' + '" << c.key << "'";
    // The rule reads the text before the key: "192" wholly selected still refuses a digit.
    EXPECT_FALSE(Rules::IpAddressKeyAccepted("192", '1'));
}

TEST(ConfigFieldRules, NumericFieldsTakeDigitsAndBackspaceOnly) {
    for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(Rules::NumericKeyAccepted(c));
    EXPECT_TRUE(Rules::NumericKeyAccepted('\b'));
    // The last three are the control characters for Ctrl+C, Ctrl+V and Ctrl+X, which have no
    // printable form; hence the cast to a number in the message.
    for (char c : {'-', '.', '/', 'a', 'Z', ' ', '\x03', '\x16', '\x18'})
        EXPECT_FALSE(Rules::NumericKeyAccepted(c)) << static_cast<int>(c);
}

TEST(ConfigFieldRules, DayOfMonthIsCheckedOnlyUnderUseDayOfMonth) {
    struct Case {
        std::string text;
        bool valid;
    };
    // The text is rounded before the range 1 to 31 is applied: "31.4" becomes 31 and passes, "0.5"
    // goes to the even 0 and fails. "1e400" is beyond a double and counts as no number.
    const Case cases[] = {{"1", true},   {"31", true}, {"15", true},  {"0", false},
                          {"32", false}, {"", false},  {"a", false},  {"31.4", true},
                          {"0.5", false}, {"1e400", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Rules::DayOfMonthValid(Rules::CloseDateDayOfMonth, c.text), c.valid) << c.text;
        // With another option chosen the day is not in use, so even "a" must not block the user.
        for (long other : {Rules::CloseDateNone, Rules::CloseDateNoDate, Rules::CloseDateSpecific})
            EXPECT_TRUE(Rules::DayOfMonthValid(other, c.text)) << c.text << " " << other;
    }
}

TEST(ConfigFieldRules, FieldsEnableAndShowOneAnother) {
    const struct {
        long option;
        bool picker, day;
    } closeDates[] = {{Rules::CloseDateNoDate, false, false},
                      {Rules::CloseDateSpecific, true, false},
                      {Rules::CloseDateDayOfMonth, false, true},
                      {Rules::CloseDateNone, false, false}};
    for (const auto& c : closeDates) {
        EXPECT_EQ(Rules::CloseDateFields(c.option).PickerEnabled, c.picker) << c.option;
        EXPECT_EQ(Rules::CloseDateFields(c.option).DayEnabled, c.day) << c.option;
    }
    EXPECT_TRUE(Rules::InvoiceNumberEnabled(true));
    EXPECT_FALSE(Rules::InvoiceNumberEnabled(false));
    EXPECT_TRUE(Rules::CustomSiteFieldsVisible("Custom"));
    EXPECT_FALSE(Rules::CustomSiteFieldsVisible("Default"));
    EXPECT_TRUE(Rules::CompressionWarningDue(3, true));
    EXPECT_FALSE(Rules::CompressionWarningDue(3, false));
    for (long row : {0L, 1L, 2L}) EXPECT_FALSE(Rules::CompressionWarningDue(row, true));
    EXPECT_EQ(Rules::ReportInnerPageFocus(0), "txtReportStandardPath");
    EXPECT_EQ(Rules::ReportInnerPageFocus(1), "dtpReportLastReportingDate");
    EXPECT_EQ(Rules::ReportInnerPageFocus(2), "chkReportInvoiceAutomation");
    EXPECT_EQ(Rules::ReportInnerPageFocus(3), "");
}

TEST(ConfigFieldRules, OkChecksTheTwoTimeOutsInOrder) {
    const std::string sessionMin = "The minimum value allowed for the Web Session Timeout is 1";
    const std::string scriptMin = "The minimum value allowed for the Report Script Timeout is 600";
    const std::string scriptMax =
        "The maximum value allowed for the Report Script Timeout is 2700";
    using F = Rules::Failure;
    const std::string session = "txtWebSessionTimeoutMinutes";
    const std::string script = "txtWebReportScriptTimeout";
    struct Case {
        std::string sessionText, scriptText;
        std::optional<F> failure;
    };
    // The session text is judged first, so "0" with "599" reports the session alone. Both script
    // limits are inclusive: 600 and 2700 pass. Text that is no number gets the minimum message,
    // and so does "1e999", which overflows a double and is not treated as above the maximum.
    const Case cases[] = {
        {"20", "600", std::nullopt},
        {"1", "2700", std::nullopt},
        {"", "", F{session, "Missing Entry", sessionMin}},
        {"0", "599", F{session, "Invalid Entry", sessionMin}},
        {"ten", "900", F{session, "Invalid Entry", sessionMin}},
        {"20", "", F{script, "Missing Entry", scriptMin}},
        {"20", "599", F{script, "Invalid Entry", scriptMin}},
        {"20", "2701", F{script, "Invalid Entry", scriptMax}},
        {"20", "a word", F{script, "Invalid Entry", scriptMin}},
        {"20", "1e999", F{script, "Invalid Entry", scriptMin}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::CheckOk(c.sessionText, c.scriptText), c.failure)
            << c.sessionText << " / " << c.scriptText;
}

TEST(ConfigFieldRules, NumbersAreReadUnderTheUsersRegionalSettingsWithHalvesToEven) {
    host::ScopedScriptedHost host;
    EXPECT_EQ(Rules::WholeNumber("2.5"), 2.0);
    EXPECT_EQ(Rules::WholeNumber("3.5"), 4.0);
    EXPECT_EQ(Rules::WholeNumber("1,000"), 1000.0);
    vb::RegionalSettings comma;
    comma.decimalSeparator = ',';
    comma.groupSeparator = '.';
    host::SetLocale(std::make_shared<host::FixedLocale>(comma));
    // Read as 30.5, which lies halfway and goes to the even 30. Both results are taken before the
    // locale is reset, so the checks run after the comma settings are gone.
    const std::optional<double> half = Rules::WholeNumber("30,5");
    const bool day = Rules::DayOfMonthValid(Rules::CloseDateDayOfMonth, "31,4");
    host::SetLocale(nullptr);
    EXPECT_EQ(half, 30.0);
    EXPECT_TRUE(day);
}

}  // namespace
}  // namespace tavo
