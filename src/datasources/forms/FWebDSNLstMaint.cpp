/*
 * Maintains the stored data sources of a machine: adding, editing, renaming, removing and choosing
 * the default. Menu entries, buttons and list events lead to the same handlers, which take the id
 * from the selected row, change the store through store_ and call RefreshList to show what is
 * stored. RefreshList also points store_ at the machine in the box, so it has to run before the
 * handlers work on that machine. FormLoad does not fill the list; the code that opens the window
 * must call RefreshList.
 */
#include "datasources/forms/FWebDSNLstMaint.h"

#include <vector>

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

#include "ado/ConnectionString.h"
#include "datasources/CDataSourceRows.h"
#include "datasources/forms/CFSelectDSN.h"
#include "datasources/forms/MDataSourceList.h"
#include "host/Host.h"
#include "ui_FWebDSNLstMaint.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CListRemoveWalk.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using host::MsgBox;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Each row carries just one value, the data source id exactly as stored. The list key is a
// separate text made from the id by CDataSourceRows::KeyOf.
constexpr int ValueId = 0;

}  // namespace

FWebDSNLstMaint::FWebDSNLstMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FWebDSNLstMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("web_report_data_source");
    ui->btnRename->hide();
    ui->cmbMachine->SetReselectExactName(true);
    // Several rows can be selected for onRemove, which handles them all. The other handlers work
    // on the single row given by SelectedRow.
    ui->lvwMain->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    editMenu_ = menuBar->addMenu("&Edit");
    editMenu_->setObjectName("mnuEdit");
    // Creates a menu entry, names it and connects it to a handler. The action is returned so that
    // the caller can add to it, as the rename entry does with its F2 shortcut.
    const auto addAction = [this](QMenu* menu, const char* name, const char* text,
                                  void (FWebDSNLstMaint::*slot)()) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addAction(editMenu_, "mnuEditAdd", "Add TAVO Data Source", &FWebDSNLstMaint::onAdd);
    addAction(editMenu_, "mnuEditEdit", "Edit TAVO Data Source", &FWebDSNLstMaint::onEdit);
    addAction(editMenu_, "mnuEditRename", "Rename TAVO Data Source", &FWebDSNLstMaint::onRename)
        ->setShortcut(QKeySequence(Qt::Key_F2));
    editMenu_->addSeparator();
    addAction(editMenu_, "mnuEditRemove", "Remove TAVO Data Source", &FWebDSNLstMaint::onRemove);
    QMenu* view = menuBar->addMenu("View");
    view->setObjectName("mnuView");
    addAction(view, "mnuViewConnectionString", "Show Connection String",
              &FWebDSNLstMaint::onShowConnectionString);
    view->addSeparator();
    QAction* refresh = view->addAction("Refresh");
    refresh->setObjectName("mnuViewRefresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    connect(refresh, &QAction::triggered, this, [this] {
        RefreshList();
        FocusList();
    });
    layout()->setMenuBar(menuBar);

    connect(ui->btnAdd, &QPushButton::clicked, this, &FWebDSNLstMaint::onAdd);
    connect(ui->btnEdit, &QPushButton::clicked, this, &FWebDSNLstMaint::onEdit);
    connect(ui->lvwMain, &QAbstractItemView::doubleClicked, this, &FWebDSNLstMaint::onEdit);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FWebDSNLstMaint::onRemove);
    connect(ui->btnRename, &QPushButton::clicked, this, &FWebDSNLstMaint::onRename);
    connect(ui->btnSetDefaults, &QPushButton::clicked, this, &FWebDSNLstMaint::onSetDefault);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui->cmbMachine, &QComboBox::activated, this, &FWebDSNLstMaint::onMachineChosen);
    // An item view gets mouse events on its viewport and key events on itself, so the filter is
    // installed on both.
    ui->lvwMain->viewport()->installEventFilter(this);
    ui->lvwMain->installEventFilter(this);
}

FWebDSNLstMaint::~FWebDSNLstMaint() = default;

void FWebDSNLstMaint::FormLoad() {
    ui->cmbMachine->Reset();
}

void FWebDSNLstMaint::DataSourceInUse(const std::string& id) {
    // The id is only remembered here. onRemove compares against it, and an empty id means that no
    // source counts as in use.
    inUse_ = id;
}

void FWebDSNLstMaint::AllowMachineSelection(bool allow) {
    ui->cmbMachine->setEnabled(allow);
}

bool FWebDSNLstMaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lvwMain->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // The menu needs a selected row to work on. The release is consumed either way, so a right
        // click without a selection does nothing further.
        if (ui->lvwMain->SelectedRow() >= 0)
            editMenu_->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    if (watched == ui->lvwMain && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+A goes on to the normal handling.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            ui->lvwMain->selectAll();
            return true;
        }
    }
    return CFormWindow::eventFilter(watched, event);
}

