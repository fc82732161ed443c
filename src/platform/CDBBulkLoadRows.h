#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ado/Field.h"
#include "ado/IProvider.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Command;
}

namespace tavo {

/// One declared column of a bulk load.
struct TBulkLoadColumn {
    std::string Name;
    ado::DataTypeEnum Type = ado::adVarChar;
    /// Length in characters of a text column; -1 (or 0) for the other types.
    long Size = -1;
};

/// How a loader reads an Empty value or an empty text in a number column.
enum class EBulkLoadBlanks {
    /// Empty is NULL; an empty text is refused by a number or date column.
    AsNull,
    /// The SQL Server loader's rule: Empty and "" are 0 in number columns and
    /// "" in text columns; an Empty date is NULL.
    AsZeroOrEmptyText,
};

/// The declared columns and the buffered rows that every bulk loader keeps:
/// the checks of AddColumnDefinition and AddRowValue with their texts, the
/// conversion of each value to its column's type (so every value stays with
/// its own row and a failure names its column), and the INSERT statement with
/// one "?" marker per column.
class CDBBulkLoadRows {
  public:
    /// Empties the columns and rows and starts over for `TableName` with
    /// `ColumnCount` columns.
    void Reset(const std::string& TableName = {}, long ColumnCount = 0);

    const std::string& TableName() const { return table_; }
    long ColumnCount() const { return count_; }
    /// 1-based position of the column declared or filled last (0 before any).
    long Position() const { return position_; }
    const std::vector<TBulkLoadColumn>& Columns() const { return columns_; }
    /// True once all ColumnCount columns are declared.
    bool AllDeclared() const { return count_ > 0 && static_cast<long>(columns_.size()) == count_; }

    /// Declares the next column. False with "IDBBulkLoad_AddColumnDefinition:
    /// Unknown data type." for a type outside the five, with a text for a name
    /// that is not a plain identifier, and with an empty `Error` when all
    /// columns are declared already.
    bool DeclareColumn(const std::string& Name, long Type, long Size, std::string& Error);

    /// Begins a row whose values are all NULL.
    void StartRow();
    /// Begins a row for a loader that keeps its values itself: only the
    /// position goes back to the first column (CurrentRow keeps old values).
    void RestartPosition() { position_ = 0; }
    /// Moves to the next column of the row. False with SetValue's text when
    /// it passes the column count.
    bool Advance(std::string& Error);
    /// IDBBulkLoad_AddRowValue's text for a text of `Length` characters in
    /// the column at `Position` (1-based), "" when it fits.
    std::string TooLong(long Position, std::size_t Length) const;
    /// Characters (not bytes) of a UTF-8 text.
    static std::size_t CharacterCount(std::string_view Text);
    /// The type of the five a loader declares (DeclareColumn) that takes the
    /// values of a column the driver describes as `Type`, or adEmpty when
    /// none does.
    static ado::DataTypeEnum LoaderTypeOf(ado::DataTypeEnum Type);
    /// The most characters a load of the table takes for a text of `Column`
    /// (a field of "SELECT * FROM t WHERE 1=0"): its declared size where the
    /// loader takes the column as a text (a longer one fails the load, as
    /// TooLong tells), else -1.
    static long TextLimitOf(const ado::Field& Column);
    /// Converts `Value` to the type of the next column and keeps it in the
    /// current row. False with the text when the position passes the column
    /// count, when the value does not convert, or when a text is longer than
    /// its column.
    bool SetValue(const vb::Variant& Value, EBulkLoadBlanks Blanks, std::string& Error);
    /// Moves the current row to the buffer.
    void EndRow();
    /// The values of the current row so far (each converted to its column's
    /// type; NULL where none was given); empty before the first StartRow.
    const ado::Row& CurrentRow() const { return row_; }

    std::size_t Buffered() const { return rows_.size(); }
    const std::vector<ado::Row>& Rows() const { return rows_; }
    void DropRows() { rows_.clear(); }

    /// Sends the buffered rows with `Command` (nullptr while the columns are
    /// not all declared), adds the rows sent to `Inserted` and empties the
    /// buffer. False with the reason when they could not be sent. The command
    /// is an INSERT of `RowsPerStatement` rows (see InsertStatement) executed
    /// with a parameter array of the whole groups of rows; the rows left over
    /// go with `Tail`, an INSERT of just that many rows.
    bool SendRows(ado::Command* Command, long& Inserted, std::string& Error,
                  std::size_t RowsPerStatement = 1, ado::Command* Tail = nullptr);

    /// "INSERT INTO " + table + `TableHint` + "(" + names joined by "," +
    /// ") VALUES (" + one "?" per column joined by "," + ")", with
    /// `Rows` such parenthesised lists joined by "," when Rows > 1.
    std::string InsertStatement(const std::string& TableHint = {}, std::size_t Rows = 1) const;
    /// Sets `Command` to the INSERT statement (`Sql`) with one parameter per
    /// column for each of its `Rows` rows.
    void PrepareCommand(ado::Command& Command, const std::string& Sql, std::size_t Rows = 1) const;

    /// True for a table name of the registry, optionally with an object
    /// prefix: identifiers (MAdoHelper::IsSqlIdentifier) joined by one ".".
    static bool IsTableName(const std::string& Name);
    /// Parameters one INSERT of many rows may take on the product: SQLite's
    /// default limit is 32766; psqlODBC loses its way once a statement's
    /// parameter description passes about 32 KB (4 bytes a parameter). 0 for
    /// the products whose drivers take parameter arrays as such.
    static std::size_t StatementParameterLimit(int DBType);
    /// True for the five column types a loader accepts.
    static bool IsKnownType(long Type);

  private:
    vb::Variant Convert(const TBulkLoadColumn& Column, const vb::Variant& Value,
                        EBulkLoadBlanks Blanks) const;

    std::string table_;
    long count_ = 0;
    long position_ = 0;
    std::vector<TBulkLoadColumn> columns_;
    ado::Row row_;
    std::vector<ado::Row> rows_;
};

}  // namespace tavo
