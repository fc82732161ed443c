/*
 * Lists the process definitions of one folder and lets the user add, edit, rename, remove and run
 * them. RefreshList asks a store for the folder and its names and keeps the folder in shownPath_;
 * the other actions work in that folder, so they match what is on screen. Add, remove and rename
 * change single rows after the store succeeds, without reading the folder again. A run is a call
 * made inside onProcess: runState_ tells whether one is going on, receives the processor's events,
 * and turns a further click on the same button into a request to cancel.
 */
#include "processing/forms/FProcessDefLstMaint.h"

#include <algorithm>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "processing/CControlFileProcess.h"
#include "processing/CProcessDefList.h"
#include "processing/MProcessDefinition.h"
#include "processing/forms/CFProcessDefMaint.h"
#include "processing/forms/MDefinitionForms.h"
#include "tools/forms/CFEventViewer.h"
#include "utilities/MAppYield.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/MFormMenus.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using MDefinitionForms::NewButton;
using MDefinitionForms::Q;

using host::MsgBox;

// Index into the values stored with each row, where the plain name is the first and sole entry.
constexpr std::size_t ValueName = 0;
/// The longest definition name the input boxes take.
constexpr long NameLength = 128;

QAction* NewAction(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// Builds the row key, for example "PID#Daily" for "Daily". Filling, selecting and removing must
// all go through it, or a row is not found again.
QString KeyOf(const std::string& name) {
    return Q("PID#" + name);
}

/// The Process button's caption with Alt and its first letter pressing it
/// ("&Process", "&Cancel Processing").
QString ProcessButtonText(const char* caption) {
    return QLatin1Char('&') + QString::fromUtf8(caption);
}

}  // namespace

FProcessDefLstMaint::FProcessDefLstMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FProcessDefLstMaint");
    setWindowTitle("Process Definitions List Maintenance");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("process_definition");
    RememberPlacement("ProcessDefListMaint");
    QFont font("Arial");
    font.setPointSizeF(8.25);
    setFont(font);

    lvwMain_ = new CKeyedList(this);
    lvwMain_->setObjectName("lvwMain");
    lvwMain_->SetColumns({{"Process Definitions"}});
    lvwMain_->SortByColumn(0, Qt::AscendingOrder);
    lvwMain_->setContextMenuPolicy(Qt::CustomContextMenu);
    lblDefinitionPath_ = new QLabel(this);
    lblDefinitionPath_->setObjectName("lblDefinitionPath");
    lblDefinitionPath_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnAdd_ = NewButton(this, "btnAdd", "&Add");
    btnRemove_ = NewButton(this, "btnRemove", "&Remove");
    btnEdit_ = NewButton(this, "btnEdit", "&Edit");
    btnRename_ = NewButton(this, "btnRename", "Re&name");
    btnProcess_ = NewButton(this, "btnProcess", CProcessRunState::ProcessCaption);
    btnProcess_->setText(ProcessButtonText(CProcessRunState::ProcessCaption));
    btnOK_ = NewButton(this, "btnOK", "C&lose");
    btnOK_->setDefault(true);
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName("StatusBar1");
    statusBar_->setSizeGripEnabled(false);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    mnuView_ = menuBar->addMenu("View");
    mnuView_->setObjectName("mnuView");
    QAction* refresh = NewAction(mnuView_, "mnuViewRefresh", "Refresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    MFormMenus::AddResetFormPosition(*mnuView_, *this, "mnuViewResetFormPosition");
    mnuRC_ = new QMenu(this);
    mnuRC_->setObjectName("mnuRC");
    QAction* rcAdd = NewAction(mnuRC_, "mnuRCAdd", "Add");
    QAction* rcEdit = NewAction(mnuRC_, "mnuRCEdit", "Edit");
    QAction* rcRename = NewAction(mnuRC_, "mnuRCRename", "Rename");
    mnuRC_->addSeparator();
    QAction* rcRemove = NewAction(mnuRC_, "btnRCRemove", "Remove");

    auto* frame = new QFrame(this);
    frame->setObjectName("fraButtons");
    auto* buttons = new QHBoxLayout(frame);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {btnAdd_, btnRemove_, btnEdit_, btnRename_, btnProcess_})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK_);
    auto* main = new QVBoxLayout(this);
    main->setMenuBar(menuBar);
    main->addWidget(lvwMain_, 1);
    main->addWidget(lblDefinitionPath_);
    main->addWidget(frame);
    main->addLayout(bottom);
    main->addWidget(statusBar_);
    resize(503, 503);  // 7545 x 7545 twips

    // The processor reports to runState_, which was built on this window as its IProcessRunView
    // and so can reach StatusText and Repaint. runState_ is declared before processor_, so it is
    // destroyed after it and the pointer stays valid for the processor's whole life.
    processor_.Events(&runState_);

    connect(refresh, &QAction::triggered, this, [this] { RefreshList(); });
    connect(btnAdd_, &QPushButton::clicked, this, [this] { onAdd(); });
    connect(btnRemove_, &QPushButton::clicked, this, [this] { onRemove(); });
    connect(btnEdit_, &QPushButton::clicked, this, [this] { onEdit(); });
    connect(btnRename_, &QPushButton::clicked, this, [this] { onRename(); });
    connect(btnProcess_, &QPushButton::clicked, this, [this] { onProcess(); });
    connect(btnOK_, &QPushButton::clicked, this, &QWidget::hide);
    connect(rcAdd, &QAction::triggered, this, [this] { onAdd(); });
    connect(rcEdit, &QAction::triggered, this, [this] { onEdit(); });
    connect(rcRename, &QAction::triggered, this, [this] { onRename(); });
    connect(rcRemove, &QAction::triggered, this, [this] { onRemove(); });
    connect(lvwMain_, &QAbstractItemView::doubleClicked, this, [this] { onEdit(); });
    // The point comes in viewport coordinates, as for any Qt scroll area, hence the mapping
    // through the viewport. Without a selected row no menu appears.
    connect(lvwMain_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (lvwMain_->SelectedRow() >= 0) mnuRC_->popup(lvwMain_->viewport()->mapToGlobal(at));
    });
}

