#pragma once

#include <vector>

#include "FTestList.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo::test {

/// Wrapper of the test list window, in the shape every wrapper takes.
class CFTestList : public CFormWrapper<FTestList> {
  public:
    using CFormWrapper<FTestList>::AdoConnectionRef;
    using CFormWrapper<FTestList>::ConfigSettingsRef;
    using CFormWrapper<FTestList>::UserCancel;

    /// Fills the list; false after UnloadForm.
    bool RefreshList(const std::vector<FTestList::Row>& rows);
    /// The names in the list's order; none after UnloadForm.
    std::vector<std::string> Names();
    /// Makes the window remember its placement under `formName`.
    void RememberPlacement(const std::string& formName) {
        if (auto* form = Window()) form->RememberAs(formName);
    }
    /// The window object itself, for the handler counts.
    FTestList* Form() const { return Window(); }
};

}  // namespace tavo::test
