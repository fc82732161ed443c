#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <Qt>

class QTreeWidget;

/// Helpers of the list views (QTreeWidget in report style): column widths,
/// redraw locking and typed column sorts.
namespace tavo::MListViewHelper {

/// Type marks of a column (its "Tag"), kept as the header item's Qt::UserRole
/// data: "DATE" (cells hold dates in the user's format), "LONG" (whole
/// numbers); anything else sorts as text.
inline constexpr const char* ColumnTypeDate = "DATE";
inline constexpr const char* ColumnTypeLong = "LONG";
void ColumnTag(QTreeWidget& list, int column, const QString& tag);
QString ColumnTag(const QTreeWidget& list, int column);

/// Fits every column to its cells, and also to its header text when
/// `useHeader` is true. A list without columns is left alone.
void AutoSizeColumns(QTreeWidget& list, bool useHeader);

/// Stops (true) or restarts (false) the drawing of the list while it is refilled.
void LockRedraw(QTreeWidget& list, bool lock);

/// Tells the list that about `count` rows are coming: a large list lays its
/// rows out with one height for all.
void SetItemCount(QTreeWidget& list, long count);

/// Sorts the rows by the column (0-based) in the order, by the column's type:
/// dates chronologically with cells that are not dates first; whole numbers by
/// their 64-bit value (halves rounded to even), cells that are not numbers
/// counting as 0; anything else by text without regard to case. Equal cells
/// keep their order. Texts, item data, the selection and the current row are
/// kept; the header shows the sort indicator.
void SortByColumn(QTreeWidget& list, int column, Qt::SortOrder order);

/// A click on a column header sorts by that column, in the opposite order of
/// the previous sort when it is the same column, else ascending.
void SortOnHeaderClick(QTreeWidget& list);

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
