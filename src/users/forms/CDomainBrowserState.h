#pragma once

#include <string>
#include <vector>

namespace tavo {

/// The domain user browser without widgets: its search, and the two values it
/// returns (the ones the caller let, kept for Cancel, and the current ones).
class CDomainBrowserState {
  public:
    /// The row Find selects for `text` among `rows`: the first row whose text
    /// equals it, else the first row that begins with it (letter case
    /// ignored, as the list's own search does); -1 for an empty text or when
    /// none matches.
    static int Find(const std::vector<std::string>& rows, const std::string& text);

    /// Sets the current value and the copy that Cancel gives back.
    void LetDomainName(const std::string& name);
    void LetDomainUser(const std::string& user);
    const std::string& DomainName() const { return domainName_; }
    const std::string& DomainUser() const { return domainUser_; }

    /// A click in the domain list: whether the clicked domain is another than
    /// the one in the domain box, so the box takes it and its accounts load.
    static bool DomainClickLoads(const std::string& clickedDomain, const std::string& domainBox);

    /// OK: the selected rows' texts become the result (not the search boxes).
    void Ok(const std::string& selectedDomain, const std::string& selectedUser);
    /// Cancel: the values last let by the caller become the result again.
    void Cancel();

  private:
    std::string domainName_;
    std::string domainUser_;
    std::string letDomainName_;
    std::string letDomainUser_;
};

}  // namespace tavo
