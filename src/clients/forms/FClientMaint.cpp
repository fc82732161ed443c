/*
 * Edits one client in a window built entirely in code. RefreshClient reads the client, its rate
 * tables and its contacts into the controls and keeps a copy in read_; onOk collects the controls
 * into a second Client and hands both to UpdateClientChanges, so the two must be trimmed alike.
 * accountCode_ stays empty unless a read succeeded, and onContacts and onBudgets do nothing while
 * it is. RefreshClient has to follow AdoConnectionRef and precede ShowForm, after which UserCancel
 * tells the caller whether a save took place.
 */
#include "clients/forms/FClientMaint.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/CTableClient.h"
#include "clients/forms/CFClientBudgetMaint.h"
#include "clients/forms/CFClientContactLstMaint.h"
#include "clients/forms/MClientEntries.h"
#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "platform/EAdminTables.h"
#include "platform/MColumnWidths.h"
#include "rates/CTableRate.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;

using MClientForms::NewButton;
using MClientForms::NewTextBox;
using MClientForms::Q;

std::string S(const QString& text) {
    return text.toStdString();
}

}  // namespace

// Creates the controls, lays them out and connects the buttons. The controls are children of the
// window, so Qt deletes them with it and the raw pointers need no cleanup.
FClientMaint::FClientMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FClientMaint");
    setWindowTitle("Client Maintenance");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("client_table_edit");

    lblAccountCode_ = new QLabel(this);
    lblAccountCode_->setObjectName("lblAccountCode");
    txtAccountName_ = NewTextBox(this, "txtAccountName");
    txtAltAccountCode_ = NewTextBox(this, "txtAltAccountCode");
    cmbRateTable_ = new QComboBox(this);
    cmbRateTable_->setObjectName("cmbRateTable");
    cmbInvoiceContact_ = new QComboBox(this);
    cmbInvoiceContact_->setObjectName("cmbInvoiceContact");
    auto* actionCodes = new QHBoxLayout;
    for (std::size_t i = 0; i < txtActionCodes_.size(); ++i) {
        // Object names count from 1 while the array counts from 0: index 0 is txtActionCode1 and
        // index 7 is txtActionCode8.
        const std::string name = "txtActionCode" + std::to_string(i + 1);
        QLineEdit* box = NewTextBox(this, name.c_str());
        box->setMaxLength(1);
        box->setFixedWidth(28);
        box->setAlignment(Qt::AlignCenter);
        txtActionCodes_[i] = box;
        actionCodes->addWidget(box);
    }
    actionCodes->addStretch();

    auto* fields = new QFormLayout;
    fields->addRow("Account Code:", lblAccountCode_);
    fields->addRow("Account Name:", txtAccountName_);
    fields->addRow("Alternate Account Code:", txtAltAccountCode_);
    fields->addRow("Rate Table:", cmbRateTable_);
    fields->addRow("Invoice Contact:", cmbInvoiceContact_);
    fields->addRow("Action Codes:", actionCodes);

    btnContact_ = NewButton(this, "btnContact", "Contacts");
    btnBudget_ = NewButton(this, "btnBudget", "Budgets");
    btnOk_ = NewButton(this, "btnOk", "OK");
    btnOk_->setDefault(true);
    btnCancel_ = NewButton(this, "btnCancel", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnContact_);
    buttons->addWidget(btnBudget_);
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addLayout(buttons);
    resize(460, 260);

    connect(btnOk_, &QPushButton::clicked, this, &FClientMaint::onOk);
    connect(btnCancel_, &QPushButton::clicked, this, &FClientMaint::onCancel);
    connect(btnContact_, &QPushButton::clicked, this, &FClientMaint::onContacts);
    connect(btnBudget_, &QPushButton::clicked, this, &FClientMaint::onBudgets);
}

FClientMaint::~FClientMaint() = default;

// Emptying accountCode_ is what disables onContacts and onBudgets after a failed read. The two
// combo boxes and read_ are not touched.
void FClientMaint::ClearFields() {
    accountCode_.clear();
    lblAccountCode_->clear();
    txtAccountName_->clear();
    txtAltAccountCode_->clear();
    for (QLineEdit* box : txtActionCodes_) box->clear();
}

