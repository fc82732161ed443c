/*
 * Browses a user directory in two linked lists, the domains and the accounts of the selected
 * domain. FormLoad fills both and then moves to the domain and account held in state_. After that,
 * clicks and the two search buttons end in onDomainClicked or onUserClicked, which keep the text
 * boxes in step with the lists. The directory is fixed when the window is built, and a failed read
 * shows as an empty list. onOk and onCancel pass the outcome to state_, from which the caller
 * reads the names.
 */
#include "users/forms/FUserBrowseForDomainInfo.h"

#include <QHeaderView>
#include <QPushButton>

#include "ui_FUserBrowseForDomainInfo.h"
#include "users/CLocalUserDirectory.h"
#include "users/forms/MUserForms.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MTextBoxes.h"

namespace tavo {

using MUserForms::Q;
using MUserForms::S;

namespace {

// Holds the one maker shared by the whole process; it is created on first use and stays empty,
// meaning the default directory, until DefaultDirectory sets it.
FUserBrowseForDomainInfo::DirectoryMaker& Maker() {
    static FUserBrowseForDomainInfo::DirectoryMaker maker;
    return maker;
}

}  // namespace

// Swaps the maker and hands back the former one, so a caller can restore it by passing it in
// again. Windows already built keep the directory they have.
FUserBrowseForDomainInfo::DirectoryMaker FUserBrowseForDomainInfo::DefaultDirectory(
    DirectoryMaker maker) {
    return std::exchange(Maker(), std::move(maker));
}

std::shared_ptr<IUserDirectory> FUserBrowseForDomainInfo::NewDirectory() {
    if (Maker()) return Maker()();
    return std::make_shared<CLocalUserDirectory>();
}

FUserBrowseForDomainInfo::FUserBrowseForDomainInfo(QWidget* parent)
    : CFormWindow(parent),
      ui(std::make_unique<Ui::FUserBrowseForDomainInfo>()),
      directory_(NewDirectory()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    SetCancelButton(ui->btnCancel);
    MTextBoxes::SelectAllOnFocus(*ui->txtDomainName);
    MTextBoxes::SelectAllOnFocus(*ui->txtDomainUser);
    ui->lvwDomainNames->SetColumns({{"Domain"}});
    // The domain header does not react to clicks, unlike the header of the account list, whose
    // clicks are handled below.
    ui->lvwDomainNames->header()->setSectionsClickable(false);
    ui->lvwDomainUsers->SetColumns({{"User"}, {"Description"}, {"Account Status"}});
    connect(ui->btnFindDomain, &QPushButton::clicked, this,
            [this] { FindRow(*ui->lvwDomainNames, S(ui->txtDomainName->text())); });
    connect(ui->btnFindUser, &QPushButton::clicked, this,
            [this] { FindRow(*ui->lvwDomainUsers, S(ui->txtDomainUser->text())); });
    connect(ui->lvwDomainNames, &QAbstractItemView::clicked, this,
            &FUserBrowseForDomainInfo::onDomainClicked);
    connect(ui->lvwDomainUsers, &QAbstractItemView::clicked, this,
            &FUserBrowseForDomainInfo::onUserClicked);
    // Brings the selected account back into view after a header click, since its row may then lie
    // outside the visible part.
    connect(ui->lvwDomainUsers, &CKeyedList::headerClicked, this, [this] {
        const int row = ui->lvwDomainUsers->SelectedRow();
        if (row >= 0) ui->lvwDomainUsers->scrollTo(ui->lvwDomainUsers->model()->index(row, 0));
    });
    connect(ui->btnOk, &QPushButton::clicked, this, &FUserBrowseForDomainInfo::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FUserBrowseForDomainInfo::onCancel);
}

FUserBrowseForDomainInfo::~FUserBrowseForDomainInfo() = default;

// Stops at the first domain that has accounts: with 0 accounts in the first and 3 in the second,
// it gives True after two reads. A domain whose accounts cannot be read is passed over, and the
// search goes on with the next.
bool FUserBrowseForDomainInfo::DomainsExist() {
    std::vector<std::string> domains;
    std::string failure;
    if (!directory_ || !directory_->Domains(domains, failure)) return false;
    for (const std::string& domain : domains) {
        std::vector<DirectoryAccount> accounts;
        if (directory_->Accounts(domain, accounts, failure) && !accounts.empty()) return true;
    }
    return false;
}

// LoadDomains must run first, because FindRow searches the rows it added. It also leaves row 0 of
// both lists selected, and that stays the choice when no domain was given or the given one is not
// found.
void FUserBrowseForDomainInfo::FormLoad() {
    LoadDomains();
    const std::string domainName = state_.DomainName();
    if (domainName.empty() || ui->lvwDomainNames->Count() == 0) return;
    if (!FindRow(*ui->lvwDomainNames, domainName)) return;
    // Reads the accounts of the domain just found even if onDomainClicked saw no need to, so that
    // the account search below runs over the right domain.
    LoadAccounts();
    const std::string domainUser = state_.DomainUser();
    if (!domainUser.empty()) FindRow(*ui->lvwDomainUsers, domainUser);
}

void FUserBrowseForDomainInfo::LoadDomains() {
    CKeyedList& list = *ui->lvwDomainNames;
    std::vector<std::string> domains;
    std::string failure;
    {
        // The inner block ends the refill before the rows are counted and row 0 is selected.
        auto fill = list.Refill();
        // A directory that cannot be read leaves the list empty.
        if (directory_ && directory_->Domains(domains, failure))
            for (const std::string& domain : domains) fill.Add(Q(domain), {Q(domain)}, {domain});
    }
    if (list.Count() == 0) return;
    // Selecting a row in code does not raise the clicked signal, so the text box and the accounts
    // are updated here by hand.
    list.SelectRow(0);
    ui->txtDomainName->setText(list.Text(0, 0));
    LoadAccounts();
}

void FUserBrowseForDomainInfo::LoadAccounts() {
    CWaitCursor wait;
    CKeyedList& list = *ui->lvwDomainUsers;
    const int domainRow = ui->lvwDomainNames->SelectedRow();
    std::vector<DirectoryAccount> accounts;
    std::string failure;
    {
        auto fill = list.Refill();
        // With no domain selected, no directory or a failed read, nothing is added and the list
        // stays empty; the failure text is not shown.
        if (domainRow >= 0 && directory_ &&
            directory_->Accounts(S(ui->lvwDomainNames->Text(domainRow, 0)), accounts, failure))
            for (const DirectoryAccount& account : accounts)
                fill.Add(Q(account.name),
                         {Q(account.name), Q(account.description),
                          account.disabled ? QStringLiteral("Disabled") : QStringLiteral(" ")},
                         {account.name});
    }
    list.clearSelection();
    // With no accounts the user box keeps its former text.
    if (list.Count() == 0) return;
    list.SelectRow(0);
    ui->txtDomainUser->setText(list.Text(0, 0));
}

// Selects the row whose first column CDomainBrowserState::Find matches to the text, then runs the
// same handler as a mouse click. A negative result means no match: the selection and the boxes
// stay as they were, and no message is shown.
bool FUserBrowseForDomainInfo::FindRow(CKeyedList& list, const std::string& text) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(list.Count()));
    for (int r = 0; r < list.Count(); ++r) rows.push_back(S(list.Text(r, 0)));
    const int found = CDomainBrowserState::Find(rows, text);
    if (found < 0) return false;
    list.SelectRow(found);
    // FormLoad also comes through here, and the focus is moved only if the window is already
    // visible.
    if (isVisible()) list.setFocus();
    if (&list == ui->lvwDomainNames)
        onDomainClicked();
    else
        onUserClicked();
    return true;
}