// Rebuilds columns and rows from the store. A given id names the row to select afterwards, as when
// a source has just been added; without one the earlier selection is looked up again.
bool FWebDSNLstMaint::RefreshList(const std::string& id) {
    CWaitCursor wait;
    CKeyedList& list = *ui->lvwMain;
    // Read before the refill starts, since the rows are replaced from there on.
    const QString before = list.SelectedKey();
    list.SetColumns({{"TAVO Data Source ID"},
                     {"ODBC Data Source Name"},
                     {"Database Type"},
                     {"Default for Web/Collectors?"},
                     {"User ID"},
                     {"Parameters"},
                     {"Owner/Schema"}});
    auto fill = list.Refill();
    host::Yield();
    try {
        store_.SetMachineName(ui->cmbMachine->MachineName());
        std::vector<TDataSourceRow> rows;
        if (!CDataSourceRows::Read(store_, rows)) {
            // The refill is ended before the message box opens, here and in the handler below, so
            // the list is not left in the middle of a refill while the box waits.
            fill.End();
            MsgBox("Unable to load TAVO data source list: " + store_.LastErrorMessage(),
                   host::vbCritical);
            return false;
        }
        for (const TDataSourceRow& row : rows)
            fill.Add(Q(row.key),
                     {Q(row.id), Q(row.dsn), Q(row.typeText), Q(row.isDefault), Q(row.userId),
                      Q(row.parameters), Q(row.prefix)},
                     {row.id});
    } catch (const vb::RuntimeError& e) {
        fill.End();
        MErrorBox::ShowRunTimeError(e);
        return false;
    }
    fill.End();
    if (list.Count() > 0) {
        // KeyOf turns the id into the form used as row key. If the wanted row is gone the
        // selection is cleared, so a following Edit or Remove cannot act on a row the user did not
        // choose.
        const QString wanted = !id.empty() ? Q(CDataSourceRows::KeyOf(id)) : before;
        if (!wanted.isEmpty() && !list.SelectKey(wanted)) list.clearSelection();
    }
    return true;
}

std::string FWebDSNLstMaint::SelectedId() const {
    const int row = ui->lvwMain->SelectedRow();
    return row < 0 ? std::string() : ui->lvwMain->Value(row, ValueId);
}

void FWebDSNLstMaint::FocusList() {
    ui->lvwMain->setFocus();
}

void FWebDSNLstMaint::onAdd() {
    std::string id;
    {
        // The block destroys the input box before the editor opens. Cancel and an empty entry both
        // leave id empty, and the handler then stops.
        CFInputBox box;
        box.Title("Add TAVO Data Source");
        box.Prompt("Enter a new TAVO Data Source ID:");
        box.MaxValueLength(255);
        box.HelpTopic("web_report_data_source_add");
        box.ShowForm(1);
        if (!box.UserCancel()) id = box.Value();
    }
    if (id.empty()) return FocusList();
    // Checked first, so the write with blank values below is reached only for an id the store does
    // not report as existing.
    if (store_.WebSiteUIDExists(id)) {
        MsgBox("A TAVO Data Source named '" + id + "' already exists.", host::vbCritical);
        return FocusList();
    }
    // The entry is stored with blank fields before the editor opens. From here on the id exists in
    // the store, which is why a cancelled editor has to remove it again.
    if (!store_.UpdateDataSource(id, "", "", "", "", "")) {
        MsgBox("Unable to add new TAVO Data Source '" + id + "': " + store_.LastErrorMessage(),
               host::vbCritical);
        return;
    }
    CFSelectDSN editor;
    editor.LoadForm();
    editor.AllowMachineSelection(true);
    editor.MachineName(ui->cmbMachine->MachineName());
    editor.ShowForm(1, this);
    if (editor.UserCancelFlag()) {
        // The list has not been refreshed since the blank entry was written, so removing it needs
        // no refresh.
        store_.RemoveDataSource(id);
    } else if (!store_.UpdateDataSourceChanges(
                   id, CWebDSN::Entry{},
                   {editor.DataSourceName(), editor.DataSourceUserID(), editor.DataSourcePassword(),
                    editor.DataSourceParams(), editor.DataSourcePrefix()})) {
        MsgBox("Unable to update TAVO Data Source '" + id + "': " + store_.LastErrorMessage(),
               host::vbCritical);
    } else {
        // Passing the id selects the new row instead of the one selected before the add.
        RefreshList(id);
    }
    FocusList();
}

void FWebDSNLstMaint::onEdit() {
    const std::string id = SelectedId();
    if (id.empty()) return;
    const MDataSourceList::Edited edited =
        MDataSourceList::EditDataSource(store_, id, ui->cmbMachine->MachineName(),
                                        "Unable to update TAVO Data Source information: ");
    // A written edit calls for fresh rows. When nothing was written the list is left alone, unless
    // the id has vanished from the store.
    if (edited == MDataSourceList::Edited::Written) {
        RefreshList();
    } else if (!store_.WebSiteUIDExists(id)) {
        // Another administrator removed or renamed the data source since the
        // list was filled: the list says so (the editor's save has said it)
        // and shows the data sources as stored.
        if (edited == MDataSourceList::Edited::Missing)
            MsgBox("TAVO Data Source '" + id + "' no longer exists.", host::vbExclamation);
        RefreshList();
    }
    FocusList();
}

