/*
 * Searches list rows in two passes and keeps two copies of the domain and user values, so that
 * Cancel can undo what Ok or a Let call left behind.
 */
#include "users/forms/CDomainBrowserState.h"

#include "vb/Strings.h"

namespace tavo {

int CDomainBrowserState::Find(const std::vector<std::string>& rows, const std::string& text) {
    if (text.empty()) return -1;
    const std::string wanted = vb::UCase(text);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (vb::UCase(rows[i]) == wanted) return static_cast<int>(i);
    // A separate pass, so that an exact match further down wins: for "admin", rows "Admin2" and
    // "Admin" give 1, not 0.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (vb::UCase(rows[i]).compare(0, wanted.size(), wanted) == 0 &&
            rows[i].size() >= wanted.size())
            return static_cast<int>(i);
    return -1;
}

void CDomainBrowserState::LetDomainName(const std::string& name) {
    domainName_ = name;
    letDomainName_ = name;
}

void CDomainBrowserState::LetDomainUser(const std::string& user) {
    domainUser_ = user;
    letDomainUser_ = user;
}

bool CDomainBrowserState::DomainClickLoads(const std::string& clickedDomain,
                                           const std::string& domainBox) {
    return clickedDomain != domainBox;
}

// Leaves the let copies alone, so a later Cancel still goes back to the caller's values.
void CDomainBrowserState::Ok(const std::string& selectedDomain, const std::string& selectedUser) {
    domainName_ = selectedDomain;
    domainUser_ = selectedUser;
}

void CDomainBrowserState::Cancel() {
    domainName_ = letDomainName_;
    domainUser_ = letDomainUser_;
}

}  // namespace tavo
