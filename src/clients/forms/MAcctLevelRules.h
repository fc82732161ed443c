#pragma once

#include <string>
#include <vector>

/// The edit rules of the account code structure editor: level lengths of 1 to
/// 128, the running totals of the levels (shown red where a level ends beyond
/// an account code's 128 characters, counted from the start offset), and the
/// start offset box.
namespace tavo::MAcctLevelRules {

inline constexpr long MaxLength = 128;

/// A level length as an edit leaves it: not a number, or 0 or less, becomes
/// "1"; above 128 "128"; any other is trimmed.
std::string LengthAfterEdit(const std::string& text);

/// The highest full length a level may have in a structure starting at
/// `startOffset` (1 is the first character of an account code): the levels
/// run from the offset, and an account code has 128 characters, so 128 from
/// offset 1 and 119 from offset 10. An offset outside 1 to 128 counts as the
/// nearest of them.
long MaxFullLength(long startOffset);

/// One level's running total: the sum of the numeric lengths from the first
/// level down to this one; `numeric` is false for a level whose length is no
/// number (its total is left as it was).
struct RunningTotal {
    bool numeric = false;
    long total = 0;
    bool over = false;  ///< the total is above `MaxFullLength(startOffset)`
};
std::vector<RunningTotal> RunningTotals(const std::vector<std::string>& lengths, long startOffset);

/// Why levels of these full lengths (level 1 first), starting at
/// `startOffset`, cannot be stored, for the first level above
/// `MaxFullLength`: "The full length of level 2 is 140; it cannot be above
/// 128." from offset 1, "The full length of level 1 is 128; it cannot be
/// above 119 from start offset 10." from offset 10; "" when none is.
std::string FullLengthRefusal(const std::vector<long>& fullLengths, long startOffset);

/// The start offset box while it is typed in: "" stays, a text that is no
/// number loses its last character, above 128 becomes "128", 0 or less "1".
std::string OffsetWhileTyping(const std::string& text);
/// The start offset box when it is left: no number or 0 or less is "1",
/// above 128 "128".
std::string OffsetWhenLeft(const std::string& text);

}  // namespace tavo::MAcctLevelRules
