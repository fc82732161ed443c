#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ado/Field.h"
#include "platform/CBCPFormatFile.h"
#include "vb/Variant.h"

namespace tavo {

/// A bulk-copy data file in character format: each row is the fields of the
/// format file in order, each field's text followed by its terminator. Text
/// is Windows-1252 in the file and UTF-8 here. An empty field is NULL; an
/// empty text is written as the single byte 0 (as the bulk-copy character
/// format does), so both survive a round trip.
class CBCPDataFile {
  public:
    /// A field's text; std::nullopt for NULL.
    using FieldText = std::optional<std::string>;

    CBCPDataFile() = default;
    ~CBCPDataFile();
    CBCPDataFile(const CBCPDataFile&) = delete;
    CBCPDataFile& operator=(const CBCPDataFile&) = delete;

    /// Opens `Path` to read rows laid out by `Format`.
    bool OpenForRead(const std::filesystem::path& Path, const CBCPFormatFile& Format);
    /// Reads rows laid out by `Format` from `Stream`, which outlives the
    /// reading; `Name` names it in failure texts.
    bool OpenForRead(std::istream& Stream, const CBCPFormatFile& Format, const std::string& Name);
    /// Creates (or empties) `Path` to write rows laid out by `Format`.
    bool OpenForWrite(const std::filesystem::path& Path, const CBCPFormatFile& Format);
    /// Writes rows laid out by `Format` to `Stream`, which outlives the
    /// writing; `Name` names it in failure texts.
    bool OpenForWrite(std::ostream& Stream, const CBCPFormatFile& Format, const std::string& Name);
    /// Flushes and closes; false when the written data could not be stored.
    bool Close();

    /// Reads the next row (one text per field of the format), a piece of the
    /// file at a time. False at the end of the file (`AtEnd` true) or with the
    /// reason when the file ends inside a row or a field is longer than
    /// MaxFieldBytes ("Row <n> of <name>: field <i> (<column>) is longer than
    /// <MaxFieldBytes> bytes."); no more than that is held for a field.
    bool ReadRow(std::vector<FieldText>& Row, bool& AtEnd);
    /// The longest field text read (1 MB: far above any column's width).
    static constexpr std::size_t MaxFieldBytes = std::size_t{1} << 20;
    /// Writes one row (one text per field). False with the reason when a text
    /// holds its own field's terminator (the file could not be read back) or a
    /// character Windows-1252 cannot hold ("Row <n>, field <i> (<name>): the
    /// character 'x' (U+nnnn) cannot be written in Windows-1252."), or the file
    /// cannot be written; nothing of a refused row is written.
    bool WriteRow(const std::vector<FieldText>& Row);

    /// Rows read or written so far.
    long RowCount() const { return rows_; }
    /// Bytes written so far.
    std::uint64_t BytesWritten() const { return written_; }
    const std::string& LastErrorMessage() const { return lastError_; }

    /// The field text of a value: Null is NULL; dates "yyyy-mm-dd
    /// hh:mm:ss.000"; numbers in the invariant shortest form; Booleans 1 or 0.
    /// Raises vb::RuntimeError for a value that has no text (arrays, objects).
    static FieldText ToText(const vb::Variant& Value);
    /// The value of a field text for a column of ADO type `Type`: NULL stays
    /// Null; integers, floating-point and exact numbers, dates and times,
    /// Booleans and text. Raises vb::RuntimeError 13 for a text the type does
    /// not read and for binary types.
    static vb::Variant FromText(const FieldText& Text, ado::DataTypeEnum Type);

  private:
    bool Fail(const std::string& text);
    /// Closes what was open and takes the format and name of the next file.
    void Begin(const CBCPFormatFile& Format, const std::string& Name);
    /// Reads up to the next `terminator`; false at the end of the file.
    bool ReadUntil(const std::string& terminator, std::string& text);

    CBCPFormatFile format_;
    std::string name_;
    std::ifstream in_;
    std::istream* source_ = nullptr;  // in_, or the stream read from
    std::ofstream out_;
    std::ostream* sink_ = nullptr;  // out_, or the stream written to
    std::string buffer_;
    std::size_t pos_ = 0;
    bool eof_ = false;
    bool tooLong_ = false;  // the last ReadUntil met a field beyond MaxFieldBytes
    long rows_ = 0;
    std::uint64_t written_ = 0;
    std::string lastError_;
};

}  // namespace tavo
