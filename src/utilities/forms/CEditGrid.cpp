/*
 * Holds a grid's texts, colours and column settings in a table model and edits them in place
 * through a line edit or combo box made by the delegate. Grid coordinates count the header row and
 * the fixed column while Qt's indexes count neither, so grid cell (3, 2) with one fixed column is
 * index (2, 1). An edit passes CEditGrid::edit and its CanEdit check, then createEditor; Enter or
 * Tab goes to Finish, which validates, and the view answers its commit signal with setModelData,
 * which stores the text and reports it. Grid and delegate share the knowledge of the open editor,
 * and IsEditing rests on it.
 */
#include "utilities/forms/CEditGrid.h"

#include <algorithm>
#include <utility>

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

#include "utilities/forms/CEditGrid_p.h"

namespace tavo {

// The model ---------------------------------------------------------------------

CEditGridModel::CEditGridModel(QObject* parent) : QAbstractTableModel(parent), columns_(1) {}

// Counts data rows only, since the header row lives in the column records. A valid parent is a
// cell, and cells of a flat table have no children.
int CEditGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// Leaves the fixed column out, as the view shows it as its row header: five columns with one fixed
// give 4.
int CEditGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Cols() - fixedCols_;
}

QVariant CEditGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column() + fixedCols_;
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const auto c = static_cast<std::size_t>(col);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(row.texts[c]);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Column(col).alignment);
        case Qt::BackgroundRole:
            // A row's colour list may be shorter than its texts, because SetBack is what fills it.
            // The empty value leaves the background to the view.
            return c < row.backs.size() && row.backs[c].isValid() ? QVariant(row.backs[c])
                                                                  : QVariant();
        default:
            return {};
    }
}

QVariant CEditGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Sections count from the first column that is not fixed, so with one fixed column section 0
    // shows the header of column 1.
    if (orientation == Qt::Horizontal) return Column(section + fixedCols_).header;
    // Row labels are the texts of column 0, which serve as labels only while that column is fixed.
    if (fixedCols_ == 0 || section < 0 || section >= rowCount()) return {};
    return QString::fromStdString(rows_[static_cast<std::size_t>(section)].texts[0]);
}

Qt::ItemFlags CEditGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells are editable as far as the model is concerned; refusing one is left to
    // CEditGrid::edit, which can ask the BeforeEdit hook.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Stores without running hooks or emitting cellEdited. The delegate and the Delete key, which
// write through here, do their own checks before and report afterwards.
bool CEditGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    SetText(index.row() + 1, index.column() + fixedCols_, value.toString());
    return true;
}

// Does not check the range: callers pass a column from 0 to Cols() - 1. The reference lasts only
// until the column list is resized.
CEditGridModel::ColumnInfo& CEditGridModel::Column(int col) {
    return columns_[static_cast<std::size_t>(col)];
}

const CEditGridModel::ColumnInfo& CEditGridModel::Column(int col) const {
    return columns_[static_cast<std::size_t>(col)];
}

int CEditGridModel::Cols() const {
    return static_cast<int>(columns_.size());
}

// Takes the number of data rows, without the header row. The ranges announced to the view include
// both ends: going from 3 to 5 rows announces 3 to 4 as inserted, and going back announces 3 to 4
// as removed.
void CEditGridModel::SetRows(int dataRows) {
    const int now = rowCount();
    if (dataRows > now) {
        beginInsertRows({}, now, dataRows - 1);
        rows_.resize(static_cast<std::size_t>(dataRows), NewRow());
        endInsertRows();
    } else if (dataRows < now) {
        beginRemoveRows({}, dataRows, now - 1);
        rows_.resize(static_cast<std::size_t>(dataRows));
        endRemoveRows();
    }
}

void CEditGridModel::SetCols(int cols) {
    // A reset makes the view read the whole shape again, and with it the view loses its current
    // cell and selection.
    beginResetModel();
    columns_.resize(static_cast<std::size_t>(cols));
    for (Row& row : rows_) {
        row.texts.resize(columns_.size());
        // Colours beyond the new width are cut so that they do not come back when columns are
        // added later. A shorter list can stay, since its readers check the length.
        if (row.backs.size() > columns_.size()) row.backs.resize(columns_.size());
    }
    // Keeps at least one column that is not fixed: cutting the grid to a single column turns the
    // fixed column off.
    fixedCols_ = std::min(fixedCols_, cols - 1);
    endResetModel();
}

