#pragma once

#include <string>

#include "datasources/forms/FSelectWebDSN.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the data-source selection window for outside programs:
/// optionally `WebSiteUID` to preselect, `ShowForm`, then `UserCancelFlag`
/// and, when it is False, `WebSiteUID`.
class CFSelectWebDSN : public CFormWrapper<FSelectWebDSN> {
  public:
    void AllowMachineSelection(bool allow);
    std::string WebSiteUID() const;
    void WebSiteUID(const std::string& id);
    bool UserCancelFlag() const;
};

}  // namespace tavo
