#include "configui/forms/COptionListController.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

#include "configui/forms/CFConfigOptionMaint.h"
#include "configui/forms/CFGroupConfigOptMaint.h"
#include "configui/forms/CFUserConfigOptionMaint.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CLockWaitInAll.h"
#include "platform/CTableConfigOptions.h"
#include "platform/MAdoHelper.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CFormWindow.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

constexpr const char* kNoConnection = "The Database reference has not been set.";
constexpr const char* kNotRead = "The option list was not read: ";
constexpr const char* kReadOnEntry = "It is read when this page is entered again.";
/// What the boxes of Add and Remove say of their option after another
/// program's lock.
constexpr const char* kNotAdded =
    "the option was not added. Try again when that program has finished.";
constexpr const char* kNotRemoved =
    "the option was not removed. Try again when that program has finished.";

/// The text of a run-time failure.
std::string RunTimeErrorText(const vb::RuntimeError& e) {
    return "Error#" + std::to_string(e.Number) + ": " + e.Description;
}

/// Opens the scope's edit window on one option through a fresh wrapper; false
/// when the option is gone or could not be read (the window is then not
/// shown, and `reason` says why, empty for a gone option), else whether the
/// user cancelled.
template <class Wrapper, class Refresh>
bool RunEditor(CFormWindow& owner, Refresh refresh, bool& cancelled, std::string& reason) {
    Wrapper editor;
    editor.AdoConnectionRef(owner.AdoConnectionRef());
    editor.ConfigSettingsRef(owner.ConfigSettingsRef());
    {
        // The option's read and the look-up that tells a gone option from a
        // failed read wait for another program's lock once in all; the
        // window the user then works in waits as the database has it.
        const CLockWaitInAll lockWait(owner.AdoConnectionRef());
        if (!refresh(editor)) {
            reason = lockWait.Unread(editor.LastErrorMessage(), "the option");
            return false;
        }
    }
    editor.ShowForm(1);
    cancelled = editor.UserCancel();
    return true;
}

bool OpenEditor(CFormWindow& owner, EConfigOptionScope scope, const std::string& id,
                const std::string& name, bool& cancelled, std::string& reason) {
    switch (scope) {
        case EConfigOptionScope::User:
            return RunEditor<CFUserConfigOptionMaint>(
                owner, [&](auto& e) { return e.RefreshUserConfigOption(id, name); }, cancelled,
                reason);
        case EConfigOptionScope::Group:
            return RunEditor<CFGroupConfigOptMaint>(
                owner, [&](auto& e) { return e.RefreshGroupConfigOption(id, name); }, cancelled,
                reason);
        case EConfigOptionScope::Global: break;
    }
    return RunEditor<CFConfigOptionMaint>(
        owner, [&](auto& e) { return e.RefreshConfigOption(name); }, cancelled, reason);
}

}  // namespace

COptionListController::COptionListController(CFormWindow& window, EConfigOptionScope scope,
                                             CKeyedList& list, QPushButton& add,
                                             QPushButton& edit, QPushButton& remove, Mode mode)
    : QObject(&window), window_(window), scope_(CConfigOptionScope::Of(scope)), list_(list),
      add_(add), edit_(edit), remove_(remove), mode_(mode) {
    list_.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_.SetColumns({{"Name"}, {"Description"}, {"Value"}});
    list_.HeaderClickSorts(mode_.Sorts);
    list_.header()->setSectionsClickable(mode_.Sorts);
    connect(&add, &QPushButton::clicked, this, &COptionListController::Add);
    connect(&edit, &QPushButton::clicked, this, &COptionListController::Edit);
    connect(&remove, &QPushButton::clicked, this, &COptionListController::Remove);
    connect(&list_, &QAbstractItemView::doubleClicked, this,
            &COptionListController::onDoubleClick);
}

COptionListController::~COptionListController() = default;

