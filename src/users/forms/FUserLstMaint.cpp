/*
 * Lists the users and starts adding, editing, removing and setting options for the selected one.
 * Each action reads the selected row's stored values, works through a user store or editor window
 * given this window's connection and settings, and reloads the list when the stored users may
 * differ from the rows shown. onAdd creates the user first and then reuses onEdit on the new row.
 * RefreshList is the way rows are read back from the store, so the caller runs it before showing
 * the window.
 */
#include "users/forms/FUserLstMaint.h"

#include <QPushButton>

#include "configui/forms/CFUserConfigOptionLstMaint.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "ui_FUserLstMaint.h"
#include "users/CTableUserGroup.h"
#include "users/MUserIds.h"
#include "users/forms/CFUserMaint.h"
#include "users/forms/MUserForms.h"
#include "utilities/forms/CFInputBox.h"
#include "vb/RuntimeError.h"

namespace tavo {

using MUserForms::Q;

namespace {

// Positions in the values kept with each row, apart from the visible columns. They must agree with
// the order in which onAdd passes them, and with the rows AddUserRows adds: 0 is the id used for
// store calls, 1 the full name, 2 the id shown in messages.
constexpr std::size_t ValueUserId = 0;
constexpr std::size_t ValueFullName = 1;
constexpr std::size_t ValueShownId = 2;

}  // namespace

FUserLstMaint::FUserLstMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FUserLstMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("users");
    ui->lvwUsers->SetColumns({{"User ID"}, {"Full Name"}, {"Web Session ID"}});
    connect(ui->btnAdd, &QPushButton::clicked, this, &FUserLstMaint::onAdd);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FUserLstMaint::onRemove);
    connect(ui->btnEdit, &QPushButton::clicked, this, &FUserLstMaint::onEdit);
    connect(ui->lvwUsers, &QAbstractItemView::doubleClicked, this, &FUserLstMaint::onEdit);
    connect(ui->btnConfigOptions, &QPushButton::clicked, this, &FUserLstMaint::onConfigOptions);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FUserLstMaint::~FUserLstMaint() = default;

// Replaces all rows with the stored users. A failed read and a runtime error both end the refill
// before their message is shown, and give False.
bool FUserLstMaint::RefreshList() {
    CKeyedList& list = *ui->lvwUsers;
    auto fill = list.Refill();
    try {
        CTableUserGroup store;
        store.SetAdoConnectionRef(AdoConnectionRef());
        store.SetConfigSettingsRef(ConfigSettingsRef().get());
        if (!MUserForms::AddUserRows(fill, store, true)) {
            fill.End();
            host::MsgBox("Unable to load user list: " + store.LastErrorMessage(),
                         host::vbCritical);
            return false;
        }
    } catch (const vb::RuntimeError& e) {
        fill.End();
        host::MsgBox(MUserForms::UnexpectedErrorText(e.Number, e.Description), host::vbCritical);
        return false;
    }
    // Falls back to the first row only when End gives false, and only if there is a row to select.
    if (!fill.End() && list.Count() > 0) list.SelectRow(0);
    return true;
}

// Moves the focus only while the window is visible, so the actions can call it without checking.
void FUserLstMaint::FocusList() {
    if (isVisible()) ui->lvwUsers->setFocus();
}

void FUserLstMaint::onAdd() {
    CFInputBox box;
    box.Title("Add New User");
    box.Prompt("Enter a new User ID:");
    box.MaxValueLength(8);
    box.HelpTopic("users_add");
    box.ShowForm(1);
    // Cancel and an empty entry are treated alike: nothing is added.
    const std::string id = box.UserCancel() ? std::string() : box.Value();
    if (id.empty()) {
        FocusList();
        return;
    }
    CTableUserGroup store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    // The user is stored at once with empty details, before the editor opens. Cancelling the
    // editor afterwards therefore does not undo the add.
    if (!store.AddUser(id, "", "", false, false, 0, "")) {
        host::MsgBox("Unable to add User ID '" + id + "': " + store.LastErrorMessage(),
                     host::vbCritical);
        return;
    }
    // The row uses the id as MUserIds::Trimmed gives it, not as typed. If that is "JDOE", the key
    // is "U#JDOE", and both SelectKey calls below depend on this form.
    const std::string stored = MUserIds::Trimmed(id);
    CKeyedList& list = *ui->lvwUsers;
    {
        // onEdit works on the selected row, so the new user needs a row of its own before the list
        // is read again. The inner block ends the append before SelectKey looks for the key.
        auto add = list.Append();
        add.Add(Q("U#" + stored), {Q(stored), QString(), QString()}, {stored, "", stored});
    }
    list.SelectKey(Q("U#" + stored));
    onEdit();
    // onEdit does not reload after every outcome, so the list is read again here to replace the
    // provisional row, and the new user is then selected once more.
    RefreshList();
    list.SelectKey(Q("U#" + stored));
    FocusList();
}

