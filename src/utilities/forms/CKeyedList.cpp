/*
 * Fills, sorts and selects keyed rows in a tree view used as a flat list. Rows arrive through a
 * Fill, which gathers them on its own and hands them to the model in one step; End then sorts,
 * fits the columns, shows the list and selects again, in that order. Rows are addressed by shown
 * position, so a row number holds only until the next sort, removal or refill, while a key
 * outlives the first two.
 */
#include "utilities/forms/CKeyedList.h"

#include <algorithm>
#include <utility>

#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>

namespace tavo {

CKeyedList::CKeyedList(QWidget* parent) : QTreeView(parent), model_(this) {
    setModel(&model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With sorting enabled QTreeView would sort by itself whenever the indicator changes; here
    // onHeaderClicked decides that.
    setSortingEnabled(false);
    // No arrow until the first sort, but room for it in every column's width.
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Hidden while it fills, the list keeps its place in the window's layout.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &CKeyedList::onHeaderClicked);
    FirstClickOrder(Qt::AscendingOrder);
}

// The order flips before the branch, so the signal carries the flipped order even when the rows
// are left alone.
void CKeyedList::onHeaderClicked(int column) {
    const Qt::SortOrder order = MListViewHelper::FlipSortOrder(*this);
    if (headerSorts_)
        SortByColumn(column, order);
    else  // the header moved its own arrow to the clicked column
        header()->setSortIndicator(SortColumn(), SortOrder());
    emit headerClicked(column, order);
}

void CKeyedList::SetColumns(const std::vector<Column>& columns) {
    QStringList headers, tags;
    for (const Column& column : columns) {
        headers << column.header;
        tags << column.type;
    }
    model_.SetColumns(headers, tags);
    MListViewHelper::AutoSizeColumns(*this, /*useHeader=*/true);
}

int CKeyedList::ColumnCount() const {
    return model_.columnCount();
}

// Stores the opposite of the wanted order because onHeaderClicked flips before it sorts: asking
// for ascending stores descending, and the first click turns that into ascending.
void CKeyedList::FirstClickOrder(Qt::SortOrder order) {
    if (SortColumn() >= 0) return;
    MListViewHelper::SortOrder(
        *this, order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
}

CKeyedList::Fill CKeyedList::Refill() {
    return Fill(*this, /*replace=*/true);
}

CKeyedList::Fill CKeyedList::Append() {
    return Fill(*this, /*replace=*/false);
}

void CKeyedList::Clear() {
    model_.SetRows({});
}

void CKeyedList::RemoveRow(int row) {
    model_.removeRows(row, 1);
}

int CKeyedList::Count() const {
    return model_.rowCount();
}

QString CKeyedList::Key(int row) const {
    return row >= 0 && row < Count() ? model_.At(row).key : QString();
}

QString CKeyedList::Text(int row, int column) const {
    return row >= 0 && row < Count() ? model_.At(row).texts.value(column) : QString();
}

std::vector<std::string> CKeyedList::Values(int row) const {
    return row >= 0 && row < Count() ? model_.At(row).values : std::vector<std::string>();
}

std::string CKeyedList::Value(int row, std::size_t index) const {
    if (row < 0 || row >= Count()) return {};
    const std::vector<std::string>& values = model_.At(row).values;
    return index < values.size() ? values[index] : std::string();
}

// Changes the text only: a sort value given to the cell through Fill::SortValue stays as it was.
void CKeyedList::SetText(int row, int column, const QString& text) {
    if (row < 0 || row >= Count() || column < 0 || column >= ColumnCount()) return;
    model_.setData(model_.index(row, column), text, Qt::DisplayRole);
}

// Scans from the top, so a lookup costs time in proportion to the rows. The empty key is refused
// because it would match the first row without a key.
int CKeyedList::Row(const QString& key) const {
    if (key.isEmpty()) return -1;
    for (int row = 0; row < Count(); ++row)
        if (model_.At(row).key == key) return row;
    return -1;
}

QList<int> CKeyedList::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
    // The selection model gives the rows in no promised order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The current row can be unselected, for example after Ctrl+click takes it out of a multiple
// selection, so it counts only when it is selected too.
int CKeyedList::SelectedRow() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row())) return current.row();
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

QString CKeyedList::SelectedKey() const {
    return Key(SelectedRow());
}

void CKeyedList::SelectRow(int row) {
    if (row < 0 || row >= Count()) return;
    Select({row}, row);
}

bool CKeyedList::SelectKey(const QString& key) {
    const int row = Row(key);
    if (row < 0) return false;
    SelectRow(row);
    return true;
}

// Replaces the selection; a negative `current` leaves the current row alone. Rows are not checked
// here, so callers pass valid ones. Each range spans all columns because selectedRows() reports
// only fully selected rows: row 2 of a three-column list is selected from (2,0) to (2,2).
void CKeyedList::Select(const QList<int>& rows, int current) {
    QItemSelection selection;
    const int lastColumn = std::max(ColumnCount() - 1, 0);
    for (int row : rows) selection.select(model_.index(row, 0), model_.index(row, lastColumn));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current < 0) return;
    // NoUpdate moves the current row without touching the selection just made.
    selectionModel()->setCurrentIndex(model_.index(current, 0), QItemSelectionModel::NoUpdate);
    scrollTo(model_.index(current, 0));
}

