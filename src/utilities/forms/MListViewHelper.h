#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QVariant>
#include <Qt>

class QTreeView;

/// Helpers of the list views in report style (a QTreeWidget, or a view on a
/// model of its own such as CKeyedList): column widths, redraw locking and
/// typed column sorts.
namespace tavo::MListViewHelper {

/// Type marks of a column (its "Tag"), kept as the model's horizontal header
/// data of role Qt::UserRole: "DATE" (cells hold dates in the user's format),
/// "LONG" (whole numbers); anything else sorts as text.
inline constexpr const char* ColumnTypeDate = "DATE";
inline constexpr const char* ColumnTypeLong = "LONG";
void ColumnTag(QTreeView& list, int column, const QString& tag);
QString ColumnTag(const QTreeView& list, int column);

/// Fits every column to its cells, and also to its header text when
/// `useHeader` is true. A list without columns is left alone. A long list is
/// measured on the rows around the visible ones (the header's
/// resizeContentsPrecision, 1000 rows by default).
void AutoSizeColumns(QTreeView& list, bool useHeader);

/// Stops (true) or restarts (false) the drawing of the list while it is refilled.
void LockRedraw(QTreeView& list, bool lock);

/// Tells the list that about `count` rows are coming: a large list lays its
/// rows out with one height for all.
void SetItemCount(QTreeView& list, long count);

/// A cell's own sort value, kept in that cell's data under this role: a whole
/// number (qint64) in a "LONG" column, a date serial (double) in a "DATE"
/// column. A typed sort takes it instead of reading the cell's text.
inline constexpr int SortValueRole = Qt::UserRole + 2;

/// Sorts the rows by the column (0-based) in the order, by the column's type:
/// dates chronologically with cells that are not dates first; whole numbers by
/// their 64-bit value (halves rounded to even), cells that are not numbers
/// counting as 0; anything else by text without regard to case. A cell with a
/// sort value (SortValueRole) sorts by it. Equal cells keep their order.
/// Texts, item data, the selection and the current row are kept; the header
/// shows the sort indicator, and the list remembers the column and the order
/// as the sort in force. A QTreeWidget's items are reordered here; any other
/// view's model sorts itself through QAbstractItemModel::sort, which should
/// use SortPermutation.
void SortByColumn(QTreeView& list, int column, Qt::SortOrder order);

/// The order of a typed sort of `count` rows: entry i is the row that comes
/// i-th. `text(row)` gives a row's cell text, `sortValue(row)` its sort value
/// (invalid when it has none); `tag` is the column's type mark.
std::vector<int> SortPermutation(const QString& tag, int count,
                                 const std::function<QString(int)>& text,
                                 const std::function<QVariant(int)>& sortValue,
                                 Qt::SortOrder order);

/// A click on a column header sorts by that column. The list has one order
/// for all its columns: the first click sorts in `firstClick` order and every
/// later click flips it, also when another column is clicked than before.
/// Calling it again only changes the first click's order while the list is
/// unsorted.
void SortOnHeaderClick(QTreeView& list, Qt::SortOrder firstClick = Qt::AscendingOrder);

/// The column of the sort in force, -1 when the list has not been sorted (or
/// its sort was cleared).
int SortColumn(const QTreeView& list);
/// The order of the sort in force, or the order that the next header click flips.
Qt::SortOrder SortOrder(const QTreeView& list);
/// Sets that order without sorting (a list whose rows another sorts).
void SortOrder(QTreeView& list, Qt::SortOrder order);
/// The order a header click gives: SortOrder flipped, and kept as the order.
Qt::SortOrder FlipSortOrder(QTreeView& list);
/// Sorts the list again by the sort in force (after a refill); nothing when
/// there is none.
void Resort(QTreeView& list);
/// Forgets the sort in force and takes the header's sort arrow away; the rows
/// stay where they are and the order that the next click flips is kept.
void ClearSort(QTreeView& list);

/// The sort key of a cell of a "LONG" column: its whole-number value by the
/// user's number format, 0 when it is not numeric; beyond the 64-bit range the
/// nearest end of it.
int64_t LongSortKey(const QString& text);
/// The sort key of a cell of a "DATE" column: the date serial, none when the
/// text is not a date by the user's format.
std::optional<double> DateSortKey(const QString& text);

/// The upper 16 bits of a 32-bit value as a signed 16-bit number.
int16_t HiWord(int32_t value);

}  // namespace tavo::MListViewHelper
