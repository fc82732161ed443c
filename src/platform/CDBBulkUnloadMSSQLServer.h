#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "vb/Currency.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

class CBCPDataFile;
class CBCPFormatFile;

/// Copies the rows of a query into a bulk-copy data file described by a
/// format file, on any of the library's databases (the load archive writes
/// its loads with it).
class CDBBulkUnloadMSSQLServer {
  public:
    /// Raised after every 1000 rows with the bytes written so far (read at
    /// most every 2 seconds); setting CancelFlag cancels the unload.
    std::function<void(vb::Currency OutputFileBytesGenerated, bool& CancelFlag)> UnloadProgress;

    /// The text of the last failure, "" after a success.
    const std::string& LastErrorMessage() const { return lastError_; }

    /// The folder the files of UnloadFromQuery are in (the current folder by
    /// default). File names may not leave it.
    const std::filesystem::path& FileFolder() const { return folder_; }
    void FileFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

    /// Runs `SQLQuery` (one SELECT statement) on a connection of its own to
    /// the data source and writes its rows to `OutputFileName` as
    /// `FormatFilename` lays them out (both plain names of files in
    /// FileFolder): field i takes the result column of its server column
    /// order (an empty field for order 0). `NumberOfRecords` gets the rows
    /// written. False with the reason ("User cancelled during database
    /// unload.", a value that the file cannot hold, the database's text);
    /// then no output file is left.
    bool UnloadFromQuery(const std::string& DataSourceName, const std::string& DataSourceUserID,
                         const std::string& DataSourcePassword, const std::string& SQLQuery,
                         const std::string& FormatFilename, const std::string& OutputFileName,
                         long& NumberOfRecords);

    /// The same copy on the caller's open connection, inside whatever
    /// transaction it has, with a format file already read and the output
    /// file's full path (created new; an existing file is refused). On
    /// PostgreSQL the rows are read through a server-side cursor, so memory
    /// stays flat. False with the reason, and no output file left.
    bool UnloadFromQuery(const std::shared_ptr<ado::Connection>& Conn, const std::string& SQLQuery,
                         const CBCPFormatFile& Format, const std::filesystem::path& OutputPath,
                         long& NumberOfRecords);

  private:
    bool CopyToFile(const std::shared_ptr<ado::Connection>& conn, const std::string& query,
                    const CBCPFormatFile& format, const std::filesystem::path& outputPath,
                    long& NumberOfRecords);
    bool CopyQueryRows(const std::shared_ptr<ado::Connection>& conn, const std::string& query,
                       const CBCPFormatFile& format, CBCPDataFile& data, std::string& error);

    std::string lastError_;
    std::filesystem::path folder_ = ".";
};

}  // namespace tavo
