#include "inputsources/CInpSrcExportFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "inputsources/MInpSrcText.h"
#include "vb/Cp1252.h"

namespace tavo {

CInpSrcExportFile::CInpSrcExportFile(std::string FileName)
    : fileName_(std::move(FileName)), tempName_(fileName_ + ".tmp") {}

CInpSrcExportFile::~CInpSrcExportFile() {
    if (!open_) return;
    writer_.FileClose();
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

bool CInpSrcExportFile::Open() {
    open_ = writer_.FileOpen(tempName_);
    if (!open_) lastErrorMessage_ = writer_.LastErrorMessage();
    return open_;
}

bool CInpSrcExportFile::WriteLine(const std::string& Line, const std::string& Unwritable) {
    std::string bytes;
    char32_t bad = 0;
    if (!vb::TryUtf8ToCp1252(Line, bytes, bad)) {
        lastErrorMessage_ = Unwritable;
        return false;
    }
    if (writer_.WriteLine(Line)) return true;
    lastErrorMessage_ = writer_.LastErrorMessage();
    return false;
}

bool CInpSrcExportFile::Commit() {
    writer_.FileClose();
    std::error_code error;
    std::filesystem::rename(tempName_, fileName_, error);
    if (!error) {
        open_ = false;
        return true;
    }
    lastErrorMessage_ = "Unable to write the file '" + fileName_ + "': " + error.message();
    return false;
}

}  // namespace tavo
