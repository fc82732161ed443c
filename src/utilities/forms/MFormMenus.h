#pragma once

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace tavo {
class CFormWindow;
}

/// Menus that many windows share.
namespace tavo::MFormMenus {

/// Gives `window` (which must have a layout) a menu bar "mnuMain" with the
/// menu "View" ("mnuView") holding "Refresh" ("mnuViewRefresh", shortcut F5),
/// which calls `refresh`. Returns the "View" menu for further entries.
QMenu* AddViewRefresh(QWidget& window, std::function<void()> refresh);

/// Adds "Reset Form Position to Default" (or `caption`) named `name` to `menu`:
/// it puts `window` back at its design placement (nothing for a window that
/// remembers no placement). Returns the entry.
QAction* AddResetFormPosition(QMenu& menu, CFormWindow& window, const char* name,
                              const char* caption = "Reset Form Position to Default");

}  // namespace tavo::MFormMenus
