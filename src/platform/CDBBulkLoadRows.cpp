/*
 * Holds the columns and waiting rows of one bulk load, converts values to the column types, and
 * writes and sends the INSERT. Declaring columns and filling a row share `position_`, the 1-based
 * number of the last column handled. SetValue fills the current row from left to right, EndRow
 * moves it to the buffer, and SendRows empties that buffer whether or not the database took the
 * rows. InsertStatement and PrepareCommand have to be given the same number of rows, or markers
 * and parameters would not match.
 */
#include "platform/CDBBulkLoadRows.h"

#include "platform/IDBBulkLoad.h"

#include <stdexcept>

#include "ado/Command.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "platform/MBulkCopy.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

// Tries the ISO form first and leaves other texts and types to CDate, whose runtime error SetValue
// turns into a message.
vb::Date ToDate(const vb::Variant& value) {
    if (const auto* text = std::get_if<std::string>(&value.Raw())) {
        vb::Date parsed;
        if (vb::ParseIsoDateTime(*text, parsed)) return parsed;
    }
    return vb::CDate(value);
}

}  // namespace

// Text is copied into a string of its own, so the result does not depend on the source's buffer.
// Kind::Null leaves the switch for the common return.
vb::Variant TBulkValue::ToVariant() const {
    switch (kind) {
        case Kind::Integer:
            return vb::Variant(integer);
        case Kind::Double:
            return vb::Variant(number);
        case Kind::Date:
            return vb::Variant(date);
        case Kind::Text:
            return vb::Variant(std::string(text));
        case Kind::Null:
            break;
    }
    return vb::Variant::Null();
}

// Reduces column types to the five that IsKnownType accepts. A type not listed gives adEmpty, by
// which the file load knows that it cannot use the typed copy.
ado::DataTypeEnum CDBBulkLoadRows::LoaderTypeOf(ado::DataTypeEnum Type) {
    switch (Type) {
        case ado::adTinyInt:
        case ado::adUnsignedTinyInt:
        case ado::adSmallInt:
        case ado::adInteger:
            return ado::adInteger;
        case ado::adSingle:
        case ado::adDouble:
            return ado::adDouble;
        case ado::adDate:
        case ado::adDBDate:
        case ado::adDBTimeStamp:
            return ado::adDBTimeStamp;
        case ado::adChar:
        case ado::adWChar:
            return ado::adChar;
        case ado::adVarChar:
        case ado::adVarWChar:
        case ado::adLongVarChar:
        case ado::adLongVarWChar:
            return ado::adVarChar;
        default:
            return ado::adEmpty;
    }
}

// Gives -1 where no limit applies: for columns that are not text and for text columns without a
// positive defined size.
long CDBBulkLoadRows::TextLimitOf(const ado::Field& Column) {
    const ado::DataTypeEnum type = LoaderTypeOf(Column.Type());
    const long size = type == ado::adChar || type == ado::adVarChar ? Column.DefinedSize() : -1;
    return size > 0 ? size : -1;
}

