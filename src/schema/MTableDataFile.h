#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IDBInfo.h"
#include "vb/Cp1252.h"
#include "vb/Variant.h"

/// The table data file format: one record per line, fields separated by ",",
/// a header record of column names first.
///
/// Writing: a field holding ",", a blank or a double quote is put between
/// double quotes, with each double quote inside doubled; every "\" is written
/// as "\\" and every line break (CR LF, LF or CR) as the two characters "\n";
/// a NUL becomes a blank. Reading undoes all of this; a file without double
/// quotes or backslashes reads as the plain comma-separated text it is.
///
/// Encoding: UTF-8 when the file opens with the UTF-8 byte-order mark, or
/// when without it its bytes are UTF-8 holding characters beyond ASCII
/// (vb::IsUnmarkedUtf8); Windows-1252 otherwise. A writer uses UTF-8, with the
/// mark, for a file whose values do not all fit Windows-1252, and for one
/// whose Windows-1252 bytes would read as UTF-8: a file reads back as written.
namespace tavo::MTableDataFile {

/// The mark that opens a table file written in UTF-8.
inline constexpr std::string_view kUtf8Mark = vb::kUtf8Mark;

/// The lines of a whole file as UTF-8 (CR, LF or CR LF end a line), read as
/// UTF-8 past the mark when the file opens with it, as UTF-8 when its bytes
/// are UTF-8 beyond ASCII without it, as Windows-1252 otherwise.
/// `Ends` gets the byte offset after each line, for the share of the file read.
void ReadLines(std::string_view Bytes, std::vector<std::string>& Lines,
               std::vector<std::size_t>& Ends);

/// Writes the records of one file. They go out in Windows-1252 while every
/// record fits it; the first one that does not turns the file into UTF-8: the
/// mark, the records written so far in UTF-8, then every further record. A
/// file still in Windows-1252 whose bytes would read as UTF-8 (every record
/// well-formed UTF-8 as Windows-1252 bytes, one beyond ASCII) is turned into
/// UTF-8 the same way when it is closed.
class Writer {
  public:
    /// Creates or empties the file.
    explicit Writer(std::filesystem::path File);
    bool IsOpen() const { return out_.is_open(); }

    enum class Outcome {
        Written,
        /// The record is not well-formed UTF-8 text; nothing was written.
        NotUtf8,
        /// The file refused the bytes: `Reason()` says why.
        NotWritten,
    };
    /// Writes a record (UTF-8 text, without line end) and its CR LF.
    Outcome Write(const std::string& Record);
    /// Completes and closes the file; False, with `Reason()`, when it could
    /// not be completed.
    bool Close();
    /// Whether the file is in UTF-8 (so far).
    bool IsUtf8() const { return utf8_; }
    /// The system's text of the last failure.
    const std::string& Reason() const { return reason_; }

  private:
    Outcome Put(const std::string& Bytes);
    bool SwitchToUtf8();
    bool Fail();

    std::filesystem::path file_;
    std::ofstream out_;
    std::uintmax_t written_ = 0;
    bool utf8_ = false;
    /// Whether the Windows-1252 bytes written so far would read as UTF-8:
    /// each record is well-formed UTF-8 (the line ends cut no sequence) ...
    bool bytesAreUtf8_ = true;
    /// ... and one holds a byte beyond ASCII.
    bool beyondAscii_ = false;
    std::string reason_;
};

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
