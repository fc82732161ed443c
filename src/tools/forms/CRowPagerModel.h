#pragma once

#include <QAbstractTableModel>

namespace tavo {

class CRowPager;

/// The rows of a CRowPager as a table model for the table viewer's grid. With
/// a known count the grid's range is that count and rows are read as the grid
/// asks for them (a jump ahead reads forward to the row); without one the
/// range grows a block at a time as the grid scrolls down. Once the pager
/// has read its last row the range becomes the rows there are. The values
/// are read-only.
class CRowPagerModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit CRowPagerModel(QObject* parent = nullptr);

    /// Shows the rows of `pager` (not owned; nullptr shows nothing); `count`
    /// is the number of rows reported for them, negative when unknown.
    void SetPager(CRowPager* pager, long count);
    /// The rows the grid has now.
    long ShownRows() const { return shown_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  signals:
    /// The pager has read further, reached its end, or failed.
    void PagerMoved();
    /// Reading failed with `reason`; the grid is empty from now on.
    void ReadFailed(const QString& reason);

  private:
    /// Brings the range in line with the pager after a read (queued from data()).
    void Sync();
    void ScheduleSync() const;

    CRowPager* pager_ = nullptr;
    long count_ = -1;
    long shown_ = 0;
    int columns_ = 0;
    mutable bool syncQueued_ = false;
    mutable long seenRowsRead_ = 0;
};

}  // namespace tavo