// Loads in order: the client itself, the text boxes, the rate tables, the invoice contacts. A rate
// table list that cannot be read does not fail the method, whereas unread contacts do.
bool FClientMaint::RefreshClient(const std::string& accountCode) {
    // The client, its rate tables and contacts wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableClient clients;
    clients.SetAdoConnectionRef(AdoConnectionRef());
    clients.SetConfigSettingsRef(ConfigSettingsRef().get());
    CTableClient::Client client;
    if (!clients.GetClient(accountCode, client)) {
        lastErrorMessage_ = lockWait.Unread(clients.LastErrorMessage(), "the client");
        ClearFields();
        return false;
    }
    lastErrorMessage_.clear();
    accountCode_ = accountCode;
    // The row in the form the editor writes it: what OK compares with.
    read_ = client;
    // Trimming here mirrors onOk. A name stored as "Smith  " is kept as "Smith", which is also
    // what the box gives back, so an untouched name shows no difference. The alternate account
    // code is left untrimmed in both places.
    read_.AccountName = vb::Trim(client.AccountName);
    read_.RateTable = vb::Trim(client.RateTable);
    for (std::string& code : read_.ActionCodes) code = vb::Trim(code);
    lblAccountCode_->setText(Q(accountCode));
    // The boxes take no more than their columns hold.
    const auto widths = MColumnWidths::TextColumnWidths(
        AdoConnectionRef(), ConfigSettingsRef().get(), EAdminTable_Client);
    MTextBoxes::SetTextWithin(*txtAltAccountCode_, Q(client.AltAccountCode),
                              MColumnWidths::WidthOf(widths, "AltAcctCode"));
    MTextBoxes::SetTextWithin(*txtAccountName_, Q(vb::Trim(client.AccountName)),
                              MColumnWidths::WidthOf(widths, "AccountName"));
    for (std::size_t i = 0; i < txtActionCodes_.size(); ++i)
        txtActionCodes_[i]->setText(Q(vb::Trim(client.ActionCodes[i])));
    FillRateTables(vb::Trim(client.RateTable));
    // Kept as a member because onContacts needs it to select the same contact after a reload.
    invoiceContact_ = client.InvoiceContact;
    // "(none)" in place of contacts not read would look like no invoice contact.
    if (!RefreshInvoiceContactList(accountCode, invoiceContact_, clients)) {
        lastErrorMessage_ = lockWait.Unread(clients.LastErrorMessage(), "the client");
        // accountCode_ was already set above; clearing it again keeps a half-read client from
        // opening Contacts or Budgets.
        ClearFields();
        return false;
    }
    return true;
}

