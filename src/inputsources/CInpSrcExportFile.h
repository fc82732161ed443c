#pragma once

#include <functional>
#include <string>

#include "utilities/CTextFileWriterScrRun.h"

namespace tavo {

/// An export file that is complete or absent: the lines go to "<name>.tmp"
/// through the text-file writer (Windows-1252, CR LF), and `Commit` renames it
/// to the name. Leaving without `Commit` removes the partial file and keeps
/// any earlier file of the name.
class CInpSrcExportFile {
  public:
    explicit CInpSrcExportFile(std::string FileName);
    ~CInpSrcExportFile();
    CInpSrcExportFile(const CInpSrcExportFile&) = delete;
    CInpSrcExportFile& operator=(const CInpSrcExportFile&) = delete;

    /// Writes `FileName` complete or not at all: the header lines `Title`,
    /// the export date and "#", then the lines of `Body`. False with the
    /// reason in `Error`.
    static bool Export(const std::string& FileName, const std::string& Title,
                       const std::function<bool(CInpSrcExportFile&)>& Body, std::string& Error);
    /// "Category '<Path>' contains characters that cannot be written to the file."
    static std::string UnwritableCategory(const std::string& Path);

    /// Creates the temporary file; False with the writer's text.
    bool Open();
    /// Appends a line. False with the writer's text, or `Unwritable` when
    /// Windows-1252 cannot hold a character of the line.
    bool WriteLine(const std::string& Line, const std::string& Unwritable);
    /// Closes the file and gives it its name; False with the reason.
    bool Commit();
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  private:
    std::string fileName_;
    std::string tempName_;
    CTextFileWriterScrRun writer_;
    bool open_ = false;
    std::string lastErrorMessage_;
};

}  // namespace tavo
