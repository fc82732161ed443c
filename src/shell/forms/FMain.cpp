/*
 * Implements the main window as the view of a CMainController: user events go to the controller,
 * which answers through the IMainView methods at the end. Loading the form makes the controller
 * connect and refresh; unloading stores the selected tree key for ActiveMenuKey to read back. Tree
 * nodes are known to the controller by key, and items_ maps each key to its widget item. An exit
 * asked for during an action is only recorded, and the handler that started the action closes the
 * window after it returns. controlsDisabled_ marks the busy state that several handlers check.
 */
#include "FMain.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include "CFAbout.h"
#include "CFSelectCrystalVersion.h"
#include "MShellImages.h"
#include "WindowOpeners.h"
#include "host/Host.h"
#include "shell/CMainEnvironment.h"
#include "ui_FMain.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/CSysMenu.h"
#include "utilities/forms/CTavoHelp.h"
#include "utilities/forms/MFormHelper.h"
#include "utilities/forms/MTavoHelp.h"

namespace tavo {
namespace {

// Item data role that holds a node's key; the handlers identify nodes by it, so captions can
// change freely.
constexpr int KeyRole = Qt::UserRole;

// Qt draws the Selected pixmap while the item is selected: with pictures 1 and 2 a folder looks
// closed until it is selected, then open.
QIcon TreeIcon(int picture, int selectedPicture) {
    QIcon icon;
    icon.addPixmap(MShellImages::TreePicture(picture), QIcon::Normal);
    icon.addPixmap(MShellImages::TreePicture(selectedPicture), QIcon::Selected);
    return icon;
}

}  // namespace

FMain::FMain(IMainEnvironment* environment, QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FMain>()) {
    ui->setupUi(this);
    // A caller that passes an environment keeps ownership of it and must keep it alive as long as
    // the window; otherwise the window makes and owns one.
    if (environment == nullptr) {
        ownEnvironment_ = std::make_unique<CMainEnvironment>();
        ownEnvironment_->ReportVersionChooser([] {
            CFSelectCrystalVersion dialog;
            dialog.ShowForm(1);
            // Read only after ShowForm has returned, when the user's choice is made; the wrapper
            // still holds the form then.
            return dialog.CrystalVersion();
        });
        environment = ownEnvironment_.get();
    }
    // StatusText and LoadingTimerEnabled use the status bar and timer created further down, so
    // ConnectAndRefresh must not run before the constructor has ended; FormLoad calls it.
    controller_ = std::make_unique<CMainController>(*this, *environment);
    controller_->RegisteredWindows().owner = this;
    AddWindows(controller_->RegisteredWindows());
    setWindowTitle("");
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setSizeGripEnabled(true);
    HelpTopic("tavo_admin");
    RememberPlacement("Main");
    BuildMenus();

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName("StatusBar");
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setFixedHeight(19);
    ui->layMain->addWidget(statusBar_, 3, 0, 1, 3);

    timer_ = new QTimer(this);
    timer_->setObjectName("Timer1");
    // One tick a second; the timer is not started here but by LoadingTimerEnabled.
    timer_->setInterval(1000);

    ui->tvwMenu->setIconSize(QSize(13, 13));
    ui->imgBackground->setPixmap(MShellImages::Background(QSize(501, 327)));
    ui->Image2->setPixmap(MShellImages::Banner(QSize(668, 197)));
    ui->lblSelectDataSource->installEventFilter(this);
    // Enter on the tree opens its current entry instead of pressing Exit.
    ui->tvwMenu->installEventFilter(this);

    connect(ui->tvwMenu, &QTreeWidget::itemClicked, this, &FMain::onNodeClicked);
    connect(ui->tvwMenu, &QTreeWidget::itemCollapsed, this, &FMain::onNodeCollapsed);
    connect(ui->cmbTAVODataSource, &QComboBox::activated, this, &FMain::onSelectorActivated);
    connect(ui->btnOK, &QPushButton::clicked, this, &FMain::onExit);
    connect(timer_, &QTimer::timeout, this, &FMain::onTimer);
}

FMain::~FMain() {
    // The logic goes first: it closes the connection and still reaches the view.
    controller_.reset();
}

void FMain::BuildMenus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("mnuBar");
    mnuFile_ = bar->addMenu("&File");
    mnuFile_->setObjectName("mnuFile");
    QAction* exit = mnuFile_->addAction("E&xit", this, &FMain::onExit);
    exit->setObjectName("mnuFileExit");

