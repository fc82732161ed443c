/*
 * Puts the members of one group in a tree, lets the user swap neighbouring rows, and stores the
 * resulting numbers. `rows_` is the working copy: RefreshList fills it through the virtual
 * ReadMembers, the moves change it, and ShowRows rebuilds the tree from it. Save writes from
 * `rows_` too, never from the tree, so a change has to reach `rows_` first and be drawn
 * afterwards. RefreshList must succeed before Save, because it sets the `groupId_` the numbers are
 * written under. The derived classes at the end supply the texts, the list columns and the store
 * calls.
 */
#include "reports/forms/FDisplaySequence.h"

#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <set>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "platform/MAdoHelper.h"
#include "reports/CTableReport.h"
#include "reports/forms/MReportGroupTree.h"
#include "ui_FDisplaySequence.h"
#include "utilities/forms/MErrorBox.h"
#include "utilities/forms/MListViewHelper.h"

namespace tavo {

namespace {

// Rows of a (column, row) list: id, name, description and sequence columns.
std::vector<CSequenceList::Row> RowsOf(const vb::Variant& list, long count, int name,
                                       int description, int sequence) {
    // The array counts columns and rows from 1, with the id in column 1; `name`, `description` and
    // `sequence` are column numbers in the same count.
    std::vector<CSequenceList::Row> rows;
    for (long r = 1; r <= count; ++r) {
        const vb::VariantArray& a = list.Array();
        // The digits become both the text shown and, behind "ID#", the key. Save converts that
        // text back into the member id, so it must stay a plain number.
        const std::string digits = MReportGroupTree::NineDigits(vb::CLng(a.At(1, r)));
        rows.push_back({"ID#" + digits, digits, vb::CStr(a.At(name, r)),
                        vb::CStr(a.At(description, r)), vb::CStr(a.At(sequence, r))});
    }
    return rows;
}

}  // namespace

// `texts_` copies pointers, not characters, so the strings must outlive the window; the derived
// classes pass literals, which do.
FDisplaySequence::FDisplaySequence(const Texts& texts, QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FDisplaySequence>()), texts_(texts) {
    ui->setupUi(this);
    setObjectName(texts.windowName);
    setWindowTitle(texts.caption);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("report_groups_sequence");
    UserCancel(false);
    ui->btnMoveReportUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ui->btnMoveReportDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    ui->btnResequence->setVisible(false);
    connect(ui->btnMoveReportUp, &QPushButton::clicked, this, &FDisplaySequence::MoveUp);
    connect(ui->btnMoveReportDown, &QPushButton::clicked, this, &FDisplaySequence::MoveDown);
    connect(ui->btnResequence, &QPushButton::clicked, this, &FDisplaySequence::Resequence);
    connect(ui->btnOK, &QPushButton::clicked, this, &FDisplaySequence::Save);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FDisplaySequence::onCancel);
}

FDisplaySequence::~FDisplaySequence() = default;

// The store is made on first use and kept. Connection and settings are handed over again on each
// call, so a change made on the form after the first use still reaches it.
CTableReport& FDisplaySequence::Store() {
    if (!store_) store_ = std::make_unique<CTableReport>();
    store_->SetAdoConnectionRef(AdoConnectionRef());
    store_->SetConfigSettingsRef(ConfigSettingsRef().get());
    return *store_;
}

