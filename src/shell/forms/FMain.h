#pragma once

#include <map>
#include <memory>
#include <string>

#include <QIcon>
#include <QPointer>

#include "shell/CMainController.h"
#include "shell/IMainView.h"
#include "utilities/forms/CFormWindow.h"

class QMenu;
class QStatusBar;
class QTimer;
class QTreeWidgetItem;

namespace Ui {
class FMain;
}

namespace tavo {
class CMainEnvironment;
class CSysMenu;

/// The administrator's main window: banner, navigation tree, data-source
/// selector, Exit button, status bar and the menus File, View and Help. Its
/// logic (connection, start-up steps, tree, dispatch) is CMainController; the
/// window is that logic's view. Loading it connects and builds the tree.
class FMain : public CFormWindow, public IMainView {
    Q_OBJECT
  public:
    /// `environment` nullptr: the machine's own (CMainEnvironment).
    explicit FMain(IMainEnvironment* environment = nullptr, QWidget* parent = nullptr);
    ~FMain() override;

    void AllowCBAdmin(bool allow) { controller_->AllowCBAdmin(allow); }
    void AllowSysAdmin(bool allow) { controller_->AllowSysAdmin(allow); }
    std::shared_ptr<CConfigSettings> ConfigSettings() { return controller_->ConfigSettings(); }
    std::shared_ptr<CTableManager> TableManager() { return controller_->TableManager(); }
    std::string AdoConnectionString() { return controller_->AdoConnectionString(); }
    std::shared_ptr<ado::Connection> AdoConnection() { return controller_->AdoConnection(); }
    std::string AppTitleShort() const { return CMainController::AppTitleShort(); }
    std::string AppTitleLong() const { return CMainController::AppTitleLong(); }
    /// False removes the Minimize entry and button (for good); True does nothing.
    void Standalone(bool standalone);
    bool RefreshTreeview() { return controller_->RefreshTreeview(); }
    void RefreshTAVODataSourceList() { controller_->RefreshTAVODataSourceList(); }

    /// The logic behind the window (to register the windows of other areas).
    CMainController& Controller() { return *controller_; }

    // IMainView
    std::string StatusText() const override;
    void StatusText(const std::string& text) override;
    void LoadingTimerEnabled(bool enabled) override;
    void ControlsEnabled(bool enabled) override;
    bool ExitEnabled() const override;
    void ExitEnabled(bool enabled) override;
    void WaitCursor(bool wait) override;
    void Repaint() override;
    void Caption(const std::string& caption) override;
    void HideWindow() override;
    void SelectorClear() override;
    void SelectorAdd(const std::string& text) override;
    void SelectorSelect(int index) override;
    std::string SelectorText() const override;
    int TreeCount() const override;
    /// True when the tree holds a node under `key`.
    bool TreeHolds(const std::string& key) const { return items_.count(key) != 0; }
    void TreeClear() override;
    void TreeAdd(const MNavigationMenu::MenuNode& node) override;
    std::string TreeSelectedKey() const override;
    void TreeSelect(const std::string& key, bool ensureVisible) override;
    bool TreeExpanded(const std::string& key) const override;
    void TreeExpanded(const std::string& key, bool expanded) override;
    std::string ActiveMenuKey() const override;

    /// False while an action of the navigation runs (the conversion builder,
    /// whose window is not one of ours, above all): as behind a modal window,
    /// the window takes no input then, F1 included.
    bool TakesInput() const override { return !controlsDisabled_ && CFormWindow::TakesInput(); }

  protected:
    void FormLoad() override;
    void FormActivate() override;
    void FormUnload() override;
    void FormCloseBox() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildMenus();
    void onNodeClicked(QTreeWidgetItem* item);
    void onNodeCollapsed(QTreeWidgetItem* item);
    void onSelectorActivated();
    void onTimer();
    void onExit();
    /// After an action of the window's logic: the window closes when Exit
    /// was pressed while it ran.
    void CloseIfExitRequested();
    void onHelpContents();
    void onAbout();
    void onResetFormPosition();

    std::unique_ptr<Ui::FMain> ui;
    std::unique_ptr<CMainEnvironment> ownEnvironment_;
    std::unique_ptr<CMainController> controller_;
    std::unique_ptr<CSysMenu> sysMenu_;
    QMenu* mnuFile_ = nullptr;
    QMenu* mnuView_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QTimer* timer_ = nullptr;
    std::map<std::string, QTreeWidgetItem*> items_;
    /// The tree's icons by (picture, selected picture), made once: a tree
    /// rebuilt with the same icons adds nothing to the pixmap cache, where
    /// the pictures of every new icon drawn stayed until it was full.
    std::map<std::pair<int, int>, QIcon> treeIcons_;
    /// The widget that had the focus when the controls were disabled; it gets
    /// it back when they are enabled again (the tree when there was none).
    QPointer<QWidget> focusBeforeBusy_;
    bool controlsDisabled_ = false;
};

}  // namespace tavo
