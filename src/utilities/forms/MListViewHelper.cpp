/*
 * Sorts list views by typed columns and remembers the sort on the list itself. A header click
 * flips the stored order and calls SortByColumn, which reorders a QTreeWidget's items here or asks
 * another view's model to sort itself. SortPermutation does the ordering: the column's tag picks
 * the kind of key, each row gets its key once, and a stable sort of the keys yields the row
 * numbers. The column and order live in dynamic properties of the list, which Resort, ClearSort
 * and the next click read back.
 */
#include "utilities/forms/MListViewHelper.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <QCollator>
#include <QHeaderView>
#include <QTreeWidget>

#include "vb/Variant.h"

namespace tavo::MListViewHelper {
namespace {

constexpr const char* SortColumnProperty = "tavoSortColumn";
constexpr const char* SortOrderProperty = "tavoSortOrder";
constexpr const char* HeaderSortProperty = "tavoHeaderSort";

enum class ColumnKind { Text, Date, Long };

ColumnKind KindOf(const QString& tag) {
    if (tag == QLatin1String(ColumnTypeDate)) return ColumnKind::Date;
    if (tag == QLatin1String(ColumnTypeLong)) return ColumnKind::Long;
    return ColumnKind::Text;
}

Qt::SortOrder Flipped(Qt::SortOrder order) {
    return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

/// A row with what it is sorted by, worked out once per row.
struct Row {
    // Position before the sort; this is what the permutation returns.
    int row = 0;
    // Optional because QCollatorSortKey has no default constructor; filled for text columns only,
    // where Less dereferences it.
    std::optional<QCollatorSortKey> text;
    int64_t number = 0;
    std::optional<double> date;
};

bool Less(const Row& a, const Row& b, ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Long:
            return a.number < b.number;
        case ColumnKind::Date:
            // A missing date ranks below every real one and two missing ones are equal, which
            // keeps the ordering consistent for the sort. In descending order they therefore come
            // last.
            if (!a.date || !b.date) return !a.date && b.date;
            return *a.date < *b.date;
        case ColumnKind::Text:
            return a.text->compare(*b.text) < 0;
    }
    return false;
}

/// Reorders a QTreeWidget's top-level items by the permutation of the column.
void SortItems(QTreeWidget& list, int column, Qt::SortOrder order) {
    // With the widget's own sorting on, the items added back below would be sorted again by its
    // rules.
    list.setSortingEnabled(false);
    // The current item and the selection are noted before takeChildren, because detaching the
    // items loses both. The items themselves are not deleted, so the pointers stay good.
    QTreeWidgetItem* current = list.currentItem();
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    const QList<QTreeWidgetItem*> taken = list.invisibleRootItem()->takeChildren();
    const std::vector<int> permutation = SortPermutation(
        ColumnTag(list, column), static_cast<int>(taken.size()),
        [&](int row) { return taken[row]->text(column); },
        [&](int row) { return taken[row]->data(column, SortValueRole); }, order);
    QList<QTreeWidgetItem*> items;
    items.reserve(taken.size());
    // The permutation holds old row numbers: {2, 0, 1} puts old row 2 first, then 0, then 1.
    for (int row : permutation) items.append(taken[row]);
    list.addTopLevelItems(items);
    // NoUpdate moves the current item without touching the selection, which the next line restores
    // item by item.
    if (current != nullptr) list.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);
}

}  // namespace

void ColumnTag(QTreeView& list, int column, const QString& tag) {
    if (list.model() != nullptr)
        list.model()->setHeaderData(column, Qt::Horizontal, tag, Qt::UserRole);
}

QString ColumnTag(const QTreeView& list, int column) {
    if (list.model() == nullptr) return {};
    return list.model()->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
}

void AutoSizeColumns(QTreeView& list, bool useHeader) {
    QHeaderView* header = list.header();
    // QTreeView makes sizeHintForColumn protected while the base class has it public, so the call
    // goes through a base reference.
    const auto& view = static_cast<const QAbstractItemView&>(list);
    for (int column = 0; column < header->count(); ++column) {
        int width = view.sizeHintForColumn(column);
        if (useHeader) width = std::max(width, header->sectionSizeHint(column));
        header->resizeSection(column, width);
    }
}

void LockRedraw(QTreeView& list, bool lock) {
    list.setUpdatesEnabled(!lock);
}

void SetItemCount(QTreeView& list, long count) {
    // Any positive count turns uniform heights on; zero or less leaves the setting as it was.
    if (count > 0) list.setUniformRowHeights(true);
}

