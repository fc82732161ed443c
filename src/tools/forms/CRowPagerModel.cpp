/*
 * Shows the rows of a CRowPager as a Qt table, which may announce more rows than have been read so
 * far. Reading a cell can move the pager on or close it, so data() only notes the change and
 * queues Sync. Sync then brings the row count in line with the pager and emits the signals. The
 * pager is not owned here and must outlive its use by the model.
 */
#include "tools/forms/CRowPagerModel.h"

#include <string_view>

#include <QMetaObject>

#include "tools/CRowPager.h"

namespace tavo {

CRowPagerModel::CRowPagerModel(QObject* parent) : QAbstractTableModel(parent) {}

void CRowPagerModel::SetPager(CRowPager* pager, long count) {
    beginResetModel();
    pager_ = pager;
    count_ = count;
    columns_ = pager ? static_cast<int>(pager->FieldNames().size()) : 0;
    seenRowsRead_ = pager ? pager->RowsRead() : 0;
    // The row count is exact once the pager is at its end; before that it is the caller's count,
    // or the rows read so far when count is negative.
    if (!pager || !pager->IsOpen()) {
        shown_ = 0;
    } else if (pager->AtEnd()) {
        shown_ = pager->RowsRead();
    } else {
        shown_ = count >= 0 ? count : pager->RowsRead();
    }
    endResetModel();
}

int CRowPagerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int CRowPagerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant CRowPagerModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !pager_ || !index.isValid()) return {};
    const CRowPager::Cell cell = pager_->Value(index.row(), static_cast<std::size_t>(index.column()));
    // Rows must not be inserted or removed while a view is asking for data, so the adjustment
    // waits for the event loop.
    if (pager_->RowsRead() != seenRowsRead_ || !pager_->IsOpen()) ScheduleSync();
    if (cell.null) return {};
    // A fixed-width text column comes padded with blanks to its declared
    // width (PostgreSQL's CHAR(n)); the grid shows, and sizes its columns by,
    // the text without them.
    std::string_view text = cell.text;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant CRowPagerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !pager_ ||
        section < 0 || section >= columns_)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(pager_->FieldNames()[static_cast<std::size_t>(section)]);
}

bool CRowPagerModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && pager_ && pager_->IsOpen() && !pager_->AtEnd() &&
           shown_ >= pager_->RowsRead();
}

void CRowPagerModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Rows count from 0, so RowsRead() is the index of the first unread row: with 200 read, this
    // asks for row 200.
    pager_->Reach(pager_->RowsRead());
    Sync();
}

void CRowPagerModel::ScheduleSync() const {
    // One queued call serves the many cells a single paint may ask for.
    if (syncQueued_) return;
    syncQueued_ = true;
    QMetaObject::invokeMethod(const_cast<CRowPagerModel*>(this), &CRowPagerModel::Sync,
                              Qt::QueuedConnection);
}

void CRowPagerModel::Sync() {
    syncQueued_ = false;
    if (!pager_) return;
    seenRowsRead_ = pager_->RowsRead();
    if (!pager_->IsOpen()) {
        // The reason is copied and the pager let go before the signals, so that a receiver finds
        // the model already empty.
        const QString reason = QString::fromStdString(pager_->LastError());
        SetPager(nullptr, -1);
        emit PagerMoved();
        emit ReadFailed(reason);
        return;
    }
    long target = shown_;
    // At the end the real number wins, up or down: with 1000 announced and 990 read, rows 990 to
    // 999 are removed. Before the end the table can only grow.
    if (pager_->AtEnd()) {
        target = pager_->RowsRead();
    } else if (pager_->RowsRead() > shown_) {
        target = pager_->RowsRead();
    }
    if (target > shown_) {
        beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(target - 1));
        shown_ = target;
        endInsertRows();
    } else if (target < shown_) {
        beginRemoveRows({}, static_cast<int>(target), static_cast<int>(shown_ - 1));
        shown_ = target;
        endRemoveRows();
    }
    emit PagerMoved();
}

}  // namespace tavo