    mnuView_ = bar->addMenu("&View");
    mnuView_->setObjectName("mnuView");
    QAction* info = mnuView_->addAction("Show Connection Information", this,
                                        [this] { controller_->ShowConnectionInformation(); });
    info->setObjectName("mnuViewConnectionInformation");
    mnuView_->addSeparator();
    QAction* reset =
        mnuView_->addAction("Reset Form Position to Default", this, &FMain::onResetFormPosition);
    reset->setObjectName("mnuViewResetFormPosition");

    mnuHelp_ = bar->addMenu("&Help");
    mnuHelp_->setObjectName("mnuHelp");
    QAction* contents = mnuHelp_->addAction("Contents and Index", this, &FMain::onHelpContents);
    contents->setObjectName("mnuHelpContents");
    mnuHelp_->addSeparator();
    QAction* about = mnuHelp_->addAction("&About", this, &FMain::onAbout);
    about->setObjectName("mnuHelpAbout");
    ui->layMain->setMenuBar(bar);
}

void FMain::Standalone(bool standalone) {
    // Only false has an effect: a later call with true does not bring Minimize back.
    if (standalone) return;
    sysMenu_ = std::make_unique<CSysMenu>();
    sysMenu_->WindowHandle(this);
    sysMenu_->Disable_Minimize();
}

// ---- Events ----------------------------------------------------------------

void FMain::FormLoad() {
    controller_->ConnectAndRefresh();
    // Replaces whatever status text connecting left behind.
    StatusText("Ready");
}

void FMain::FormActivate() {
    if (!controller_->Activate()) return;
    // A disabled or hidden tree cannot take the focus, so it is left alone during a busy state.
    if (isVisible() && ui->tvwMenu->isEnabled()) ui->tvwMenu->setFocus();
}

void FMain::FormUnload() {
    timer_->stop();
    // The tree must still hold its items here, since the key is read from the selected one; with
    // nothing selected an empty key is stored.
    if (FormSettings() != nullptr)
        FormSettings()->UpdateSettingValue("ActiveMenuKey", TreeSelectedKey());
}

void FMain::FormCloseBox() {
    // While an action runs (the conversion builder, whose window is not one
    // of ours, above all) the window takes no input, as behind a modal window,
    // unless Exit is usable (a wait that Exit ends).
    if (controlsDisabled_ && !ExitEnabled()) return;
    onExit();
}

bool FMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lblSelectDataSource && event->type() == QEvent::MouseButtonDblClick) {
        // ControlsEnabled does not disable this label, so the busy state is checked here. The
        // double-click is consumed in either case.
        if (!controlsDisabled_) {
            controller_->NodeClick(MNavigationMenu::KeyDataSourceMaintenance);
            CloseIfExitRequested();
        }
        return true;
    }
    if (watched == ui->tvwMenu && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the numeric keypad carries KeypadModifier, which is masked out so that both
        // Enter keys work; Ctrl+Enter and the like go on to the base class.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            onNodeClicked(ui->tvwMenu->currentItem());
            return true;
        }
    }
    return CFormWindow::eventFilter(watched, event);
}

void FMain::keyPressEvent(QKeyEvent* event) {
    // Enter that no control took (the focus on the selector, or on nothing)
    // does not press Exit: Exit is pressed by Enter only when it has the focus,
    // and the button takes that Enter itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    CFormWindow::keyPressEvent(event);
}

void FMain::resizeEvent(QResizeEvent* event) {
    CFormWindow::resizeEvent(event);
    ui->imgBackground->setPixmap(MShellImages::Background(ui->imgBackground->size()));
}

void FMain::onNodeClicked(QTreeWidgetItem* item) {
    // The Enter key passes the tree's current item, which is null when there is none.
    if (item == nullptr) return;
    controller_->NodeClick(item->data(0, KeyRole).toString().toStdString());
    CloseIfExitRequested();
}

void FMain::onNodeCollapsed(QTreeWidgetItem* item) {
    controller_->NodeCollapsed(item->data(0, KeyRole).toString().toStdString());
}

void FMain::onSelectorActivated() {
    controller_->SelectorClick();
    CloseIfExitRequested();
}

