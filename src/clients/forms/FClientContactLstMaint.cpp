#include "clients/forms/FClientContactLstMaint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/forms/CFClientContactMaint.h"
#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/Information.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;

using MClientForms::Q;

constexpr int ValueContactIdx = 0;
constexpr int ValueContactName = 1;

/// The box of a contact that could not be read, before the reason.
constexpr const char* ContactUnread = "Unable to read client contact: ";

}  // namespace

FClientContactLstMaint::FClientContactLstMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FClientContactLstMaint");
    setWindowTitle("Client Contact List Maintenance");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("using_contacts");

    lblAccountCode_ = new QLabel(this);
    lblAccountCode_->setObjectName("lblAccountCode");
    lvwClients_ = new CKeyedList(this);
    lvwClients_->setObjectName("lvwClients");
    lvwClients_->SetColumns({{"Index"}, {"Contact Name"}, {"Department"}, {"Office"}});
    lvwClients_->FirstClickOrder(Qt::DescendingOrder);
    auto button = [this](const char* name, const char* caption) {
        return MClientForms::NewButton(this, name, caption);
    };
    QPushButton* add = button("btnAdd", "Add");
    QPushButton* remove = button("btnRemove", "Remove");
    QPushButton* edit = button("btnEdit", "Edit");
    QPushButton* close = button("btnOK", "C&lose");
    close->setDefault(true);

    auto* code = new QHBoxLayout;
    code->addWidget(new QLabel("Account Code:", this));
    code->addWidget(lblAccountCode_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(edit);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* main = new QVBoxLayout(this);
    main->addLayout(code);
    main->addWidget(lvwClients_);
    main->addLayout(buttons);
    resize(520, 320);

    connect(add, &QPushButton::clicked, this, &FClientContactLstMaint::onAdd);
    connect(remove, &QPushButton::clicked, this, &FClientContactLstMaint::onRemove);
    connect(edit, &QPushButton::clicked, this, &FClientContactLstMaint::onEdit);
    connect(lvwClients_, &QAbstractItemView::doubleClicked, this, &FClientContactLstMaint::onEdit);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

FClientContactLstMaint::~FClientContactLstMaint() = default;

void FClientContactLstMaint::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    clients_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FClientContactLstMaint::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    clients_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

bool FClientContactLstMaint::RefreshList(const std::string& code) {
    // `code` may be the stored code itself.
    const std::string accountCode = code;
    CKeyedList& list = *lvwClients_;
    vb::Variant rows;
    long count = 0;
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Read before the list is emptied: a list that cannot be read keeps the
    // client and the contacts it showed rather than none as if none were
    // stored.
    if (!clients_.GetClientContactList(accountCode, rows, count)) {
        MsgBox("Unable to load client contact list: " +
                   lockWait.Unread(clients_.LastErrorMessage(), "the contacts"),
               host::vbCritical);
        return false;
    }
    auto fill = list.Refill();
    try {
        accountCode_ = accountCode;
        lblAccountCode_->setText(Q(accountCode));
        for (long r = 1; r <= count; ++r) {
            const vb::VariantArray& a = rows.Array();
            const std::string index = vb::CStr(a.At(2, r));
            const std::string name = vb::CStr(a.At(3, r));
            fill.Add(Q("A#" + index),
                     {Q(index), Q(name), Q(vb::CStr(a.At(9, r))), Q(vb::CStr(a.At(10, r)))},
                     {index, name});
        }
    } catch (const vb::RuntimeError& e) {
        fill.End();
        MErrorBox::ShowRunTimeError(e);
        return false;
    }
    // The contact selected before when it is still there, else the first.
    if (!fill.End() && list.Count() > 0) list.SelectRow(0);
    return true;
}

FClientContactLstMaint::Edited FClientContactLstMaint::EditContact(long contactIdx) {
    CFClientContactMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    if (!editor.RefreshClient(accountCode_, contactIdx)) {
        const std::string error = editor.LastErrorMessage();
        if (error.empty()) return Edited::NotShown;
        MsgBox(ContactUnread + error, host::vbCritical);
        return Edited::Unread;
    }
    editor.ShowForm(1);
    return editor.UserCancel() ? Edited::Cancelled : Edited::Saved;
}

void FClientContactLstMaint::onAdd() {
    long contactIdx = 0;
    {
        const CLockWaitInAll lockWait(AdoConnectionRef());
        // A client another administrator removed since the list was read
        // gets no contact.
        if (!clients_.AddContactToClient(accountCode_, contactIdx, {})) {
            MsgBox("Unable to add new client contact: " +
                       lockWait.Reason(clients_.LastErrorMessage(),
                                       "the contact was not added. Add it again when that "
                                       "program has finished."),
                   host::vbCritical);
            return;
        }
    }
    if (EditContact(contactIdx) == Edited::Saved) {
        RefreshList(accountCode_);
    } else if (!clients_.RemoveClientContact(accountCode_, contactIdx)) {
        // A contact left by a cancelled Add is taken out again.
        MsgBox("Unable to remove client contact: " + clients_.LastErrorMessage(), host::vbCritical);
        RefreshList(accountCode_);
    }
    lvwClients_->setFocus();
}

void FClientContactLstMaint::onEdit() {
    const int row = lvwClients_->SelectedRow();
    if (row < 0) return;
    const std::string index = lvwClients_->Value(row, ValueContactIdx);
    if (!vb::IsNumericText(index)) return;
    const long contactIdx = vb::CLng(vb::Variant(index));
    // Another administrator may have removed the contact, or its client, or
    // made one that took its index since the list was filled: the list says
    // so and shows the contacts as stored.
    const std::string shown = lvwClients_->Value(row, ValueContactName);
    {
        const CLockWaitInAll lockWait(AdoConnectionRef());
        if (!clients_.RequireShownClientContact(accountCode_, contactIdx, shown)) {
            SayNotShown(true, lockWait);
            lvwClients_->setFocus();
            return;
        }
    }
    const Edited edited = EditContact(contactIdx);
    if (edited == Edited::Saved) {
        RefreshList(accountCode_);
    } else if (edited != Edited::Unread) {
        const CLockWaitInAll lockWait(AdoConnectionRef());
        // Gone since: the editor could not read it, or its save said so.
        if (!clients_.RequireShownClientContact(accountCode_, contactIdx, shown))
            SayNotShown(edited == Edited::NotShown, lockWait);
    }
    lvwClients_->setFocus();
}

void FClientContactLstMaint::SayNotShown(bool say, const CLockWaitInAll& lockWait) {
    // A contact that could not be looked up leaves the list as it is.
    if (clients_.LastFailureWasAnError()) {
        if (say)
            MsgBox(ContactUnread + lockWait.Unread(clients_.LastErrorMessage(), "the contact"),
                   host::vbCritical);
        return;
    }
    if (say) MsgBox(clients_.LastErrorMessage(), host::vbExclamation);
    RefreshList(accountCode_);
}

void FClientContactLstMaint::onRemove() {
    const int row = lvwClients_->SelectedRow();
    if (row < 0) return;
    if (MsgBox("Do you want to remove contact '" + lvwClients_->Value(row, ValueContactName) + "'?",
               host::vbYesNo | host::vbQuestion | host::vbDefaultButton2,
               "Remove Client Contact") != host::vbYes)
        return;
    const std::string index = lvwClients_->Value(row, ValueContactIdx);
    // Only the contact the list shows: another administrator may have removed
    // it and made one that took its index since the list was read.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    if (!clients_.RemoveShownClientContact(accountCode_, vb::CLng(vb::Variant(index)),
                                           lvwClients_->Value(row, ValueContactName))) {
        MsgBox("Unable to remove client contact: " +
                   lockWait.Reason(clients_.LastErrorMessage(),
                                   "the contact was not removed. Remove it again when that "
                                   "program has finished."),
               host::vbCritical);
        // A contact gone or replaced meanwhile: the list shows the contacts
        // as stored. A removal that could not reach the database ends
        // without a refill, which could not read the list either.
        if (!clients_.LastFailureWasAnError()) RefreshList(accountCode_);
        lvwClients_->setFocus();
        return;
    }
    RefreshList(accountCode_);
    lvwClients_->setFocus();
}

}  // namespace tavo
