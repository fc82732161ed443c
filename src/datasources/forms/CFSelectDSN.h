#pragma once

#include <string>

#include "datasources/forms/FSelectDSN.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the data-source editor, one per use: `LoadForm`,
/// `AllowMachineSelection`, `MachineName`, the presets with `DataSourceName`
/// first, `ShowForm`, then `UserCancelFlag` and, when it is False, the values.
/// Every member but the value getters and UserCancelFlag loads the window. It
/// has no UnloadForm: releasing it unloads the window.
class CFSelectDSN : private CFormWrapper<FSelectDSN> {
  public:
    void AllowMachineSelection(bool allow);
    std::string DataSourceName() const;
    void DataSourceName(const std::string& name);
    std::string DataSourceParams() const;
    void DataSourceParams(const std::string& value);
    std::string DataSourcePassword() const;
    void DataSourcePassword(const std::string& value);
    std::string DataSourcePrefix() const;
    void DataSourcePrefix(const std::string& value);
    std::string DataSourceUserID() const;
    void DataSourceUserID(const std::string& value);
    std::string MachineName();
    void MachineName(const std::string& name);
    /// True when the editor was left with Cancel or its close box.
    bool UserCancelFlag() const;
    void LoadForm();
    using CFormWrapper::ShowForm;
    using CFormWrapper::Widget;
};

}  // namespace tavo
