/*
 * Lets the user edit one user group: its description, privileges, account code display settings
 * and the account code structures assigned to it. RefreshGroup must run first, with the connection
 * and configuration already set; it fills the widgets and keeps a snapshot of them in read_. The
 * two structure lists live in lists_, and the tree widgets are redrawn from it after each move,
 * while selections flow back from the widgets. OK hands the snapshot and the current values to the
 * store inside one transaction and hides the form only after the commit.
 */
#include "users/forms/FGroupMaint.h"

#include <QFont>
#include <QPushButton>
#include <QTreeWidget>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "clients/CTableAccountStructure.h"
#include "configui/forms/CFGroupConfigOptLstMaint.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "ui_FGroupMaint.h"
#include "users/CTableUserGroup.h"
#include "users/forms/MUserForms.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/RuntimeError.h"

namespace tavo {

using MUserForms::Q;
using MUserForms::S;

namespace {

// Rebuilds a list with one row per name. `selected` and `bold` are zero-based rows; -1 matches no
// row, so nothing is selected or bold. A `selected` past the end also clears the selection: with
// three names, 2 selects the last one and 3 selects none.
void FillList(QTreeWidget& list, const std::vector<std::string>& names, int selected, int bold) {
    // Painting is held back until the rows, selection and column width are all in place; every
    // path must reach the matching call at the end.
    list.setUpdatesEnabled(false);
    list.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* item = new QTreeWidgetItem(&list, QStringList{Q(names[i])});
        item->setData(0, Qt::UserRole, Q(names[i]));
        if (static_cast<int>(i) == bold) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
        }
    }
    if (selected >= 0 && selected < list.topLevelItemCount()) {
        QTreeWidgetItem* item = list.topLevelItem(selected);
        list.setCurrentItem(item);
        list.scrollToItem(item);
    } else {
        list.setCurrentItem(nullptr);
        list.clearSelection();
    }
    list.resizeColumnToContents(0);
    list.setUpdatesEnabled(true);
}

// Gives the zero-based row, or -1 with no selection. Both lists use single selection, so the first
// item is the only one.
int SelectedIndex(const QTreeWidget& list) {
    const QList<QTreeWidgetItem*> items = list.selectedItems();
    return items.isEmpty() ? -1 : list.indexOfTopLevelItem(items.first());
}

}  // namespace

FGroupMaint::FGroupMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FGroupMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("groups_edit");
    UserCancel(false);
    // These boxes are hidden but still take part: RefreshGroup sets them from the stored row and
    // Edited reads them back, so both privileges come out the same in the snapshot and at OK.
    ui->chkRateSecurity->hide();
    ui->chkClientSecurity->hide();
    ui->lvwSelectedAcctStruct->setHeaderLabels({"Selected Account Code Structures"});
    ui->lvwAvailAcctStruct->setHeaderLabels({"Available Account Code Structures"});
    for (QTreeWidget* list : {ui->lvwSelectedAcctStruct, ui->lvwAvailAcctStruct}) {
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    MTextBoxes::SelectAllOnFocus(*ui->txtGroupDescription);
    MTextBoxes::SelectAllOnFocus(*ui->txtTransMaxAccountLevelListbox);

    // While ShowLists clears and refills a list, the widget reports selection changes of its own.
    // Without the showing_ test these would overwrite the row held in lists_ that is about to be
    // shown.
    connect(ui->lvwSelectedAcctStruct, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!showing_) lists_.SelectSelectedRow(SelectedIndex(*ui->lvwSelectedAcctStruct));
    });
    connect(ui->lvwAvailAcctStruct, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!showing_) lists_.SelectAvailableRow(SelectedIndex(*ui->lvwAvailAcctStruct));
    });
    // Runs one step on lists_, then redraws both lists, then sets the buttons from the new state.
    // The handlers capture this lambda by copy because it is local to the constructor.
    const auto move = [this](void (CGroupEditorLists::*step)()) {
        (lists_.*step)();
        ShowLists();
        UpdateButtons();
    };
    connect(ui->btnAdd, &QPushButton::clicked, this,
            [move] { move(&CGroupEditorLists::AddSelected); });
    connect(ui->lvwAvailAcctStruct, &QTreeWidget::itemDoubleClicked, this,
            [move] { move(&CGroupEditorLists::AddSelected); });
    connect(ui->btnRemove, &QPushButton::clicked, this,
            [move] { move(&CGroupEditorLists::RemoveSelected); });
    connect(ui->lvwSelectedAcctStruct, &QTreeWidget::itemDoubleClicked, this,
            [move] { move(&CGroupEditorLists::RemoveSelected); });
    connect(ui->btnAddAll, &QPushButton::clicked, this,
            [move] { move(&CGroupEditorLists::AddAll); });
    connect(ui->btnMakeDefault, &QPushButton::clicked, this, [this] {
        lists_.MakeDefault();
        ShowLists();
    });
    // The signal comes only when the check state changes, so RefreshGroup also sets the enabled
    // state itself for a box that already had the right value.
    connect(ui->chkTransSplitAccountCode, &QCheckBox::toggled, ui->txtTransMaxAccountLevelListbox,
            &QWidget::setEnabled);
    connect(ui->btnConfigOptions, &QPushButton::clicked, this, &FGroupMaint::onConfigOptions);
    connect(ui->btnOk, &QPushButton::clicked, this, &FGroupMaint::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FGroupMaint::onCancel);
}