bool FDisplaySequence::RefreshList(int32_t ReportGroupID) {
    QTreeWidget* list = ui->lvwMain;
    // Hidden while it is refilled; the line after the catch shows it again, also after a failed
    // read or a caught exception.
    list->setVisible(false);
    bool done = false;
    try {
        list->clear();
        list->setHeaderLabels(
            {texts_.columns[0], texts_.columns[1], texts_.columns[2], texts_.columns[3]});
        // Emptied together with the tree, so after a failed read the two still agree: both are
        // empty.
        rows_.Fill({});
        std::vector<CSequenceList::Row> rows;
        CTableReport& store = Store();
        // Has to exist before the read starts, since the failure message below takes its wording
        // from it.
        const CLockWaitInAll lockWait(AdoConnectionRef());
        if (!ReadMembers(store, ReportGroupID, rows)) {
            host::MsgBox(
                texts_.loadFailure + lockWait.Unread(store.LastErrorMessage(), texts_.members),
                host::vbCritical);
        } else {
            rows_.Fill(std::move(rows));
            // -1 selects no row, so the arrow buttons do nothing until the user picks one.
            ShowRows(-1);
            MListViewHelper::AutoSizeColumns(*list, true);
            // Set only once the rows are in, so Save cannot write the rows of one group under the
            // id of another.
            groupId_ = ReportGroupID;
            done = true;
        }
    } catch (const std::exception& error) {
        MErrorBox::ShowRunTimeError(error);
    }
    list->setVisible(true);
    return done;
}

// Rebuilds the tree in the order of `rows_` and selects the row at `selected`; an index outside
// the list, such as -1, leaves nothing selected.
void FDisplaySequence::ShowRows(long selected) {
    QTreeWidget* list = ui->lvwMain;
    // This deletes the old items, so an item pointer taken before the call must not be used after
    // it.
    list->clear();
    for (const CSequenceList::Row& row : rows_.Rows()) {
        auto* item = new QTreeWidgetItem(
            list, QStringList{QString::fromStdString(row.Text), QString::fromStdString(row.Name),
                              QString::fromStdString(row.Description),
                              QString::fromStdString(row.Sequence)});
        item->setData(0, Qt::UserRole, QString::fromStdString(row.Key));
    }
    if (selected >= 0 && selected < list->topLevelItemCount()) {
        list->setCurrentItem(list->topLevelItem(static_cast<int>(selected)));
        list->setFocus();
    }
}

// Moving up with the third row selected passes index 2; `rows_` swaps it with index 1, its number
// goes from 3 to 2 and the other's from 2 to 3, and ShowRows(1) keeps the moved row selected for
// the next click.
void FDisplaySequence::Move(bool up) {
    QTreeWidget* list = ui->lvwMain;
    QTreeWidgetItem* current = list->currentItem();
    // In Qt an item can be current without being selected; only a row the user sees as selected is
    // moved.
    if (!current || !current->isSelected()) return;
    // The tree position is used as an index into `rows_`, so the tree must keep the order ShowRows
    // gave it; sorting it would move the wrong row.
    const long index = list->indexOfTopLevelItem(current);
    const long moved = up ? rows_.MoveUp(index) : rows_.MoveDown(index);
    if (moved < 0) {
        if (texts_.focusListAtEnds) list->setFocus();
        return;
    }
    ShowRows(moved);
}

void FDisplaySequence::MoveUp() {
    Move(true);
}

void FDisplaySequence::MoveDown() {
    Move(false);
}

void FDisplaySequence::Resequence() {
    rows_.Renumber();
    // Without a current item the index is -1, and ShowRows then selects nothing.
    ShowRows(ui->lvwMain->indexOfTopLevelItem(ui->lvwMain->currentItem()));
}

