#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <Qt>

namespace tavo {

class CEditGridModel;
class CEditGridDelegate;

/// An editable grid of text cells, addressed as the windows' grids are: row 0
/// is the header row, data rows are 1 to Rows() - 1, and columns 0 to
/// Cols() - 1 include the fixed label column when there is one
/// (SetFixedCols(1): column 0 is shown as the row header and is never
/// edited). The header row's cells are the column headers.
///
/// Cells are edited in place: Enter (or F2, a double click, or typing) starts
/// editing the current cell, Enter or Tab commits the edit, Escape drops it.
/// The Delete key, while no editor is open, empties the current cell when it
/// could be edited. A window adds its rules through three hooks:
/// - BeforeEdit(row, col): false refuses editing of that cell;
/// - StartEdit(row, col): runs before the editor opens, so it can set the
///   column's mask or length for this edit;
/// - ValidateEdit(row, col, text): false refuses the edit (the editor stays
///   open after Enter or Tab; an editor that loses the focus drops it), and it
///   may change `text` to what the cell is to hold.
/// Columns can limit the length of an edit, take an edit mask ("9" a digit,
/// "#" a digit, sign or blank, "A"/"a" a letter or digit, "?" a letter, "&"
/// any character, "\" the next character literally; after ";" the
/// placeholder, ignored), be aligned, or be edited by choosing from a list.
///
/// In a window's `.ui` it is the promoted widget `tavo::CEditGrid` (header
/// "utilities/forms/CEditGrid.h", extending QTableView).
class CEditGrid : public QTableView {
    Q_OBJECT
  public:
    using BeforeEditHook = std::function<bool(int row, int col)>;
    using StartEditHook = std::function<void(int row, int col)>;
    using ValidateEditHook = std::function<bool(int row, int col, QString& text)>;

    /// A grid of the header row and one column, no fixed column.
    explicit CEditGrid(QWidget* parent = nullptr);
    ~CEditGrid() override;

    // Shape ------------------------------------------------------------------

    /// Rows including the header row; SetRows adds empty rows or cuts rows off
    /// at the end (never below the header row).
    int Rows() const;
    void SetRows(int rows);
    /// Columns including a fixed label column; SetCols adds empty columns or
    /// cuts columns off at the end (never below one).
    int Cols() const;
    void SetCols(int cols);
    /// 0 (every column is data) or 1 (column 0 is the row header); the texts
    /// stay in their columns.
    int FixedCols() const;
    void SetFixedCols(int fixedCols);

    // Cells ------------------------------------------------------------------

    /// A cell's text; empty when the cell is out of range.
    QString TextMatrix(int row, int col) const;
    /// Sets a cell's text (row 0: the column's header); nothing when out of
    /// range. Hooks do not run and cellEdited is not emitted.
    void SetTextMatrix(int row, int col, const QString& text);
    /// Empties every cell, the header row included, and takes the cells'
    /// colours away; rows and columns stay.
    void ClearCells();
    /// A data cell's background; an invalid colour (the grid's own) unless set.
    QColor CellBackColor(int row, int col) const;
    void SetCellBackColor(int row, int col, const QColor& color);

    // Rows -------------------------------------------------------------------

    /// Inserts a data row holding `texts` (column 0 first; missing ones
    /// empty) before data row `before`, or appends it when `before` is not a
    /// data row. Returns the new row's index.
    int AddRow(const QStringList& texts = {}, int before = -1);
    /// Removes a data row; nothing when `row` is not one.
    void RemoveRow(int row);
    /// The texts of the data rows, every column.
    std::vector<QStringList> DataRows() const;
    /// Replaces the data rows by these (extra texts of a row are dropped).
    void SetDataRows(const std::vector<QStringList>& rows);
    /// Replaces the data rows by these UTF-8 texts, taken over without a copy
    /// (a row is cut or filled to the grid's width); `rows` is left empty.
    void SetDataRowsUtf8(std::vector<std::vector<std::string>>&& rows);
    /// Gives the data rows' UTF-8 texts away without a copy; the grid is left
    /// without data rows (hand them back with SetDataRowsUtf8).
    std::vector<std::vector<std::string>> TakeDataRowsUtf8();

    // Current cell -----------------------------------------------------------

    /// The current cell; -1 when there is none.
    int Row() const;
    int Col() const;
    /// Makes a data cell current (fixed cells cannot be) and scrolls it into
    /// view; nothing when out of range.
    void SetCurrentCell(int row, int col);
    /// Scrolls a cell into view.
    void ShowCell(int row, int col);

    // Columns ----------------------------------------------------------------

    void SetColumnAlignment(int col, Qt::Alignment alignment);
    /// The longest text an edit of the column takes; 0 for no limit.
    void SetColumnMaxLength(int col, int length);
    /// The column's edit mask (see above); empty for none.
    void SetColumnEditMask(int col, const QString& mask);
    /// Entries the column's cells are chosen from; empty for typed text.
    void SetColumnComboList(int col, const QStringList& entries);
    /// Width of a column in pixels.
    void SetColWidth(int col, int pixels);
    int ColWidth(int col) const;
    /// Fits columns `first` to `last` to their header and contents.
    void AutoSizeColumns(int first, int last);

    // Editing ----------------------------------------------------------------

    void SetBeforeEdit(BeforeEditHook hook) { beforeEdit_ = std::move(hook); }
    void SetStartEdit(StartEditHook hook) { startEdit_ = std::move(hook); }
    void SetValidateEdit(ValidateEditHook hook) { validateEdit_ = std::move(hook); }
    /// Whether editing of the current cell starts at once whenever the grid
    /// gets the focus or its current cell changes, while its window is shown
    /// and it has data rows (off by default).
    void EditOnFocus(bool on) { editOnFocus_ = on; }
    /// Whether a data cell may be edited now (not fixed, BeforeEdit agrees).
    bool CanEdit(int row, int col) const;

    /// Starts editing the current cell, as Enter does; false when refused.
    bool EditCell();
    /// Whether an editor is open.
    bool IsEditing() const;
    /// The open editor (a QLineEdit, or a QComboBox for a listed column);
    /// nullptr when none is open.
    QWidget* Editor() const;
    /// Commits the open edit through ValidateEdit; false (editor still open)
    /// when it refuses. True when no editor is open.
    bool CommitEdit();
    /// Drops the open edit.
    void CancelEdit();

  signals:
    /// A cell was changed by an edit or the Delete key (not by the program).
    void cellEdited(int row, int col);
    /// The current cell moved.
    void currentCellChanged(int row, int col);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    friend class CEditGridDelegate;
    QModelIndex IndexOf(int row, int col) const;
    int RowOf(const QModelIndex& index) const;
    int ColOf(const QModelIndex& index) const;
    void StartEditingAtOnce();
    /// Runs ValidateEdit for an edit of `index` with `text`; false refuses.
    bool Validate(const QModelIndex& index, QString& text) const;
    void Edited(const QModelIndex& index);

    CEditGridModel* model_;
    CEditGridDelegate* delegate_;
    BeforeEditHook beforeEdit_;
    StartEditHook startEdit_;
    ValidateEditHook validateEdit_;
    bool editOnFocus_ = false;
};

}  // namespace tavo
