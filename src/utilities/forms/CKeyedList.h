#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <Qt>

#include "utilities/forms/CKeyedListModel.h"
#include "utilities/forms/MListViewHelper.h"

namespace tavo {

/// A list view in report style whose rows are found by key and carry the
/// exact stored values they stand for, so actions never recover a value from
/// a display text or a padded key. It is a view on a model of its own
/// (CKeyedListModel): 100,000 rows fill and sort well under a second.
///
/// The list is refilled through a Fill: it is hidden while it fills, the sort
/// in force is applied again afterwards, the columns are fitted to header and
/// contents, and the rows whose keys were selected before are selected again.
/// A click on a column header sorts by the column's type ("DATE", "LONG", else
/// text; MListViewHelper) and flips the order on every click, whichever
/// column is clicked. Rows are numbered from 0 in their shown order.
///
/// In a window's `.ui` it is the promoted widget `tavo::CKeyedList` (header
/// "utilities/forms/CKeyedList.h") in place of a QTreeWidget.
class CKeyedList : public QTreeView {
    Q_OBJECT
  public:
    /// Model data of column 0: the row's key (QString) and its exact values
    /// (std::vector<std::string>).
    static constexpr int KeyRole = CKeyedListModel::KeyRole;
    static constexpr int ValuesRole = CKeyedListModel::ValuesRole;

    struct Column {
        QString header;
        /// MListViewHelper::ColumnTypeDate or ColumnTypeLong; empty for text.
        QString type = {};
    };

    /// A list without columns and rows; header clicks sort, the first click
    /// ascending. Selection: one row at a time (setSelectionMode to change).
    explicit CKeyedList(QWidget* parent = nullptr);

    /// Removes every row and column and adds these columns with their types,
    /// each as wide as its header text (a list left empty shows them whole).
    void SetColumns(const std::vector<Column>& columns);
    int ColumnCount() const;

    /// The order of the first header click (ascending unless set); every later
    /// click flips it. Takes effect while the list is unsorted.
    void FirstClickOrder(Qt::SortOrder order);
    /// Whether a header click sorts the rows (true, the default). Either way the
    /// order flips and headerClicked reports the click, so a window that orders
    /// its rows otherwise (in its query, or after removing rows first) sorts
    /// them itself.
    void HeaderClickSorts(bool sorts) { headerSorts_ = sorts; }
    /// Whether a refill keeps the sort in force (true, the default) or ends it,
    /// leaving the rows in the order they were added.
    void KeepSortOnRefill(bool keep) { keepSort_ = keep; }

    /// One refill (or addition) of the list; ends when End() is called or the
    /// Fill is destroyed, so an early return still shows the list again. The
    /// list must outlive it.
    class Fill {
      public:
        Fill(Fill&& other) noexcept;
        Fill& operator=(Fill&&) = delete;
        ~Fill();

        /// Adds a row: its key, the cell texts of its columns in order, and the
        /// exact values it stands for. A key already in the list gets "#2",
        /// "#3", … appended, so two rows never share one; an empty key leaves
        /// the row without one.
        void Add(const QString& key, QStringList texts, std::vector<std::string> values = {});
        /// Makes room for `rows` more rows, so adding them moves none.
        void Reserve(std::size_t rows);
        /// Gives the last added row's cell of a "DATE" (date serial) or "LONG"
        /// (whole number) column the value it sorts by, where its text is not
        /// to be read back.
        void SortValue(int column, const QVariant& value);

        /// Puts the rows into the list, sorts them by the sort in force, fits
        /// the columns, shows the list again (unless it was hidden before) and
        /// selects the rows whose keys were selected before, the previous
        /// current row current again. Returns whether a row that was selected
        /// before is selected again (for an Append: whether any row is
        /// selected). A second call does nothing and returns the same.
        bool End();

      private:
        friend class CKeyedList;
        Fill(CKeyedList& list, bool replace);

        CKeyedList* list_;
        bool replace_;
        std::vector<CKeyedListModel::Row> rows_;
        QSet<QString> keys_;
        QHash<QString, int> suffixes_;  ///< the next counter of a key that came again
        QSet<QString> selectedKeys_;
        QString currentKey_;
        bool wasHidden_ = false;
        bool hadFocus_ = false;
        bool ended_ = false;
        bool restored_ = false;
    };

    /// Starts a refill: remembers the selected keys, hides the list and
    /// removes its rows (the columns stay).
    [[nodiscard]] Fill Refill();
    /// Starts adding rows below the ones the list holds (the list is hidden
    /// meanwhile; the selection is kept).
    [[nodiscard]] Fill Append();
    /// Removes every row.
    void Clear();
    /// Removes one row; nothing when `row` is out of range.
    void RemoveRow(int row);

    /// Rows in the list.
    int Count() const;
    /// A row's key, a cell's text, the row's exact values and one of them;
    /// empty when the row, the column or the value is out of range.
    QString Key(int row) const;
    QString Text(int row, int column) const;
    std::vector<std::string> Values(int row) const;
    std::string Value(int row, std::size_t index) const;
    /// Changes a cell's text in place (no sort).
    void SetText(int row, int column, const QString& text);
    /// The row of `key`, -1 when there is none.
    int Row(const QString& key) const;

    /// The current row when it is selected, else the first selected row;
    /// -1 when none is selected.
    int SelectedRow() const;
    /// The selected rows in list order.
    QList<int> SelectedRows() const;
    /// The key of SelectedRow(); empty when none is selected.
    QString SelectedKey() const;
    /// Makes the row the only selected row and the current one and scrolls it
    /// into view; nothing when `row` is out of range.
    void SelectRow(int row);
    /// SelectRow of the row of `key`; false (selection unchanged) when there
    /// is no such row.
    bool SelectKey(const QString& key);

    /// Sorts by the column in the order (MListViewHelper::SortByColumn): the
    /// sort in force from now on.
    void SortByColumn(int column, Qt::SortOrder order);
    /// The column of the sort in force (-1: unsorted) and its order.
    int SortColumn() const;
    Qt::SortOrder SortOrder() const;

    CKeyedListModel& Model() { return model_; }
    const CKeyedListModel& Model() const { return model_; }

  signals:
    /// A click on a column header and the order it gave, after the rows were
    /// sorted by it (when header clicks sort).
    void headerClicked(int column, Qt::SortOrder order);

  private:
    void Select(const QList<int>& rows, int current);
    void onHeaderClicked(int column);

    CKeyedListModel model_;
    bool keepSort_ = true;
    bool headerSorts_ = true;
};

}  // namespace tavo