std::size_t CDBBulkLoadRows::CharacterCount(std::string_view Text) {
    std::size_t n = 0;
    // Skips the continuation bytes of UTF-8, which have the form 10xxxxxx. "é" is stored as C3 A9
    // and counts as one character.
    for (unsigned char c : Text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Steps on before it checks, so the message names the column that was one too many. Both bounds
// matter: `count_` is the number announced, `columns_` holds those declared so far.
bool CDBBulkLoadRows::Advance(std::string& Error) {
    Error.clear();
    ++position_;
    if (position_ > count_ || position_ > static_cast<long>(columns_.size())) {
        Error = "IDBBulkLoad_AddRowValue: Column #" + std::to_string(position_) +
                " exceeds column count of " + std::to_string(count_);
        return false;
    }
    return true;
}

// An empty result means that the text fits; a size of 0 or less sets no limit.
std::string CDBBulkLoadRows::TooLong(long Position, std::size_t Length) const {
    const TBulkLoadColumn& column = columns_[static_cast<std::size_t>(Position - 1)];
    if (column.Size <= 0 || Length <= static_cast<std::size_t>(column.Size)) return {};
    return "IDBBulkLoad_AddRowValue: Column #" + std::to_string(Position) + " (" + column.Name +
           "): the text has " + std::to_string(Length) + " characters; the column holds " +
           std::to_string(column.Size);
}

void CDBBulkLoadRows::Reset(const std::string& TableName, long ColumnCount) {
    table_ = TableName;
    // A negative count becomes 0, and DeclareColumn then accepts no column.
    count_ = ColumnCount < 0 ? 0 : ColumnCount;
    position_ = 0;
    columns_.clear();
    row_.clear();
    rows_.clear();
}

bool CDBBulkLoadRows::IsKnownType(long Type) {
    switch (Type) {
        case ado::adInteger:
        case ado::adDouble:
        case ado::adChar:
        case ado::adDBTimeStamp:
        case ado::adVarChar:
            return true;
        default:
            return false;
    }
}

// The highest number of parameters for one multi-row INSERT. 0 means that the database gets none,
// since no row width fits into it.
std::size_t CDBBulkLoadRows::StatementParameterLimit(int DBType) {
    switch (DBType) {
        case EDBType_SQLite:
            return 30000;
        case EDBType_PostgreSQL:
            return 7500;
        default:
            return 0;
    }
}

// Takes "table" or "schema.table". The split is at the first dot, so in "a.b.c" the rest, "b.c",
// must pass as a single identifier.
bool CDBBulkLoadRows::IsTableName(const std::string& Name) {
    const auto dot = Name.find('.');
    if (dot == std::string::npos) return MAdoHelper::IsSqlIdentifier(Name);
    return MAdoHelper::IsSqlIdentifier(Name.substr(0, dot)) &&
           MAdoHelper::IsSqlIdentifier(Name.substr(dot + 1));
}

bool CDBBulkLoadRows::DeclareColumn(const std::string& Name, long Type, long Size,
                                    std::string& Error) {
    if (!IsKnownType(Type)) {
        Error = "IDBBulkLoad_AddColumnDefinition: Unknown data type.";
        return false;
    }
    Error.clear();
    // A column beyond the announced count is refused with an empty Error, unlike the other
    // refusals here.
    if (position_ + 1 > count_) return false;
    if (!MAdoHelper::IsSqlIdentifier(Name)) {
        Error = "IDBBulkLoad_AddColumnDefinition: '" + Name + "' is not a column name.";
        return false;
    }
    ++position_;
    columns_.push_back(TBulkLoadColumn{Name, static_cast<ado::DataTypeEnum>(Type), Size});
    return true;
}

// Needed before the first row: declaring the columns leaves `position_` at the last one, and the
// next value would exceed the count.
void CDBBulkLoadRows::StartRow() {
    position_ = 0;
    row_.assign(columns_.size(), vb::Variant::Null());
}

// Blanks decides what a missing value becomes. For an integer column, Empty gives 0 under
// AsZeroOrEmptyText and NULL otherwise; an empty text gives 0 in the first case and goes to CLng
// in the second.
vb::Variant CDBBulkLoadRows::Convert(const TBulkLoadColumn& Column, const vb::Variant& Value,
                                     EBulkLoadBlanks Blanks) const {
    const bool zeroBlanks = Blanks == EBulkLoadBlanks::AsZeroOrEmptyText;
    const bool blankText = Value.IsString() && std::get<std::string>(Value.Raw()).empty();
    // Comes before the rules for blanks, so an explicit Null stays NULL even where Empty turns
    // into 0.
    if (Value.IsNull()) return Value;
    if (Value.IsEmpty() && !zeroBlanks) return vb::Variant::Null();
    switch (Column.Type) {
        case ado::adInteger:
            return vb::Variant(Value.IsEmpty() || (zeroBlanks && blankText) ? int32_t{0}
                                                                            : vb::CLng(Value));
        case ado::adDouble:
            return vb::Variant(Value.IsEmpty() || (zeroBlanks && blankText) ? 0.0
                                                                            : vb::CDbl(Value));
        case ado::adDBTimeStamp:
            // Dates have no zero value to stand for a blank, so Empty becomes NULL in this mode
            // too.
            if (Value.IsEmpty()) return vb::Variant::Null();
            return vb::Variant(ToDate(Value));
        default: {
            std::string text =
                Value.IsString() ? std::get<std::string>(Value.Raw()) : vb::NzStr(Value);
            // Compares characters, not bytes: a column of size 20 takes 20 two-byte letters.
            // Checking here lets the message name the column, before the row joins an array.
            const std::size_t length = CharacterCount(text);
            if (Column.Size > 0 && length > static_cast<std::size_t>(Column.Size)) {
                throw vb::RuntimeError(vb::ErrOverflow, "the text has " + std::to_string(length) +
                                                            " characters; the column holds " +
                                                            std::to_string(Column.Size));
            }
            return vb::Variant(std::move(text));
        }
    }
}

bool CDBBulkLoadRows::SetValue(const vb::Variant& Value, EBulkLoadBlanks Blanks,
                               std::string& Error) {
    if (!Advance(Error)) return false;
    // Covers a row whose width no longer fits the columns, for example when columns were declared
    // after StartRow.
    if (row_.size() != columns_.size()) row_.assign(columns_.size(), vb::Variant::Null());
    const TBulkLoadColumn& column = columns_[static_cast<std::size_t>(position_ - 1)];
    try {
        // If the conversion throws, the cell keeps its earlier content and `position_` has already
        // moved on, so the next value goes to the next column.
        row_[static_cast<std::size_t>(position_ - 1)] = Convert(column, Value, Blanks);
    } catch (const vb::RuntimeError& e) {
        Error = "IDBBulkLoad_AddRowValue: Column #" + std::to_string(position_) + " (" +
                column.Name + "): " + e.Description;
        return false;
    }
    return true;
}

void CDBBulkLoadRows::EndRow() {
    if (row_.size() != columns_.size()) row_.assign(columns_.size(), vb::Variant::Null());
    rows_.push_back(std::move(row_));
    // The move leaves `row_` in an unspecified state, so it is filled with NULLs again; cells that
    // get no value in the next row are then stored as NULL.
    row_.assign(columns_.size(), vb::Variant::Null());
    position_ = 0;
}

// Sends the waiting rows either as one parameter array or, with more than one row per statement,
// joined into groups. `Tail` must be prepared for exactly the number of rows left after the full
// groups.
bool CDBBulkLoadRows::SendRows(ado::Command* Command, long& Inserted, std::string& Error,
                               std::size_t RowsPerStatement, ado::Command* Tail) {
    bool ok = false;
    if (Command == nullptr) {
        Error = "IDBBulkLoad_CommitRow: The columns of the load are not all declared.";
    } else {
        try {
            if (RowsPerStatement > 1) {
                auto group = [&](std::size_t begin, std::size_t end) {
                    ado::Row values;
                    values.reserve((end - begin) * columns_.size());
                    for (std::size_t r = begin; r < end; ++r)
                        for (vb::Variant& v : rows_[r]) values.push_back(std::move(v));
                    return values;
                };
                // Integer division rounds down to full groups: 1000 rows at 375 per statement give
                // 750, so two groups go to Command and 250 rows to Tail.
                const std::size_t whole = rows_.size() / RowsPerStatement * RowsPerStatement;
                std::vector<ado::Row> groups;
                for (std::size_t begin = 0; begin < whole; begin += RowsPerStatement)
                    groups.push_back(group(begin, begin + RowsPerStatement));
                if (!groups.empty()) Command->ExecuteArray(groups);
                // Counted before the tail is sent, so if the tail fails, Inserted still includes
                // the full groups.
                Inserted += static_cast<long>(whole);
                if (whole < rows_.size()) {
                    if (Tail == nullptr) throw std::logic_error("no statement for the last rows");
                    Tail->ExecuteArray({group(whole, rows_.size())});
                    Inserted += static_cast<long>(rows_.size() - whole);
                }
            } else {
                Inserted += Command->ExecuteArray(rows_);
            }
            ok = true;
        } catch (const std::exception& e) {
            Error = MBulkCopy::ErrorText(e, Command->ActiveConnection().get());
        }
    }
    // Also runs after a failure: grouping may have moved the values out, so the rows could not be
    // sent again.
    rows_.clear();
    return ok;
}

// For a table T with columns A and B, no hint and two rows, this gives "INSERT INTO T(A,B) VALUES
// (?,?),(?,?)". A hint has to bring its own blanks.
std::string CDBBulkLoadRows::InsertStatement(const std::string& TableHint, std::size_t Rows) const {
    std::string names, markers;
    for (const TBulkLoadColumn& column : columns_) {
        if (!names.empty()) {
            names += ",";
            markers += ",";
        }
        names += column.Name;
        markers += "?";
    }
    std::string values = "(" + markers + ")";
    for (std::size_t r = 1; r < Rows; ++r) values += ",(" + markers + ")";
    return "INSERT INTO " + table_ + TableHint + "(" + names + ") VALUES " + values;
}

void CDBBulkLoadRows::PrepareCommand(ado::Command& Command, const std::string& Sql,
                                     std::size_t Rows) const {
    Command.CommandText(Sql);
    // Clearing first allows a command to be prepared again; otherwise the new parameters would
    // follow the old ones.
    Command.Parameters().clear();
    for (std::size_t r = 0; r < Rows; ++r) {
        for (const TBulkLoadColumn& column : columns_) {
            const bool text = column.Type == ado::adChar || column.Type == ado::adVarChar;
            // Size 0 is passed for columns that are not text and for text columns without a limit.
            Command.AppendParameter(column.Name, column.Type,
                                    text && column.Size > 0 ? column.Size : 0);
        }
    }
}

}  // namespace tavo
