#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

namespace tavo::ado {
class Connection;
}

/// Small routines the bulk loaders and the bulk-copy file mode share.
namespace tavo::MBulkCopy {

/// The library's text of a caught error: BuildErrorMessage of a run-time
/// error with the records of `Conn` (when given), else the error's own text.
std::string ErrorText(const std::exception& Error, const ado::Connection* Conn);

/// Opens `Conn` on the data source `DSN` with the user and password given
/// apart from the string (so no value can add attributes). Raises
/// ado::ComError when it does not open (the records stay in Conn.Errors()).
void OpenDataSource(ado::Connection& Conn, const std::string& DSN, const std::string& UID,
                    const std::string& PWD);

/// The path of the file `Name` in `Folder`. False with the reason when the
/// name is empty, ".", "..", or holds a path separator: files of the bulk
/// copy come only from the caller's folder.
bool FileInFolder(const std::filesystem::path& Folder, const std::string& Name,
                  std::filesystem::path& Path, std::string& Error);

}  // namespace tavo::MBulkCopy
