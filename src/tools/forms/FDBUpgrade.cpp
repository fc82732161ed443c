/*
 * Runs a database upgrade from a dialog and shows its progress. RefreshForm hands the lent
 * connection and settings to the upgrade object, then shows the versions and the pending upgrades;
 * Upgrade asks first and then calls UpgradeDatabase. During that call the upgrade object reports
 * back through two callbacks set in the constructor: AddLine fills the tree, CancelCheck passes on
 * a wish to stop. running_ locks out a refresh, a second run, a version change and closing, while
 * cancelRequested_ carries the Cancel click to the next check.
 */
#include "tools/forms/FDBUpgrade.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "schema/CDatabaseUpgrade.h"
#include "tools/CUpgradeListText.h"
#include "tools/MAdminWarning.h"
#include "tools/forms/CProgressLines.h"
#include "ui_FDBUpgrade.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/MFormHelper.h"

namespace tavo {

namespace {
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}
}  // namespace

FDBUpgrade::FDBUpgrade(QWidget* parent)
    : CFormWindow(parent),
      ui(std::make_unique<Ui::FDBUpgrade>()),
      upgrade_(std::make_unique<CDatabaseUpgrade>()) {
    ui->setupUi(this);
    // Built after setupUi, because tvwStatus does not exist before it.
    lines_ = std::make_unique<CProgressLines>(ui->tvwStatus, CProgressLines::Details::Shown);
    // No control box: no system menu and no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    HelpTopic("upgrade_database");
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    mnuViewRefresh_ = view->addAction("Refresh");
    mnuViewRefresh_->setObjectName("mnuViewRefresh");
    mnuViewRefresh_->setShortcut(Qt::Key_F5);
    layout()->setMenuBar(menuBar);
    ui->btnUpgradeCancel->hide();

    connect(mnuViewRefresh_, &QAction::triggered, this, [this] { RefreshForm(); });
    connect(ui->btnUpgradeDatabase, &QPushButton::clicked, this, &FDBUpgrade::Upgrade);
    connect(ui->btnUpgradeCancel, &QPushButton::clicked, this, &FDBUpgrade::CancelUpgrade);
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui->tvwStatus, &QTreeWidget::itemDoubleClicked, this,
            [](QTreeWidgetItem* item) { CProgressLines::ShowLine(item, /*groupsToo=*/true); });
    // Labels have no double-click signal, so the window watches their events to open
    // ChangeVersion.
    ui->lblCurrentDatabaseVersionTitle->installEventFilter(this);
    ui->lblCurrentDatabaseVersion->installEventFilter(this);

    // Both callbacks capture the window itself, which owns upgrade_, so they do not outlive what
    // they use.
    upgrade_->OnProgressMessage([this](const std::string& msg, bool group, bool error) {
        AddLine(msg, group, error);
    });
    upgrade_->OnCancelCheck(
        [this](bool canCancel, bool& cancelFlag) { CancelCheck(canCancel, cancelFlag); });
}

FDBUpgrade::~FDBUpgrade() = default;

// Returning true consumes the double click; every other event goes on to the base class.
bool FDBUpgrade::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == ui->lblCurrentDatabaseVersionTitle ||
         watched == ui->lblCurrentDatabaseVersion)) {
        ChangeVersion();
        return true;
    }
    return CFormWindow::eventFilter(watched, event);
}

void FDBUpgrade::FormActivate() {
    if (activatedOnce_) return;
    activatedOnce_ = true;
    MFormHelper::ShowInTaskbar(*this);
}

// A run writes to this window's tree and buttons, so a close request is ignored until it ends.
void FDBUpgrade::FormCloseBox() {
    if (!running_) hide();
}

// The references are handed over again on each call, before Initialize, so that it works on the
// ones lent at that moment.
bool FDBUpgrade::InitializeUpgrade() {
    upgrade_->SetAdoConnectionRef(AdoConnectionRef());
    upgrade_->SetConfigSettingsRef(ConfigSettingsRef());
    return upgrade_->Initialize();
}

void FDBUpgrade::ShowVersions() {
    ui->lblCurrentDatabaseVersion->setText(Text(upgrade_->CurrentDatabaseVersion()));
    ui->lblLatestDatabaseVersion->setText(Text(upgrade_->LatestDatabaseVersion()));
}

bool FDBUpgrade::RefreshForm() {
    // The running upgrade object is not initialised again under its run.
    if (running_) return false;
    // The tree is emptied before the initialisation: after a failure it stays empty, while the
    // version labels keep their last texts.
    ClearTree();
    if (!InitializeUpgrade()) {
        host::MsgBox(upgrade_->LastErrorMessage(), host::vbCritical);
        return false;
    }
    ShowVersions();
    const std::vector<std::string> versions = upgrade_->GetUpgradeList();
    ui->btnUpgradeDatabase->setEnabled(!versions.empty());
    for (const std::string& line : CUpgradeListText::Lines(versions)) AddLine(line, true, false);
    return true;
}

