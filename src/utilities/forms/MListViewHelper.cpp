#include "utilities/forms/MListViewHelper.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include <QCollator>
#include <QHeaderView>
#include <QTreeWidget>

#include "vb/Variant.h"

namespace tavo::MListViewHelper {
namespace {

constexpr const char* SortColumnProperty = "tavoSortColumn";
constexpr const char* SortOrderProperty = "tavoSortOrder";

enum class ColumnKind { Text, Date, Long };

ColumnKind KindOf(const QTreeWidget& list, int column) {
    const QString tag = ColumnTag(list, column);
    if (tag == QLatin1String(ColumnTypeDate)) return ColumnKind::Date;
    if (tag == QLatin1String(ColumnTypeLong)) return ColumnKind::Long;
    return ColumnKind::Text;
}

/// The rows with what they are sorted by.
struct Row {
    QTreeWidgetItem* item = nullptr;
    QString text;
    int64_t number = 0;
    std::optional<double> date;
};

bool Less(const Row& a, const Row& b, ColumnKind kind, const QCollator& collator) {
    switch (kind) {
        case ColumnKind::Long:
            return a.number < b.number;
        case ColumnKind::Date:
            if (!a.date || !b.date) return !a.date && b.date;
            return *a.date < *b.date;
        case ColumnKind::Text:
            return collator.compare(a.text, b.text) < 0;
    }
    return false;
}

}  // namespace

void ColumnTag(QTreeWidget& list, int column, const QString& tag) {
    list.headerItem()->setData(column, Qt::UserRole, tag);
}

QString ColumnTag(const QTreeWidget& list, int column) {
    return list.headerItem()->data(column, Qt::UserRole).toString();
}

void AutoSizeColumns(QTreeWidget& list, bool useHeader) {
    QHeaderView* header = list.header();
    const auto& view = static_cast<const QAbstractItemView&>(list);
    for (int column = 0; column < list.columnCount(); ++column) {
        int width = view.sizeHintForColumn(column);
        if (useHeader) width = std::max(width, header->sectionSizeHint(column));
        header->resizeSection(column, width);
    }
}

void LockRedraw(QTreeWidget& list, bool lock) {
    list.setUpdatesEnabled(!lock);
}

void SetItemCount(QTreeWidget& list, long count) {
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
    value = std::nearbyint(value);  // halves to even under the default rounding mode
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

void SortByColumn(QTreeWidget& list, int column, Qt::SortOrder order) {
    if (column < 0 || column >= list.columnCount()) return;
    const ColumnKind kind = KindOf(list, column);
    const bool ownCursor = list.testAttribute(Qt::WA_SetCursor);
    const QCursor cursor = list.cursor();
    list.setCursor(Qt::WaitCursor);
    LockRedraw(list, true);
    list.setSortingEnabled(false);

    QTreeWidgetItem* current = list.currentItem();
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(list.topLevelItemCount()));
    while (list.topLevelItemCount() > 0) {
        Row row;
        row.item = list.takeTopLevelItem(0);
        row.text = row.item->text(column);
        if (kind == ColumnKind::Long) row.number = LongSortKey(row.text);
        if (kind == ColumnKind::Date) row.date = DateSortKey(row.text);
        rows.push_back(row);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return order == Qt::AscendingOrder ? Less(a, b, kind, collator)
                                           : Less(b, a, kind, collator);
    });
    QList<QTreeWidgetItem*> items;
    for (const Row& row : rows) items.append(row.item);
    list.addTopLevelItems(items);
    if (current != nullptr) list.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);

    list.header()->setSortIndicatorShown(true);
    list.header()->setSortIndicator(column, order);
    list.setProperty(SortColumnProperty, column);
    list.setProperty(SortOrderProperty, static_cast<int>(order));
    LockRedraw(list, false);
    if (ownCursor)
        list.setCursor(cursor);
    else
        list.unsetCursor();
}

void SortOnHeaderClick(QTreeWidget& list) {
    QHeaderView* header = list.header();
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sectionClicked, &list, [&list](int column) {
        // The header flips its own indicator before it reports the click, so
        // the previous sort is kept on the list.
        const QVariant previous = list.property(SortColumnProperty);
        const bool same = previous.isValid() && previous.toInt() == column;
        const auto previousOrder =
            static_cast<Qt::SortOrder>(list.property(SortOrderProperty).toInt());
        const Qt::SortOrder order =
            same && previousOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        SortByColumn(list, column, order);
    });
}

int16_t HiWord(int32_t value) {
    return static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
}

}  // namespace tavo::MListViewHelper
