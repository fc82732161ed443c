/*
 * Shows the stored structure names in a keyed list and runs the add, edit, remove and rename
 * commands on them. The list is a copy of the table: `RefreshList` rebuilds it from `ReadNames`,
 * and the commands write through `structures_` or the editor window before the list follows.
 * Connection and settings must be set before the first refresh, since the reads and the editor use
 * both. Names are kept exactly as stored for table calls and trimmed only for messages and
 * comparisons.
 */
#include "clients/forms/FAcctStructLstMaint.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/forms/CFAcctStructMaint.h"
#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/CListRemoveWalk.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;
using MClientForms::Q;

// Position in a row's value list where `RefreshList` puts the untrimmed name; the commands read it
// back from there to address the table.
constexpr int ValueName = 0;

/// Asks for a name in the input box; false when cancelled or left empty.
bool AskName(const std::string& title, const std::string& prompt, const std::string& initial,
             const std::string& helpTopic, std::string& value) {
    CFInputBox box;
    box.Title(title);
    box.Prompt(prompt);
    box.MaxValueLength(32);
    box.Value(initial);
    box.HelpTopic(helpTopic);
    box.ShowForm(1);
    // Cancelling leaves `value` untouched, while an empty answer is copied and then reported as
    // false, so callers use `value` only after true.
    if (box.UserCancel()) return false;
    value = box.Value();
    return !value.empty();
}

}  // namespace

