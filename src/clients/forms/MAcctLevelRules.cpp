/*
 * Normalises the texts typed into the account structure editor and checks level lengths against
 * the 128-character limit. The functions keep no state: they take texts or numbers and return the
 * corrected text, the totals or a message. Texts are tested as numeric before Whole converts them,
 * and MaxFullLength supplies the limit for both the running totals and the refusal.
 */
#include "clients/forms/MAcctLevelRules.h"

#include <algorithm>
#include <cmath>

#include "vb/Information.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo::MAcctLevelRules {

namespace {

/// A numeric text as a whole number, held within +-1e9.
long Whole(const std::string& text) {
    const double value = vb::CDbl(vb::Variant(text));
    // Bounded before rounding so that the result fits even a 32-bit long; lround then takes halves
    // away from zero, so "2.5" counts as 3.
    if (value > 1e9) return 1000000000L;
    if (value < -1e9) return -1000000000L;
    return std::lround(value);
}

}  // namespace

std::string LengthAfterEdit(const std::string& text) {
    if (!vb::IsNumericText(text)) return "1";
    const long length = Whole(text);
    // Tested after rounding, so "0.4" becomes 0 and gives "1".
    if (length <= 0) return "1";
    if (length > MaxLength) return std::to_string(MaxLength);
    return vb::Trim(text);
}

long MaxFullLength(long startOffset) {
    return MaxLength - (std::clamp(startOffset, 1L, MaxLength) - 1);
}

std::vector<RunningTotal> RunningTotals(const std::vector<std::string>& lengths, long startOffset) {
    const long most = MaxFullLength(startOffset);
    std::vector<RunningTotal> totals(lengths.size());
    long sum = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // A skipped level does not break the sum: "3", "x" and "4" give 3, a non-numeric entry,
        // and 7.
        if (!vb::IsNumericText(lengths[i])) continue;
        sum += Whole(lengths[i]);
        totals[i] = {true, sum, sum > most};
    }
    return totals;
}

std::string FullLengthRefusal(const std::vector<long>& fullLengths, long startOffset) {
    const long most = MaxFullLength(startOffset);
    for (std::size_t i = 0; i < fullLengths.size(); ++i) {
        if (fullLengths[i] <= most) continue;
        return "The full length of level " + std::to_string(i + 1) + " is " +
               std::to_string(fullLengths[i]) + "; it cannot be above " + std::to_string(most) +
               (most == MaxLength ? "" : " from start offset " + std::to_string(startOffset)) + ".";
    }
    return {};
}

std::string OffsetWhileTyping(const std::string& text) {
    if (text.empty()) return text;
    if (!vb::IsNumericText(text)) return text.substr(0, text.size() - 1);
    const long offset = Whole(text);
    if (offset > MaxLength) return std::to_string(MaxLength);
    if (offset <= 0) return "1";
    return text;
}

std::string OffsetWhenLeft(const std::string& text) {
    if (!vb::IsNumericText(text)) return "1";
    const long offset = Whole(text);
    if (offset <= 0) return "1";
    if (offset > MaxLength) return std::to_string(MaxLength);
    return text;
}

}  // namespace tavo::MAcctLevelRules
