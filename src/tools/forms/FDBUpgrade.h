#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

class QAction;

namespace Ui {
class FDBUpgrade;
}

namespace tavo {

class CDatabaseUpgrade;
class CProgressLines;

/// "Database Upgrade": the version the database carries and the latest one
/// the definitions provide, the pending upgrades, the run with a cancel
/// button and a tree of progress lines, and a hidden change of the recorded
/// version (a double click on the current version). While a run is under way
/// the buttons, "Refresh" (F5), the version change and the close box do
/// nothing. The window has no close button; its first activation gives it a
/// taskbar entry of its own.
class FDBUpgrade : public CFormWindow {
    Q_OBJECT
  public:
    explicit FDBUpgrade(QWidget* parent = nullptr);
    ~FDBUpgrade() override;

    /// Empties the tree, initialises the upgrade object on the lent
    /// references and shows the versions and the pending upgrades; an error
    /// box when the initialisation fails, and then False.
    bool RefreshForm();
    /// Re-reads the two versions without any message.
    void RefreshVersion();
    /// True while an upgrade runs.
    bool Running() const { return running_; }

  protected:
    void FormActivate() override;
    void FormCloseBox() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool InitializeUpgrade();
    void ShowVersions();
    void ClearTree();
    void AddLine(const std::string& text, bool startNewGroup, bool isError);
    void CancelCheck(bool canCancel, bool& cancelFlag);
    void CancelUpgrade();
    void Upgrade();
    void SetRunning(bool running);
    void ChangeVersion();

    std::unique_ptr<Ui::FDBUpgrade> ui;
    std::unique_ptr<CDatabaseUpgrade> upgrade_;
    std::unique_ptr<CProgressLines> lines_;
    QAction* mnuViewRefresh_ = nullptr;
    bool cancelRequested_ = false;
    bool running_ = false;
    bool activatedOnce_ = false;
};

}  // namespace tavo
