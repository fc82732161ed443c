#pragma once

#include <string>

#include "datasources/forms/FSelectWebDSNDefaults.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the default data sources window for outside programs: the ids
/// and the machine, `RefreshList`, `ShowForm`, then `UserCancelFlag` and,
/// when it is False, the ids and `MachineName`.
class CFSelectWebDSNDefaults : public CFormWrapper<FSelectWebDSNDefaults> {
  public:
    void AllowMachineSelection(bool allow);
    std::string AdminWebSiteUID() const;
    void AdminWebSiteUID(const std::string& id);
    std::string DefaultWebSiteUID() const;
    void DefaultWebSiteUID(const std::string& id);
    std::string MachineName();
    void MachineName(const std::string& name);
    bool UserCancelFlag() const;
    /// False after UnloadForm.
    bool RefreshList();
};

}  // namespace tavo
