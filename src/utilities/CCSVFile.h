#pragma once

#include <memory>
#include <string>

#include "utilities/CCSVParser.h"

namespace tavo {

class ITextFileReader;
class ITextFileWriter;

/// Reads a CSV file record by record (blank lines skipped) and field by field,
/// or writes one record at a time. Reading goes through the fast block
/// reader, with the sequential reader as the fallback; writing through
/// `CTextFileWriterScrRun`. A header row is an ordinary record to this class.
/// `LastErrorMessage` holds the text of the last failure; a successful call does
/// not clear it.
class CCSVFile {
public:
    CCSVFile();
    ~CCSVFile();
    CCSVFile(const CCSVFile&) = delete;
    CCSVFile& operator=(const CCSVFile&) = delete;

    /// True when no reader is open, else the reader's end test.
    bool AtEOF() const;
    /// Trimmed text of the line read last (the current record).
    const std::string& FileLineText() const { return parser_.LineToParse(); }
    /// Number of lines read since `OpenFile` (blank ones included), as text.
    std::string FileLineNumber() const { return std::to_string(lineCount_); }
    const std::string& LastErrorMessage() const { return lastError_; }
    /// The reader's `PercentRead`; 0 without a reader.
    int32_t PercentRead() const;

    /// Closes and drops the reader and the writer.
    void CloseFile();
    /// Opens for writing (creating or emptying the file) when `allowWrites`, else
    /// for reading. "Filename not specified." for an empty name; a missing file
    /// to read fails with an empty `LastErrorMessage`; other failures give the
    /// reader's or writer's text.
    bool OpenFile(const std::string& filenameToOpen, bool allowWrites);

    /// Appends a value to the record being built. NUL characters become blanks;
    /// a value that is empty or holds a comma, a blank or a double quote is
    /// written in double quotes with its quotes doubled, so every value reads
    /// back as it was written.
    void AddField(const std::string& fieldValue);
    /// Writes the record built as one line and starts an empty one.
    /// "WriteRecord: File writer reference not set" without a writer.
    bool WriteRecord();

    /// Reads the next non-blank line as the current record; False at the end of
    /// the file (without an error text). "ReadRecord: File reader reference not
    /// set" without a reader.
    bool ReadRecord();
    /// The next field of the current record; False and "" when it has no more.
    bool GetField(std::string& fieldValue);

private:
    bool Fail(const char* member, const std::string& description);

    std::unique_ptr<ITextFileReader> reader_;
    std::unique_ptr<ITextFileWriter> writer_;
    std::string record_;  // the record being built
    int fieldsAdded_ = 0;
    long lineCount_ = 0;
    std::string lastError_;
    CCSVParser parser_;
};

}  // namespace tavo
