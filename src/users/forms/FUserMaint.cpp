/*
 * Loads one user into the editor's fields and writes the changes back through CTableUserGroup.
 * RefreshUser must succeed before the handlers have a user to work on: it puts the id in the title
 * of fraMain, where onOk and onConfigOptions read it back. It also keeps the values and group it
 * showed in read_ and readGroup_, and onOk compares the fields with these to decide what to write.
 * Each handler builds its own store or child window from the window's connection and settings.
 * Leaving through OK or Cancel sets the UserCancel flag, empties the password box and hides the
 * window.
 */
#include "users/forms/FUserMaint.h"

#include <QPushButton>

#include <algorithm>
#include <vector>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "configui/forms/CFUserConfigOptionLstMaint.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "ui_FUserMaint.h"
#include "users/CTableUserGroup.h"
#include "users/forms/CFUserBrowseForDomainInfo.h"
#include "users/forms/CFUserConfirmPassword.h"
#include "users/forms/CUserEditorRules.h"
#include "users/forms/MUserForms.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

using MUserForms::Q;
using MUserForms::S;

FUserMaint::FUserMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FUserMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("users_edit");
    UserCancel(false);
    SetCancelButton(ui->btnCancel);
    for (QLineEdit* box : {ui->txtUserFullName, ui->txtEmailToAddress, ui->txtDomainName,
                           ui->txtDomainUserId, ui->txtPassword})
        MTextBoxes::SelectAllOnFocus(*box);
    connect(ui->btnOk, &QPushButton::clicked, this, &FUserMaint::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FUserMaint::onCancel);
    connect(ui->btnConfigOptions, &QPushButton::clicked, this, &FUserMaint::onConfigOptions);
    connect(ui->btnBrowse, &QPushButton::clicked, this, &FUserMaint::onBrowse);
}

FUserMaint::~FUserMaint() = default;

void FUserMaint::FormLoad() {
    // Browse needs a domain of the user directory; a directory that cannot be
    // read only disables it.
    std::vector<std::string> domains;
    std::string failure;
    const std::shared_ptr<IUserDirectory> directory = FUserBrowseForDomainInfo::NewDirectory();
    // The order of the tests matters: a null directory is not asked for its domains, and the list
    // is looked at only after it was read.
    ui->btnBrowse->setEnabled(directory && directory->Domains(domains, failure) &&
                              !domains.empty());
}

// Emptying the frame title also drops the user id the handlers work with. The viewer list keeps
// its entries and goes back to the first, while the group list loses its entries, since
// RefreshUser fills that one only after every read has succeeded.
void FUserMaint::Clear() {
    ui->fraMain->setTitle(QString());
    ui->txtUserFullName->clear();
    ui->txtEmailToAddress->clear();
    ui->txtPassword->clear();
    ui->chkFullPathOnFavorites->setChecked(false);
    ui->chkFullPathOnSavedReports->setChecked(false);
    ui->txtDomainName->clear();
    ui->txtDomainUserId->clear();
    ui->cmbCrystalViewer->setCurrentIndex(0);
    ui->cmbGroup->clear();
    storedViewer_ = 0;
    read_ = {};
    readGroup_.clear();
}

