/*
 * Lets the user tick client and rate tables and pass them to a shared table manager, either to
 * write them into a folder or to load them from one. A click on a box runs through MTableTicks,
 * which also turns the ticks into the table ids a run needs. Both buttons end in the same routine,
 * told apart by one flag: it collects the ids, asks for a folder, locks the window while the
 * manager works and reports the result. The manager has to be handed over before a run; without it
 * the run ends in an error box.
 */
#include "clients/forms/FCBTableManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "schema/CTableManager.h"
#include "utilities/forms/CDlgBrowseForFolder.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/MFormMenus.h"

namespace tavo {

namespace {

using host::MsgBox;

// Loading and exporting share this one setting, so a folder chosen for an export is offered again
// at the next load.
constexpr const char* LastUnloadPath = "LastUnloadPath";

}  // namespace

FCBTableManager::FCBTableManager(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FCBTableManager");
    setWindowTitle("Chargeback Tables");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("load_tables");
    RememberPlacement("ChargebackTableManager");

    // A row's position is the index MTableTicks uses for the click rule and for the table ids, so
    // the order here has to agree with the order there.
    const std::array<std::pair<const char*, const char*>, MTableTicks::BoxCount> boxes = {{
        {"chkTableClient", "Client"},
        {"chkTableClientBudget", "Client Budget"},
        {"chkTableClientContact", "Client Contact"},
        {"chkTableClientContactNumber", "Client Contact Number"},
        {"chkTableRate", "Rate"},
        {"chkTableRateGroup", "Rate Group"},
        {"chkTableRateToRateGroup", "Rate To Rate Group"},
        {"chkTableRateShift", "Rate Shift"},
    }};
    auto* frame = new QGroupBox("[ Select Tables ]", this);
    auto* grid = new QGridLayout(frame);
    // Fills the grid downwards, four boxes to a column: index 5, "Rate Group", lands in row 1 of
    // column 1.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        auto* box = new QCheckBox(boxes[i].second, frame);
        box->setObjectName(boxes[i].first);
        boxes_[i] = box;
        grid->addWidget(box, static_cast<int>(i % 4), static_cast<int>(i / 4));
        // A leader box ticks or unticks its dependents; the others change alone.
        connect(box, &QCheckBox::clicked, this, [this, i](bool ticked) {
            // The clicked box already has its new state in this snapshot. Writing the states back
            // cannot call this handler again, because setChecked does not emit clicked.
            std::array<bool, MTableTicks::BoxCount> states{};
            for (std::size_t b = 0; b < boxes_.size(); ++b) states[b] = boxes_[b]->isChecked();
            states = MTableTicks::AfterClick(states, i, ticked);
            for (std::size_t b = 0; b < boxes_.size(); ++b) boxes_[b]->setChecked(states[b]);
        });
    }
    btnUnload_ = MClientForms::NewButton(this, "btnUnloadTables", "&Export Selected Tables");
    btnLoad_ = MClientForms::NewButton(this, "btnLoadTables", "Load &Selected Tables");
    btnOK_ = MClientForms::NewButton(this, "btnOK", "C&lose");
    btnOK_->setDefault(true);
    SetCancelButton(btnOK_);
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName("StatusBar");
    statusBar_->setSizeGripEnabled(false);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    MFormMenus::AddResetFormPosition(*view, *this, "mnuViewResetFormPosition");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnUnload_);
    buttons->addWidget(btnLoad_);
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    auto* main = new QVBoxLayout(this);
    main->setMenuBar(menuBar);
    main->addWidget(frame);
    main->addLayout(buttons);
    main->addWidget(statusBar_);

    connect(btnUnload_, &QPushButton::clicked, this, [this] { Run(false); });
    connect(btnLoad_, &QPushButton::clicked, this, [this] { Run(true); });
    connect(btnOK_, &QPushButton::clicked, this, &QWidget::hide);
}

FCBTableManager::~FCBTableManager() = default;

// Locks or frees the boxes and buttons together, so the selection cannot change and no second run
// can start during one. The status text is used only when busy is true.
void FCBTableManager::SetBusy(bool busy, const QString& status) {
    for (QCheckBox* box : boxes_) box->setEnabled(!busy);
    for (QPushButton* button : {btnUnload_, btnLoad_, btnOK_}) button->setEnabled(!busy);
    if (busy)
        statusBar_->showMessage(status);
    else
        statusBar_->clearMessage();
}

// The checks that can end the run come first, before anything is locked or stored: no ticked
// table, then no chosen folder.
void FCBTableManager::Run(bool load) {
    std::array<bool, MTableTicks::BoxCount> states{};
    for (std::size_t b = 0; b < boxes_.size(); ++b) states[b] = boxes_[b]->isChecked();
    std::vector<long> ids = MTableTicks::SelectedTableIds(states);
    if (ids.empty()) {
        MsgBox("No tables selected.", host::vbInformation,
               std::string(host::AppTitle) + " - Unload Tables");
        return;
    }
    CDlgBrowseForFolder dialog;
    dialog.DialogTitle(load ? "Specify location of folder where unload files are stored:"
                            : "Specify location of folder to unload selected tables into:");
    const std::string last = FormSettings()->GetSettingValue(LastUnloadPath);
    if (!last.empty()) dialog.InitDir(last);
    dialog.WindowHandle(this);
    dialog.ShowBrowseForFolder();
    const std::string folder = dialog.FolderName();
    // An empty folder name ends the run before the setting is written, so the remembered folder
    // survives.
    if (folder.empty()) return;
    // Stored before the work starts, so the folder is remembered even when the run then fails.
    FormSettings()->UpdateSettingValue(LastUnloadPath, folder);

    SetBusy(true, load ? "Loading selected tables..." : "Unloading selected tables...");
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // These starting values are the result for a missing manager: the run then falls through to
    // the failure box with this text. With a manager, both are replaced.
    bool done = false;
    std::string error = "The table manager reference has not been set.";
    if (manager_) {
        done = load ? manager_->LoadTables(ids, folder) : manager_->UnloadTables(ids, folder);
        error = manager_->LastErrorMessage();
    }
    // Takes back the one override cursor set above, before a message box waits for the user under
    // a wait cursor.
    QApplication::restoreOverrideCursor();
    if (done)
        MsgBox(load ? "Selected tables have been loaded." : "Selected tables have been unloaded.",
               host::vbInformation);
    else
        MsgBox((load ? "Unable to load tables: " : "Unable to unload tables: ") + error,
               host::vbCritical);
    // Comes after the message box, so the controls stay locked until the user has answered it.
    SetBusy(false, QString());
}

}  // namespace tavo