int64_t LongSortKey(const QString& text) {
    double value = 0;
    try {
        value = vb::CDbl(vb::Variant(text.toStdString()));
    } catch (const std::exception&) {
        return 0;
    }
    if (!std::isfinite(value)) return 0;
    // 2.5 becomes 2 and 3.5 becomes 4.
    value = std::nearbyint(value);  // halves to even under the default rounding mode
    // A double cannot hold this number exactly; it becomes 2 to the 63rd, one past the largest
    // int64_t. Comparing with >= thus catches every value that the cast below could not represent.
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit) return std::numeric_limits<int64_t>::max();
    if (value <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

std::optional<double> DateSortKey(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    try {
        return vb::CDate(vb::Variant(text.toStdString())).serial;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<int> SortPermutation(const QString& tag, int count,
                                 const std::function<QString(int)>& text,
                                 const std::function<QVariant(int)>& sortValue,
                                 Qt::SortOrder order) {
    const ColumnKind kind = KindOf(tag);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A negative count is treated as an empty list.
    std::vector<Row> rows(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        Row& row = rows[static_cast<std::size_t>(i)];
        row.row = i;
        if (kind == ColumnKind::Text) {
            // Folded first: the C locale's keys are the texts themselves.
            row.text = collator.sortKey(text(i).toCaseFolded());
            continue;
        }
        // Validity decides, not the value: a stored 0 is used as the key, and only a cell without
        // a sort value has its text parsed.
        const QVariant own = sortValue(i);
        if (kind == ColumnKind::Long)
            row.number = own.isValid() ? own.toLongLong() : LongSortKey(text(i));
        else
            row.date = own.isValid() ? std::optional<double>(own.toDouble()) : DateSortKey(text(i));
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        // Descending order swaps the arguments instead of reversing the result, so equal rows keep
        // their order in both directions.
        return order == Qt::AscendingOrder ? Less(a, b, kind) : Less(b, a, kind);
    });
    std::vector<int> permutation;
    permutation.reserve(rows.size());
    for (const Row& row : rows) permutation.push_back(row.row);
    return permutation;
}

void SortByColumn(QTreeView& list, int column, Qt::SortOrder order) {
    if (list.model() == nullptr || column < 0 || column >= list.model()->columnCount()) return;
    // Remembers whether the list had a cursor of its own; if not, it must go back to inheriting
    // its parent's rather than get a fixed copy.
    const bool ownCursor = list.testAttribute(Qt::WA_SetCursor);
    const QCursor cursor = list.cursor();
    list.setCursor(Qt::WaitCursor);
    // A caller may already have locked the list for a refill; its lock then stays in force after
    // the sort.
    const bool wasLocked = !list.updatesEnabled();
    LockRedraw(list, true);

    if (auto* widget = qobject_cast<QTreeWidget*>(&list))
        SortItems(*widget, column, order);
    else
        list.model()->sort(column, order);

    list.header()->setSortIndicatorShown(true);
    list.header()->setSortIndicator(column, order);
    list.setProperty(SortColumnProperty, column);
    list.setProperty(SortOrderProperty, static_cast<int>(order));
    if (!wasLocked) LockRedraw(list, false);
    if (ownCursor)
        list.setCursor(cursor);
    else
        list.unsetCursor();
}

void SortOnHeaderClick(QTreeView& list, Qt::SortOrder firstClick) {
    // The click handler flips before it sorts, so the opposite order is stored: for an ascending
    // first click, descending is kept here and flipped to ascending. A list already sorted keeps
    // its order.
    if (SortColumn(list) < 0) SortOrder(list, Flipped(firstClick));
    // The property marks a list whose header is connected; a second connection would flip and sort
    // twice per click.
    if (list.property(HeaderSortProperty).toBool()) return;
    list.setProperty(HeaderSortProperty, true);
    QHeaderView* header = list.header();
    header->setSectionsClickable(true);
    // The header flips its own indicator before it reports the click, so the
    // order in force is kept on the list.
    QObject::connect(header, &QHeaderView::sectionClicked, &list,
                     [&list](int column) { SortByColumn(list, column, FlipSortOrder(list)); });
}

int SortColumn(const QTreeView& list) {
    const QVariant column = list.property(SortColumnProperty);
    return column.isValid() ? column.toInt() : -1;
}

Qt::SortOrder SortOrder(const QTreeView& list) {
    const QVariant order = list.property(SortOrderProperty);
    return order.isValid() ? static_cast<Qt::SortOrder>(order.toInt()) : Qt::AscendingOrder;
}

void SortOrder(QTreeView& list, Qt::SortOrder order) {
    list.setProperty(SortOrderProperty, static_cast<int>(order));
}

// Stores the flipped order before returning it, so each call changes the state of the list.
Qt::SortOrder FlipSortOrder(QTreeView& list) {
    const Qt::SortOrder order = Flipped(SortOrder(list));
    SortOrder(list, order);
    return order;
}

void Resort(QTreeView& list) {
    const int column = SortColumn(list);
    if (column >= 0) SortByColumn(list, column, SortOrder(list));
}

void ClearSort(QTreeView& list) {
    // Setting an invalid QVariant removes the dynamic property, which makes SortColumn return -1
    // and Resort do nothing.
    list.setProperty(SortColumnProperty, QVariant());
    list.header()->setSortIndicator(-1, SortOrder(list));
}

int16_t HiWord(int32_t value) {
    // The shift is done unsigned and the sign comes from the 16-bit cast: 0xFFFE0003 gives 0xFFFE,
    // which is -2.
    return static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
}

}  // namespace tavo::MListViewHelper