void FMain::onTimer() {
    const auto loaded = MFormHelper::LoadedForms();
    // The size is tested first, so the second entry is read only when it exists; with one form
    // loaded the result is false.
    const bool secondVisible = loaded.size() >= 2 && loaded[1]->isVisible();
    // The controller decides from the status text and the loaded forms; this handler only carries
    // the decision out. KeepRunning leaves the timer on for the next tick.
    switch (CMainController::DecideLoadingTick(StatusText(), static_cast<int>(loaded.size()),
                                               secondVisible)) {
        case CMainController::LoadingTick::KeepRunning:
            return;
        case CMainController::LoadingTick::ClearAndStop:
            StatusText("");
            timer_->stop();
            return;
        case CMainController::LoadingTick::Stop:
            timer_->stop();
            return;
    }
}

void FMain::onExit() {
    // Inside an action (a wait for the database that Exit ends) the window
    // closes once the action has returned.
    if (controller_->InAction()) {
        controller_->RequestExit();
        return;
    }
    MFormHelper::UnloadForm(*this);
}

void FMain::CloseIfExitRequested() {
    // InAction is tested first, so a request made in a nested call is not taken until the
    // outermost action has returned. Callers run this as their last step, because the window may
    // be unloaded afterwards.
    if (controller_->InAction() || !controller_->TakeExitRequest()) return;
    MFormHelper::UnloadForm(*this);
}

void FMain::onHelpContents() {
    CTavoHelp& help = MTavoHelp::GetHelpInstance();
    help.HelpTopic("tavo_admin");
    if (!help.ShowHelp()) host::MsgBox(help.LastErrorMessage(), host::vbCritical);
}

void FMain::onAbout() {
    CFAbout about;
    // Connection and configuration go in before ShowForm, since the box reads both when it is
    // activated.
    about.AdoConnRef(controller_->ConnectionMember());
    about.ConfigSettingsRef(controller_->ConfigSettings());
    about.ShowForm(1, this);
}

void FMain::onResetFormPosition() {
    if (FormSettings() != nullptr) FormSettings()->FormPositionInitial_Restore();
}

// ---- IMainView -------------------------------------------------------------

std::string FMain::StatusText() const {
    // The shown message also serves as state: the loading timer's decision and the start-up splash
    // both read it back through here.
    return statusBar_->currentMessage().toStdString();
}

void FMain::StatusText(const std::string& text) {
    statusBar_->showMessage(QString::fromStdString(text));
}

void FMain::LoadingTimerEnabled(bool enabled) {
    if (enabled)
        timer_->start();
    else
        timer_->stop();
}

void FMain::ControlsEnabled(bool enabled) {
    // Disabling the focused control would pass the focus on along the tab
    // order (to Exit, or to nothing); the busy state keeps it where it was.
    const bool wasDisabled = controlsDisabled_;
    // Only the first disabling call records the focus; a repeated one would overwrite it with
    // whatever the busy state left focused.
    if (!enabled && !wasDisabled) focusBeforeBusy_ = focusWidget();
    controlsDisabled_ = !enabled;
    for (QMenu* menu : {mnuFile_, mnuView_, mnuHelp_}) menu->menuAction()->setEnabled(enabled);
    ui->tvwMenu->setEnabled(enabled);
    ui->btnOK->setEnabled(enabled);
    ui->cmbTAVODataSource->setEnabled(enabled);
    // The focus moves only on the change from disabled to enabled, so enabling twice does not pull
    // it away from the user.
    if (!enabled || !wasDisabled) return;
    QWidget* back = focusBeforeBusy_;
    focusBeforeBusy_.clear();
    // The tree takes the focus when the recorded widget was destroyed, now belongs to another
    // window or is still disabled.
    if (back == nullptr || back->window() != this || !back->isEnabled()) back = ui->tvwMenu;
    back->setFocus(Qt::OtherFocusReason);
}

bool FMain::ExitEnabled() const {
    return ui->btnOK->isEnabled();
}

void FMain::ExitEnabled(bool enabled) {
    // Called with true during a busy state, this frees only the Exit button and the File menu with
    // its Exit entry. controlsDisabled_ stays set, yet the close box works again because
    // FormCloseBox asks ExitEnabled.
    ui->btnOK->setEnabled(enabled);
    mnuFile_->menuAction()->setEnabled(enabled);
}