CTableConfigOptions& COptionListController::Table() {
    if (!table_ || mode_.FreshTablePerCall) table_ = std::make_unique<CTableConfigOptions>();
    table_->SetAdoConnectionRef(window_.AdoConnectionRef());
    table_->SetConfigSettingsRef(window_.ConfigSettingsRef().get());
    return *table_;
}

bool COptionListController::HasConnection() const {
    if (window_.AdoConnectionRef()) return true;
    host::MsgBox(kNoConnection, host::vbCritical);
    return false;
}

void COptionListController::FocusList() {
    if (window_.isVisible()) list_.setFocus();
}

void COptionListController::ShowNotReadOn(QLabel& notice) {
    notice_ = &notice;
    notice_->setVisible(false);
}

void COptionListController::NotRead(const std::string& reason, bool connectionLost) {
    if (read_) return;
    if (notice_ != nullptr) {
        // A session the server ended is said once, without the driver's text.
        const std::shared_ptr<ado::Connection> conn = window_.AdoConnectionRef();
        const std::string shown = conn ? MAdoHelper::LostConnectionReason(*conn, reason) : reason;
        std::string text = kNotRead + shown;
        // Over a lost connection (its sentence put in the place of the
        // driver's text above, or given by the caller) the notice ends with
        // how to connect anew: no later entry of the page is promised to
        // read the list.
        if (!connectionLost && shown == reason) text += std::string("\n\n") + kReadOnEntry;
        notice_->setText(QString::fromStdString(text));
        notice_->setVisible(true);
    }
    for (QPushButton* button : {&add_, &edit_, &remove_}) button->setEnabled(false);
}

void COptionListController::Read() {
    read_ = true;
    if (notice_ != nullptr) notice_->setVisible(false);
    for (QPushButton* button : {&add_, &edit_, &remove_}) button->setEnabled(true);
}

bool COptionListController::Refill(const std::string& selectName) {
    const QString current = list_.SelectedKey();
    vb::Variant options;
    long count = 0;
    // Read before the list is emptied: a list that cannot be read keeps the
    // rows last read instead of showing none as if none were stored.
    std::string failure;
    try {
        if (mode_.NeedsConnection && !HasConnection()) return false;
        CTableConfigOptions& table = Table();
        if (!scope_.GetList(table, id_, options, count)) {
            host::MsgBox(scope_.LoadFailureText(id_) + table.LastErrorMessage(), host::vbCritical);
            NotRead(table.LastErrorMessage());
            return false;
        }
    } catch (const vb::RuntimeError& e) {
        failure = RunTimeErrorText(e);
    }
    if (failure.empty()) {
        auto fill = list_.Refill();
        try {
            for (const ConfigOptionRow& row : CConfigOptionScope::Rows(options, count))
                fill.Add(QString::fromStdString(row.Key),
                         {QString::fromStdString(row.Name),
                          QString::fromStdString(row.Description),
                          QString::fromStdString(row.Value)},
                         {row.Name});
        } catch (const vb::RuntimeError& e) {
            failure = RunTimeErrorText(e);
        }
        fill.End();
    }
    if (!failure.empty()) {
        host::MsgBox(failure, host::vbCritical);
        NotRead(failure);
        return false;
    }
    Read();
    // The wanted row becomes the only selected one; when it is gone, the
    // selection stays as the refill left it.
    const QString key = !selectName.empty()
                            ? QString::fromStdString(CConfigOptionScope::RowKey(selectName))
                            : current;
    if (!key.isEmpty()) list_.SelectKey(key);
    return true;
}

