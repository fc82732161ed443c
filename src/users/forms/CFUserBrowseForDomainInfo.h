#pragma once

#include <string>

#include "users/forms/FUserBrowseForDomainInfo.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the domain user browser: `DomainsExist`, then `DomainName` and
/// `DomainUser` (let before ShowForm), `ShowForm`, and the two values back.
class CFUserBrowseForDomainInfo : public CFormWrapper<FUserBrowseForDomainInfo> {
  public:
    void DomainName(const std::string& name) {
        if (FUserBrowseForDomainInfo* window = Window()) window->DomainName(name);
    }
    std::string DomainName() const {
        const FUserBrowseForDomainInfo* window = Window();
        return window ? window->DomainName() : std::string();
    }
    void DomainUser(const std::string& user) {
        if (FUserBrowseForDomainInfo* window = Window()) window->DomainUser(user);
    }
    std::string DomainUser() const {
        const FUserBrowseForDomainInfo* window = Window();
        return window ? window->DomainUser() : std::string();
    }
    bool DomainsExist() {
        FUserBrowseForDomainInfo* window = Window();
        return window != nullptr && window->DomainsExist();
    }
};

}  // namespace tavo
