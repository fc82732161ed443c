#pragma once

#include <string>
#include <vector>

#include "host/Host.h"

/// Rules of the rate shift grid (shifts 2 to 9 of one rate code), apart from
/// the widgets: which edits a cell takes, and the question asked when every
/// rate value is zero.
namespace tavo::MRateShiftRules {

/// The grid's columns: 1 the rate value, 2 the description.
inline constexpr int ColumnRateValue = 1;
inline constexpr int ColumnDescription = 2;

/// Whether an edit of `column` may be committed with `text`: the rate value
/// only when numeric in the user's locale ("" is not); any other column
/// always. A refused edit stays in editing without a message.
bool AcceptsEdit(int column, const std::string& text);

/// The text the Delete key leaves in the current cell (no numeric test).
inline constexpr const char* DeletedText = "";

/// Whether no rate value is numeric and other than 0 (empty ones count as 0).
bool AllRateValuesZero(const std::vector<std::string>& rateValues);

/// The rate values OK decides the zero-value question on, shift by shift: the
/// value shown where the user changed it (it differs from the one read),
/// else the one stored now, which may be another administrator's.
std::vector<std::string> RateValuesToDecideOn(const std::vector<std::string>& read,
                                              const std::vector<std::string>& shown,
                                              const std::vector<std::string>& stored);

/// The question asked before saving when every rate value is zero. It asks
/// what Yes does: Yes removes every shift of the rate code, No saves the zero
/// rates, Cancel keeps the window open with nothing stored.
inline constexpr const char* ZeroValueTitle = "Remove Rate Shifts";
std::string ZeroValueQuestion();
inline constexpr int ZeroValueStyle =
    host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2;

enum class ZeroValueAction { RemoveAllShifts, SaveZeroRates, StayOpen };
ZeroValueAction ZeroValueActionOf(host::MsgBoxResult answer);

}  // namespace tavo::MRateShiftRules
