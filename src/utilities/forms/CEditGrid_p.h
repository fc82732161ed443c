#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <string>

namespace tavo {

class CEditGrid;

/// The cells of a CEditGrid. Rows and columns are the grid's: row 0 is the
/// header row (kept with the columns), data row r is model row r - 1; every
/// row keeps all columns, the fixed one included, whose texts the vertical
/// header shows. Cell texts are kept as UTF-8 and made QStrings only when
/// asked for, so rows of a large table move in and out without a copy.
class CEditGridModel : public QAbstractTableModel {
  public:
    struct ColumnInfo {
        QString header;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        int maxLength = 0;
        QString editMask;
        QStringList comboList;
    };

    explicit CEditGridModel(QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    ColumnInfo& Column(int col);
    const ColumnInfo& Column(int col) const;
    int Cols() const;
    int FixedCols() const { return fixedCols_; }
    void SetRows(int dataRows);
    void SetCols(int cols);
    void SetFixedCols(int fixedCols);

    QString Text(int row, int col) const;
    void SetText(int row, int col, const QString& text);
    QColor Back(int row, int col) const;
    void SetBack(int row, int col, const QColor& color);
    void ClearCells();
    void InsertRow(int dataRow, const QStringList& texts);
    void RemoveRow(int dataRow);
    std::vector<QStringList> Texts() const;
    void SetTexts(const std::vector<QStringList>& texts);
    /// Takes the rows' UTF-8 texts as they are (each made as wide as the grid).
    void MoveTexts(std::vector<std::vector<std::string>>&& texts);
    /// Gives the rows' UTF-8 texts away; the model keeps no rows.
    std::vector<std::vector<std::string>> TakeTexts();

  private:
    struct Row {
        std::vector<std::string> texts;
        /// Empty until a cell of the row gets a colour.
        std::vector<QColor> backs;
    };
    Row NewRow() const { return Row{std::vector<std::string>(columns_.size()), {}}; }
    bool InRange(int row, int col) const;
    void ChangedCell(int row, int col);

    std::vector<ColumnInfo> columns_;
    std::vector<Row> rows_;
    int fixedCols_ = 0;
};

/// The editors of a CEditGrid's cells: a line edit with the column's length
/// and mask, or a list for a column of listed entries; commits go through the
/// grid's ValidateEdit.
class CEditGridDelegate : public QStyledItemDelegate {
  public:
    explicit CEditGridDelegate(CEditGrid& grid);

    /// The regular expression of an edit mask, every position optional from
    /// its own on; `positions` receives the mask's length.
    static QString MaskPattern(const QString& mask, int* positions);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    QWidget* Editor() const { return editor_; }
    /// Validates the open edit and, when accepted, commits it and closes the
    /// editor with `hint`; false (editor still open) when refused.
    bool Finish(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    /// Closes the open editor without committing.
    void Cancel();

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    CEditGrid& grid_;
    mutable QPointer<QWidget> editor_;
    mutable QPersistentModelIndex editing_;
};

}  // namespace tavo