void CEditGridModel::SetFixedCols(int fixedCols) {
    // Changing the count shifts which stored column each view column stands for, so the view must
    // start over. The stored texts do not move.
    beginResetModel();
    fixedCols_ = fixedCols;
    endResetModel();
}

bool CEditGridModel::InRange(int row, int col) const {
    // The upper row limit is inclusive because row 0 is the header: with three data rows, rows 0
    // to 3 are valid.
    return row >= 0 && row <= rowCount() && col >= 0 && col < Cols();
}

QString CEditGridModel::Text(int row, int col) const {
    if (!InRange(row, col)) return {};
    if (row == 0) return Column(col).header;
    return QString::fromStdString(
        rows_[static_cast<std::size_t>(row - 1)].texts[static_cast<std::size_t>(col)]);
}

void CEditGridModel::SetText(int row, int col, const QString& text) {
    if (!InRange(row, col)) return;
    if (row == 0) {
        Column(col).header = text;
        // A fixed column has no horizontal section in the view, so its header text is stored
        // without a signal.
        if (col >= fixedCols_) emit headerDataChanged(Qt::Horizontal, col - fixedCols_, col - fixedCols_);
        return;
    }
    rows_[static_cast<std::size_t>(row - 1)].texts[static_cast<std::size_t>(col)] =
        text.toStdString();
    ChangedCell(row, col);
}

QColor CEditGridModel::Back(int row, int col) const {
    // Header cells have no stored colour, so row 0 answers with the invalid colour, like a cell
    // out of range.
    if (!InRange(row, col) || row == 0) return {};
    const Row& cells = rows_[static_cast<std::size_t>(row - 1)];
    const auto c = static_cast<std::size_t>(col);
    return c < cells.backs.size() ? cells.backs[c] : QColor();
}

void CEditGridModel::SetBack(int row, int col, const QColor& color) {
    if (!InRange(row, col) || row == 0) return;
    Row& cells = rows_[static_cast<std::size_t>(row - 1)];
    // The list grows to the full width when a row is first coloured; new entries are invalid
    // colours, which data() treats as unset.
    cells.backs.resize(columns_.size());
    cells.backs[static_cast<std::size_t>(col)] = color;
    ChangedCell(row, col);
}

// Tells the view which part to repaint. A fixed cell is drawn in the row header, so it needs a
// header signal (grid row 3 is section 2); other cells have a model index and use dataChanged.
void CEditGridModel::ChangedCell(int row, int col) {
    if (col < fixedCols_) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        return;
    }
    const QModelIndex changed = index(row - 1, col - fixedCols_);
    emit dataChanged(changed, changed);
}

void CEditGridModel::ClearCells() {
    beginResetModel();
    for (ColumnInfo& column : columns_) column.header.clear();
    // A fresh row drops texts and colours together. Of the column records only the header text is
    // cleared, so alignment, mask, length and list stay.
    for (Row& row : rows_) row = NewRow();
    endResetModel();
}

// `dataRow` counts from 0 and may equal rowCount() to append; it is not checked here. Missing
// texts stay empty and surplus ones are ignored, so the row always has the grid's width.
void CEditGridModel::InsertRow(int dataRow, const QStringList& texts) {
    Row cells = NewRow();
    for (std::size_t c = 0; c < cells.texts.size() && c < static_cast<std::size_t>(texts.size());
         ++c)
        cells.texts[c] = texts[static_cast<qsizetype>(c)].toStdString();
    beginInsertRows({}, dataRow, dataRow);
    rows_.insert(rows_.begin() + dataRow, std::move(cells));
    endInsertRows();
}

// `dataRow` counts from 0 and must exist; CEditGrid::RemoveRow checks it first.
void CEditGridModel::RemoveRow(int dataRow) {
    beginRemoveRows({}, dataRow, dataRow);
    rows_.erase(rows_.begin() + dataRow);
    endRemoveRows();
}

std::vector<QStringList> CEditGridModel::Texts() const {
    std::vector<QStringList> texts;
    texts.reserve(rows_.size());
    for (const Row& row : rows_) {
        QStringList line;
        line.reserve(static_cast<qsizetype>(row.texts.size()));
        for (const std::string& text : row.texts) line << QString::fromStdString(text);
        texts.push_back(std::move(line));
    }
    return texts;
}

