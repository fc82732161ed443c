/*
 * Shows a checkable list of database tables and runs create, drop, load and export on the checked
 * ones through a lent CTableManager. Each operation follows one path: leave if busy, collect the
 * checked ids, ask the questions, work inside RunBusy, report in a box, then clear busy_. The
 * manager's progress texts come back through handlers into Status, which yields to the event loop,
 * so user input can arrive in the middle of an operation; busy_ is the shared guard against that.
 * List rows and CTableManagerRows::Rows() are matched by position, so both must keep the same
 * order.
 */
#include "tools/forms/FDBTableManager.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/MBulkCopy.h"
#include "schema/CTableManager.h"
#include "tools/CTableManagerRows.h"
#include "tools/MAdminWarning.h"
#include "ui_FDBTableManager.h"
#include "utilities/forms/CDlgBrowseForFolder.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/MFormMenus.h"
#include "utilities/forms/MListViewHelper.h"

namespace tavo {

namespace {
// Load and export share this setting, so the folder of the last export is offered at the next load
// and the other way round.
constexpr const char* kLastUnloadPath = "LastUnloadPath";
constexpr int kWarn = host::vbExclamation;
constexpr const char* kTablesNotRead = "Unable to retrieve table information: ";

std::string Title(const std::string& operation) {
    return std::string(host::AppTitle) + " - " + operation;
}
}  // namespace

FDBTableManager::FDBTableManager(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FDBTableManager>()) {
    // Must come first: the widgets and the layout used below exist only after it.
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("loading_unloading");
    RememberPlacement("DatabaseTableManager");
    SetCancelButton(ui->btnOK);

    auto* menuBar = new QMenuBar(this);
    QMenu* tools = menuBar->addMenu("&Tools");
    tools->setObjectName("mnuTools");
    const auto add = [this](QMenu* menu, const char* name, const char* text,
                            void (FDBTableManager::*slot)()) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        // RunBusy disables what is collected here. The reset-position entry is added by MFormMenus
        // instead and so stays enabled during an operation.
        actions_.push_back(action);
        return action;
    };
    add(tools, "mnuToolsCreate", "Create Selected Tables", &FDBTableManager::CreateTables);
    add(tools, "mnuToolsDrop", "Drop Selected Tables", &FDBTableManager::DropTables);
    tools->addSeparator();
    add(tools, "mnuToolsLoad", "Load Selected Tables", &FDBTableManager::LoadTables);
    add(tools, "mnuToolsExport", "Export Selected Tables", &FDBTableManager::ExportTables);
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    // Only this action has a shortcut; disabling the action during an operation silences F5 as
    // well.
    add(view, "mnuViewRefresh", "Refresh", &FDBTableManager::Refresh)->setShortcut(Qt::Key_F5);
    view->addSeparator();
    MFormMenus::AddResetFormPosition(*view, *this, "mnuViewResetFormPosition");
    // The menu bar is handed to the layout, which reserves room for it above the form's other
    // widgets.
    layout()->setMenuBar(menuBar);

