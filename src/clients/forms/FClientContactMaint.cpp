/*
 * Shows one client contact for editing on three tabs and writes the changes back. RefreshClient
 * empties the window, reads the contact and then its numbers, fills the boxes, and keeps a
 * snapshot of what they show in read_ and readNumbers_. onOk compares the boxes with that
 * snapshot, saving the contact first and then the numbers that differ, and moves the snapshot
 * forward as each write succeeds. RefreshClient has to succeed before OK, because it sets the
 * account code and index that the writes use. UserCancel carries the outcome once the window
 * hides.
 */
#include "clients/forms/FClientContactMaint.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "clients/CTableClient.h"
#include "clients/forms/MClientForms.h"
#include "clients/forms/MContactLinks.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CLockWaitInAll.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;

using MClientForms::Q;
using MClientForms::S;

// Positions in txtNumbers_ and readNumbers_, which must stay in step with NumberDescriptions:
// Mobile is 4, and entry 4 there is "MOBILEPHONE1". Reordering one without the other would store
// numbers under the wrong description.
enum NumberBox { Voice1, Voice2, Fax1, Fax2, Mobile, IPPhone, Pager, EMail, WebPage };

}  // namespace

FClientContactMaint::FClientContactMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FClientContactMaint");
    setWindowTitle("Client Contact Maintenance");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("using_contacts");

    // Boxes start as children of the window; adding them to a form layout later moves them to the
    // frame of that tab.
    auto box = [this](const char* name) { return MClientForms::NewTextBox(this, name, 255); };
    auto button = [this](const char* name, const char* caption) {
        return MClientForms::NewButton(this, name, caption);
    };
    // The frames have no parent here; addTab below hands them to the tab widget, which then owns
    // them.
    auto frame = [](const char* name) {
        auto* f = new QFrame;
        f->setObjectName(name);
        return f;
    };

    tbsContact_ = new QTabWidget(this);
    tbsContact_->setObjectName("tbsContact");

    QFrame* address = frame("fraContact(0)");
    auto* addressForm = new QFormLayout(address);
    lblAccountCode_ = new QLabel(address);
    lblAccountCode_->setObjectName("lblAccountCode");
    lblContactIdx_ = new QLabel(address);
    lblContactIdx_->setObjectName("lblContactIdx");
    txtContactName_ = box("txtContactName");
    for (std::size_t i = 0; i < txtAddressLines_.size(); ++i)
        txtAddressLines_[i] = box(("txtAddressLine" + std::to_string(i + 1)).c_str());
    txtNumbers_[Voice1] = box("txtVoice1");
    txtNumbers_[Voice2] = box("txtVoice2");
    txtNumbers_[Fax1] = box("txtFax1");
    txtNumbers_[Fax2] = box("txtFax2");
    txtNumbers_[Mobile] = box("txtMobilePhone1");
    txtNumbers_[IPPhone] = box("txtIPPhone1");
    txtNumbers_[Pager] = box("txtPager1");
    txtNumbers_[EMail] = box("txtEMail1");
    txtNumbers_[WebPage] = box("txtWebPageURL1");
    // This text lasts until the first RefreshClient, whose Clear empties the box; after that it
    // holds the stored WEBURL1 number or nothing.
    txtNumbers_[WebPage]->setText("http://");
    txtDepartment_ = box("txtDepartment");
    txtOffice_ = box("txtOffice");
    txtComments_ = box("txtComments");

    addressForm->addRow("Account Code:", lblAccountCode_);
    addressForm->addRow("Contact Index:", lblContactIdx_);
    addressForm->addRow("Contact Name:", txtContactName_);
    for (std::size_t i = 0; i < txtAddressLines_.size(); ++i)
        addressForm->addRow(Q("Address Line " + std::to_string(i + 1) + ":"), txtAddressLines_[i]);
    // The e-mail box sits on the address tab and the web page box on the last one, yet both are
    // saved with the phone numbers, since onOk goes by array position and not by tab.
    addressForm->addRow("EMail:", txtNumbers_[EMail]);
    QPushButton* viewMap = button("btnViewMap", "View Address Map (Requires Browser)");
    addressForm->addRow(viewMap);

    QFrame* phone = frame("fraContact(1)");
    auto* phoneForm = new QFormLayout(phone);
    phoneForm->addRow("Voice 1:", txtNumbers_[Voice1]);
    phoneForm->addRow("Voice 2:", txtNumbers_[Voice2]);
    phoneForm->addRow("Fax 1:", txtNumbers_[Fax1]);
    phoneForm->addRow("Fax 2:", txtNumbers_[Fax2]);
    phoneForm->addRow("Mobile Phone:", txtNumbers_[Mobile]);
    phoneForm->addRow("IP Phone:", txtNumbers_[IPPhone]);
    phoneForm->addRow("Pager:", txtNumbers_[Pager]);

    QFrame* other = frame("fraContact(2)");
    auto* otherForm = new QFormLayout(other);
    otherForm->addRow("Department:", txtDepartment_);
    otherForm->addRow("Office:", txtOffice_);
    otherForm->addRow("Comments:", txtComments_);
    otherForm->addRow("Web Page URL:", txtNumbers_[WebPage]);
    QPushButton* viewWeb = button("btnViewWebPageURL1", "View Web Page  (Requires Browser)");
    otherForm->addRow(viewWeb);

    tbsContact_->addTab(address, "Address");
    tbsContact_->addTab(phone, "Phone");
    tbsContact_->addTab(other, "Other");

    QPushButton* ok = button("btnOk", "OK");
    ok->setDefault(true);
    QPushButton* cancel = button("btnCancel", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tbsContact_);
    main->addLayout(buttons);
    resize(480, 400);

    // Ctrl+Tab selects the next tab, the first after the last.
    auto* nextTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    nextTab->setObjectName("shortcutNextTab");
    nextTab->setContext(Qt::WindowShortcut);
    connect(nextTab, &QShortcut::activated, this, &FClientContactMaint::NextTab);
    connect(tbsContact_, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
    connect(ok, &QPushButton::clicked, this, &FClientContactMaint::onOk);
    connect(cancel, &QPushButton::clicked, this, &FClientContactMaint::onCancel);
    connect(viewMap, &QPushButton::clicked, this, &FClientContactMaint::onViewMap);
    connect(viewWeb, &QPushButton::clicked, this, &FClientContactMaint::onViewWebPage);
}

