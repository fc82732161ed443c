/*
 * Shows the child rate groups of one parent in a tree widget, lets the user shift the selected one
 * by a place, and stores the resulting numbers. RefreshList reads the groups through rates_ and
 * numbers the rows, Move exchanges two neighbours, and onOk writes back the text of the sequence
 * column. The widget is thus the only place where an unsaved order lives. A connection has to be
 * lent before onOk runs, because it is dereferenced there to open the transaction.
 */
#include "rates/forms/FRateGroupSequence.h"

#include <cstdio>
#include <exception>

#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "rates/forms/MRateMessages.h"
#include "ui_FRateGroupSequence.h"
#include "utilities/forms/MListViewHelper.h"
#include "vb/Information.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

constexpr int ColumnNumber = 0;
// Move and Resequence write this column and onOk reads it back, so its text is the number that
// gets saved.
constexpr int ColumnSequence = 3;
/// The item's exact group number.
constexpr int GroupRole = Qt::UserRole;
/// The item's key, "ID#" + the group number in nine digits.
constexpr int KeyRole = Qt::UserRole + 1;

// Pads with zeros on the left, so 42 becomes "000000042"; a number of more than nine digits is
// kept whole.
std::string NineDigits(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%09ld", value);
    return text;
}

/// A sequence text moved by `step`; a text that is no number counts as 0.
QString Stepped(const QString& sequence, int step) {
    const std::string text = sequence.toStdString();
    // The test comes before CLng, which is meant for numeric text only. The result here is plain
    // "0", without the step added.
    if (!vb::IsNumeric(vb::Variant(text))) return QStringLiteral("0");
    return QString::number(vb::CLng(vb::Variant(text)) + step);
}

}  // namespace

