#pragma once

#include <QPointer>
#include <QWidget>

namespace tavo {

/// Removes the minimise or the maximise command of one window (its title-bar
/// button and the window menu entry). Does nothing while no window is set.
class CSysMenu {
  public:
    /// The window whose commands are edited.
    void WindowHandle(QWidget* window) { window_ = window; }
    /// Forgets the window.
    void Clear() { window_ = nullptr; }
    void Disable_Maximize();
    void Disable_Minimize();

  private:
    void RemoveHint(Qt::WindowType hint);
    QPointer<QWidget> window_;
};

}  // namespace tavo
