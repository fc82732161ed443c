#include "rates/forms/MRateShiftRules.h"

#include "vb/Information.h"
#include "vb/Variant.h"

namespace tavo::MRateShiftRules {

bool AcceptsEdit(int column, const std::string& text) {
    return column != ColumnRateValue || vb::IsNumericText(text);
}

bool AllRateValuesZero(const std::vector<std::string>& rateValues) {
    for (const std::string& value : rateValues) {
        if (vb::IsNumericText(value) && vb::CDbl(value) != 0.0) return false;
    }
    return true;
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