void CKeyedList::SortByColumn(int column, Qt::SortOrder order) {
    MListViewHelper::SortByColumn(*this, column, order);
}

int CKeyedList::SortColumn() const {
    return MListViewHelper::SortColumn(*this);
}

Qt::SortOrder CKeyedList::SortOrder() const {
    return MListViewHelper::SortOrder(*this);
}

// Selection and focus are read before hide() and Clear(), which would lose them.
CKeyedList::Fill::Fill(CKeyedList& list, bool replace) : list_(&list), replace_(replace) {
    if (replace) {
        for (int row : list.SelectedRows()) {
            const QString key = list.Key(row);
            if (!key.isEmpty()) selectedKeys_.insert(key);
        }
        currentKey_ = list.Key(list.currentIndex().row());
    } else {
        // Appended rows must not repeat a key the list already holds, so those keys count as taken
        // from the start; a refill starts with none.
        keys_.reserve(list.Count());
        for (int row = 0; row < list.Count(); ++row) {
            const QString& key = list.model_.At(row).key;
            if (!key.isEmpty()) keys_.insert(key);
        }
    }
    hadFocus_ = list.hasFocus();
    // isHidden() is true only for a list hidden explicitly, so one in a window not yet shown is
    // still shown again by End.
    wasHidden_ = list.isHidden();
    list.hide();
    if (replace) list.Clear();
    restored_ = !replace;
}

CKeyedList::Fill::Fill(Fill&& other) noexcept
    : list_(other.list_),
      replace_(other.replace_),
      rows_(std::move(other.rows_)),
      keys_(std::move(other.keys_)),
      suffixes_(std::move(other.suffixes_)),
      selectedKeys_(std::move(other.selectedKeys_)),
      currentKey_(std::move(other.currentKey_)),
      wasHidden_(other.wasHidden_),
      hadFocus_(other.hadFocus_),
      ended_(other.ended_),
      restored_(other.restored_) {
    // Marks the source as ended, so its destructor does not touch the list; the new Fill alone
    // finishes the job.
    other.ended_ = true;
}

CKeyedList::Fill::~Fill() {
    End();
}

// Adding "A" three times gives "A", "A#2" and "A#3". Suffixes follow the order of adding, so after
// a refill "A#2" means the second "A" added then, which is the row a remembered selection finds.
void CKeyedList::Fill::Add(const QString& key, QStringList texts, std::vector<std::string> values) {
    CKeyedListModel::Row row;
    if (!key.isEmpty()) {
        row.key = key;
        const qsizetype before = keys_.size();
        keys_.insert(key);
        // An unchanged size means the key was already there. The counter starts at 2 and is kept
        // per key, so later repeats don't try the used numbers again; the loop also skips a
        // suffixed key that was added as a key itself.
        if (keys_.size() == before) {
            int& next = suffixes_[key];
            next = std::max(next, 2);
            do row.key = key + QLatin1Char('#') + QString::number(next++);
            while (keys_.contains(row.key));
            keys_.insert(row.key);
        }
    }
    row.texts = std::move(texts);
    row.values = std::move(values);
    rows_.push_back(std::move(row));
}

void CKeyedList::Fill::Reserve(std::size_t rows) {
    rows_.reserve(rows_.size() + rows);
    keys_.reserve(keys_.size() + static_cast<qsizetype>(rows));
}

// Does nothing before the first Add. Columns passed over get invalid values: column 2 on a fresh
// row makes a list of three.
void CKeyedList::Fill::SortValue(int column, const QVariant& value) {
    if (rows_.empty() || column < 0) return;
    QList<QVariant>& sortValues = rows_.back().sortValues;
    while (sortValues.size() <= column) sortValues.append(QVariant());
    sortValues[column] = value;
}

bool CKeyedList::Fill::End() {
    if (ended_) return restored_;
    // Set first, so the destructor's call after an explicit End() returns at once.
    ended_ = true;
    CKeyedList& list = *list_;
    if (replace_)
        list.model_.SetRows(std::move(rows_));
    else
        list.model_.AppendRows(std::move(rows_));
    if (list.keepSort_)
        MListViewHelper::Resort(list);
    else
        MListViewHelper::ClearSort(list);
    MListViewHelper::AutoSizeColumns(list, /*useHeader=*/true);
    if (!wasHidden_) list.show();

    if (replace_ && (!selectedKeys_.isEmpty() || !currentKey_.isEmpty())) {
        QList<int> selected;
        int current = -1;
        // Runs after the sort, since the row numbers collected here must be the final ones.
        for (int row = 0; row < list.Count(); ++row) {
            const QString& key = list.model_.At(row).key;
            // A row without a key would otherwise equal an empty currentKey_ and become current.
            if (key.isEmpty()) continue;
            if (selectedKeys_.contains(key)) selected << row;
            if (key == currentKey_) current = row;
        }
        if (current < 0 && !selected.isEmpty()) current = selected.first();
        if (!selected.isEmpty() || current >= 0) list.Select(selected, current);
        // Only selected keys count: finding just the previous current row again still gives false.
        restored_ = !selected.isEmpty();
    } else if (!replace_) {
        restored_ = !list.SelectedRows().isEmpty();
    }
    if (hadFocus_ && !wasHidden_) list.setFocus();
    return restored_;
}

}  // namespace tavo