FAcctStructLstMaint::FAcctStructLstMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FAcctStructLstMaint");
    setWindowTitle("Account Code Structure List Maintenance");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("account_code_structure");

    // Created with this window as parent, so Qt deletes the list and the buttons along with it;
    // the destructor has nothing to release.
    lvwMain_ = new CKeyedList(this);
    lvwMain_->setObjectName("lvwMain");
    lvwMain_->SetColumns({{"Account Code Structure"}});
    // Several rows can be marked for Remove, whereas Edit and Rename ask for a single
    // `SelectedRow`.
    lvwMain_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPushButton* add = MClientForms::NewButton(this, "btnAdd", "&Add");
    QPushButton* remove = MClientForms::NewButton(this, "btnRemove", "&Remove");
    QPushButton* edit = MClientForms::NewButton(this, "btnEdit", "&Edit");
    QPushButton* rename = MClientForms::NewButton(this, "btnRename", "Re&name");
    QPushButton* close = MClientForms::NewButton(this, "btnOK", "C&lose");
    close->setDefault(true);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("View");
    view->setObjectName("mnuView");
    QAction* refresh = view->addAction("Refresh");
    refresh->setObjectName("mnuRefresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, remove, edit, rename}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* main = new QHBoxLayout(this);
    main->setMenuBar(menuBar);
    main->addWidget(lvwMain_);
    main->addLayout(buttons);
    resize(460, 300);

    // The result can be dropped here because a failed refresh has already shown its own message.
    connect(refresh, &QAction::triggered, this, [this] { RefreshList(); });
    connect(add, &QPushButton::clicked, this, &FAcctStructLstMaint::onAdd);
    connect(remove, &QPushButton::clicked, this, &FAcctStructLstMaint::onRemove);
    connect(edit, &QPushButton::clicked, this, &FAcctStructLstMaint::onEdit);
    connect(lvwMain_, &QAbstractItemView::doubleClicked, this, &FAcctStructLstMaint::onEdit);
    connect(rename, &QPushButton::clicked, this, &FAcctStructLstMaint::onRename);
    // Close only hides the window; the object and its list live on until the owner destroys it.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

FAcctStructLstMaint::~FAcctStructLstMaint() = default;

void FAcctStructLstMaint::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    // The table gets its copy first, because the move on the next line leaves `connection` empty.
    structures_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FAcctStructLstMaint::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    // The table receives a bare pointer without ownership; the shared pointer goes to the base
    // window, so the settings have to outlive the use of `structures_`.
    structures_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

bool FAcctStructLstMaint::ReadNames(vb::Variant& names, long& count) {
    // Set up before the read so that it covers the wait, and kept in scope because `Unread` words
    // the failure message from the table's last error.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    if (structures_.GetAccountStructureList(names, count)) return true;
    MsgBox("Unable to load account code structure list: " +
               lockWait.Unread(structures_.LastErrorMessage(), "the account code structures"),
           host::vbCritical);
    return false;
}

bool FAcctStructLstMaint::RefreshList() {
    CKeyedList& list = *lvwMain_;
    vb::Variant names;
    long count = 0;
    // Read before the list is emptied: a list that cannot be read keeps the
    // structures last read rather than showing none as if none were stored.
    if (!ReadNames(names, count)) {
        // A refresh may run before the window is first shown, as the wrapper's callers do; focus
        // is moved only once it is visible.
        if (isVisible()) list.setFocus();
        return false;
    }
    {
        auto fill = list.Refill();
        try {
            for (long i = 1; i <= count; ++i) {
                // Names are counted from 1. A structure "Main" gets the key "A#Main", the text
                // "Main" and the value "Main"; `onRemove` later finds rows by that key.
                const std::string name = vb::CStr(names.Array().At(i));
                fill.Add(Q("A#" + name), {Q(name)}, {name});
            }
        } catch (const vb::RuntimeError& e) {
            // The refill is ended before the message box opens, so the list is not left in the
            // middle of a refill while the user reads it.
            fill.End();
            MErrorBox::ShowRunTimeError(e);
            return false;
        }
        // When `End` returns false and there are rows, the first is selected, so Edit has a
        // target; an empty list selects nothing.
        if (!fill.End() && list.Count() > 0) list.SelectRow(0);
    }
    if (isVisible()) list.setFocus();
    return true;
}

void FAcctStructLstMaint::OpenEditor(const std::string& name) {
    CFAcctStructMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    // False means the editor has already explained why it could not load, so it is not shown and
    // the list stays as it is.
    if (editor.RefreshAcctCodeStruct(name)) {
        editor.ShowForm(1);
        if (!editor.UserCancel()) RefreshList();
    }
    lvwMain_->setFocus();
}

void FAcctStructLstMaint::onAdd() {
    std::string value;
    if (!AskName("Add Account Code Structure", "Enter the name of a new account code structure:",
                 "", "account_code_structure_add", value)) {
        lvwMain_->setFocus();
        return;
    }
    // Nothing is stored at this point: the new name only goes to the editor, and cancelling there
    // leaves no trace of it.
    if (!NameTaken(value, "", false)) OpenEditor(value);
}

bool FAcctStructLstMaint::NameTaken(const std::string& value, const std::string& except,
                                    bool trimValue) {
    // With `trimValue`, a typed " main" becomes "MAIN" and matches a stored "Main ", which is
    // trimmed and upper-cased the same way below.
    const std::string key = vb::UCase(trimValue ? vb::Trim(value) : value);
    vb::Variant names;
    long count = 0;
    // Names are read afresh, not taken from the list, which may be out of date. A failed read
    // counts as taken, so callers stop without a second message.
    if (!ReadNames(names, count)) return true;
    for (long i = 1; i <= count; ++i) {
        const std::string name = vb::CStr(names.Array().At(i));
        // `except` is compared exactly, as stored. Renaming "Main" to "MAIN" therefore passes over
        // its own entry and is allowed.
        if (name != except && vb::UCase(vb::Trim(name)) == key) {
            MsgBox("Account Code Structure '" + value + "' already exists.", host::vbCritical);
            return true;
        }
    }
    return false;
}

void FAcctStructLstMaint::onEdit() {
    const int row = lvwMain_->SelectedRow();
    if (row >= 0) OpenEditor(lvwMain_->Value(row, ValueName));
}

void FAcctStructLstMaint::onRemove() {
    CKeyedList& list = *lvwMain_;
    const QList<int> selected = list.SelectedRows();
    if (selected.isEmpty()) return;
    // Looks names up by row number during the walk, so no row may leave the list until the walk
    // has ended.
    auto name = [&](long i) { return list.Value(selected[static_cast<int>(i)], ValueName); };
    // The removals and the refill after them wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    QStringList removed;
    CListRemoveWalk::Steps steps;
    steps.Visit = [](long) {};
    steps.Question = [&](long i) {
        return "Do you want to remove account code structure '" + vb::Trim(name(i)) + "'";
    };
    steps.Remove = [&](long i) {
        if (!structures_.RemoveAccountStructure(name(i))) return false;
        // The key is noted only after the table has removed the structure; a refused or failed one
        // keeps its row.
        removed << list.Key(selected[static_cast<int>(i)]);
        return true;
    };
    steps.Failure = [&](long i) {
        return "Unable to remove account code structure '" + name(i) + "': " +
               lockWait.Reason(structures_.LastErrorMessage(),
                               "the account code structure was not removed. Remove it again "
                               "when that program has finished.");
    };
    const CListRemoveWalk::End end =
        CListRemoveWalk::Run(selected.size(),
                             "Would you like to confirm deleting each account code structure?",
                             steps)
            .end;
    // The structures removed leave the list; a failed removal ends without a
    // refill, which could not read the list either.
    for (const QString& key : removed) list.RemoveRow(list.Row(key));
    if (end == CListRemoveWalk::End::Finished) RefreshList();
}

void FAcctStructLstMaint::onRename() {
    const int row = lvwMain_->SelectedRow();
    if (row < 0) return;
    // The untrimmed name identifies the structure to the table and to `NameTaken`; the trimmed one
    // is only for display and for spotting an unchanged answer.
    const std::string oldName = lvwMain_->Value(row, ValueName);
    const std::string shown = vb::Trim(oldName);
    std::string value;
    if (AskName("Change Account Code Structure Name",
                "Enter new name for account code structure '" + shown + "':", shown,
                "account_code_structure_rename", value) &&
        value != shown && !NameTaken(value, oldName, true)) {
        if (structures_.RenameAccountStructure(oldName, value))
            RefreshList();
        else
            MsgBox("Unable to rename account code structure '" + shown +
                       "': " + structures_.LastErrorMessage(),
                   host::vbCritical);
    }
    lvwMain_->setFocus();
}

}  // namespace tavo