    connect(ui->btnCreateTables, &QPushButton::clicked, this, &FDBTableManager::CreateTables);
    connect(ui->btnDropTables, &QPushButton::clicked, this, &FDBTableManager::DropTables);
    connect(ui->btnLoadTables, &QPushButton::clicked, this, &FDBTableManager::LoadTables);
    connect(ui->btnUnloadTables, &QPushButton::clicked, this, &FDBTableManager::ExportTables);
    connect(ui->btnSelectAllTables, &QPushButton::clicked, this, &FDBTableManager::SelectAll);
    connect(ui->btnOK, &QPushButton::clicked, this, &FDBTableManager::CloseIfIdle);
    // A double click in any column flips the check mark in column 0, as the column argument of the
    // signal is not taken.
    connect(ui->lvwMain, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item) {
        if (item == nullptr) return;
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

// Defined here because unique_ptr needs the complete Ui::FDBTableManager to delete it, and the
// header only declares that type. The handlers capture a raw this, so they must be gone before the
// window's members are destroyed.
FDBTableManager::~FDBTableManager() {
    DropHandlers();
}

void FDBTableManager::DropHandlers() {
    // The main window lends one table manager to every window it opens: a
    // window that goes leaves it no handler that would call into it.
    if (!manager_) return;
    manager_->OnProgressMessage({});
    manager_->OnStatusMessage({});
}

void FDBTableManager::TableManagerRef(std::shared_ptr<CTableManager> manager) {
    // Works on the old manager_, so it has to run before the new one is moved in; afterwards the
    // old manager could no longer be reached to clear its handlers.
    DropHandlers();
    manager_ = std::move(manager);
    if (!manager_) return;
    manager_->OnProgressMessage([this](const std::string& msg) { Status(msg); });
    manager_->OnStatusMessage([this](const std::string& msg) { Status(msg); });
}

void FDBTableManager::FormLoad() {
    // Only the fill at load sets this flag; a later Refresh or the refill after an operation
    // leaves it as it was.
    listRead_ = FillTableList();
}

void FDBTableManager::FormCloseBox() {
    CloseIfIdle();
}

void FDBTableManager::keyPressEvent(QKeyEvent* e) {
    // Escape, Return and Enter are swallowed during an operation, so the base class never gets to
    // act on them; other keys pass through.
    if (busy_ && (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return ||
                  e->key() == Qt::Key_Enter)) {
        e->accept();
        return;
    }
    CFormWindow::keyPressEvent(e);
}

void FDBTableManager::CloseIfIdle() {
    // RunBusy leaves btnOK enabled, so this test is what keeps the window open during an
    // operation. The window is hidden, not destroyed.
    if (!busy_) hide();
}

void FDBTableManager::Status(const std::string& text) {
    ui->StatusBar->showMessage(QString::fromStdString(text));
    // Painted at once, since the work that follows may hold the thread for a while before the next
    // paint event is handled.
    ui->StatusBar->repaint();
    // Lets waiting events run, which is why the slots test busy_ before they do anything.
    host::Yield();
}

// Runs at load, on Refresh and after create and drop. Rows already present are reused by index,
// which keeps their check marks; after Refresh has cleared the list they are made anew, unchecked.
// The failure text doubles as the flag that stops further lookups: if the third of ten lookups
// throws, rows one and two show their result and rows three to ten stay blank.
bool FDBTableManager::FillTableList() {
    QTreeWidget* list = ui->lvwMain;
    const auto settings = ConfigSettingsRef();
    const auto dialect = settings ? settings->DBInfo() : nullptr;
    const auto& rows = CTableManagerRows::Rows();
    // After the first lookup that cannot be made the others are not tried:
    // each would wait as long, for the same reason.
    std::string failure;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(static_cast<int>(i));
        if (item == nullptr) {
            item = new QTreeWidgetItem(list, {QString::fromUtf8(rows[i].name)});
            item->setData(0, Qt::UserRole,
                          QString::fromStdString(CTableManagerRows::Key(rows[i].id)));
            item->setCheckState(0, Qt::Unchecked);
        }
        bool exists = false;
        std::string owner;
        if (failure.empty()) {
            try {
                const std::string name = CTableManager::PhysicalName(rows[i].id);
                exists = dialect && dialect->ObjectExistsOrRaise(name, EDBObjectTypes_Table);
                // The owner is asked for only when the table exists; otherwise the third column is
                // set to an empty text, which also clears an owner left from before a drop.
                if (exists) owner = dialect->ObjectOwner(name, EDBObjectTypes_Table);
            } catch (const std::exception& e) {
                failure =
                    MBulkCopy::ErrorText(e, dialect ? dialect->AdoConnectionRef().get() : nullptr);
                // An empty text would read as "no failure" in the tests below, so a failure
                // without a message gets this one.
                if (failure.empty()) failure = "The table could not be looked up.";
            }
        }
        if (!failure.empty()) {
            // Not known: neither "Yes" nor "No" is shown for a table that
            // could not be looked up.
            item->setText(1, QString());
            item->setText(2, QString());
            continue;
        }
        item->setText(1, exists ? "Yes" : "No");
        item->setForeground(1, exists ? QBrush(Qt::black) : QBrush(QColor(255, 0, 0)));
        item->setText(2, QString::fromStdString(owner));
    }
    MListViewHelper::AutoSizeColumns(*list, /*useHeader=*/true);
    // During the load the window may not be on screen yet, and then the focus is left alone.
    if (isVisible()) list->setFocus();
    if (failure.empty()) return true;
    host::MsgBox(std::string(kTablesNotRead) + failure, host::vbCritical);
    return false;
}

// Turns check marks into ids by position: flags of checked, unchecked, checked yield the ids of
// the first and third entries of the row table.
std::vector<long> FDBTableManager::CheckedTables() const {
    std::vector<bool> checked;
    for (int i = 0; i < ui->lvwMain->topLevelItemCount(); ++i)
        checked.push_back(ui->lvwMain->topLevelItem(i)->checkState(0) == Qt::Checked);
    return CTableManagerRows::CheckedIds(checked);
}

void FDBTableManager::Refresh() {
    if (busy_) return;
    ui->lvwMain->clear();
    FillTableList();
}

// The button's caption holds the state: it names what the next click does, and NextSelectCaption
// derives from it both the new caption and whether to check or uncheck.
void FDBTableManager::SelectAll() {
    if (busy_) return;
    bool checkAll = false;
    // The mnemonic mark is removed first so that the plain caption is compared; it is put back
    // below at a place that depends on the new caption, for example "Select &all tables".
    const QString next = QString::fromUtf8(CTableManagerRows::NextSelectCaption(
        QString(ui->btnSelectAllTables->text()).remove(QLatin1Char('&')).toStdString(), checkAll));
    // Alt+U unselects, Alt+A selects.
    ui->btnSelectAllTables->setText(checkAll ? QLatin1Char('&') + next
                                             : QString(next).replace(" all ", " &all "));
    for (int i = 0; i < ui->lvwMain->topLevelItemCount(); ++i)
        ui->lvwMain->topLevelItem(i)->setCheckState(0, checkAll ? Qt::Checked : Qt::Unchecked);
    ui->lvwMain->setFocus();
}

bool FDBTableManager::AdminMayGoOn(bool forDrop) {
    const auto settings = ConfigSettingsRef();
    const auto dialect = settings ? settings->DBInfo() : nullptr;
    return !dialect || MAdminWarning::Confirm(*dialect, forDrop);
}

// Returns what the work returned, or false without running it when there is no manager, so the
// callers' lambdas may use manager_ unchecked. It leaves busy_ set on return: the caller still has
// a list to refill or a box to show, and clears the flag itself when done.
bool FDBTableManager::RunBusy(const std::string& status, const std::function<bool()>& work) {
    // A second operation started from a yield inside this one would run
    // inside its transaction: every operation, Refresh and the menus wait.
    busy_ = true;
    for (QAction* action : actions_) action->setEnabled(false);
    for (QPushButton* button : {ui->btnCreateTables, ui->btnDropTables, ui->btnLoadTables,
                                ui->btnUnloadTables, ui->btnSelectAllTables})
        button->setEnabled(false);
    // Yields, so busy_ and the disabled controls must already be in place.
    Status(status);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = manager_ && work();
    // Override cursors stack, so each set needs its restore; done here, the caller's message box
    // appears with the normal pointer.
    QApplication::restoreOverrideCursor();
    // The controls look usable again from here, but their slots still return at once until the
    // caller clears busy_.
    for (QAction* action : actions_) action->setEnabled(true);
    for (QPushButton* button : {ui->btnCreateTables, ui->btnDropTables, ui->btnLoadTables,
                                ui->btnUnloadTables, ui->btnSelectAllTables})
        button->setEnabled(true);
    return ok;
}

void FDBTableManager::CreateTables() {
    if (busy_) return;
    std::vector<long> ids = CheckedTables();
    if (ids.empty()) {
        host::MsgBox("No tables selected.", host::vbInformation, Title("Create Table"));
        ui->lvwMain->setFocus();
        return;
    }
    if (!AdminMayGoOn(/*forDrop=*/false)) return;
    // The second button, No, is the default, so a stray Enter does not start the operation.
    if (host::MsgBox("You are about to create the following tables: \n\n" +
                         (manager_ ? manager_->TableListDescriptive(ids) : std::string()) +
                         "\n\nDo you want to continue?",
                     host::vbYesNo | kWarn | host::vbDefaultButton2) != host::vbYes)
        return;
    const bool ok = RunBusy("Creating selected tables...", [&] { return manager_->CreateTables(ids); });
    // Refilled whatever the outcome and before the result box, so the list behind the box shows
    // the tables as they now are.
    FillTableList();
    if (ok) {
        host::MsgBox("Selected tables created.", host::vbInformation, Title("Create Table"));
    } else {
        host::MsgBox(manager_ ? manager_->LastErrorMessage() : std::string(), host::vbCritical,
                     Title("Create Table Error"));
    }
    // Status yields, so busy_ is cleared only after it.
    Status("");
    busy_ = false;
}

void FDBTableManager::DropTables() {
    if (busy_) return;
    std::vector<long> ids = CheckedTables();
    if (ids.empty()) {
        host::MsgBox("No tables selected.", host::vbInformation, Title("Drop Table"));
        ui->lvwMain->setFocus();
        return;
    }
    if (!AdminMayGoOn(/*forDrop=*/true)) return;
    if (host::MsgBox("You are about to remove the following tables: \n\n" +
                         (manager_ ? manager_->TableListDescriptive(ids) : std::string()) +
                         "\n\nThis will remove the selected tables and all data contained in the "
                         "selected tables. Do you want to continue?",
                     host::vbYesNo | kWarn | host::vbDefaultButton2,
                     Title("Drop Tables")) != host::vbYes)
        return;
    // A second question of another kind, OK or Cancel with Cancel as default: pressing Enter twice
    // through both boxes drops nothing.
    if (host::MsgBox("THIS OPERATION CANNOT BE UNDONE.\n\nClick on Cancel now to prevent "
                     "deletion of selected tables.",
                     host::vbOKCancel | kWarn | host::vbDefaultButton2,
                     Title("Drop Tables")) != host::vbOK)
        return;
    const bool ok = RunBusy("Dropping selected tables...", [&] { return manager_->DropTables(ids); });
    FillTableList();
    if (ok) {
        host::MsgBox("Selected tables dropped.", host::vbInformation, Title("Drop Table"));
    } else {
        host::MsgBox(manager_ ? manager_->LastErrorMessage() : std::string(), host::vbCritical,
                     Title("Drop Table Error"));
    }
    Status("");
    busy_ = false;
}

// Starts at the remembered folder. With none remembered, currentWhenNone selects the process's
// current directory; otherwise the dialog gets no start folder and chooses its own.
std::string FDBTableManager::ChooseFolder(const std::string& title, bool currentWhenNone) {
    CDlgBrowseForFolder dialog;
    dialog.DialogTitle(title);
    std::string start = FormSettings() ? FormSettings()->GetSettingValue(kLastUnloadPath) : "";
    if (start.empty() && currentWhenNone) start = std::filesystem::current_path().string();
    if (!start.empty()) dialog.InitDir(start);
    dialog.WindowHandle(this);
    dialog.ShowBrowseForFolder();
    return dialog.FolderName();
}

// Replaces the data of the checked tables from files in a folder. The folder is picked before the
// two warnings, so leaving at any of the three steps changes nothing. The list is not refilled
// afterwards, unlike after create and drop.
void FDBTableManager::LoadTables() {
    if (busy_) return;
    std::vector<long> ids = CheckedTables();
    if (ids.empty()) {
        host::MsgBox("No tables selected.", host::vbInformation, Title("Load Tables"));
        return;
    }
    const std::string folder =
        ChooseFolder("Specify location of folder where export files are stored:", true);
    if (folder.empty()) return;
    if (host::MsgBox("You are about to replace existing table data with data contained in the "
                     "load files. \n\nExisting data will be removed before the new data is "
                     "added.\n\nDo you want to continue?",
                     host::vbYesNo | kWarn | host::vbDefaultButton2,
                     Title("Load Tables")) != host::vbYes)
        return;
    if (host::MsgBox("THIS OPERATION CANNOT BE UNDONE.\n\nClick on Cancel now to keep existing "
                     "table data.",
                     host::vbOKCancel | kWarn | host::vbDefaultButton2,
                     Title("Load Tables")) != host::vbOK)
        return;
    // Remembered only once both questions are answered, so an abandoned load does not change the
    // folder offered next time.
    if (FormSettings()) FormSettings()->UpdateSettingValue(kLastUnloadPath, folder);
    const bool ok =
        RunBusy("Loading selected tables...", [&] { return manager_->LoadTables(ids, folder); });
    if (ok) {
        host::MsgBox("Selected tables have been loaded.", host::vbInformation);
    } else {
        host::MsgBox("Unable to load tables: " + (manager_ ? manager_->LastErrorMessage() : ""),
                     host::vbCritical);
    }
    Status("");
    ui->lvwMain->setFocus();
    busy_ = false;
}

void FDBTableManager::ExportTables() {
    if (busy_) return;
    std::vector<long> ids = CheckedTables();
    if (ids.empty()) {
        host::MsgBox("No tables selected.", host::vbInformation, Title("Export Tables"));
        return;
    }
    const std::string folder =
        ChooseFolder("Specify location of folder to export selected tables into:", false);
    if (folder.empty()) return;
    // Export asks no further question after the folder is picked, so the folder is remembered at
    // once, even if the export then fails.
    if (FormSettings()) FormSettings()->UpdateSettingValue(kLastUnloadPath, folder);
    const bool ok = RunBusy("Exporting selected tables...",
                            [&] { return manager_->UnloadTables(ids, folder); });
    if (ok) {
        host::MsgBox("Selected tables have been exported.", host::vbInformation);
    } else {
        host::MsgBox("Unable to export tables: " + (manager_ ? manager_->LastErrorMessage() : ""),
                     host::vbCritical);
    }
    Status("");
    busy_ = false;
    ui->lvwMain->setFocus();
}

}  // namespace tavo
