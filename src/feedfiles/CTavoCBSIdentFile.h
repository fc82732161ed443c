#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavo {

class CCSVFile;

enum EIdentFileRecordTypes : int32_t {
    IdentFileRecordType_Identifier = 1,
    IdentFileRecordType_RateIdentifier = 2,
};

/// The server ident file, comma-separated in two sections: identifier lines
/// (detail unique id, detail line number, identifier name, value), then after
/// the marker line "# TAVOServer Rate Identifiers #" rate-identifier lines (a
/// rate code and the identifier names it depends on). Blank lines are
/// skipped; lines are trimmed before they are looked at.
///
///     CTavoCBSIdentFile file;
///     if (!file.FileOpen(name)) fail(file.LastErrorMessage());
///     while (!file.FileEOF())
///         if (file.FileMoveNext()) use(file.Field_RecordType(), ...);
///
/// The fields of the other section keep the values of its last line.
class CTavoCBSIdentFile {
  public:
    static constexpr const char* RateIdentifiersMarker = "# TAVOServer Rate Identifiers #";

    CTavoCBSIdentFile();
    ~CTavoCBSIdentFile();
    CTavoCBSIdentFile(const CTavoCBSIdentFile&) = delete;
    CTavoCBSIdentFile& operator=(const CTavoCBSIdentFile&) = delete;

    int32_t Field_DetailUID() const { return detailUID_; }
    int32_t Field_DetailLine() const { return detailLine_; }
    const std::string& Field_IdentName() const { return identName_; }
    const std::string& Field_IdentValue() const { return identValue_; }
    /// Identifier name `Idx` (1-based) of the current rate-identifier line in
    /// upper case; "" outside 1 to Field_RateIdentifierCount.
    std::string Field_RateIdentifier(int32_t Idx) const;
    int32_t Field_RateIdentifierCount() const { return rateIdentifierCount_; }
    const std::string& Field_RateIdentifierRateCode() const { return rateCode_; }
    EIdentFileRecordTypes Field_RecordType() const { return recordType_; }
    int32_t FilePercentDone() const;
    /// True at the end of the file and when none is open.
    bool FileEOF() const;
    /// Physical number of the line read last, blank lines counted.
    int64_t FileLineNumber() const;
    /// The line read last, trimmed.
    std::string FileLineText() const;
    /// The own error text, then the CSV file's ("; CSV Error: " between them).
    std::string LastErrorMessage() const;

    void FileClose();
    /// Opens the file for reading and starts in the identifier section.
    bool FileOpen(const std::string& FileName);
    /// Reads the next record line; False at the end of the file.
    bool FileMoveNext();

  private:
    std::unique_ptr<CCSVFile> csv_;
    EIdentFileRecordTypes recordType_ = IdentFileRecordType_Identifier;
    int32_t detailUID_ = 0;
    int32_t detailLine_ = 0;
    std::string identName_;
    std::string identValue_;
    std::string rateCode_;
    /// Room kept across lines: 256 names first, 16 more whenever a line needs them.
    std::vector<std::string> rateIdentifiers_;
    int32_t rateIdentifierCount_ = 0;
    std::string lastError_;
};

}  // namespace tavo