FClientContactMaint::~FClientContactMaint() = default;

void FClientContactMaint::Clear() {
    lblAccountCode_->clear();
    lblContactIdx_->clear();
    accountCode_.clear();
    contactIdx_ = 0;
    read_ = {};
    readNumbers_ = {};
    // The search goes through nested children too, so it reaches the boxes inside the tab frames,
    // and a box added later is emptied without a change here.
    for (QLineEdit* line : findChildren<QLineEdit*>()) line->clear();
}

bool FClientContactMaint::RefreshClient(const std::string& accountCode, long contactIdx) {
    Clear();
    lastErrorMessage_.clear();
    // Created ahead of both reads because Unread below words the failure of either one.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableClient clients;
    clients.SetAdoConnectionRef(AdoConnectionRef());
    clients.SetConfigSettingsRef(ConfigSettingsRef().get());
    CTableClient::Contact contact;
    // Not there, or not read: the reason tells them apart.
    bool found = clients.GetClientContact(accountCode, contactIdx, contact);
    vb::Variant numbers;
    long count = 0;
    // Boxes left empty by numbers that were not read would let OK write over
    // numbers nobody saw.
    if (found && !clients.GetClientContactNumberList(accountCode, contactIdx, numbers, count))
        found = false;
    // When the contact read fails, the numbers read is skipped, so LastErrorMessage still belongs
    // to the call that failed. The key stays as Clear left it: an empty code and index 0.
    if (!found) {
        lastErrorMessage_ = lockWait.Unread(clients.LastErrorMessage(), "the contact");
        TabChanged();
        return false;
    }
    accountCode_ = accountCode;
    contactIdx_ = contactIdx;
    lblAccountCode_->setText(Q(accountCode));
    lblContactIdx_->setText(QString::number(contactIdx));
    txtContactName_->setText(Q(vb::Trim(contact.ContactName)));
    for (std::size_t i = 0; i < txtAddressLines_.size(); ++i)
        txtAddressLines_[i]->setText(Q(vb::Trim(contact.AddressLines[i])));
    txtDepartment_->setText(Q(vb::Trim(contact.Department)));
    txtOffice_->setText(Q(vb::Trim(contact.Office)));
    txtComments_->setText(Q(vb::Trim(contact.Comments)));
    // Taken back from the boxes rather than from the row read, so trimming does not count as an
    // edit. It must follow the last contact box filled above; a box filled later would look
    // changed at OK.
    read_ = EditedContact();
    // Rows count from 1, with the description in column 2 and the number in column 3. Upper-casing
    // lets a stored "Fax1" match "FAX1". A description outside the nine is passed over, and if one
    // occurs twice the later row wins.
    for (long r = 1; r <= count; ++r) {
        const std::string description = vb::UCase(vb::CStr(numbers.Array().At(2, r)));
        for (std::size_t i = 0; i < NumberDescriptions.size(); ++i)
            if (description == NumberDescriptions[i]) {
                txtNumbers_[i]->setText(Q(vb::CStr(numbers.Array().At(3, r))));
                readNumbers_[i] = S(txtNumbers_[i]);
            }
    }
    TabChanged();
    return true;
}

void FClientContactMaint::TabChanged() {
    // RefreshClient may run before the window is shown, when there is nothing to focus yet;
    // FormActivate calls this again.
    if (!isVisible()) return;
    QLineEdit* first = txtContactName_;
    if (tbsContact_->currentIndex() == 1) first = txtNumbers_[Voice1];
    if (tbsContact_->currentIndex() == 2) first = txtDepartment_;
    first->setCursorPosition(static_cast<int>(first->text().size()));
    first->setFocus();
}