void CEditGridModel::SetTexts(const std::vector<QStringList>& texts) {
    beginResetModel();
    // Starts from fresh rows, so colours of the former rows are gone and short lines are filled
    // with empty texts.
    rows_.assign(texts.size(), NewRow());
    for (std::size_t r = 0; r < texts.size(); ++r) {
        const QStringList& line = texts[r];
        for (std::size_t c = 0; c < columns_.size() && c < static_cast<std::size_t>(line.size()); ++c)
            rows_[r].texts[c] = line[static_cast<qsizetype>(c)].toStdString();
    }
    endResetModel();
}

void CEditGridModel::MoveTexts(std::vector<std::vector<std::string>>&& texts) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(texts.size());
    for (std::vector<std::string>& line : texts) {
        // Other methods index a row's texts by column without checking its length, so each line is
        // brought to the grid's width before it is stored.
        line.resize(columns_.size());
        rows_.push_back(Row{std::move(line), {}});
    }
    // The lines have been moved from, so the caller gets an empty list back and not one of hollow
    // rows.
    texts.clear();
    endResetModel();
}

// Moves only the texts out; colours are dropped with the rows and do not return through MoveTexts.
// The rows are cleared before the reset ends, so the view does not read rows whose texts are gone.
std::vector<std::vector<std::string>> CEditGridModel::TakeTexts() {
    beginResetModel();
    std::vector<std::vector<std::string>> texts;
    texts.reserve(rows_.size());
    for (Row& row : rows_) texts.push_back(std::move(row.texts));
    rows_.clear();
    endResetModel();
    return texts;
}

// The delegate ------------------------------------------------------------------

namespace {

/// The editor's property that holds the text ValidateEdit last accepted, so a
/// commit after Enter does not ask again.
constexpr const char* ValidatedProperty = "tavoValidatedText";

QString EditorText(const QWidget* editor) {
    if (const auto* combo = qobject_cast<const QComboBox*>(editor)) return combo->currentText();
    if (const auto* line = qobject_cast<const QLineEdit*>(editor)) return line->text();
    return {};
}

void SetEditorText(QWidget* editor, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(text));
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Setting an equal text would still move the cursor and clear the undo history.
        if (line->text() != text) line->setText(text);
    }
}

// Escape is not among these keys, so it reaches the base filter, which closes the editor without a
// commit.
bool IsCommitKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

}  // namespace

// Turns a mask into a pattern that also accepts a text still being typed, and counts its positions
// for the length limit. The mask "99" gives "(?:[0-9](?:[0-9])?)?" and 2 positions, which takes
// "", "5" and "57".
QString CEditGridDelegate::MaskPattern(const QString& mask, int* positions) {
    const QString shape = mask.section(QLatin1Char(';'), 0, 0);
    QStringList classes;
    // A backslash uses two mask characters but makes one position: "\9-" gives a literal 9 and a
    // hyphen, so 2 positions. A backslash at the very end has nothing to escape and stands for
    // itself.
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const QChar c = shape[i];
        if (c == QLatin1Char('9'))
            classes << QStringLiteral("[0-9]");
        else if (c == QLatin1Char('#'))
            classes << QStringLiteral("[0-9+\\- ]");
        else if (c == QLatin1Char('A') || c == QLatin1Char('a'))
            classes << QStringLiteral("[\\p{L}\\p{N}]");
        else if (c == QLatin1Char('?'))
            classes << QStringLiteral("\\p{L}");
        else if (c == QLatin1Char('&'))
            classes << QStringLiteral(".");
        else if (c == QLatin1Char('\\') && i + 1 < shape.size())
            classes << QRegularExpression::escape(QString(shape[++i]));
        else
            classes << QRegularExpression::escape(QString(c));
    }
    if (positions) *positions = static_cast<int>(classes.size());
    // Every position is optional from its own on, so a shorter text is taken.
    QString pattern;
    // Built from the last position inwards, so each optional group encloses those after it and a
    // position can be filled only when the ones before it are.
    for (qsizetype i = classes.size() - 1; i >= 0; --i) pattern = "(?:" + classes[i] + pattern + ")?";
    return pattern;
}