// All reads come before the first user field is set, so a failure at any of them cannot leave one
// user's name beside another's group; Clear then empties what an earlier call had shown.
bool FUserMaint::RefreshUser(const std::string& UserId) {
    lastErrorMessage_.clear();
    CTableUserGroup store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    // The entries are rebuilt on every call; without this clear a second user would see each
    // viewer twice.
    ui->cmbCrystalViewer->clear();
    for (const std::string& text : CUserEditorRules::ViewerTexts())
        ui->cmbCrystalViewer->addItem(Q(text));
    ui->cmbCrystalViewer->setCurrentIndex(0);

    std::string hash;
    int32_t session = 0;
    std::string fullName;
    bool favorites = false;
    bool savedReports = false;
    int16_t viewer = 0;
    std::string domainAccount;
    std::string email;
    if (!store.GetUser(UserId, hash, session, fullName, favorites, savedReports, viewer,
                       domainAccount, email)) {
        lastErrorMessage_ = store.LastErrorMessage();
        Clear();
        return false;
    }
    // His group and the groups to choose from: unread, "(none)" would show
    // him in no group, and choosing a group would move him unasked.
    vb::Variant userGroups;
    long userGroupCount = 0;
    vb::Variant groups;
    long groupCount = 0;
    if (!store.GetGroupListForUser(UserId, userGroups, userGroupCount) ||
        !store.GetGroupList(groups, groupCount)) {
        lastErrorMessage_ = store.LastErrorMessage();
        Clear();
        return false;
    }
    // The title is data as well as display: a prefix or translated text here would reach the store
    // as part of the user id.
    ui->fraMain->setTitle(Q(UserId));
    ui->txtUserFullName->setText(Q(fullName));
    ui->txtEmailToAddress->setText(Q(email));
    // The password is not loaded. An empty box means no new password, and onOk opens the
    // confirmation window only when something was typed.
    ui->txtPassword->clear();
    ui->chkFullPathOnFavorites->setChecked(favorites);
    ui->chkFullPathOnSavedReports->setChecked(savedReports);
    // This has to be set before Edited runs below, because Edited passes it to ViewerCodeToSave.
    storedViewer_ = viewer;
    ui->cmbCrystalViewer->setCurrentIndex(CUserEditorRules::ViewerListIndex(viewer));
    std::string domainName;
    std::string domainUser;
    CUserEditorRules::SplitDomainAccount(domainAccount, domainName, domainUser);
    ui->txtDomainName->setText(Q(domainName));
    ui->txtDomainUserId->setText(Q(domainUser));

    // A user in no group shows "(none)": choosing a group, the administrators'
    // among them, is always the administrator's own step.
    ui->cmbGroup->clear();
    // This entry carries no item data, so currentData().toString() gives "" for it. That empty
    // text is how readGroup_ and onOk recognise "no group".
    ui->cmbGroup->addItem(QStringLiteral("(none)"));
    for (long g = 1; g <= groupCount; ++g) {
        const QString group = Q(vb::CStr(groups.Array().At(1, g)));
        ui->cmbGroup->addItem(group, group);
    }
    // Only the first of the user's groups is selected. With groups A and B listed, a user in B
    // gets index 2; a group not in the list makes findData return -1, which max turns into 0, the
    // "(none)" entry.
    if (userGroupCount > 0)
        ui->cmbGroup->setCurrentIndex(
            std::max(0, ui->cmbGroup->findData(Q(vb::CStr(userGroups.Array().At(1, 1))))));
    // The snapshot is taken from the filled fields, not from the stored values, so it passes
    // through the same trimming and joining as the values onOk saves. A stored name with a
    // trailing blank therefore does not count as changed. Every field must be set before this
    // line.
    read_ = Edited();
    readGroup_ = S(ui->cmbGroup->currentData().toString());
    return true;
}

// Serves both the snapshot in RefreshUser and the save in onOk, so a conversion added here applies
// to both sides of the comparison. Password and group are left out because onOk handles them
// separately.
CTableUserGroup::UserValues FUserMaint::Edited() const {
    CTableUserGroup::UserValues values;
    values.FullName = vb::Trim(S(ui->txtUserFullName->text()));
    values.EmailToAddress = vb::Trim(S(ui->txtEmailToAddress->text()));
    values.FullPathOnFavoritesPageFlag = ui->chkFullPathOnFavorites->isChecked();
    values.FullPathOnSavedReportsFlag = ui->chkFullPathOnSavedReports->isChecked();
    values.CrystalViewer =
        CUserEditorRules::ViewerCodeToSave(ui->cmbCrystalViewer->currentIndex(), storedViewer_);
    values.DomainUserName = CUserEditorRules::JoinDomainAccount(S(ui->txtDomainName->text()),
                                                                S(ui->txtDomainUserId->text()));
    return values;
}