void FClientContactMaint::NextTab() {
    // With three tabs, index 2 gives (2 + 1) % 3 = 0, the first tab. The index change also fires
    // currentChanged, so TabChanged moves the focus.
    tbsContact_->setCurrentIndex((tbsContact_->currentIndex() + 1) % tbsContact_->count());
}

void FClientContactMaint::FormActivate() {
    TabChanged();
}

CTableClient::Contact FClientContactMaint::EditedContact() const {
    CTableClient::Contact contact;
    contact.ContactName = vb::Trim(S(txtContactName_));
    for (std::size_t i = 0; i < txtAddressLines_.size(); ++i)
        contact.AddressLines[i] = vb::Trim(S(txtAddressLines_[i]));
    contact.Department = vb::Trim(S(txtDepartment_));
    contact.Office = vb::Trim(S(txtOffice_));
    contact.Comments = vb::Trim(S(txtComments_));
    return contact;
}

// Saves in two stages, and a failure in either leaves the window open with the edits. If the
// contact itself is refused, no number is tried.
void FClientContactMaint::onOk() {
    CTableClient clients;
    clients.SetAdoConnectionRef(AdoConnectionRef());
    clients.SetConfigSettingsRef(ConfigSettingsRef().get());
    const std::string accountCode = vb::Trim(accountCode_);
    const CTableClient::Contact edited = EditedContact();
    // Written only while the stored contact is the one read: another
    // administrator may have removed it and added one that took its index.
    if (!clients.UpdateClientContactChanges(accountCode, contactIdx_, read_, edited)) {
        MsgBox("Unable to update Client table: " + clients.LastErrorMessage(), host::vbCritical);
        return;
    }
    // Moved forward before the numbers are written: if one of them fails, the next OK must compare
    // the stored contact with what was just saved, not with the old name.
    read_ = edited;
    std::string failures;
    for (std::size_t i = 0; i < NumberDescriptions.size(); ++i) {
        const std::string value = S(txtNumbers_[i]);
        // An unstored number has no value here, which differs from an empty string. A blank box
        // for an unstored FAX2 is therefore written, while a blank box for a FAX2 stored as "" is
        // skipped.
        if (readNumbers_[i] == value) continue;
        // Passes the name just saved, so this has to come after the contact update. A failure does
        // not stop the loop: if only FAX1 fails, the other changed numbers are stored and a second
        // OK retries FAX1 alone.
        if (clients.UpdateShownClientContactNumber(accountCode, contactIdx_, edited.ContactName,
                                                   NumberDescriptions[i], value))
            readNumbers_[i] = value;
        else
            failures += std::string("\r\n") + NumberDescriptions[i] + ": " +
                        clients.LastErrorMessage();
    }
    if (!failures.empty()) {
        MsgBox("Unable to update client contact numbers:" + failures, host::vbCritical);
        return;
    }
    UserCancel(false);
    hide();
}

// Hides without writing. Whatever an earlier OK stored before one of its numbers failed stays
// stored.
void FClientContactMaint::onCancel() {
    UserCancel(true);
    hide();
}

// Closing by the title bar counts as Cancel, so the outcome is set on that path too.
void FClientContactMaint::FormCloseBox() {
    onCancel();
}

void FClientContactMaint::onViewMap() {
    std::string stored;
    if (ConfigSettingsRef() != nullptr) stored = ConfigSettingsRef()->ShowMapURL();
    // With no template stored, the built-in one is saved to the settings. A failed save shows a
    // box but does not stop the map. The local text stays empty, and MapTemplate below receives it
    // that way.
    if (stored.empty() && ConfigSettingsRef() != nullptr) {
        ConfigSettingsRef()->SetShowMapURL(MContactLinks::BuiltInMapTemplate);
        if (!ConfigSettingsRef()->SaveLocalParms())
            MsgBox("Unable to save configuration settings: " +
                       ConfigSettingsRef()->LastErrorMessage(),
                   host::vbCritical);
    }
    std::string url;
    if (!MContactLinks::BuildMapUrl(MContactLinks::MapTemplate(stored), S(txtAddressLines_[0]),
                                    S(txtAddressLines_[2]), S(txtAddressLines_[3]), url)) {
        MsgBox(MContactLinks::AddressFormatText, host::vbCritical);
        return;
    }
    MContactLinks::OpenWebLink(url);
}

void FClientContactMaint::onViewWebPage() {
    const std::string page = S(txtNumbers_[WebPage]);
    // Works on the text in the box, saved or not, and does nothing, without a message, when
    // HasWebPage finds no page in it.
    if (MContactLinks::HasWebPage(page)) MContactLinks::OpenWebLink(page);
}

}  // namespace tavo