// Leaves the tree alone, so the progress lines of a finished run stay readable. If the
// initialisation fails, the labels keep their old texts.
void FDBUpgrade::RefreshVersion() {
    if (InitializeUpgrade()) ShowVersions();
}

void FDBUpgrade::ClearTree() {
    lines_->Clear();
}

void FDBUpgrade::AddLine(const std::string& text, bool startNewGroup, bool isError) {
    lines_->Add(text, startNewGroup, isError);
}

// Called by the upgrade object during a run. Where stopping is not possible, the button goes grey
// and cancelFlag is left untouched; a request already made stays in cancelRequested_ and is
// delivered at the next check that allows it.
void FDBUpgrade::CancelCheck(bool canCancel, bool& cancelFlag) {
    if (canCancel) {
        // Once Cancel was clicked the button stays grey, although later checks would allow
        // cancelling.
        if (!ui->btnUpgradeCancel->isEnabled() && !cancelRequested_)
            ui->btnUpgradeCancel->setEnabled(true);
        cancelFlag = cancelRequested_;
        return;
    }
    if (ui->btnUpgradeCancel->isEnabled()) ui->btnUpgradeCancel->setEnabled(false);
}

// Only records the request; the run learns of it in CancelCheck. The repaint shows the grey button
// at once, without waiting for the event loop.
void FDBUpgrade::CancelUpgrade() {
    cancelRequested_ = true;
    ui->btnUpgradeCancel->setEnabled(false);
    ui->btnUpgradeCancel->repaint();
    host::Yield();
}

// Only shows or hides Cancel; whether it can be clicked is decided by CancelCheck.
void FDBUpgrade::SetRunning(bool running) {
    running_ = running;
    ui->btnUpgradeDatabase->setEnabled(!running);
    ui->btnClose->setEnabled(!running);
    ui->btnUpgradeCancel->setVisible(running);
    mnuViewRefresh_->setEnabled(!running);
}

void FDBUpgrade::Upgrade() {
    if (running_) return;
    ClearTree();
    // No is the default button, so pressing Enter does not start an upgrade.
    if (host::MsgBox("WARNING: Depending on your database size, this upgrade could take anywhere "
                     "from seconds to hours. Please consult the release notes for information "
                     "on how long the upgrade process will take for a release.\n\nWould you "
                     "like to upgrade the database now?",
                     host::vbYesNo | host::vbQuestion | host::vbDefaultButton2,
                     "Upgrade Database") != host::vbYes)
        return;
    const auto settings = ConfigSettingsRef();
    const auto dialect = settings ? settings->DBInfo() : nullptr;
    if (dialect && !MAdminWarning::Confirm(*dialect)) return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Cleared before the run, or a cancel left from an earlier run would stop this one at its
    // first check.
    cancelRequested_ = false;
    SetRunning(true);
    const bool upgraded = upgrade_->UpgradeDatabase();
    if (upgraded) {
        RefreshVersion();
        QApplication::restoreOverrideCursor();
        host::MsgBox("Database successfully upgraded to version " +
                         upgrade_->LatestDatabaseVersion(),
                     host::vbInformation);
    } else {
        QApplication::restoreOverrideCursor();
        // The error text is copied before RefreshVersion initialises the upgrade object again,
        // which could replace it.
        const std::string text = "Error upgrading database: " + upgrade_->LastErrorMessage();
        AddLine(text, false, false);
        host::MsgBox(text, host::vbCritical);
        RefreshVersion();
    }
    // Comes after the message boxes: while they are open, running_ still blocks a second run and a
    // refresh.
    SetRunning(false);
    ui->tvwStatus->setFocus();
}

void FDBUpgrade::ChangeVersion() {
    // The running upgrade object is not given a new version under its run.
    if (running_) return;
    CFInputBox box;
    box.Prompt("Enter database version value:");
    box.Title("Change Database Version");
    box.MaxValueLength(7);
    box.Value(upgrade_->CurrentDatabaseVersion());
    box.ShowForm(1, nullptr);
    if (box.UserCancel()) return;
    const std::string value = box.Value();
    // The upgrade order compares versions as text: any other form would
    // misplace every later upgrade (an empty one stops every start-up).
    if (!CUpgradeListText::IsVersionText(value)) {
        host::MsgBox(CUpgradeListText::VersionFormText, host::vbCritical);
        return;
    }
    // SetDatabaseVersion does not go through InitializeUpgrade, so the references are handed over
    // here. On success RefreshForm works out the pending upgrades again, since they depend on the
    // recorded version.
    upgrade_->SetAdoConnectionRef(AdoConnectionRef());
    upgrade_->SetConfigSettingsRef(ConfigSettingsRef());
    if (upgrade_->SetDatabaseVersion(value)) {
        RefreshForm();
        return;
    }
    host::MsgBox(upgrade_->LastErrorMessage(), host::vbCritical);
}

}  // namespace tavo