// Asks its questions first and writes the user's row and group last. Each early return leaves the
// window open with the entries as typed.
void FUserMaint::onOk() {
    CTableUserGroup store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    const std::string userId = S(ui->fraMain->title());
    const std::string group = S(ui->cmbGroup->currentData().toString());
    const bool groupChosen = group != readGroup_;
    // "(none)" for a member takes him out of his groups: one slip must not
    // do that without a word, so it is asked before anything is written,
    // naming the groups he is in now.
    std::vector<std::string> formerGroups;
    // The memberships are read afresh because readGroup_ holds one group at most, while the user
    // may be in several or may have been moved since loading. Only this branch fills formerGroups.
    if (groupChosen && group.empty()) {
        vb::Variant stored;
        long count = 0;
        std::vector<std::string> names;
        // Groups that cannot be read are not left unasked: the editor says
        // why and stays open.
        if (!store.GetGroupListForUser(userId, stored, count)) {
            host::MsgBox(MUserForms::GroupsUnreadText(userId, store.LastErrorMessage()),
                         host::vbCritical);
            return;
        }
        for (long g = 1; g <= count; ++g) {
            // Column 1 is the id used for the removal; column 2 only words the question.
            formerGroups.push_back(vb::CStr(stored.Array().At(1, g)));
            names.push_back(vb::CStr(stored.Array().At(2, g)));
        }
        // A user who is in no group by now is not asked about. Otherwise the second button is the
        // default and any answer but Yes stops the save, so pressing Enter by habit removes
        // nothing.
        if (!formerGroups.empty() &&
            host::MsgBox(CUserEditorRules::LeaveGroupsQuestion(userId, formerGroups, names),
                         host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) != host::vbYes)
            return;
    }

    // The confirmation window runs before the transaction opens and is not part of it. No result
    // is taken from it here; the save of the other fields goes on.
    if (!ui->txtPassword->text().isEmpty()) {
        CFUserConfirmPassword confirm;
        confirm.AdoConnectionRef(AdoConnectionRef());
        confirm.ConfigSettingsRef(ConfigSettingsRef());
        confirm.UserId(userId);
        confirm.NewUserPassword(S(ui->txtPassword->text()));
        confirm.ShowForm(1, this);
    }

    const CTableUserGroup::UserValues edited = Edited();
    vb::Variant other;
    // Two users may share a domain account, but only after this question, whose default is No.
    if (store.DomainUserNameExists(userId, edited.DomainUserName, other) &&
        host::MsgBox("Domain user '" + edited.DomainUserName + "' already exists for user '" +
                         vb::CStr(other) + "'\r\n\r\nDo you want to add the domain user anyway?",
                     host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) == host::vbNo)
        return;

    // The transaction dereferences the connection, so a null one has to be caught before that.
    if (!AdoConnectionRef()) {
        host::MsgBox("Unable to update User table: The ADO Connection reference has not been set.",
                     host::vbCritical);
        return;
    }
    // The user's row and his group are saved together or not at all.
    std::string failure;
    // An empty failure text is what decides for commit. The message box waits until this block has
    // ended, so no transaction stays open while the box is on screen.
    try {
        ado::Transaction tx(*AdoConnectionRef());
        // The store gets both the values as read and as edited, so it can tell which of them were
        // changed here.
        if (!store.UpdateUserChanges(userId, read_, edited)) {
            failure = "Unable to update User table: " + store.LastErrorMessage();
        } else if (groupChosen && !group.empty() && !store.AddUserToGroup(userId, group)) {
            failure = "Unable to add user to group: " + store.LastErrorMessage();
        } else {
            // Going from A to "(none)" makes formerGroups {A}, and the loop removes A. Going from
            // A to B uses AddUserToGroup instead, and with the group unchanged neither happens,
            // since formerGroups is empty in both cases. The first failed removal ends the loop,
            // and the rollback takes back the earlier ones.
            for (const std::string& former : formerGroups) {
                if (store.RemoveUserFromGroup(userId, former)) continue;
                failure = "Unable to remove user from group: " + store.LastErrorMessage();
                break;
            }
        }
        // Commit stays inside the try, so an error it raises is reported like any other failed
        // write.
        if (failure.empty())
            tx.commit();
        else
            tx.rollback();
    } catch (const vb::RuntimeError& e) {
        // The transaction itself failed (another program's lock, say).
        failure = "Unable to update User table: " +
                  MUserForms::UnexpectedErrorText(e.Number, e.Description);
    }
    // After a failure read_ and readGroup_ are unchanged, so pressing OK again compares with the
    // same starting values.
    if (!failure.empty()) {
        host::MsgBox(failure, host::vbCritical);
        return;
    }
    ui->txtPassword->clear();
    // The flag is set before hide, so it already holds the outcome once the window is gone.
    UserCancel(false);
    hide();
}

// The other fields keep what was typed; the next RefreshUser overwrites or clears them.
void FUserMaint::onCancel() {
    UserCancel(true);
    ui->txtPassword->clear();
    hide();
}

// Works on the stored options of the user in the title, apart from this window's fields: nothing
// done there waits for OK here. The list is loaded first, and the window is shown only if that
// succeeded.
void FUserMaint::onConfigOptions() {
    const std::string userId = S(ui->fraMain->title());
    CFUserConfigOptionLstMaint options;
    options.AdoConnectionRef(AdoConnectionRef());
    options.ConfigSettingsRef(ConfigSettingsRef());
    if (options.RefreshList(userId))
        options.ShowForm(1, this);
    else
        host::MsgBox("Unable to edit configuration options for user '" + userId + "'",
                     host::vbCritical);
}

void FUserMaint::onBrowse() {
    CFUserBrowseForDomainInfo browser;
    // Asked again at the click, as the answer FormLoad used to enable the button may no longer
    // hold.
    if (!browser.DomainsExist()) {
        host::MsgBox(
            "TAVO Administrator was unable to query the network's Active Directory.  Make sure "
            "the user you are logged on has permisssions to Active Directory",
            host::vbInformation);
        return;
    }
    // The browser starts from the names now in the fields, and both are copied back however it was
    // closed. They are saved only by OK, and they must be read before UnloadForm.
    browser.DomainName(S(ui->txtDomainName->text()));
    browser.DomainUser(S(ui->txtDomainUserId->text()));
    browser.ShowForm(1, this);
    ui->txtDomainName->setText(Q(browser.DomainName()));
    ui->txtDomainUserId->setText(Q(browser.DomainUser()));
    browser.UnloadForm();
}

}  // namespace tavo
