/*
 * Passes settings to the rate code picker's window and reads the user's pick back from it. The
 * wrapper keeps no copy of these values, so without a window the setters do nothing and the
 * getters return false or an empty string. The exclusions and options go in before RefreshList,
 * and the pick is read while the window still exists.
 */
#include "rates/forms/CFSelectRateCode.h"

namespace tavo {

bool CFSelectRateCode::AllowMultiSelect() {
    FSelectRateCode* window = Loaded();
    return window != nullptr && window->AllowMultiSelect();
}

void CFSelectRateCode::AllowMultiSelect(bool allow) {
    if (FSelectRateCode* window = Loaded()) window->AllowMultiSelect(allow);
}

std::string CFSelectRateCode::RateCode() const {
    return Window() != nullptr ? Window()->RateCode() : std::string();
}

void CFSelectRateCode::RateCode(const std::string& rateCode) {
    if (FSelectRateCode* window = Window()) window->RateCode(rateCode);
}

std::string CFSelectRateCode::RateTable() const {
    return Window() != nullptr ? Window()->RateTable() : std::string();
}

void CFSelectRateCode::RateTable(const std::string& rateTable) {
    if (FSelectRateCode* window = Window()) window->RateTable(rateTable);
}

std::string CFSelectRateCode::RateDescription() const {
    return Window() != nullptr ? Window()->RateDescription() : std::string();
}

bool CFSelectRateCode::ShowRateTables() const {
    return Window() != nullptr && Window()->ShowRateTables();
}

void CFSelectRateCode::ShowRateTables(bool show) {
    if (FSelectRateCode* window = Loaded()) window->ShowRateTables(show);
}

void CFSelectRateCode::ExcludeListAdd(const std::string& rateTable, const std::string& rateCode) {
    if (FSelectRateCode* window = Window()) window->ExcludeListAdd(rateTable, rateCode);
}

void CFSelectRateCode::ExcludeListClear() {
    if (FSelectRateCode* window = Window()) window->ExcludeListClear();
}

void CFSelectRateCode::GetSelectList(vb::Variant& ListRet, long& ListRetCnt) {
    // Cleared before the window is asked, so an earlier list does not survive in the caller's
    // variables when there is no window.
    ListRet = vb::Variant();
    ListRetCnt = 0;
    if (FSelectRateCode* window = Loaded()) window->GetSelectList(ListRet, ListRetCnt);
}

bool CFSelectRateCode::RefreshList(const std::string& rateTable) {
    FSelectRateCode* window = Loaded();
    if (window == nullptr) return false;
    // The table goes in first because the window's own RefreshList takes no argument.
    window->RateTable(rateTable);
    return window->RefreshList();
}

}  // namespace tavo