void FMain::WaitCursor(bool wait) {
    // Calls do not nest: a single false ends the wait cursor however many times true was passed.
    if (wait)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void FMain::Repaint() {
    // repaint draws at once instead of queueing an update, so a new status text shows even while
    // an action keeps the event loop from running.
    statusBar_->repaint();
    repaint();
}

void FMain::Caption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void FMain::HideWindow() {
    hide();
}

void FMain::SelectorClear() {
    const QSignalBlocker blocker(ui->cmbTAVODataSource);
    ui->cmbTAVODataSource->clear();
}

void FMain::SelectorAdd(const std::string& text) {
    const QSignalBlocker blocker(ui->cmbTAVODataSource);
    ui->cmbTAVODataSource->addItem(QString::fromStdString(text));
}

void FMain::SelectorSelect(int index) {
    const QSignalBlocker blocker(ui->cmbTAVODataSource);
    ui->cmbTAVODataSource->setCurrentIndex(index);
}

std::string FMain::SelectorText() const {
    return ui->cmbTAVODataSource->currentIndex() < 0
               ? ""
               : ui->cmbTAVODataSource->currentText().toStdString();
}

int FMain::TreeCount() const {
    return static_cast<int>(items_.size());
}

void FMain::TreeClear() {
    const QSignalBlocker blocker(ui->tvwMenu);
    ui->tvwMenu->clear();
    // Clearing the tree deletes its items, so the map must be emptied with it or its pointers
    // would dangle.
    items_.clear();
}

void FMain::TreeAdd(const MNavigationMenu::MenuNode& node) {
    const QSignalBlocker blocker(ui->tvwMenu);
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(node.caption));
    item->setData(0, KeyRole, QString::fromStdString(node.key));
    // Icons are cached by picture pair, so nodes with the same pair share one and the pixmaps are
    // fetched once.
    auto icon = treeIcons_.find({node.picture, node.selectedPicture});
    if (icon == treeIcons_.end())
        icon = treeIcons_
                   .emplace(std::pair{node.picture, node.selectedPicture},
                            TreeIcon(node.picture, node.selectedPicture))
                   .first;
    item->setIcon(0, icon->second);
    // A parent has to be added before its children. A key not found, such as the root's empty
    // parent key, puts the node at the top level.
    const auto parent = items_.find(node.parentKey);
    if (parent != items_.end())
        parent->second->addChild(item);
    else
        ui->tvwMenu->addTopLevelItem(item);
    // Has an effect only once the item is in the tree, so it follows the insertion.
    item->setExpanded(node.expanded);
    // The tree owns the item and the map only points to it. A repeated key would redirect the
    // entry to the newer item and leave TreeCount unchanged.
    items_[node.key] = item;
}

std::string FMain::TreeSelectedKey() const {
    const QTreeWidgetItem* item = ui->tvwMenu->currentItem();
    // An item can be current without being selected, and such an item does not count.
    if (item == nullptr || !item->isSelected()) return "";
    return item->data(0, KeyRole).toString().toStdString();
}

void FMain::TreeSelect(const std::string& key, bool ensureVisible) {
    const QSignalBlocker blocker(ui->tvwMenu);
    const auto found = items_.find(key);
    // An unknown key, the empty one included, clears the selection instead of keeping the old one.
    if (found == items_.end()) {
        ui->tvwMenu->setCurrentItem(nullptr);
        ui->tvwMenu->clearSelection();
        return;
    }
    ui->tvwMenu->setCurrentItem(found->second);
    if (!ensureVisible) return;
    // Opens every ancestor up to the top level, since an item inside a collapsed branch cannot be
    // scrolled to.
    for (QTreeWidgetItem* up = found->second->parent(); up != nullptr; up = up->parent())
        up->setExpanded(true);
    ui->tvwMenu->scrollToItem(found->second);
}

bool FMain::TreeExpanded(const std::string& key) const {
    const auto found = items_.find(key);
    return found != items_.end() && found->second->isExpanded();
}

void FMain::TreeExpanded(const std::string& key, bool expanded) {
    // Without the blocker, collapsing from code would emit itemCollapsed and reach the controller
    // as if the user had done it.
    const QSignalBlocker blocker(ui->tvwMenu);
    const auto found = items_.find(key);
    if (found != items_.end()) found->second->setExpanded(expanded);
}

std::string FMain::ActiveMenuKey() const {
    // Gives the key stored by FormUnload, or an empty one when the form has no settings object.
    return FormSettings() != nullptr ? FormSettings()->GetSettingValue("ActiveMenuKey") : "";
}

}  // namespace tavo
