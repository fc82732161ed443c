#pragma once

#include <string>
#include <vector>

/// The edit rules of the account code structure editor: level lengths of 1 to
/// 128, the running totals of the levels (over 128 shown red), and the start
/// offset box.
namespace tavo::MAcctLevelRules {

inline constexpr long MaxLength = 128;

/// A level length as an edit leaves it: not a number, or 0 or less, becomes
/// "1"; above 128 "128"; any other is trimmed.
std::string LengthAfterEdit(const std::string& text);

/// One level's running total: the sum of the numeric lengths from the first
/// level down to this one; `numeric` is false for a level whose length is no
/// number (its total is left as it was).
struct RunningTotal {
    bool numeric = false;
    long total = 0;
    bool over = false;  ///< the total is above 128
};
std::vector<RunningTotal> RunningTotals(const std::vector<std::string>& lengths);

/// Why levels of these full lengths (level 1 first) cannot be stored: "The
/// full length of level <n> is <length>; it cannot be above 128." for the
/// first level above 128, the length of an account code; "" when none is.
std::string FullLengthRefusal(const std::vector<long>& fullLengths);

/// The start offset box while it is typed in: "" stays, a text that is no
/// number loses its last character, above 128 becomes "128", 0 or less "1".
std::string OffsetWhileTyping(const std::string& text);
/// The start offset box when it is left: no number or 0 or less is "1",
/// above 128 "128".
std::string OffsetWhenLeft(const std::string& text);

}  // namespace tavo::MAcctLevelRules