// Three outcomes are told apart. A load that fails with a message is reported and ends here; an
// editor closed with OK reloads the list; a cancelled editor, or a load that fails without a
// message, leads to a check that the user still exists.
void FUserLstMaint::onEdit() {
    CKeyedList& list = *ui->lvwUsers;
    const int row = list.SelectedRow();
    if (row < 0) return;
    const std::string id = list.Value(row, ValueUserId);
    CFUserMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    const bool shown = editor.RefreshUser(id);
    if (!shown && !editor.LastErrorMessage().empty()) {
        host::MsgBox("Unable to edit User ID '" + list.Value(row, ValueShownId) +
                         "': " + editor.LastErrorMessage(),
                     host::vbCritical);
        FocusList();
        return;
    }
    if (shown) editor.ShowForm(1);
    if (shown && !editor.UserCancel()) {
        RefreshList();
        FocusList();
        return;
    }
    CTableUserGroup store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    // If the user is still there, nothing was changed and the rows stay as they are.
    if (!store.RequireUser(id)) {
        // Another administrator removed the user since the list was filled:
        // the list says so (the editor has said it when it was shown) and
        // shows the users as stored.
        if (!shown) host::MsgBox(store.LastErrorMessage(), host::vbExclamation);
        RefreshList();
    }
    FocusList();
}

// Removes the selected user after a question that names what goes with it. The request count is
// read first, and if that fails the removal stops, because the question could not state the full
// effect.
void FUserLstMaint::onRemove() {
    CKeyedList& list = *ui->lvwUsers;
    const int row = list.SelectedRow();
    if (row < 0) return;
    const std::string id = list.Value(row, ValueUserId);
    const std::string shown = list.Value(row, ValueShownId);
    const std::string name = list.Value(row, ValueFullName);
    CTableUserGroup store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    long requests = 0;
    if (!store.GetDistributionRequestCount(id, requests)) {
        host::MsgBox("Unable to read the e-mail distribution requests of User ID '" + shown +
                         "': " + store.LastErrorMessage(),
                     host::vbCritical);
        return;
    }
    std::string question = "Do you want to remove User ID '" + shown + "'";
    // The name is added only when there is one, so a user without a full name gives no empty
    // quotes.
    if (!name.empty()) question += " - '" + name + "'";
    question += "?";
    // One request and several get their own wording, and a count of 0 adds nothing: with 3 the
    // text reads "The user has 3 e-mail distribution requests, which are removed with the user."
    if (requests == 1)
        question += "\r\n\r\nThe user has 1 e-mail distribution request, which is removed with "
                    "the user.";
    if (requests > 1)
        question += "\r\n\r\nThe user has " + std::to_string(requests) +
                    " e-mail distribution requests, which are removed with the user.";
    // The second button, No, is the default, so pressing Enter keeps the user; any answer other
    // than Yes ends here with nothing removed.
    if (host::MsgBox(question, host::vbYesNo | host::vbQuestion | host::vbDefaultButton2,
                     "Remove User") != host::vbYes)
        return;
    if (!store.RemoveUser(id)) {
        host::MsgBox("Unable to remove User ID '" + shown + "': " + store.LastErrorMessage(),
                     host::vbCritical);
        return;
    }
    // Reached only after a successful removal; the reload takes the removed user's row out of the
    // list.
    RefreshList();
    FocusList();
}

void FUserLstMaint::onConfigOptions() {
    CKeyedList& list = *ui->lvwUsers;
    const int row = list.SelectedRow();
    if (row < 0) return;
    const std::string id = list.Value(row, ValueUserId);
    CFUserConfigOptionLstMaint options;
    options.AdoConnectionRef(AdoConnectionRef());
    options.ConfigSettingsRef(ConfigSettingsRef());
    // The options window is shown only if its own list could be read for this user. The user list
    // is not reloaded afterwards.
    if (options.RefreshList(id))
        options.ShowForm(1, this);
    else
        host::MsgBox("Unable to edit configuration options for user '" + id + "'",
                     host::vbCritical);
    FocusList();
}

}  // namespace tavo
