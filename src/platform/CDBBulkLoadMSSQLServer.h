#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/CDBBulkLoadOwnConnection.h"

namespace tavo::ado {
class Field;
}

namespace tavo {

class CBCPFormatFile;

/// The SQL Server loader. As an IDBBulkLoad it copies rows into SQL Server
/// through a connection of its own, in arrays of 1000 rows of one prepared
/// INSERT with a table lock, all in one transaction that Finish commits;
/// NumberOfRecordsInserted then gives the rows stored. Initialize while a
/// load is open fails with "Bulk Insert initialize called when a connection
/// is already opened."; AbortLoad does nothing (releasing the loader without
/// Finish stores nothing). An empty value of a number column is 0, of a text
/// column an empty text.
///
/// LoadFromFile copies a data file described by a bulk-copy format file into
/// a table of any of the library's databases (the load archive restores its
/// loads with it).
class CDBBulkLoadMSSQLServer : public CDBBulkLoadOwnConnection {
  public:
    CDBBulkLoadMSSQLServer();

    /// Raised after every 1000 rows of LoadFromFile; setting CancelFlag
    /// cancels the load.
    std::function<void(bool& CancelFlag)> LoadFromFileProgress;

    /// The folder the files of LoadFromFile are taken from (the current
    /// folder by default). File names may not leave it.
    const std::filesystem::path& FileFolder() const { return folder_; }
    void FileFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

    /// Copies the rows of `InputFilename` (laid out as `FormatFilename` says;
    /// both plain names of files in FileFolder) into `TableName` of the data
    /// source, in one transaction of a connection of its own: field i goes to
    /// the table's column of the field's server column order; fields with
    /// order 0 are skipped. `NumberOfRecords` gets the rows copied. False with
    /// the reason ("Unable to locate format file '<name>'", "Unable to locate
    /// input file '<name>'", "User cancelled during database load.", a row
    /// that does not convert, the database's text), and then nothing is copied.
    bool LoadFromFile(const std::string& DataSourceName, const std::string& DataSourceUserID,
                      const std::string& DataSourcePassword, const std::string& FormatFilename,
                      const std::string& InputFilename, const std::string& TableName,
                      long& NumberOfRecords);

    /// The same copy on the caller's open connection, inside the caller's
    /// transaction (none of its own: on failure the caller rolls back what
    /// was copied), with a format file already read and the input file's
    /// full path. Where every column is of a type the ADO loader takes, the
    /// rows go through it (on PostgreSQL one array insert per 4,000 rows), as
    /// the loads write them; otherwise through multi-row INSERTs.
    bool LoadFromFile(ado::Connection& Conn, const CBCPFormatFile& Format,
                      const std::filesystem::path& InputPath, const std::string& TableName,
                      long& NumberOfRecords);

  private:
    /// The copy through CDBBulkLoadADO; `Used` false (and nothing done) when
    /// a column has a type it does not take.
    bool CopyFileRowsTyped(ado::Connection& conn, const CBCPFormatFile& format,
                           const std::filesystem::path& inputPath, const std::string& tableName,
                           long& copied, std::string& error, bool& Used);
    bool CopyFileRows(ado::Connection& conn, const CBCPFormatFile& format,
                      const std::string& formatName, const std::filesystem::path& inputPath,
                      const std::string& tableName, long& copied, std::string& error);
    bool CopyFileRows(ado::Connection& conn, const std::filesystem::path& formatPath,
                      const std::filesystem::path& inputPath, const std::string& tableName,
                      long& copied, std::string& error);

    std::filesystem::path folder_ = ".";
};

}  // namespace tavo
