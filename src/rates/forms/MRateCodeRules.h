#pragma once

#include <string>
#include <vector>

/// Rules of the rate code editor, apart from the widgets: how the option flags
/// are shown and stored, how the boxes' texts become the stored numbers, and
/// the rate group combo's entries.
namespace tavo::MRateCodeRules {

/// One entry of a flag combo: its text and the value stored for it.
struct FlagEntry {
    const char* text;
    const char* stored;
};

/// "Resource Conversion:" (RateValue3); "Multiply By Conversion Factor" is the
/// one entry that uses the factor.
const std::vector<FlagEntry>& ConversionEntries();
inline constexpr const char* FactorConversion = "#";
/// "Resource Decimals:" (RateValue5).
const std::vector<FlagEntry>& DecimalsEntries();
/// "Subtotal Display:" (RateValue6).
const std::vector<FlagEntry>& SubtotalEntries();
/// The entry a stored value chooses; 0 ("Default") for any other value.
int EntryOf(const std::vector<FlagEntry>& entries, const std::string& stored);

/// A check box is ticked when the stored value is its letter exactly.
inline bool Ticked(const std::string& stored, const char* letter) {
    return stored == letter;
}
/// A report flag: the first character of the text with blanks trimmed ("" when
/// only blanks).
std::string ReportFlag(const std::string& text);

/// A box's number that is out of the range of its stored type; the editor
/// shows `Message()` and stays open.
struct OutOfRange {
    std::string box;  ///< the box's label without its colon ("Rate Index")
    std::string text;
    std::string Message() const;
};

/// The rate index of the box's text: numeric text rounded to a whole number;
/// 1 when not numeric or below 0. False when the number is beyond 32 bits.
bool RateIndexOf(const std::string& text, long& index);
/// A value of its box's text (user locale); 0 when not numeric. False when the
/// number is beyond a double.
bool NumberOf(const std::string& text, double& value);
/// The factor text with at most 8 characters after the user's decimal
/// separator (cut, not rounded).
std::string CutFactorText(const std::string& text);

/// The group combo's entry: the title cut or padded to 32 characters, then
/// the group number as six digits.
std::string GroupEntry(const std::string& title, long group);
/// The group number of an entry (its last six characters); -1 when they are
/// not a number.
long GroupOfEntry(const std::string& entry);

}  // namespace tavo::MRateCodeRules