// Offers the listed tables plus the client's own if it is missing from them, then selects the
// client's own. Expects rateTable trimmed, since the entries are trimmed before they are compared.
void FClientMaint::FillRateTables(const std::string& rateTable) {
    cmbRateTable_->clear();
    CTableRate rates;
    rates.SetAdoConnectionRef(AdoConnectionRef());
    rates.SetConfigSettingsRef(ConfigSettingsRef().get());
    vb::Variant tables;
    long count = 0;
    const CLockWaitInAll lockWait(AdoConnectionRef());
    const bool read = rates.GetRateTableList(tables, count);
    if (!read) {
        // The client keeps its stored table, the one entry offered.
        MsgBox("Unable to load rate table list: " +
                   lockWait.Unread(rates.LastErrorMessage(), "the rate tables"),
               host::vbCritical);
        // Skips the loop below, so tables is not touched after a failed read.
        count = 0;
    }
    for (long i = 1; i <= count; ++i)
        cmbRateTable_->addItem(Q(vb::Trim(vb::CStr(tables.Array().At(i)))));
    // The comparison respects case: a client with "Standard" gets its own entry beside a listed
    // "STANDARD". Without that entry nothing could be selected, and OK would hand on an empty rate
    // table.
    if (!rateTable.empty() && cmbRateTable_->findText(Q(rateTable), Qt::MatchExactly |
                                                                         Qt::MatchCaseSensitive) < 0)
        cmbRateTable_->addItem(Q(rateTable));
    // After a failed read a client without a table must not land here: it keeps an empty combo,
    // and OK hands on the same empty text that read_ holds. With "STANDARD" selected instead, the
    // value differs from read_ and counts as a change.
    if (read && cmbRateTable_->count() == 0) {
        // No rate table at all: a client without one gets the standard table.
        cmbRateTable_->addItem("STANDARD");
        cmbRateTable_->setCurrentIndex(0);
        return;
    }
    cmbRateTable_->setCurrentIndex(
        rateTable.empty()
            ? -1
            : cmbRateTable_->findText(Q(rateTable), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The combo is cleared after the read has succeeded. Entries carry the contact number as item
// data, which onOk reads back.
bool FClientMaint::RefreshInvoiceContactList(const std::string& accountCode, long invoiceContact,
                                             CTableClient& clients) {
    vb::Variant contacts;
    long count = 0;
    if (!clients.GetClientContactList(accountCode, contacts, count)) return false;
    cmbInvoiceContact_->clear();
    if (count > 0) {
        for (long r = 1; r <= count; ++r) {
            const long index = vb::CLng(contacts.Array().At(2, r));
            cmbInvoiceContact_->addItem(
                Q(MClientEntries::InvoiceContactEntry(index, vb::CStr(contacts.Array().At(3, r)))),
                QVariant::fromValue(static_cast<qlonglong>(index)));
            if (index == invoiceContact) cmbInvoiceContact_->setCurrentIndex(cmbInvoiceContact_->count() - 1);
        }
        // A stored number that matches no contact falls back to the first entry. With 5 stored and
        // contacts 2 and 7 listed, contact 2 is selected, and OK hands on 2.
        if (cmbInvoiceContact_->currentIndex() < 0) cmbInvoiceContact_->setCurrentIndex(0);
        return true;
    }
    // No contact means no invoice contact.
    cmbInvoiceContact_->addItem(MClientEntries::NoContactEntry,
                                QVariant::fromValue(static_cast<qlonglong>(0)));
    // The entry's data is 0, the same value onOk uses when nothing is selected.
    cmbInvoiceContact_->setCurrentIndex(0);
    return true;
}

// Builds the client from the controls and passes it with read_, so that the table can tell which
// fields were changed. A combo without a selection counts as empty text or 0.
void FClientMaint::onOk() {
    CTableClient::Client client;
    client.AltAccountCode = S(txtAltAccountCode_->text());
    client.AccountName = vb::Trim(S(txtAccountName_->text()));
    client.RateTable = cmbRateTable_->currentIndex() < 0
                           ? std::string()
                           : vb::Trim(S(cmbRateTable_->currentText()));
    client.InvoiceContact =
        cmbInvoiceContact_->currentIndex() < 0
            ? 0
            : static_cast<long>(cmbInvoiceContact_->currentData().toLongLong());
    for (std::size_t i = 0; i < txtActionCodes_.size(); ++i)
        client.ActionCodes[i] = vb::Trim(S(txtActionCodes_[i]->text()));
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableClient clients;
    clients.SetAdoConnectionRef(AdoConnectionRef());
    clients.SetConfigSettingsRef(ConfigSettingsRef().get());
    // A save refused keeps the editor open with what was typed.
    if (!clients.UpdateClientChanges(accountCode_, read_, client)) {
        MsgBox("Unable to update Client table: " +
                   lockWait.Reason(clients.LastErrorMessage(),
                                   "the client was not saved. Save it again when that program "
                                   "has finished."),
               host::vbCritical);
        return;
    }
    // Set before hiding, because the caller asks UserCancel as soon as ShowForm returns and
    // refills its list when it is false.
    UserCancel(false);
    hide();
}

// Lets the user change the contacts and then reloads the invoice contact combo. If that reload
// fails, the combo keeps its earlier entries and a message gives the reason.
void FClientMaint::onContacts() {
    if (accountCode_.empty()) return;
    CFClientContactLstMaint contacts;
    contacts.AdoConnectionRef(AdoConnectionRef());
    contacts.ConfigSettingsRef(ConfigSettingsRef());
    if (!contacts.RefreshList(accountCode_)) return;
    contacts.ShowForm(1);
    // The contacts may have changed: the list again, with the contact read
    // with the client selected (else the first).
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableClient clients;
    clients.SetAdoConnectionRef(AdoConnectionRef());
    clients.SetConfigSettingsRef(ConfigSettingsRef().get());
    if (!RefreshInvoiceContactList(accountCode_, invoiceContact_, clients))
        MsgBox("Unable to load client contact list: " +
                   lockWait.Unread(clients.LastErrorMessage(), "the contacts"),
               host::vbCritical);
}

// A false result from RefreshBudget opens nothing, and no message is shown here.
void FClientMaint::onBudgets() {
    if (accountCode_.empty()) return;
    // The name as the box shows it, also when it is not saved yet.
    CFClientBudgetMaint budgets;
    budgets.AdoConnectionRef(AdoConnectionRef());
    budgets.ConfigSettingsRef(ConfigSettingsRef());
    if (budgets.RefreshBudget(accountCode_, S(txtAccountName_->text()))) budgets.ShowForm(1);
}

void FClientMaint::onCancel() {
    UserCancel(true);
    hide();
}

// The close box counts as Cancel: without this the caller could not tell a closed window from a
// saved one.
void FClientMaint::FormCloseBox() {
    onCancel();
}

}  // namespace tavo
