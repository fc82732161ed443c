#pragma once

#include "utilities/CTextFileReaderSequential.h"

namespace tavo {

/// Reads a file as a text stream: CR, LF and CR LF each end a line. The reader
/// of the mainframe feed files, the server summary and resource-utilisation
/// files, the control files of process definitions and the category files.
class CTextFileReaderScrRun : public CTextFileReaderSequential {
public:
    CTextFileReaderScrRun();
    ~CTextFileReaderScrRun() override;

    /// Closes the stream; the counters and `FileSize` keep their values until the
    /// next open.
    void FileClose() override;
    /// False without a text when the file does not exist; an existing file that
    /// cannot be opened gives False and "Error #<number>: <description>".
    bool FileOpen(const std::string& fileName) override;
};

}  // namespace tavo