void FDisplaySequence::Save() {
    CTableReport& store = Store();
    // The writes, and the read after a refused one, wait for another
    // program's lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    const std::string failure = "Unable to save report sequence order: ";
    const std::string notSaved =
        "the display order was not saved. Try again when that program has finished.";
    try {
        ado::Transaction tx(*AdoConnectionRef());
        // Rows that did not move are written as well, so the stored numbers become exactly 1..n
        // whatever they were before.
        for (const CSequenceList::Row& row : rows_.Rows()) {
            if (!WriteSequence(store, groupId_, vb::CLng(vb::Variant(row.Text)),
                               vb::CLng(vb::Variant(row.Sequence)))) {
                // Rolled back before the message, so no transaction stays open while the user
                // reads it, and the check below reads stored rows rather than half-written ones.
                tx.rollback();
                host::MsgBox(failure + lockWait.Reason(store.LastErrorMessage(), notSaved),
                             host::vbCritical);
                // Another administrator removed a member, or placed one, since
                // the list was filled: it shows the members as stored.
                if (!ListedAsStored(store)) RefreshList(groupId_);
                // The window stays open. With the membership unchanged the user's order is still
                // listed, and OK can be tried again.
                return;
            }
        }
        tx.commit();
    } catch (const std::exception& error) {
        // A transaction another program's lock kept from beginning or ending
        // is a save refused as any other.
        if (MAdoHelper::SaysDatabaseIsBusy(error.what()))
            host::MsgBox(failure + lockWait.Reason(error.what(), notSaved), host::vbCritical);
        else
            MErrorBox::ShowRunTimeError(error);
        return;
    }
    UserCancel(false);
    hide();
}

// Compares the keys as sets, so a different order or other numbers do not count as a change. With
// 1, 2, 3 listed and 1, 3 stored the answer is false and Save refills the list. A failed read
// answers true, because a refill would empty the list and lose the user's order.
bool FDisplaySequence::ListedAsStored(CTableReport& store) {
    std::vector<CSequenceList::Row> stored;
    if (!ReadMembers(store, groupId_, stored)) return true;
    std::set<std::string> listed, read;
    for (const CSequenceList::Row& row : rows_.Rows()) listed.insert(row.Key);
    for (const CSequenceList::Row& row : stored) read.insert(row.Key);
    return listed == read;
}

void FDisplaySequence::onCancel() {
    UserCancel(true);
    hide();
}

void FDisplaySequence::FormCloseBox() {
    onCancel();
}

// ---- The twins ----------------------------------------------------------------------

FReportSequence::FReportSequence(QWidget* parent)
    : FDisplaySequence(
          {"FReportSequence",
           "Report Display Sequence",
           {"Report ID#", "Report Name", "Report Description", "Report Display Sequence"},
           "Unable to load report list: ",
           "the reports",
           false},
          parent) {}

// Leaves `rows` untouched when the list cannot be read. Name, description and sequence stand in
// columns 2, 4 and 6 here, but in 2, 3 and 4 of the group list below.
bool FReportSequence::ReadMembers(CTableReport& store, int32_t groupId,
                                  std::vector<CSequenceList::Row>& rows) {
    vb::Variant list;
    long count = 0;
    if (!store.GetReportListForGroup(groupId, list, count)) return false;
    rows = RowsOf(list, count, 2, 4, 6);
    return true;
}

// Save calls this inside its transaction, so the write must go through the connection that Store()
// gave to `store`.
bool FReportSequence::WriteSequence(CTableReport& store, int32_t groupId, int32_t memberId,
                                    int32_t sequence) {
    return vb::CBool(store.UpdateReportToGroupReportSequence(groupId, memberId, sequence));
}

// The final `true` returns the focus to the list when a move is refused at the top or bottom; the
// report window leaves it on the button.
FReportGroupSequence::FReportGroupSequence(QWidget* parent)
    : FDisplaySequence({"FReportGroupSequence",
                        "Report Group Display Sequence",
                        {"Group ID#", "Group Name", "Group Description", "Group Display Sequence"},
                        "Unable to load report group list: ",
                        "the report groups",
                        true},
                       parent) {}

bool FReportGroupSequence::ReadMembers(CTableReport& store, int32_t groupId,
                                       std::vector<CSequenceList::Row>& rows) {
    vb::Variant list;
    long count = 0;
    if (!store.GetReportGroupList(groupId, list, count)) return false;
    rows = RowsOf(list, count, 2, 3, 4);
    return true;
}

bool FReportGroupSequence::WriteSequence(CTableReport& store, int32_t groupId, int32_t memberId,
                                         int32_t sequence) {
    return vb::CBool(store.UpdateReportGroupSequence(groupId, memberId, sequence));
}

}  // namespace tavo
