#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tavo {

/// The rows of a CKeyedList: per row its key, its cell texts, the exact
/// values it stands for and the cells' own sort values. Column 0 answers
/// KeyRole (the key) and ValuesRole (a std::vector<std::string>); every cell
/// answers MListViewHelper::SortValueRole; the horizontal header answers
/// Qt::UserRole with the column's type mark. Sorting goes through
/// MListViewHelper::SortPermutation and keeps persistent indexes (the
/// selection, the current row).
class CKeyedListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int ValuesRole = Qt::UserRole + 1;

    struct Row {
        QString key;
        QStringList texts;
        std::vector<std::string> values;
        QList<QVariant> sortValues;  ///< by column; empty when the row has none
    };

    explicit CKeyedListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// Replaces the columns (and removes every row).
    void SetColumns(const QStringList& headers, const QStringList& tags);
    /// Replaces every row.
    void SetRows(std::vector<Row> rows);
    /// Adds rows below the last one.
    void AppendRows(std::vector<Row> rows);

    /// A row; `row` must be in range.
    const Row& At(int row) const { return rows_[static_cast<std::size_t>(row)]; }

  private:
    QStringList headers_;
    QStringList tags_;
    std::vector<Row> rows_;
};

}  // namespace tavo
