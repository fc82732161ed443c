/*
 * Builds a small edit window in code and moves one identifier between the database and its
 * controls. The caller sets the connection and settings first, then calls RefreshIdentifier, which
 * fills the boxes and keeps a snapshot of them in read_. OK hands that snapshot to CTableIdent
 * together with the edited values, so a successful read has to come before the window is shown.
 * Both buttons end by setting the cancel flag and hiding the window, and the flag tells the caller
 * how it was left.
 */
#include "clients/forms/FIdentMaint.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "clients/CTableIdent.h"
#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using host::MsgBox;

using MClientForms::Q;
using MClientForms::S;

}  // namespace

FIdentMaint::FIdentMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FIdentMaint");
    setWindowTitle("Identifier Maintenance");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("identifier_edit");

    lblIdentUID_ = new QLabel("0", this);
    lblIdentUID_->setObjectName("lblIdentUID");
    txtIdentName_ = MClientForms::NewTextBox(this, "txtIdentName", 255);
    txtIdentDescription_ = MClientForms::NewTextBox(this, "txtIdentDescription", 255);
    txtIdentReportFlag_ = MClientForms::NewTextBox(this, "txtIdentReportFlag", 1);
    chkActive_ = new QRadioButton("Active", this);
    chkActive_->setObjectName("chkActive(0)");
    chkInactive_ = new QRadioButton("Inactive", this);
    chkInactive_->setObjectName("chkActive(1)");
    auto* flags = new QButtonGroup(this);
    flags->addButton(chkActive_);
    flags->addButton(chkInactive_);
    chkActive_->setChecked(true);
    auto* active = new QHBoxLayout;
    active->addWidget(chkActive_);
    active->addWidget(chkInactive_);
    active->addStretch();

    auto* fields = new QFormLayout;
    fields->addRow("Identifier ID:", lblIdentUID_);
    fields->addRow("Name:", txtIdentName_);
    fields->addRow("Description:", txtIdentDescription_);
    fields->addRow("Active Flag:", active);
    fields->addRow("Report Flag:", txtIdentReportFlag_);

    QPushButton* ok = MClientForms::NewButton(this, "btnOk", "OK");
    // NewButton turns auto-default off, so OK stays the button that Enter presses even while
    // Cancel has the focus.
    ok->setDefault(true);
    QPushButton* cancel = MClientForms::NewButton(this, "btnCancel", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addLayout(buttons);
    resize(420, 220);

    connect(ok, &QPushButton::clicked, this, &FIdentMaint::onOk);
    connect(cancel, &QPushButton::clicked, this, &FIdentMaint::onCancel);
}

FIdentMaint::~FIdentMaint() = default;

bool FIdentMaint::RefreshIdentifier(int32_t identUID) {
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableIdent idents;
    idents.SetAdoConnectionRef(AdoConnectionRef());
    idents.SetConfigSettingsRef(ConfigSettingsRef().get());
    // Read into locals first, so a failed read leaves the controls and read_ as they were.
    std::string name, description, activeFlag, reportFlag;
    if (!idents.GetIdent(identUID, name, description, activeFlag, reportFlag)) {
        lastErrorMessage_ = lockWait.Unread(idents.LastErrorMessage(), "the identifier");
        return false;
    }
    lastErrorMessage_.clear();
    lblIdentUID_->setText(QString::number(identUID));
    txtIdentName_->setText(Q(vb::Trim(name)));
    txtIdentDescription_->setText(Q(vb::Trim(description)));
    txtIdentReportFlag_->setText(Q(reportFlag));
    (activeFlag == "I" ? chkInactive_ : chkActive_)->setChecked(true);
    // Taken from the controls rather than from the raw values, so what the window itself changes
    // does not count as an edit: a stored name with trailing blanks is trimmed in both snapshots,
    // and an active flag other than "I" is "" in both.
    read_ = Edited();
    return true;
}

CTableIdent::IdentValues FIdentMaint::Edited() const {
    return {vb::Trim(S(txtIdentName_)), vb::Trim(S(txtIdentDescription_)),
            chkInactive_->isChecked() ? "I" : "", S(txtIdentReportFlag_)};
}

void FIdentMaint::onOk() {
    const int32_t number = lblIdentUID_->text().toInt();
    const CTableIdent::IdentValues edited = Edited();
    const std::string& name = edited.Name;
    if (name.empty()) {
        MsgBox("The identifier name cannot be blank.", host::vbCritical);
        txtIdentName_->setFocus();
        return;
    }
    CTableIdent idents;
    idents.SetAdoConnectionRef(AdoConnectionRef());
    idents.SetConfigSettingsRef(ConfigSettingsRef().get());
    const int32_t holder = idents.GetIdentNumberFromIdentName(name);
    // A negative holder counts as nobody having the name. The identifier's own number is let
    // through, so saving identifier 7 under its unchanged name asks nothing. No is the default
    // answer, so a hasty Enter does not save a duplicate.
    if (holder >= 0 && holder != number &&
        MsgBox("Identifier '" + name + "' already exists. Do you want to save this name anyway?",
               host::vbYesNo | host::vbExclamation | host::vbDefaultButton2) != host::vbYes)
        return;
    // A failed update returns before the window is hidden, so the typed text stays for another
    // try.
    if (!idents.UpdateIdentChanges(number, read_, edited)) {
        MsgBox("Unable to update identifier : " + idents.LastErrorMessage(), host::vbCritical);
        return;
    }
    UserCancel(false);
    hide();
}

void FIdentMaint::onCancel() {
    UserCancel(true);
    hide();
}

}  // namespace tavo
