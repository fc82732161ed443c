#pragma once

#include <string>

#include "utilities/forms/CFormWindow.h"

namespace tavo {

/// What the feed load windows share: the loading and cancel flags, a close
/// request (close button, Esc, close box) that cancels a running load
/// instead of closing, the remembered values of the window's settings, and
/// the placement restored on every activation.
class CFeedLoadWindow : public CFormWindow {
    Q_OBJECT
  public:
    /// True while a load runs.
    bool IsLoading() const { return loading_; }

  protected:
    explicit CFeedLoadWindow(QWidget* parent);

    void FormActivate() override;
    void FormCloseBox() override;
    /// During a load: sets the cancel flag (the loader sees it at its next
    /// progress event) and calls `CancelRequested`; otherwise hides the window.
    void OnClose();
    /// What a window shows when a cancel is requested.
    virtual void CancelRequested() {}
    /// A remembered value of the window's settings ("" when none).
    std::string Remembered(const char* Name) const;
    /// Stores a remembered value.
    void Remember(const char* Name, const std::string& Value) const;

    bool loading_ = false;
    bool cancel_ = false;
};

}  // namespace tavo
