#pragma once

#include <string>

#include "rates/forms/FSelectRateCode.h"
#include "utilities/forms/CFormWrapper.h"
#include "vb/Variant.h"

namespace tavo {

/// Wrapper of the rate code picker. Callers set both references, name the
/// codes to leave out (`ExcludeListAdd`), set `ShowRateTables` and
/// `AllowMultiSelect`, call `RefreshList` (and give up when it returns
/// False), `ShowForm`, then read `UserCancelFlag` and the pick.
class CFSelectRateCode : public CFormWrapper<FSelectRateCode> {
  public:
    using CFormWrapper::AdoConnectionRef;
    using CFormWrapper::ConfigSettingsRef;
    using CFormWrapper::UserCancelFlag;

    bool AllowMultiSelect();
    void AllowMultiSelect(bool allow);
    std::string RateCode() const;
    void RateCode(const std::string& rateCode);
    std::string RateTable() const;
    void RateTable(const std::string& rateTable);
    std::string RateDescription() const;
    bool ShowRateTables() const;
    void ShowRateTables(bool show);
    void ExcludeListAdd(const std::string& rateTable, const std::string& rateCode);
    void ExcludeListClear();
    /// The window's GetSelectList; Empty with count 0 after UnloadForm.
    void GetSelectList(vb::Variant& ListRet, long& ListRetCnt);
    /// Sets the window's RateTable and fills it; False after UnloadForm.
    bool RefreshList(const std::string& rateTable);
};

}  // namespace tavo