void FWebDSNLstMaint::onRemove() {
    CKeyedList& list = *ui->lvwMain;
    const QList<int> selected = list.SelectedRows();
    if (selected.isEmpty()) return;
    // The ids are copied up front, and the steps below address them by index, from 0 to 2 for
    // three selected rows. They do not rely on row numbers staying the same during the walk.
    std::vector<std::string> ids;
    for (int row : selected) ids.push_back(list.Value(row, ValueId));
    CListRemoveWalk::Steps steps;
    steps.Visit = [&](long i) {
        // The row is looked up by key at each visit, and a source no longer listed is skipped.
        // Deselecting by whole row clears all its columns, although the index names only column 0.
        const int row = list.Row(Q(CDataSourceRows::KeyOf(ids[static_cast<std::size_t>(i)])));
        if (row >= 0)
            list.selectionModel()->select(
                list.model()->index(row, 0),
                QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    };
    const auto inUse = [&](long i) {
        // Letter case is ignored, so "sales" in use also matches a row "SALES". The test for an
        // empty inUse_ keeps an unset value from matching anything.
        return !inUse_.empty() && vb::UCase(ids[static_cast<std::size_t>(i)]) == vb::UCase(inUse_);
    };
    steps.Question = [&](long i) {
        const std::string& id = ids[static_cast<std::size_t>(i)];
        const std::string question = "Do you want to remove the TAVO data source '" + id + "'?";
        if (!inUse(i)) return question;
        return "The TAVO data source '" + id + "' is the data source in use.\r\n\r\n" + question;
    };
    steps.Remove = [&](long i) {
        return store_.RemoveDataSource(ids[static_cast<std::size_t>(i)]);
    };
    steps.Failure = [&](long i) {
        // The reason comes from the store's last error, so this text belongs directly after the
        // failed removal, before another store call.
        return "Unable to remove TAVO data source '" + ids[static_cast<std::size_t>(i)] +
               "': " + store_.LastErrorMessage();
    };
    // The data source in use is never removed without its question.
    const CListRemoveWalk::Result result = CListRemoveWalk::Run(
        static_cast<long>(ids.size()), "Would you like to confirm deleting each TAVO data source?",
        steps, inUse);
    if (result.end != CListRemoveWalk::End::Finished) return;
    RefreshList();
    FocusList();
}

void FWebDSNLstMaint::onRename() {
    const std::string id = SelectedId();
    if (!id.empty()) {
        CFInputBox box;
        box.Title("Rename TAVO Data Source");
        box.Prompt("Enter the new TAVO Data Source Id for '" + id + "'");
        box.MaxValueLength(255);
        box.HelpTopic("web_report_data_source_add");
        for (;;) {
            // Each round starts from the old id. If the store refuses "B" as the new name for "A",
            // the box opens again with "A" in it. The loop ends on a successful rename, on Cancel
            // or on an empty entry.
            box.Value(id);
            box.ShowForm(1);
            const std::string newId = box.UserCancel() ? std::string() : box.Value();
            if (newId.empty()) break;
            if (store_.RenameDataSource(id, newId)) {
                // No id is passed, so the refresh looks for the key of the old name and clears the
                // selection if that key is gone.
                RefreshList();
                break;
            }
            MsgBox("Unable to rename TAVO Data Source: " + store_.LastErrorMessage(),
                   host::vbCritical);
        }
    }
    FocusList();
}

void FWebDSNLstMaint::onSetDefault() {
    const std::string id = SelectedId();
    if (!id.empty()) {
        store_.SetDefaultWebSiteUID(id);
        // All rows are read again because the default column can change in two of them: the new
        // default and the one that held it before.
        RefreshList();
    }
    FocusList();
}

void FWebDSNLstMaint::onShowConnectionString() {
    const std::string id = SelectedId();
    // The menu entry can be chosen with no row selected, so this handler says so, where editing
    // and removing simply return.
    if (id.empty()) {
        MsgBox("No data source selected.", host::vbCritical);
        return;
    }
    // The password is masked: the box shows the string, never the secret.
    MsgBox("The connection string for data source '" + id + "' is \r\n\r\n'" +
               ado::RedactConnectionString(store_.BuildConnectionString(id)) + "'.",
           host::vbInformation);
}

void FWebDSNLstMaint::onMachineChosen() {
    // Activations before the window is shown, or while the box rebuilds its entries, are not a
    // user's choice and must not reload the list.
    if (!isVisible() || ui->cmbMachine->Rebuilding()) return;
    store_.SetMachineName(ui->cmbMachine->MachineName());
    RefreshList();
    FocusList();
}

}  // namespace tavo
