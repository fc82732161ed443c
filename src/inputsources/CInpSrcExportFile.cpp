/*
 * Writes a text export through a temporary file, so that the wanted name shows either the whole
 * new content or what was there before. Export runs the order the object needs: Open, the header
 * lines, the caller's Body, then Commit, stopping at the first false. WriteLine and Commit use
 * writer_ without testing it, so a successful Open must come first. A set writer_ also marks a
 * temporary file not yet handed over, which the destructor then deletes.
 */
#include "inputsources/CInpSrcExportFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "inputsources/MInpSrcText.h"
#include "utilities/MReplaceFile.h"

namespace tavo {

CInpSrcExportFile::CInpSrcExportFile(std::string FileName) : fileName_(std::move(FileName)) {}

CInpSrcExportFile::~CInpSrcExportFile() {
    if (!writer_) return;
    // The writer goes before the removal, since Windows can refuse to delete a file that is still
    // open.
    writer_.reset();
    std::error_code ignored;
    std::filesystem::remove(tempName_, ignored);
}

bool CInpSrcExportFile::Export(const std::string& FileName, const std::string& Title,
                               const std::function<bool(CInpSrcExportFile&)>& Body,
                               std::string& Error) {
    CInpSrcExportFile file(FileName);
    if (file.Open() && file.WriteLine(Title, "") &&
        file.WriteLine(MInpSrcText::ExportDateLine(), "") && file.WriteLine("#", "") &&
        Body(file) && file.Commit())
        return true;
    Error = file.LastErrorMessage();
    return false;
}

std::string CInpSrcExportFile::UnwritableCategory(const std::string& Path) {
    return "Category '" + Path + "' contains characters that cannot be written to the file.";
}

bool CInpSrcExportFile::Fail(const std::string& Reason) {
    lastErrorMessage_ = "Unable to write the file '" + fileName_ + "': " + Reason + ".";
    return false;
}

bool CInpSrcExportFile::Open() {
    // What Commit would refuse (a read-only file, a link that leads to no
    // file) is refused before anything is written.
    lastErrorMessage_ = MReplaceFile::Refusal(fileName_);
    if (!lastErrorMessage_.empty()) return false;
    if (!MReplaceFile::MakeTemporary(fileName_, 0, tempName_, lastErrorMessage_)) return false;
    writer_ = std::make_unique<MTableDataFile::Writer>(tempName_);
    if (writer_->IsOpen()) return true;
    const std::string reason = writer_->Reason();
    // The reason is copied out before the writer that gave it is destroyed. With writer_ empty the
    // destructor no longer acts, so the temporary file has to be removed here.
    writer_.reset();
    std::error_code ignored;
    std::filesystem::remove(tempName_, ignored);
    return Fail(reason);
}

bool CInpSrcExportFile::WriteLine(const std::string& Line, const std::string& Unwritable) {
    switch (writer_->Write(Line)) {
        case MTableDataFile::Writer::Outcome::Written:
            return true;
        case MTableDataFile::Writer::Outcome::NotUtf8:
            // The caller's text is taken as it stands, without the "Unable to write the file"
            // frame of Fail.
            lastErrorMessage_ = Unwritable;
            return false;
        case MTableDataFile::Writer::Outcome::NotWritten:
            return Fail(writer_->Reason());
    }
    return false;
}

bool CInpSrcExportFile::Commit() {
    // Closed before the rename, and a failed close counts as a failed export. writer_ is still set
    // on that way out, so the destructor drops the partial file.
    if (!writer_->Close()) return Fail(writer_->Reason());
    writer_.reset();
    std::string error;
    if (MReplaceFile::Commit(tempName_, fileName_, error)) return true;
    // A refusal names the file itself; a failed rename gives the system's text.
    if (!error.starts_with("File '")) return Fail(error);
    lastErrorMessage_ = error;
    return false;
}

}  // namespace tavo