// Defined here, where Ui::FGroupMaint is a complete type, as the unique_ptr needs to delete it.
FGroupMaint::~FGroupMaint() = default;

// Redraws both lists from lists_ with the selection handlers muted. The available list has no
// default structure, hence -1 for its bold row.
void FGroupMaint::ShowLists() {
    showing_ = true;
    FillList(*ui->lvwSelectedAcctStruct, lists_.Selected(), lists_.SelectedRow(),
             lists_.BoldRow());
    FillList(*ui->lvwAvailAcctStruct, lists_.Available(), lists_.AvailableRow(), -1);
    showing_ = false;
}

void FGroupMaint::UpdateButtons() {
    const CGroupEditorLists::Buttons& b = lists_.ButtonsEnabled();
    ui->btnAdd->setEnabled(b.add);
    ui->btnAddAll->setEnabled(b.addAll);
    ui->btnRemove->setEnabled(b.remove);
    ui->btnMakeDefault->setEnabled(b.makeDefault);
}

// Loads a group into the form. On failure it returns false with the form blanked and the reason
// taken from whichever store call failed; on success groupId_ and read_ are ready for OK.
bool FGroupMaint::RefreshGroup(const std::string& GroupID) {
    lastErrorMessage_.clear();
    CTableUserGroup store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());

    // OK compares with both lists and writes from them: a list that cannot
    // be read keeps the editor from opening, so no structure the group has
    // is taken for one it lacks.
    std::vector<std::pair<std::string, std::string>> groupStructures;
    vb::Variant links;
    long linkCount = 0;
    bool listsRead = store.GetAcctStructureListForGroup(GroupID, links, linkCount);
    if (!listsRead) lastErrorMessage_ = store.LastErrorMessage();
    // The array counts from 1, with the column first and the row second: At(2, 1) is the second
    // value of the first link. After a failed read the loop is skipped.
    for (long i = 1; listsRead && i <= linkCount; ++i)
        groupStructures.emplace_back(vb::CStr(links.Array().At(1, i)),
                                     vb::CStr(links.Array().At(2, i)));
    std::vector<std::string> defined;
    CTableAccountStructure structures;
    structures.SetAdoConnectionRef(AdoConnectionRef());
    structures.SetConfigSettingsRef(ConfigSettingsRef().get());
    vb::Variant names;
    long nameCount = 0;
    // Not attempted once the first read has failed, so that the first error message is kept.
    if (listsRead && !structures.GetAccountStructureList(names, nameCount)) {
        listsRead = false;
        lastErrorMessage_ = structures.LastErrorMessage();
    }
    for (long i = 1; listsRead && i <= nameCount; ++i)
        defined.push_back(vb::CStr(names.Array().At(i)));
    lists_.Load(groupStructures, defined);
    ShowLists();
    UpdateButtons();

    std::string fullName;
    EGroupType type = EGroupType_Normal;
    std::string transaction;
    std::string rate;
    std::string client;
    std::string structureName;
    std::string split;
    int16_t maxLevels = 0;
    // GetGroup runs only if both lists were read. Its own message is therefore taken below only
    // when listsRead is true; otherwise the list's message stands.
    if (!listsRead || !store.GetGroup(GroupID, fullName, type, transaction, rate, client,
                                      structureName, split, maxLevels)) {
        if (listsRead) lastErrorMessage_ = store.LastErrorMessage();
        groupId_.clear();
        ui->lblGroupID->clear();
        ui->txtGroupDescription->clear();
        for (QCheckBox* box : {ui->chkAdminMember, ui->chkTransactionSecurity,
                               ui->chkRateSecurity, ui->chkClientSecurity})
            box->setChecked(false);
        ui->chkTransSplitAccountCode->setChecked(true);
        ui->txtTransMaxAccountLevelListbox->setText("0");
        ui->txtTransMaxAccountLevelListbox->setEnabled(true);
        return false;
    }
    groupId_ = GroupID;
    ui->lblGroupID->setText(Q(GroupID));
    ui->txtGroupDescription->setText(Q(fullName));
    ui->chkAdminMember->setChecked(CGroupEditorLists::AdminChecked(type));
    ui->chkTransactionSecurity->setChecked(CGroupEditorLists::PrivilegeChecked(transaction));
    ui->chkRateSecurity->setChecked(CGroupEditorLists::PrivilegeChecked(rate));
    ui->chkClientSecurity->setChecked(CGroupEditorLists::PrivilegeChecked(client));
    ui->chkTransSplitAccountCode->setChecked(CGroupEditorLists::SplitChecked(split));
    ui->txtTransMaxAccountLevelListbox->setText(QString::number(maxLevels));
    // Set after the box, so that the field follows the loaded state even when no toggle was
    // signalled.
    ui->txtTransMaxAccountLevelListbox->setEnabled(ui->chkTransSplitAccountCode->isChecked());
    // Must come after every widget is filled. The snapshot is taken from the widgets rather than
    // the stored texts, so a field nobody touched gives the same value at OK, whatever spelling
    // the row holds.
    read_ = Edited(maxLevels);
    return true;
}

