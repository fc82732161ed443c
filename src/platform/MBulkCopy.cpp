/*
 * Turns a caught exception into text, opens a data source by its DSN, and checks a bare file name
 * before joining it to a folder. The routines share no state.
 */
#include "platform/MBulkCopy.h"

#include "ado/Connection.h"
#include "platform/MAdoHelper.h"

namespace tavo::MBulkCopy {

std::string ErrorText(const std::exception& Error, const ado::Connection* Conn) {
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&Error);
    if (runtime == nullptr) return Error.what();
    return MAdoHelper::BuildErrorMessage(runtime, Conn ? &Conn->Errors() : nullptr);
}

void OpenDataSource(ado::Connection& Conn, const std::string& DSN, const std::string& UID,
                    const std::string& PWD) {
    Conn.Open("DSN=" + MAdoHelper::QuoteConnectionValue(DSN), UID, PWD);
}

bool FileInFolder(const std::filesystem::path& Folder, const std::string& Name,
                  std::filesystem::path& Path, std::string& Error) {
    // On a refusal Error is filled and Path keeps its old value; on success it is the other way
    // round.
    if (Name.empty() || Name == "." || Name == ".." ||
        Name.find_first_of("/\\") != std::string::npos) {
        Error = "'" + Name + "' is not a file name of the folder '" + Folder.string() + "'.";
        return false;
    }
    Path = Folder / Name;
    return true;
}

}  // namespace tavo::MBulkCopy
