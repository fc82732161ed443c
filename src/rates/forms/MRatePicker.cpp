/*
 * Decides which rows the rate code picker leaves out and which rows it selects after a fill.
 * Excluded asks Matches about one pair after another until one fits. No state is kept between
 * calls.
 */
#include "rates/forms/MRatePicker.h"

#include <algorithm>
#include <string_view>

namespace tavo::MRatePicker {

namespace {

/// The text without the blanks a CHAR column pads it with.
std::string_view Unpadded(const std::string& text) {
    // The returned view points into `text`, so it must not outlive that string.
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string_view()
                                    : std::string_view(text).substr(0, end + 1);
}

bool Same(const std::string& a, const std::string& b) {
    return Unpadded(a) == Unpadded(b);
}

}  // namespace

bool Matches(const ExclusionPair& pair, const std::string& rateTable, const std::string& rateCode) {
    if (pair.rateTable.empty()) return Same(pair.rateCode, rateCode);
    return Same(pair.rateTable, rateTable) &&
           (pair.rateCode.empty() || Same(pair.rateCode, rateCode));
}

bool Excluded(const std::vector<ExclusionPair>& pairs, const std::string& rateTable,
              const std::string& rateCode) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const ExclusionPair& pair) {
        return Matches(pair, rateTable, rateCode);
    });
}

std::vector<int> RowsToSelect(int count, int remembered, bool multiSelect) {
    if (count <= 0) return {};
    // Row 0 is handled here so that multiple selection does not list it twice; with five rows and
    // row 3 remembered, the result is {0, 3}, or {3} for single selection.
    if (remembered < 0 || remembered >= count || remembered == 0) return {0};
    if (!multiSelect) return {remembered};
    return {0, remembered};
}

}  // namespace tavo::MRatePicker