FProcessDefLstMaint::~FProcessDefLstMaint() = default;

// Fixes the store to the folder on screen. RefreshList leaves this path unset on its own store,
// because there the settings are to decide.
void FProcessDefLstMaint::PrepareStore(CProcessDefList& store) const {
    store.ConfigSettingsRef(ConfigSettingsRef().get());
    store.DefinitionPath(shownPath_);
}

std::string FProcessDefLstMaint::SelectedName() const {
    const int row = lvwMain_->SelectedRow();
    return row >= 0 ? lvwMain_->Value(row, ValueName) : std::string();
}

bool FProcessDefLstMaint::RefreshList() {
    CKeyedList& list = *lvwMain_;
    // This must come before Refill: on False the rows on screen stay untouched.
    if (!ReadSettingsAgain()) return false;
    {
        auto fill = list.Refill();
        try {
            // The folder the settings name now: shown, and worked in by every
            // action until the next refresh, whatever the settings say
            // meanwhile.
            CProcessDefList store;
            store.ConfigSettingsRef(ConfigSettingsRef().get());
            std::vector<std::string> names;
            long count = 0;
            const bool listed = store.GetDefinitionList(names, count);
            // Taken before the result is tested, so after a failed listing the label names the
            // folder that could not be listed, and later actions use that one.
            shownPath_ = store.DefinitionPath();
            lblDefinitionPath_->setText(Q(shownPath_));
            if (!listed) {
                // The refill is ended before the message box opens, so the list is not left in the
                // middle of an update while the box waits for the user. The catch block below does
                // the same.
                fill.End();
                MsgBox("Unable to load process definition list: " + store.LastErrorMessage(),
                       host::vbCritical);
                return false;
            }
            for (const std::string& name : names) fill.Add(KeyOf(name), {Q(name)}, {name});
        } catch (const vb::RuntimeError& e) {
            fill.End();
            MsgBox("Error#" + std::to_string(e.Number) + ": " + e.Description, host::vbCritical);
            return false;
        }
        // The definition selected before, else the first in sort order.
        if (!fill.End() && list.Count() > 0) list.SelectRow(0);
    }
    return true;
}

// The order of the tests matters. The null test guards the calls after it, and ReadAgain runs just
// for settings that were read before. The empty path comes last: if ReadAgain fails while no
// folder is shown, the result is still True and RefreshList goes on to let the store report the
// trouble. With a folder shown, the same failure gives the box and False.
bool FProcessDefLstMaint::ReadSettingsAgain() {
    CConfigSettings* settings = ConfigSettingsRef().get();
    // Settings never read hold no stored folder to read again (the store
    // reads them, or refuses, itself); nor does a list that shows no folder
    // yet have one to keep.
    if (settings == nullptr || !settings->SettingsEverRead() || settings->ReadAgain() ||
        shownPath_.empty())
        return true;
    MsgBox("Unable to load process definition list: " +
               settings->UnreadSentence(
                   " again, so the list keeps the process definition folder and the "
                   "definitions it showed"),
           host::vbCritical);
    return false;
}

