#pragma once

#include "FMain.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// The entry class of the administrator. Creating it loads the main window,
/// which connects to the administrator's data source, runs the start-up steps
/// and builds the tree with both branches; rights set afterwards take effect
/// at the next RefreshTreeview. Releasing it unloads the window and closes
/// the connection.
class CFMain : public CFormWrapper<FMain> {
  public:
    CFMain();

    void AllowCBAdmin(bool allow);
    void AllowSysAdmin(bool allow);
    /// False removes the window's Minimize entry and button.
    void Standalone(bool standalone);
    /// Rebuilds the navigation tree; True (false after UnloadForm).
    bool RefreshTreeview();
};

}  // namespace tavo