void FUserBrowseForDomainInfo::onDomainClicked() {
    const int row = ui->lvwDomainNames->SelectedRow();
    if (row < 0) return;
    const QString domain = ui->lvwDomainNames->Text(row, 0);
    // Compares the clicked domain with the text box, which is therefore overwritten only after the
    // test; writing it first would make both sides equal.
    if (CDomainBrowserState::DomainClickLoads(S(domain), S(ui->txtDomainName->text()))) {
        ui->txtDomainName->setText(domain);
        LoadAccounts();
    }
    // Runs even when no accounts were read again, so text typed into the user box gives way to the
    // account that is selected.
    const int userRow = ui->lvwDomainUsers->SelectedRow();
    if (userRow >= 0) ui->txtDomainUser->setText(ui->lvwDomainUsers->Text(userRow, 0));
}

void FUserBrowseForDomainInfo::onUserClicked() {
    const int row = ui->lvwDomainUsers->SelectedRow();
    if (row >= 0) ui->txtDomainUser->setText(ui->lvwDomainUsers->Text(row, 0));
}

void FUserBrowseForDomainInfo::onOk() {
    const int domainRow = ui->lvwDomainNames->SelectedRow();
    const int userRow = ui->lvwDomainUsers->SelectedRow();
    // A list without a selection is passed on as an empty string. The names come from the selected
    // rows, so text typed into a search box but not searched for has no effect.
    state_.Ok(domainRow >= 0 ? S(ui->lvwDomainNames->Text(domainRow, 0)) : std::string(),
              userRow >= 0 ? S(ui->lvwDomainUsers->Text(userRow, 0)) : std::string());
    hide();
}

void FUserBrowseForDomainInfo::onCancel() {
    state_.Cancel();
    hide();
}

// Closing the window counts as Cancel, so state_ is told of it as well.
void FUserBrowseForDomainInfo::FormCloseBox() {
    onCancel();
}

}  // namespace tavo