void FProcessDefLstMaint::onAdd() {
    // A new definition goes into the folder the list shows: named by a
    // refresh first when none could be yet (which says why it cannot).
    if (shownPath_.empty() && !RefreshList()) return;
    std::string name;
    if (CFInputBox::Ask("Add New Process Definition", "Enter name of a new process definition:",
                        NameLength, "add_process_definition", "", name)) {
        CProcessDefList store;
        PrepareStore(store);
        if (store.AddDefinition(name)) {
            // AddItem must come first: it selects the new row, and onEdit opens whatever is
            // selected.
            AddItem(name);
            onEdit();
        } else {
            MsgBox("Process Definition '" + name + "' could not be added: " +
                       store.LastErrorMessage(),
                   host::vbOKOnly);
        }
    }
    lvwMain_->setFocus();
}

// The inner block destroys the append object before SelectKey looks for the new row.
void FProcessDefLstMaint::AddItem(const std::string& name) {
    {
        auto fill = lvwMain_->Append();
        fill.Add(KeyOf(name), {Q(name)}, {name});
    }
    lvwMain_->SelectKey(KeyOf(name));
}

// Folder and name must be set before RefreshDefinition, which loads what they name. When it fails,
// the folder test uses the overload with an error code, so a lookup that itself fails counts as a
// missing folder and rereads the list instead of throwing. If the folder is still there, the list
// stays as it is.
void FProcessDefLstMaint::OpenEditor(const std::string& name) {
    CFProcessDefMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    editor.DefinitionPath(DefinitionPath());
    editor.DefinitionName(name);
    if (editor.RefreshDefinition()) {
        editor.ShowForm(1);
        return;
    }
    // The editor said that another program removed the definition: the list
    // shows what is there now.
    if (std::error_code ec;
        !std::filesystem::is_directory(MProcessDefinition::Folder(DefinitionPath(), name), ec))
        RefreshList();
}

void FProcessDefLstMaint::onEdit() {
    // The name is held as a copy because OpenEditor may refill the list while it is still in use.
    const std::string name = SelectedName();
    if (name.empty()) return;
    OpenEditor(name);
    lvwMain_->setFocus();
}

// Asks twice, each time with No as the default button, so pressing Enter through both boxes
// removes nothing. The row goes after the store reports success; on failure it stays.
void FProcessDefLstMaint::onRemove() {
    const std::string name = SelectedName();
    if (name.empty()) return;
    const char* title = "Remove Process Definition";
    if (MsgBox("Do you want to remove the process definition '" + name + "'?",
               host::vbYesNo | host::vbQuestion | host::vbDefaultButton2, title) != host::vbYes)
        return;
    if (MsgBox("You are about to remove the process definition '" + name +
                   "' and all of its associated files.\r\n\r\nDo you want to continue?",
               host::vbYesNo | host::vbExclamation | host::vbDefaultButton2,
               title) != host::vbYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CProcessDefList store;
    PrepareStore(store);
    const bool removed = store.RemoveDefinition(name);
    // Override cursors stack in Qt, so each one set needs one restore. It is done before the error
    // box, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (removed) {
        lvwMain_->RemoveRow(lvwMain_->Row(KeyOf(name)));
    } else {
        MsgBox("Unable to remove process definition: " + store.LastErrorMessage(),
               host::vbCritical);
    }
    lvwMain_->setFocus();
}

// The input box starts with the current name, and an unchanged answer does nothing. The comparison
// is exact, so a change from "daily" to "Daily" does reach the store. Because the key contains the
// name, a renamed definition gets a new row in place of the old one, and AddItem selects it.
void FProcessDefLstMaint::onRename() {
    const int row = lvwMain_->SelectedRow();
    if (row < 0) return;
    const std::string current = lvwMain_->Value(row, ValueName);
    std::string name;
    if (CFInputBox::Ask("Rename Process Definition", "Enter a new name for the process definition:",
                        NameLength, "", current, name) &&
        name != current) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        CProcessDefList store;
        PrepareStore(store);
        const bool renamed = store.RenameDefinition(current, name);
        QApplication::restoreOverrideCursor();
        if (!renamed) {
            MsgBox("Unable to rename process definition: " + store.LastErrorMessage(),
                   host::vbCritical);
        } else {
            // Text and key change; the list is not read again.
            lvwMain_->RemoveRow(row);
            AddItem(name);
        }
    }
    lvwMain_->setFocus();
}

