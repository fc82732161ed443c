/*
 * Holds the decisions of the rate shift grid: whether a cell takes an edit, and what follows when
 * every rate is zero. RateValuesToDecideOn chooses one value per shift for the zero test, and
 * ZeroValueActionOf turns the user's answer into an action.
 */
#include "rates/forms/MRateShiftRules.h"

#include "vb/Information.h"
#include "vb/Variant.h"

namespace tavo::MRateShiftRules {

bool AcceptsEdit(int column, const std::string& text) {
    return column != ColumnRateValue || vb::IsNumericText(text);
}

bool AllRateValuesZero(const std::vector<std::string>& rateValues) {
    for (const std::string& value : rateValues) {
        // The numeric test guards the conversion, so text such as "abc" counts as zero; an empty
        // list gives true.
        if (vb::IsNumericText(value) && vb::CDbl(value) != 0.0) return false;
    }
    return true;
}

std::vector<std::string> RateValuesToDecideOn(const std::vector<std::string>& read,
                                              const std::vector<std::string>& shown,
                                              const std::vector<std::string>& stored) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // With "5" read and "7" stored now, a shown "5" yields "7" but a shown "6" yields "6". A
        // shift without a read value counts as changed.
        const bool changed = i >= read.size() || shown[i] != read[i];
        values.push_back(changed || i >= stored.size() ? shown[i] : stored[i]);
    }
    return values;
}

std::string ZeroValueQuestion() {
    return "All rate shifts have a zero value.\r\n\r\n Do you want to remove all shifts?";
}

ZeroValueAction ZeroValueActionOf(host::MsgBoxResult answer) {
    switch (answer) {
        case host::vbYes:
            return ZeroValueAction::RemoveAllShifts;
        case host::vbNo:
            return ZeroValueAction::SaveZeroRates;
        default:
            return ZeroValueAction::StayOpen;
    }
}

}  // namespace tavo::MRateShiftRules
