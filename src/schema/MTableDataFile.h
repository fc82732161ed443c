#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/IDBInfo.h"
#include "vb/Variant.h"

/// The table data file format: one record per line, fields separated by ",",
/// a header record of column names first.
///
/// Writing: a field holding ",", a blank or a double quote is put between
/// double quotes, with each double quote inside doubled; every "\" is written
/// as "\\" and every line break (CR LF, LF or CR) as the two characters "\n";
/// a NUL becomes a blank. Reading undoes all of this; a file without double
/// quotes or backslashes reads as the plain comma-separated text it is.
namespace tavo::MTableDataFile {

/// One field as it stands in a record.
std::string EncodeField(const std::string& Value);
/// A whole record (without line end).
std::string EncodeRecord(const std::vector<std::string>& Fields);

/// The fields of one record (a line without its line end; surrounding blanks
/// are removed first). A record ending in "," has no empty last field.
std::vector<std::string> DecodeRecord(const std::string& Line);

/// The text of a value read from the database: Null as the empty value of
/// the column's ADO type, numbers with "." and without grouping, dates as
/// "YYYY-MM-DD HH:MM:SS" (the empty date "0100-01-01 00:00:00"), Booleans as
/// "True" or "False". The text of a fixed-width (CHAR) column is written
/// without its trailing blanks; other texts keep theirs.
std::string ValueText(const vb::Variant& Value, int AdoType);

/// The longest number (sign, digits, point and exponent) a field may hold.
inline constexpr std::size_t kMaxNumberLength = 100;

enum class LiteralResult {
    Made,
    /// The column's type has no literal here (binary columns).
    NoLiteralForType,
    /// The field is a number longer than kMaxNumberLength characters.
    NumberTooLong,
};

/// The SQL literal of a field for a column of `AdoType`: quoted text, a
/// number in invariant form ("0" for a field that is no number), a date
/// literal of the dialect ("NULL" for the empty date or no date), '1' or
/// '0' for flags. `Literal` is set only when the result is Made.
LiteralResult SqlLiteral(const std::string& Field, int AdoType, const IDBInfo& DBInfo,
                         std::string& Literal);

}  // namespace tavo::MTableDataFile
