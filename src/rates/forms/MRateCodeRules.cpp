/*
 * Turns the texts of the rate code editor into stored values and back, without touching a widget.
 * Each option combo is a table whose positions serve as entry numbers, with entry 0 as the
 * fallback for a stored value EntryOf doesn't find. The number parsers return false when a number
 * doesn't fit its type, while text that is no number gets a default and true. GroupEntry puts the
 * group number at the end of its text, where GroupOfEntry reads it back.
 */
#include "rates/forms/MRateCodeRules.h"

#include <cmath>
#include <cstdio>

#include "host/Host.h"
#include "vb/Information.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo::MRateCodeRules {

const std::vector<FlagEntry>& ConversionEntries() {
    static const std::vector<FlagEntry> entries{
        {"Default", ""},
        {"Divide By 60", "1"},
        {"Divide By 3600", "2"},
        {"Divide By 1000", "3"},
        {"Multiply By 60", "4"},
        {"Divide By 60000", "5"},
        {"Multiply By Conversion Factor", FactorConversion}};
    return entries;
}

const std::vector<FlagEntry>& DecimalsEntries() {
    static const std::vector<FlagEntry> entries{{"Default", ""}, {"0", "0"}, {"1", "1"}, {"2", "2"},
                                                {"3", "3"},      {"4", "4"}, {"5", "5"}};
    return entries;
}

const std::vector<FlagEntry>& SubtotalEntries() {
    static const std::vector<FlagEntry> entries{
        {"Default", ""}, {"Rate Information", "S"}, {"Subtotal", "T"}};
    return entries;
}

int EntryOf(const std::vector<FlagEntry>& entries, const std::string& stored) {
    // Entry 0 is skipped because it is the result of a failed search anyway: a stored "9" matches
    // nothing and gives 0.
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (stored == entries[i].stored) return static_cast<int>(i);
    return 0;
}

std::string ReportFlag(const std::string& text) {
    return vb::Left(vb::Trim(text), 1);
}

std::string OutOfRange::Message() const {
    return "The number in '" + box + "' is out of range: " + text;
}

namespace {

/// Whether the text is written as a number but is beyond a double: the same
/// text with the exponent 0 is numeric (VB's numeric test says no to both).
bool BeyondDouble(const std::string& text) {
    // "1E999" fails the numeric test but "1E0" passes it, so only the size of the exponent stands
    // in the way and the text counts as beyond a double.
    const std::size_t mark = text.find_last_of("eEdD");
    if (mark == std::string::npos || vb::IsNumericText(text)) return false;
    std::size_t digits = mark + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    std::size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Without digits after the mark, as in "12E", there is no exponent to replace.
    if (end == digits) return false;
    return vb::IsNumericText(text.substr(0, digits) + "0" + text.substr(end));
}

}  // namespace

bool RateIndexOf(const std::string& text, long& index) {
    // This has to come before the numeric test, which also says no to "1E999" and would turn it
    // into index 1.
    if (BeyondDouble(text)) return false;
    if (!vb::IsNumericText(text)) {
        index = 1;
        return true;
    }
    try {
        const long value = vb::CLng(vb::Variant(text));
        // "-5" becomes 1, but "0" stays 0.
        index = value < 0 ? 1 : value;
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

bool NumberOf(const std::string& text, double& value) {
    if (BeyondDouble(text)) return false;
    if (!vb::IsNumericText(text)) {
        value = 0;
        return true;
    }
    try {
        value = vb::CDbl(vb::Variant(text));
        // An infinity or NaN is refused even when the conversion raises no error.
        return std::isfinite(value);
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

std::string CutFactorText(const std::string& text) {
    const std::string separator(1, host::LocaleService().Settings().decimalSeparator);
    const std::size_t point = text.find(separator);
    // With '.' as separator, "0.1234567891" has ten characters after it and is cut to
    // "0.12345678".
    if (point == std::string::npos || text.size() - point - 1 <= 8) return text;
    return text.substr(0, point + 1 + 8);
}

std::string GroupEntry(const std::string& title, long group) {
    char number[32];
    std::snprintf(number, sizeof number, "%06ld", group);
    // Appending 32 blanks before the cut gives exactly 32 characters for a title of any length,
    // even an empty one, so the number starts at character 33.
    return vb::Left(title + std::string(32, ' '), 32) + number;
}

long GroupOfEntry(const std::string& entry) {
    const std::string number = vb::Right(entry, 6);
    // An entry shorter than six characters is turned away here, before any conversion.
    if (number.size() != 6 || !vb::IsNumericText(number)) return -1;
    return vb::CLng(vb::Variant(number));
}

}  // namespace tavo::MRateCodeRules
