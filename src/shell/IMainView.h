#pragma once

#include <string>

#include "shell/MNavigationMenu.h"

namespace tavo {

/// What the main window's logic needs of the window itself: the status text,
/// the status timer, the controls that a busy action disables, the pointer,
/// the caption, the data-source selector and the navigation tree. The window
/// implements it over its widgets; tests implement it in memory.
class IMainView {
  public:
    virtual ~IMainView() = default;

    virtual std::string StatusText() const = 0;
    virtual void StatusText(const std::string& text) = 0;
    /// The one-second timer that clears "Loading...please wait.".
    virtual void LoadingTimerEnabled(bool enabled) = 0;
    /// The File, View and Help menus, the tree, the Exit button and the selector.
    virtual void ControlsEnabled(bool enabled) = 0;
    /// Exit alone (the Exit button, File > Exit and the window's close box):
    /// usable while the other controls are not, during a wait that Exit ends.
    virtual bool ExitEnabled() const = 0;
    virtual void ExitEnabled(bool enabled) = 0;
    /// The hourglass (true) or the default pointer.
    virtual void WaitCursor(bool wait) = 0;
    /// Repaints the window (the caller then yields to the message loop).
    virtual void Repaint() = 0;
    virtual void Caption(const std::string& caption) = 0;
    virtual void HideWindow() = 0;

    /// The selector of the data source. Selecting an entry here raises no
    /// event: the logic runs its own click handling.
    virtual void SelectorClear() = 0;
    virtual void SelectorAdd(const std::string& text) = 0;
    virtual void SelectorSelect(int index) = 0;
    /// The selected entry's text; "" when none is selected.
    virtual std::string SelectorText() const = 0;

    /// The navigation tree. Nodes are added as the last child of their parent;
    /// selecting a node here opens nothing.
    virtual int TreeCount() const = 0;
    virtual void TreeClear() = 0;
    virtual void TreeAdd(const MNavigationMenu::MenuNode& node) = 0;
    /// The selected node's key; "" when none is selected.
    virtual std::string TreeSelectedKey() const = 0;
    /// Selects the node of `key` (none when it is not in the tree), and when
    /// `ensureVisible` expands its ancestors and scrolls it into view.
    virtual void TreeSelect(const std::string& key, bool ensureVisible) = 0;
    virtual bool TreeExpanded(const std::string& key) const = 0;
    virtual void TreeExpanded(const std::string& key, bool expanded) = 0;

    /// The per-user value "ActiveMenuKey" of the window's settings; "" when missing.
    virtual std::string ActiveMenuKey() const = 0;
};

}  // namespace tavo
