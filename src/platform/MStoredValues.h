#pragma once

#include <string>
#include <vector>

#include "vb/Variant.h"

namespace tavo::ado {
class Fields;
}

namespace tavo {

class IDBInfo;

/// Values a column holds that the ODBC driver does not read as stored, on a
/// product that stores any value in any column (SQLite): a value of another
/// type than the one the driver describes the column with, which it reads
/// converted; a text holding a NUL character, which it reads only up to it;
/// a date before the year 100, which it cannot read. A copy made of them
/// would hold other values. A reader that must keep every value as stored reads one
/// expression per column beside the columns (IDBInfo::FormatStoredValueMisfit)
/// and refuses a row in which one of them is not NULL; a reader of many rows
/// reads one flag per row instead (MisfitFlag) and those expressions only
/// for the rows it flags.
namespace MStoredValues {

/// A column whose stored values are tested.
struct Column {
    /// Its index among the columns read (0 for the first).
    long Index = 0;
    std::string Name;
    /// Its ado::DataTypeEnum as the driver describes it.
    int Type = 0;
};

/// The expressions that find values of another type in the columns of
/// `Shape` (the fields of "SELECT * FROM t"), one per column, appended to
/// `Expressions`, and the columns they test, in the same order, in
/// `Columns`. None on a product whose columns hold only values of their type.
void MisfitColumns(const ado::Fields& Shape, const IDBInfo& Dialect,
                   std::vector<std::string>& Expressions, std::vector<Column>& Columns);

/// One expression that is 1 for a row in which a column of `Shape` may hold
/// a value of another type (IDBInfo::FormatStoredValueSuspect) and NULL
/// elsewhere; "" on a product whose columns hold only values of their type.
std::string MisfitFlag(const ado::Fields& Shape, const IDBInfo& Dialect);

/// "<literal>, which is not <the type's values> as its column's type is, so
/// it is not read as stored", `Literal` being what the column's expression
/// gave (the stored value as an SQL literal; a long one cut after 60
/// characters and "..."); the caller puts what holds it before. A text that
/// holds a NUL character ("CAST(X'...' AS TEXT)") is "<literal>, a text that
/// holds a NUL character, which is read only up to that character, so it is
/// not read as stored"; a date column's date before the year 100 is
/// "<literal>, a date before the year 100, where the program's dates begin,
/// so it is not read as stored".
std::string MisfitText(const Column& Column, const vb::Variant& Literal);

}  // namespace MStoredValues
}  // namespace tavo
