#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavo {

/// One field of a character-format bulk-copy format file: a line
/// "<host order> SQLCHAR <prefix length> <length> "<terminator>" <server
/// column order> <name> <collation>".
struct TBCPFormatField {
    /// 1-based position of the field in the data file.
    long HostOrder = 0;
    /// Always "SQLCHAR": every field is text.
    std::string HostType = "SQLCHAR";
    /// Always 0: fields end at their terminator.
    long PrefixLength = 0;
    /// The field's longest length in the data file (0: not fixed).
    long Length = 0;
    /// The bytes that end the field ("\t", "\r\n", ...), never empty.
    std::string Terminator;
    /// 1-based column of the table (or of the query's result) the field
    /// belongs to; 0 for a field that is skipped when loading.
    long ServerOrder = 0;
    /// The column's name.
    std::string Name;
    /// The column's collation; "" for none.
    std::string Collation;
};

/// The non-XML format file of the bulk-copy character format:
///
///     10.0
///     2
///     1       SQLCHAR       0       12      "\t"       1     DetailUID        ""
///     2       SQLCHAR       0       255     "\r\n"     2     AuditCode        ""
///
/// The first line is the version, the second the field count, then one line
/// per field. Terminators are written between double quotes with the escapes
/// \t, \n, \r, \0, \\ and \". Only character-format files are read: every
/// field SQLCHAR with prefix length 0 and a terminator. Lines end in CR LF.
class CBCPFormatFile {
  public:
    /// The version line.
    std::string Version = "10.0";
    std::vector<TBCPFormatField> Fields;

    /// Reads `Path`; false with the reason (naming the line) when the file
    /// cannot be read or is not such a format file.
    bool Read(const std::filesystem::path& Path);
    /// Writes the fields to `Path`; false with the reason when it cannot.
    bool Write(const std::filesystem::path& Path);
    /// The reason of the last failure.
    const std::string& LastErrorMessage() const { return lastError_; }

    /// A format with one field per name, in order, each ending in `Separator`
    /// and the last one in CR LF; field i belongs to column i.
    static CBCPFormatFile ForColumns(const std::vector<std::string>& Names,
                                     const std::string& Separator = "\t");

  private:
    bool Fail(const std::string& text);

    std::string lastError_;
};

}  // namespace tavo
