#pragma once

#include <functional>
#include <memory>
#include <string>

#include "schema/MTableDataFile.h"

namespace tavo {

/// An export file that is complete or absent: the lines go to a temporary
/// file beside it, each closed by CR LF, and `Commit` gives it the name
/// (MReplaceFile: a name that is a symbolic link is written through it).
/// Leaving without `Commit` removes the partial file and keeps any earlier
/// file of the name; an existing read-only file of the name is refused. The
/// lines are written as table data files are: in Windows-1252 while every
/// line fits it and those bytes would not read as UTF-8, else in UTF-8 behind
/// the byte-order mark, so the file reads back as written.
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

    /// Creates the temporary file; False with the reason ("File '<name>' is
    /// read-only." for a read-only file of the name, MReplaceFile's refusal of
    /// a link that leads to no file).
    bool Open();
    /// Appends a line. False with the reason of the file, or `Unwritable` when
    /// the line is no UTF-8 text.
    bool WriteLine(const std::string& Line, const std::string& Unwritable);
    /// Closes the file and gives it its name; False with the reason.
    bool Commit();
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  private:
    bool Fail(const std::string& Reason);

    std::string fileName_;
    std::string tempName_;
    std::unique_ptr<MTableDataFile::Writer> writer_;
    std::string lastErrorMessage_;
};

}  // namespace tavo