FRateGroupSequence::FRateGroupSequence(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FRateGroupSequence>()) {
    ui->setupUi(this);
    HelpTopic("Rate_groups_sequence");
    UserCancel(false);
    ui->btnMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ui->btnMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    ui->btnResequence->setVisible(false);
    // Row 0 is at the top, so -1 moves a group up and +1 moves it down.
    connect(ui->btnMoveUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(ui->btnMoveDown, &QPushButton::clicked, this, [this] { Move(+1); });
    connect(ui->btnResequence, &QPushButton::clicked, this, &FRateGroupSequence::Resequence);
    connect(ui->btnOK, &QPushButton::clicked, this, &FRateGroupSequence::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FRateGroupSequence::onCancel);
}

FRateGroupSequence::~FRateGroupSequence() = default;

void FRateGroupSequence::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    // The connection is passed on here before the next line moves it away; in the reverse order
    // rates_ would get an empty pointer.
    rates_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FRateGroupSequence::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    // rates_ gets a plain pointer with no share in the ownership. It has to be taken before the
    // move below, after which get() would return null.
    rates_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

bool FRateGroupSequence::RefreshList(long RateGroup) {
    QTreeWidget& list = *ui->lvwMain;
    list.setVisible(false);
    bool done = false;
    try {
        // The old rows go before the read, so a read that fails leaves the list empty.
        list.clear();
        list.setHeaderLabels(
            {"Rate Group #", "Rate Name", "Rate Description", "Rate Display Sequence"});
        vb::Variant groups;
        long count = 0;
        if (!rates_.GetRateGroupList(RateGroup, groups, count)) {
            host::MsgBox("Unable to load Rate list: " + rates_.LastErrorMessage(),
                         host::vbCritical);
        } else {
            for (long r = 1; r <= count; ++r) {
                // Fetched inside the loop, so with a count of 0 the variant is not asked for an
                // array. Rows and columns both count from 1.
                const vb::VariantArray& rows = groups.Array();
                const long group = vb::CLng(rows.At(1, r));
                const std::string digits = NineDigits(group);
                // Naming the tree as parent appends the item and makes the tree its owner, so
                // nothing here deletes it.
                auto* item = new QTreeWidgetItem(
                    &list, QStringList{QString::fromStdString(digits),
                                       QString::fromStdString(vb::CStr(rows.At(2, r))),
                                       QString::fromStdString(vb::CStr(rows.At(3, r))),
                                       QString::fromStdString(vb::CStr(rows.At(4, r)))});
                // onOk takes the group number from this role instead of parsing the padded text.
                item->setData(ColumnNumber, GroupRole, QVariant::fromValue<qlonglong>(group));
                item->setData(ColumnNumber, KeyRole, QString::fromStdString("ID#" + digits));
            }
            // Replaces the stored numbers just shown by the row positions: 5, 5, 9 become 1, 2, 3.
            // It runs before the columns are sized, so that the widths fit the final texts.
            // Nothing is stored until OK.
            Resequence();
            MListViewHelper::AutoSizeColumns(list, /*useHeader=*/true);
            done = true;
        }
    } catch (const std::exception& error) {
        MRateMessages::ShowRunTimeError(error);
    }
    // Reached after success, after a refused read and after a caught exception, so the list does
    // not stay hidden.
    list.setVisible(true);
    return done;
}

void FRateGroupSequence::Resequence() {
    QTreeWidget& list = *ui->lvwMain;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        list.topLevelItem(i)->setText(ColumnSequence, QString::number(i + 1));
}

void FRateGroupSequence::Move(int step) {
    QTreeWidget& list = *ui->lvwMain;
    QTreeWidgetItem* moving = list.currentItem();
    // A tree can have a current item that is not selected, so both are checked before anything
    // moves.
    if (moving == nullptr || !moving->isSelected()) return;
    const int from = list.indexOfTopLevelItem(moving);
    const int to = from + step;
    // At the top row a step of -1 gives -1, and at the last row +1 gives the row count; both leave
    // the list as it is.
    if (to < 0 || to >= list.topLevelItemCount()) return;
    QTreeWidgetItem* other = list.topLevelItem(to);
    // The numbers stay with the places: the moving group takes the number of
    // the place it goes to, its neighbour the number of the place it leaves.
    const QString movingSequence = Stepped(moving->text(ColumnSequence), step);
    // The neighbour gets the opposite step. Moving the third row up turns its 3 into 2 and the
    // neighbour's 2 into 3.
    const QString otherSequence = Stepped(other->text(ColumnSequence), -step);
    // Taking an item out does not delete it, so the same object goes back in. The index `to` fits
    // both directions: with A, B, C, taking A leaves B, C, and inserting at 1 gives B, A, C.
    list.takeTopLevelItem(from);
    list.insertTopLevelItem(to, moving);
    moving->setText(ColumnSequence, movingSequence);
    other->setText(ColumnSequence, otherSequence);
    // Taking the item out disturbs the current row; making it current again lets the next click
    // move the same group on.
    list.setCurrentItem(moving);
    list.setFocus();
}

void FRateGroupSequence::onOk() {
    QTreeWidget& list = *ui->lvwMain;
    try {
        // Declared inside the try block, so an exception destroys the guard before the handler
        // shows its message.
        ado::Transaction tx(*AdoConnectionRef());
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list.topLevelItem(i);
            const long group = item->data(ColumnNumber, GroupRole).toLongLong();
            const long sequence = vb::CLng(vb::Variant(item->text(ColumnSequence).toStdString()));
            if (!vb::CBool(rates_.UpdateRateGroupPrintIndex(group, sequence))) {
                // Rolled back before the message box, so the transaction is not held open while
                // the user reads. The window stays open with the order as arranged.
                tx.rollback();
                host::MsgBox("Unable to save Rate sequence order: " + rates_.LastErrorMessage(),
                             host::vbCritical);
                return;
            }
        }
        tx.commit();
    } catch (const std::exception& error) {
        // The guard has rolled back whatever the transaction held.
        MRateMessages::ShowRunTimeError(error);
        return;
    }
    // Only a committed save gets here; the failure paths return earlier and leave the window
    // visible.
    UserCancel(false);
    hide();
}

// Writes nothing and does not undo the moves in the widget; the next RefreshList replaces them.
void FRateGroupSequence::onCancel() {
    UserCancel(true);
    hide();
}

}  // namespace tavo
