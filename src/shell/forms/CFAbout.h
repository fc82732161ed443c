#pragma once

#include <memory>

#include "FAbout.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the About box: the connection (none leaves out the database
/// section) and the configuration object (its last update date).
class CFAbout : public CFormWrapper<FAbout> {
  public:
    void AdoConnRef(std::shared_ptr<ado::Connection> connection) {
        AdoConnectionRef(std::move(connection));
    }
    using CFormWrapper<FAbout>::ConfigSettingsRef;
};

}  // namespace tavo