void COptionListController::Add() {
    if (mode_.NeedsConnection && !HasConnection()) return;
    std::string name;
    if (CFInputBox::Ask(scope_.InputBoxTitle(), scope_.InputBoxPrompt(), 80, "", "", name)) {
        CTableConfigOptions& table = Table();
        bool created = false;
        {
            // The look-up and the creation wait for another program's lock
            // once in all.
            const CLockWaitInAll lockWait(window_.AdoConnectionRef());
            if (const std::string kept = scope_.SystemOptionText(name); !kept.empty()) {
                host::MsgBox(kept, host::vbInformation);
            } else if (scope_.Exists(table, id_, name)) {
                host::MsgBox(scope_.AlreadyExistsText(name, id_), host::vbInformation);
            } else if (!table.LastErrorMessage().empty() || !scope_.Create(table, id_, name)) {
                // A look-up that failed is no answer that the name is free:
                // nothing is created.
                host::MsgBox(scope_.AddFailureText(name, id_) +
                                 lockWait.Reason(table.LastErrorMessage(), kNotAdded),
                             host::vbCritical);
            } else {
                created = true;
            }
        }
        if (created) {
            bool cancelled = false;
            EditOption(name, cancelled);
            // The option exists whatever the editor did.
            Refill(name);
        }
    }
    FocusList();
}

void COptionListController::Edit() {
    const int row = list_.SelectedRow();
    if (row < 0) return;
    bool cancelled = true;
    bool gone = false;
    if (EditOption(list_.Value(row, 0), cancelled, &gone) && !cancelled) {
        if (mode_.LoadsSettingsAfterEdit && window_.ConfigSettingsRef())
            window_.ConfigSettingsRef()->Load();
        Refill("");
    } else if (gone) {
        // Removed since the list was read: the list shows the options as stored.
        Refill("");
    }
    FocusList();
}

bool COptionListController::EditOption(const std::string& name, bool& cancelled, bool* gone) {
    std::string reason;
    if (OpenEditor(window_, scope_.Scope(), id_, name, cancelled, reason)) return true;
    if (reason.empty()) {
        host::MsgBox(scope_.GoneText(name, id_), host::vbExclamation);
        if (gone != nullptr) *gone = true;
    } else {
        host::MsgBox(scope_.EditFailureText(name, id_) + reason, host::vbCritical);
    }
    return false;
}

void COptionListController::onDoubleClick() {
    Edit();
    list_.setFocus();
}

void COptionListController::Remove() {
    if (mode_.NeedsConnection && !HasConnection()) return;
    const QList<int> rows = list_.SelectedRows();
    if (rows.isEmpty()) return;
    bool confirmEach = true;
    if (rows.size() >= 2) {
        const host::MsgBoxResult answer =
            host::MsgBox(scope_.QuestionForSeveral(id_),
                         host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton3,
                         scope_.QuestionTitle());
        if (answer == host::vbCancel) return;
        confirmEach = answer == host::vbYes;
    }
    std::vector<std::pair<QModelIndex, std::string>> chosen;
    for (int row : rows) chosen.emplace_back(list_.model()->index(row, 0), list_.Value(row, 0));
    // The removals and the refill after them wait for another program's lock
    // once in all.
    const CLockWaitInAll lockWait(window_.AdoConnectionRef());
    for (const auto& [index, name] : chosen) {
        list_.selectionModel()->select(index, QItemSelectionModel::Deselect |
                                                  QItemSelectionModel::Rows);
        if (confirmEach) {
            // While the user answers, whatever runs waits as the database has it.
            const ado::SharedLockWait::Pause answering;
            const host::MsgBoxResult answer = host::MsgBox(
                scope_.QuestionForOne(vb::Trim(name), id_),
                host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2,
                scope_.QuestionTitle());
            if (answer == host::vbCancel) break;
            if (answer != host::vbYes) continue;
        }
        CTableConfigOptions& table = Table();
        if (!scope_.Remove(table, id_, name)) {
            host::MsgBox(scope_.RemoveFailureText(name) +
                             lockWait.Reason(table.LastErrorMessage(), kNotRemoved),
                         host::vbCritical);
            return;
        }
    }
    Refill("");
    FocusList();
}

}  // namespace tavo
