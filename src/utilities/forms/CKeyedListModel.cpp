/*
 * Holds the rows in shown order and tells attached views about every change. Replacing columns or
 * rows is a model reset, which drops selection and current row; adding, removing and sorting keep
 * the persistent indexes of the remaining rows. Sorting physically reorders the rows and is not
 * remembered, so rows appended later stay at the end until sort runs again.
 */
#include "utilities/forms/CKeyedListModel.h"

#include <utility>

#include "utilities/forms/MListViewHelper.h"

namespace tavo {

CKeyedListModel::CKeyedListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Cells have no children, so a valid parent gives 0; a tree view would otherwise see the whole
// table again below a cell.
int CKeyedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CKeyedListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant CKeyedListModel::data(const QModelIndex& index, int role) const {
    // Guards At(), which does not check its row: the index must be valid, in range and belong to
    // this model.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const Row& row = At(index.row());
    switch (role) {
        case Qt::DisplayRole:
            // value() gives an empty text when the row has fewer texts than there are columns.
            return row.texts.value(index.column());
        case KeyRole:
            return index.column() == 0 ? QVariant(row.key) : QVariant();
        case ValuesRole:
            return index.column() == 0 ? QVariant::fromValue(row.values) : QVariant();
        case MListViewHelper::SortValueRole:
            return row.sortValues.value(index.column());
        default:
            return {};
    }
}

// Display and edit role write the same text. A row may hold fewer entries than columns, so the
// list is padded up to the column before it is written.
bool CKeyedListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    Row& row = rows_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        while (row.texts.size() <= column) row.texts.append(QString());
        row.texts[column] = value.toString();
    } else if (role == MListViewHelper::SortValueRole) {
        while (row.sortValues.size() <= column) row.sortValues.append(QVariant());
        row.sortValues[column] = value;
    } else {
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

QVariant CKeyedListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return {};
    if (role == Qt::DisplayRole) return headers_[section];
    if (role == Qt::UserRole) return tags_.value(section);
    return {};
}

bool CKeyedListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    // This check covers tags_ as well, because SetColumns makes it at least as long as headers_.
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        headers_[section] = value.toString();
    else if (role == Qt::UserRole)
        tags_[section] = value.toString();
    else
        return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags CKeyedListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // ItemNeverHasChildren spares the view from asking for the children of each row.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// Refuses a range that is only partly inside: with 5 rows, row 4 and count 2 reach 6, and nothing
// is removed.
bool CKeyedListModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
    // Qt expects the last row inclusive, so row 2 with count 1 is announced as 2 to 2.
    beginRemoveRows(parent, row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
    return true;
}

// The permutation gives the old row for each new position, and newRowOf is its inverse. For {2, 0,
// 1} old row 2 moves to 0, row 0 to 1 and row 1 to 2, so a selection on old row 0 follows to row
// 1. The permutation must name each row exactly once, as rows are moved out of the old vector.
void CKeyedListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) return;
    const std::vector<int> permutation = MListViewHelper::SortPermutation(
        tags_.value(column), rowCount(), [&](int row) { return At(row).texts.value(column); },
        [&](int row) { return At(row).sortValues.value(column); }, order);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(permutation.size());
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t i = 0; i < permutation.size(); ++i) {
        const auto old = static_cast<std::size_t>(permutation[i]);
        newRowOf[old] = static_cast<int>(i);
        sorted.push_back(std::move(rows_[old]));
    }
    rows_ = std::move(sorted);
    // Read after layoutAboutToBeChanged, because views and selection models may create persistent
    // indexes in answer to that signal.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(index.isValid() ? createIndex(newRowOf[static_cast<std::size_t>(index.row())],
                                                   index.column())
                                     : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CKeyedListModel::SetColumns(const QStringList& headers, const QStringList& tags) {
    beginResetModel();
    headers_ = headers;
    tags_ = tags;
    while (tags_.size() < headers_.size()) tags_.append(QString());
    rows_.clear();
    endResetModel();
}

void CKeyedListModel::SetRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void CKeyedListModel::AppendRows(std::vector<Row> rows) {
    // An empty addition would announce a last row before the first, such as 4 to 3, which Qt does
    // not allow.
    if (rows.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (Row& row : rows) rows_.push_back(std::move(row));
    endInsertRows();
}

}  // namespace tavo
