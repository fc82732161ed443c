#pragma once

#include <string>

namespace tavo {
class IMainView;

/// The main window's busy state for one action: the status text, the status
/// timer, the disabled controls and the hourglass, taken on creation and given
/// back by Close or at the end of the scope, whatever way the action ends.
class CBusyScope {
  public:
    /// Opening steps: status text, timer on, controls off, hourglass, repaint
    /// and one pass of the message loop.
    CBusyScope(IMainView& view, const std::string& statusText);
    /// Closing steps, unless Close ran already.
    ~CBusyScope();
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

    /// Closing steps now: timer off, the status text of before the action
    /// back, controls on, default pointer,
    /// repaint and one pass of the message loop. A second call does nothing.
    void Close();

  private:
    IMainView& view_;
    std::string statusBefore_;
    bool open_ = true;
};

}  // namespace tavo
