#pragma once

#include <functional>

class QMenu;
class QWidget;

/// Menus that many windows share.
namespace tavo::MFormMenus {

/// Gives `window` (which must have a layout) a menu bar "mnuMain" with the
/// menu "View" ("mnuView") holding "Refresh" ("mnuViewRefresh", shortcut F5),
/// which calls `refresh`. Returns the "View" menu for further entries.
QMenu* AddViewRefresh(QWidget& window, std::function<void()> refresh);

}  // namespace tavo::MFormMenus