// Serves as both start and cancel. The run is a plain call further down, so a click during it
// arrives while the first onProcess is still on the stack; it must leave through this branch and
// not touch the processor's settings.
void FProcessDefLstMaint::onProcess() {
    if (runState_.Running()) {
        runState_.RequestCancel();
        MAppYield::YieldIfInputPending(false);
        return;
    }
    const std::string name = SelectedName();
    if (name.empty()) return;
    CConfigSettings* settings = ConfigSettingsRef().get();
    {
        // This object is there to read the data source fields for the question and is gone before
        // the run starts. If the file cannot be loaded, the question is skipped and the run goes
        // ahead. Refusing the data source returns before any cursor, caption or control has
        // changed.
        CControlFileProcess process;
        process.DefinitionPath(DefinitionPath());
        process.DefinitionName(name);
        if (process.LoadFile()) {
            bool useAdmin = false;
            std::string dsn;
            process.GetField_UseAdminDBConnectionInformation(useAdmin);
            process.GetField_DSN(dsn);
            if (!CProcessRunState::ConfirmDataSource(
                    useAdmin, dsn, settings ? settings->DataSourceName() : std::string()))
                return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The same processor serves every run of this window, so connection, settings, folder and name
    // are set again each time.
    processor_.AdoConnectionRef(AdoConnectionRef());
    processor_.ConfigSettingsRef(settings);
    processor_.DefinitionPath(DefinitionPath());
    processor_.DefinitionName(name);

    // The Process button sits in a frame and Close directly in the window, so both positions are
    // mapped to the window before their x values can be compared.
    const QPoint processAt = btnProcess_->mapTo(this, QPoint(0, 0));
    const QPoint closeAt = btnOK_->mapTo(this, QPoint(0, 0));
    const int idleMin = btnProcess_->minimumWidth();
    // BeginList has to precede the Caption call below, which gives the text for the state the run
    // is in. The button never shrinks: at 90 pixels wide, an answer of 140 makes the minimum 140,
    // while 80 leaves it at 90. The minimum saved in idleMin comes back after the run.
    const int running = runState_.BeginList(btnProcess_->width(), processAt.x(), closeAt.x(),
                                            btnOK_->width());
    btnProcess_->setMinimumWidth(std::max(running, btnProcess_->width()));
    btnProcess_->setText(ProcessButtonText(runState_.Caption()));
    btnProcess_->repaint();
    EnableIdleControls(false);
    // Replaces the wait cursor on the stack instead of adding a second one, so the single restore
    // after the run is enough.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
    MAppYield::YieldIfInputPending(false);

    const bool succeeded = processor_.ProcessTAVO();

    // Comes before the caption is read and the controls return, so that the button shows its idle
    // text and the close box hides the window again instead of asking for a cancel.
    runState_.End();
    btnProcess_->setText(ProcessButtonText(runState_.Caption()));
    btnProcess_->setMinimumWidth(idleMin);
    btnProcess_->repaint();
    EnableIdleControls(true);
    QApplication::restoreOverrideCursor();
    MAppYield::YieldIfInputPending(false);

    if (CProcessRunState::AskListEventLog(succeeded, runState_.LastStatus(),
                                          vb::CStr(processor_.LastErrorMessage()))) {
        // The viewer's references and options are set before RefreshForm, and the window is shown
        // last.
        CFEventViewer viewer;
        viewer.AdoConnectionRef(AdoConnectionRef());
        viewer.ConfigSettingsRef(ConfigSettingsRef());
        viewer.ShowAdministration(false);
        viewer.ShowAdminOptions(false);
        viewer.ShowReporting(false);
        viewer.RefreshForm();
        viewer.ShowForm(1);
    }
    lvwMain_->setFocus();
}

void FProcessDefLstMaint::EnableIdleControls(bool enabled) {
    // The casts give the list one element type. With the list widget disabled, its double click
    // and context menu cannot start an action during a run either.
    for (QWidget* w : {static_cast<QWidget*>(btnAdd_), static_cast<QWidget*>(btnRemove_),
                       static_cast<QWidget*>(btnEdit_), static_cast<QWidget*>(btnRename_),
                       static_cast<QWidget*>(btnOK_), static_cast<QWidget*>(lvwMain_)})
        w->setEnabled(enabled);
    mnuView_->setEnabled(enabled);
    // A disabled action ignores its shortcut, so F5 cannot refill the list in the middle of a run.
    for (QAction* action : mnuView_->actions()) action->setEnabled(enabled);
}

void FProcessDefLstMaint::FormCloseBox() {
    // During a run the close box asks the run to stop, as its button does.
    if (runState_.Running()) {
        onProcess();
        return;
    }
    hide();
}

void FProcessDefLstMaint::StatusText(const std::string& text) {
    statusBar_->showMessage(Q(text));
}

// Paints at once instead of waiting for the event loop, which is held up while the run's call is
// in progress.
void FProcessDefLstMaint::Repaint() {
    statusBar_->repaint();
}

}  // namespace tavo