// Collects the group values as the widgets show them. The level count is passed in because its
// text may not parse; onOk checks it first, and RefreshGroup already has the number.
CTableUserGroup::GroupValues FGroupMaint::Edited(int16_t maxLevels) const {
    CTableUserGroup::GroupValues values;
    values.FullName = S(ui->txtGroupDescription->text());
    values.Type = CGroupEditorLists::GroupTypeOf(ui->chkAdminMember->isChecked());
    values.TransactionSecurity =
        CGroupEditorLists::PrivilegeText(ui->chkTransactionSecurity->isChecked());
    values.RateSecurity = CGroupEditorLists::PrivilegeText(ui->chkRateSecurity->isChecked());
    values.ClientSecurity = CGroupEditorLists::PrivilegeText(ui->chkClientSecurity->isChecked());
    values.TransSplitAccountCode =
        CGroupEditorLists::SplitText(ui->chkTransSplitAccountCode->isChecked());
    values.TransMaxAccountLevelListbox = maxLevels;
    return values;
}

// Checks the input, then saves. Each refusal or failure shows a message and leaves the form open
// with the user's entries intact.
void FGroupMaint::onOk() {
    if (lists_.Selected().empty()) {
        host::MsgBox("You must select at least one Account Code Structure. ", host::vbCritical);
        UserCancel(true);
        return;
    }
    int16_t maxLevels = 0;
    if (!CGroupEditorLists::ParseMaxLevels(S(ui->txtTransMaxAccountLevelListbox->text()),
                                           maxLevels)) {
        host::MsgBox(
            "Max levels of Account Code to display must be a whole number from 0 to 32767.",
            host::vbCritical);
        ui->txtTransMaxAccountLevelListbox->setFocus();
        return;
    }
    CTableUserGroup store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    // Tested before the transaction is built, since that dereferences the connection.
    if (!AdoConnectionRef()) {
        host::MsgBox("Unable to update Group table: The ADO Connection reference has not been set.",
                     host::vbCritical);
        return;
    }
    try {
        // What was changed of the group row, its options and its structures
        // is saved together or not at all.
        ado::Transaction tx(*AdoConnectionRef());
        if (!store.UpdateGroupChanges(groupId_, read_, Edited(maxLevels))) {
            // Rolled back before the message box, so that the transaction is not held open while
            // the box waits for the user.
            tx.rollback();
            host::MsgBox("Unable to update Group table: " + store.LastErrorMessage(),
                         host::vbCritical);
            return;
        }
        // Receives the structures as read and as they are to be saved. A failure here also undoes
        // the group row update above.
        if (!store.UpdateGroupAccountStructureChanges(groupId_, lists_.ReadStructures(),
                                                      lists_.SavedStructures())) {
            tx.rollback();
            host::MsgBox(
                "Unable to update Account Structure Group table: " + store.LastErrorMessage(),
                host::vbCritical);
            return;
        }
        tx.commit();
    } catch (const vb::RuntimeError& e) {
        // The transaction itself failed (another program's lock, say).
        host::MsgBox("Unable to update Group table: " +
                         MUserForms::UnexpectedErrorText(e.Number, e.Description),
                     host::vbCritical);
        return;
    }
    // Reached only after the commit; it also resets the cancel flag that an earlier refused OK may
    // have set.
    UserCancel(false);
    hide();
}

void FGroupMaint::onCancel() {
    UserCancel(true);
    hide();
}

// Opens the options of the loaded group over this form, but only once its list could be read;
// otherwise a message names the group.
void FGroupMaint::onConfigOptions() {
    const std::string id = S(ui->lblGroupID->text());
    CFGroupConfigOptLstMaint options;
    options.AdoConnectionRef(AdoConnectionRef());
    options.ConfigSettingsRef(ConfigSettingsRef());
    if (options.RefreshList(id))
        options.ShowForm(1, this);
    else
        host::MsgBox("Unable to edit configuration options for group '" + id + "'",
                     host::vbCritical);
}

}  // namespace tavo