CEditGridDelegate::CEditGridDelegate(CEditGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

QWidget* CEditGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    const int row = grid_.RowOf(index);
    const int col = grid_.ColOf(index);
    // The hook runs before the column's settings are read, so a mask, length or list it sets
    // already applies to this editor.
    if (grid_.startEdit_) grid_.startEdit_(row, col);
    const CEditGridModel::ColumnInfo& column = grid_.model_->Column(col);
    QWidget* editor = nullptr;
    // A list takes precedence: mask and maximum length are not used for a combo box.
    if (!column.comboList.isEmpty()) {
        auto* combo = new QComboBox(parent);
        combo->addItems(column.comboList);
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        line->setAlignment(column.alignment);
        int maxLength = column.maxLength;
        if (!column.editMask.isEmpty()) {
            int positions = 0;
            const QRegularExpression pattern(MaskPattern(column.editMask, &positions));
            line->setValidator(new QRegularExpressionValidator(pattern, line));
            // The smaller limit wins, and 0 means no limit of the column's own: four mask
            // positions with a limit of 10, or of 0, give 4.
            maxLength = maxLength > 0 ? std::min(maxLength, positions) : positions;
        }
        if (maxLength > 0) line->setMaxLength(maxLength);
        editor = line;
    }
    // Remembered for IsEditing, Finish, Cancel and the event filter, which have no other way to
    // know the open editor and its cell.
    editor_ = editor;
    editing_ = index;
    return editor;
}

void CEditGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Only when the editor opens: a later change of the cell does not reset
    // what is being typed.
    if (editor->property("tavoFilled").toBool()) return;
    editor->setProperty("tavoFilled", true);
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A text missing from the list is found at -1, which is raised to 0, so the first entry is
        // shown.
        combo->setCurrentIndex(std::max(0, combo->findText(text)));
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
        // With the whole text selected, the first typed character replaces it.
        line->selectAll();
    }
}

void CEditGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QString text = EditorText(editor);
    const QVariant validated = editor->property(ValidatedProperty);
    // After Finish the stored property equals the text and the hook is not asked twice. A commit
    // that did not pass through Finish, such as on loss of focus, is validated here, and a refusal
    // leaves the cell as it was.
    if (!(validated.isValid() && validated.toString() == text) && !grid_.Validate(index, text)) return;
    model->setData(index, text, Qt::EditRole);
    // Reported after storing, so a handler of cellEdited reads the new text.
    grid_.Edited(index);
}

void CEditGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // Only the editor on record clears the record; the end of another one must not make an open
    // editor look closed.
    if (editor_ == editor) {
        editor_ = nullptr;
        editing_ = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

// Validates and closes the open edit; a refusal returns before anything is changed. The hook may
// alter the text, so it is written back and marked as validated before commitData, which makes the
// view call setModelData. The close comes last because it ends the editor the commit reads from.
bool CEditGridDelegate::Finish(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QString text = EditorText(editor);
    if (!grid_.Validate(editing_, text)) return false;
    SetEditorText(editor, text);
    editor->setProperty(ValidatedProperty, text);
    emit commitData(editor);
    emit closeEditor(editor, hint);
    return true;
}

void CEditGridDelegate::Cancel() {
    // Closing without commitData leaves the cell's text untouched.
    if (editor_) emit closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
}

bool CEditGridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && editor == editor_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys are taken before the base filter sees them, as it would close the editor
        // without regard to the hook's answer. Tab and Backtab pass a hint that makes the view go
        // on to edit the neighbouring cell.
        if (IsCommitKey(key)) {
            const auto hint = key == Qt::Key_Tab      ? QAbstractItemDelegate::EditNextItem
                              : key == Qt::Key_Backtab ? QAbstractItemDelegate::EditPreviousItem
                                                       : QAbstractItemDelegate::NoHint;
            Finish(editor, hint);  // a refused edit stays open
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// The grid -----------------------------------------------------------------------

CEditGrid::CEditGrid(QWidget* parent)
    : QTableView(parent), model_(new CEditGridModel(this)), delegate_(new CEditGridDelegate(*this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Enter is not covered by these triggers; keyPressEvent handles it.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Stays hidden until there is a fixed column to show in it.
    verticalHeader()->setVisible(false);
}

CEditGrid::~CEditGrid() = default;

int CEditGrid::Rows() const {
    return model_->rowCount() + 1;
}

void CEditGrid::SetRows(int rows) {
    // The header row counts as one: SetRows(5) leaves 4 data rows, and 0 or less leaves none.
    model_->SetRows(std::max(rows, 1) - 1);
}

int CEditGrid::Cols() const {
    return model_->Cols();
}

void CEditGrid::SetCols(int cols) {
    model_->SetCols(std::max(cols, 1));
    // Asks the model again, since cutting columns may have turned the fixed column off.
    verticalHeader()->setVisible(model_->FixedCols() > 0);
}

int CEditGrid::FixedCols() const {
    return model_->FixedCols();
}

void CEditGrid::SetFixedCols(int fixedCols) {
    // Allows one fixed column at most, and none when the grid has a single column, so a data
    // column remains.
    fixedCols = std::clamp(fixedCols, 0, std::min(1, Cols() - 1));
    // Skips a needless reset, which would lose the current cell.
    if (fixedCols == model_->FixedCols()) return;
    model_->SetFixedCols(fixedCols);
    verticalHeader()->setVisible(fixedCols > 0);
}

QString CEditGrid::TextMatrix(int row, int col) const {
    return model_->Text(row, col);
}

void CEditGrid::SetTextMatrix(int row, int col, const QString& text) {
    model_->SetText(row, col, text);
}

void CEditGrid::ClearCells() {
    model_->ClearCells();
}

QColor CEditGrid::CellBackColor(int row, int col) const {
    return model_->Back(row, col);
}

void CEditGrid::SetCellBackColor(int row, int col, const QColor& color) {
    model_->SetBack(row, col, color);
}

int CEditGrid::AddRow(const QStringList& texts, int before) {
    // With Rows() at 4, `before` 2 inserts at data row 1 and returns 2; -1 or 4 appends at data
    // row 3 and returns 4.
    const int dataRow = before >= 1 && before < Rows() ? before - 1 : model_->rowCount();
    model_->InsertRow(dataRow, texts);
    return dataRow + 1;
}

void CEditGrid::RemoveRow(int row) {
    if (row < 1 || row >= Rows()) return;
    model_->RemoveRow(row - 1);
}

std::vector<QStringList> CEditGrid::DataRows() const {
    return model_->Texts();
}

void CEditGrid::SetDataRows(const std::vector<QStringList>& rows) {
    model_->SetTexts(rows);
}

void CEditGrid::SetDataRowsUtf8(std::vector<std::vector<std::string>>&& rows) {
    model_->MoveTexts(std::move(rows));
}

std::vector<std::vector<std::string>> CEditGrid::TakeDataRowsUtf8() {
    return model_->TakeTexts();
}

int CEditGrid::Row() const {
    return RowOf(currentIndex());
}

int CEditGrid::Col() const {
    return ColOf(currentIndex());
}

void CEditGrid::SetCurrentCell(int row, int col) {
    const QModelIndex index = IndexOf(row, col);
    // Header, fixed and out-of-range cells all yield an invalid index and end here.
    if (!index.isValid()) return;
    setCurrentIndex(index);
    scrollTo(index);
}

void CEditGrid::ShowCell(int row, int col) {
    // A header or fixed cell has no index to scroll to, so the nearest data position stands in:
    // with one fixed column, cell (0, 0) becomes (1, 1).
    const QModelIndex index = IndexOf(row < 1 ? 1 : row, col < FixedCols() ? FixedCols() : col);
    if (index.isValid()) scrollTo(index);
}

void CEditGrid::SetColumnAlignment(int col, Qt::Alignment alignment) {
    if (col < 0 || col >= Cols()) return;
    // An alignment that names only left, right or centre would lose the vertical centring.
    if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
    model_->Column(col).alignment = alignment;
    // The model does not announce a changed alignment itself. Without data rows, or for a fixed
    // column, there are no indexes to name in the signal.
    if (Rows() > 1 && col >= FixedCols())
        emit model_->dataChanged(IndexOf(1, col), IndexOf(Rows() - 1, col));
}

// Like the mask and the list, the limit is read when an editor is created, so an editor already
// open keeps its old one. Negative lengths count as 0, no limit.
void CEditGrid::SetColumnMaxLength(int col, int length) {
    if (col >= 0 && col < Cols()) model_->Column(col).maxLength = std::max(length, 0);
}

void CEditGrid::SetColumnEditMask(int col, const QString& mask) {
    if (col >= 0 && col < Cols()) model_->Column(col).editMask = mask;
}

void CEditGrid::SetColumnComboList(int col, const QStringList& entries) {
    if (col >= 0 && col < Cols()) model_->Column(col).comboList = entries;
}

void CEditGrid::SetColWidth(int col, int pixels) {
    if (col < 0 || col >= Cols()) return;
    // The fixed column is the row header, so its width is that of the header widget and not of a
    // view column.
    if (col < FixedCols())
        verticalHeader()->setFixedWidth(pixels);
    else
        setColumnWidth(col - FixedCols(), pixels);
}

int CEditGrid::ColWidth(int col) const {
    if (col < 0 || col >= Cols()) return 0;
    return col < FixedCols() ? verticalHeader()->width() : columnWidth(col - FixedCols());
}

void CEditGrid::AutoSizeColumns(int first, int last) {
    // Starts after the fixed column, which is no view column: 0 to 3 with one fixed column fits
    // view columns 0 to 2.
    for (int col = std::max(first, FixedCols()); col <= last && col < Cols(); ++col)
        resizeColumnToContents(col - FixedCols());
}

bool CEditGrid::CanEdit(int row, int col) const {
    // Checked before the hook, so BeforeEdit is asked about existing data cells only. The -1 that
    // Row() and Col() give without a current cell is refused here too.
    if (row < 1 || row >= Rows() || col < FixedCols() || col >= Cols()) return false;
    return !beforeEdit_ || beforeEdit_(row, col);
}

bool CEditGrid::EditCell() {
    if (IsEditing()) return true;
    const QModelIndex index = currentIndex();
    // Naming all triggers starts the edit whatever triggers are set, yet it still passes CanEdit
    // in edit().
    return index.isValid() && edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

bool CEditGrid::IsEditing() const {
    return delegate_->Editor() != nullptr;
}

QWidget* CEditGrid::Editor() const {
    return delegate_->Editor();
}

bool CEditGrid::CommitEdit() {
    QWidget* editor = delegate_->Editor();
    return !editor || delegate_->Finish(editor, QAbstractItemDelegate::NoHint);
}

void CEditGrid::CancelEdit() {
    delegate_->Cancel();
}

bool CEditGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The view calls this for events that open no editor as well. BeforeEdit is asked only when
    // the trigger is enabled and no editor is open; other calls go straight to the base class.
    const bool starts =
        index.isValid() && !IsEditing() && (trigger == AllEditTriggers || (trigger & editTriggers()));
    if (starts && !CanEdit(RowOf(index), ColOf(index))) return false;
    return QTableView::edit(index, trigger, event);
}

void CEditGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter edits the cell; it never reaches the window's default button.
            if (!IsEditing()) EditCell();
            event->accept();
            return;
        case Qt::Key_Delete:
            // With an editor open, the key is left to the base class and must not empty the cell.
            if (IsEditing()) break;
            if (CanEdit(Row(), Col())) {
                const QModelIndex index = currentIndex();
                // Emptying by key asks BeforeEdit through CanEdit but not ValidateEdit. The key is
                // accepted even when refused.
                model_->setData(index, QString(), Qt::EditRole);
                Edited(index);
            }
            event->accept();
            return;
        default:
            break;
    }
    QTableView::keyPressEvent(event);
}

void CEditGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (editOnFocus_) StartEditingAtOnce();
}

void CEditGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Emitted before any editor is queued, so a handler can still prepare the cell. Both values
    // are -1 when no cell is current.
    emit currentCellChanged(RowOf(current), ColOf(current));
    if (editOnFocus_) StartEditingAtOnce();
}

void CEditGrid::StartEditingAtOnce() {
    // After the event that called it, so an editor closing (and giving the
    // grid the focus back) has finished before the next one opens.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Conditions are tested when the queued call runs, as they may have changed since.
            // Gaining the focus and moving the cell can each queue a call; the later one finds the
            // editor open and stops.
            if (IsEditing() || !window()->isVisible() || Rows() < 2 || !currentIndex().isValid()) return;
            edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
        },
        Qt::QueuedConnection);
}

QModelIndex CEditGrid::IndexOf(int row, int col) const {
    // Keeps the header row and fixed column from becoming negative positions; the model's index()
    // answers rows and columns past the end with an invalid index.
    if (row < 1 || col < FixedCols()) return {};
    return model_->index(row - 1, col - FixedCols());
}

int CEditGrid::RowOf(const QModelIndex& index) const {
    return index.isValid() ? index.row() + 1 : -1;
}

int CEditGrid::ColOf(const QModelIndex& index) const {
    return index.isValid() ? index.column() + FixedCols() : -1;
}

// Without a hook any text is accepted. `text` is passed by reference, so the caller must go on
// with what the hook left in it.
bool CEditGrid::Validate(const QModelIndex& index, QString& text) const {
    return !validateEdit_ || validateEdit_(RowOf(index), ColOf(index), text);
}

void CEditGrid::Edited(const QModelIndex& index) {
    emit cellEdited(RowOf(index), ColOf(index));
}

}  // namespace tavo
