#pragma once

#include "utilities/CTextFileReaderSequential.h"

namespace tavo {

/// Reads a file sequentially through a 32000-byte buffer, as the run time's
/// line input does: CR and CR LF end a line, a lone LF stays inside it. The
/// fallback of the callers whose fast reader (CTextFileReaderMapped) fails to open.
class CTextFileReaderVB : public CTextFileReaderSequential {
public:
    CTextFileReaderVB();
    ~CTextFileReaderVB() override;

    /// Closes the file and resets the counters and `FileSize`.
    void FileClose() override;
    /// False without a text when the name is no regular file; a failing open
    /// gives "Error #<number>: <description>".
    bool FileOpen(const std::string& fileName) override;
};

}  // namespace tavo
