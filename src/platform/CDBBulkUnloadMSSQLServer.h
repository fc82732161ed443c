#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/CBCPDataFile.h"
#include "platform/MStoredValues.h"
#include "vb/Currency.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

class CBCPFormatFile;
class IDBInfo;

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

    /// The rows of `Table` that the condition `Where` selects, copied on the
    /// lent connection as UnloadFromQuery copies "SELECT * FROM Table WHERE
    /// Where". Where `Dialect` reads in pages (IDBInfo::FormatKeysetPage:
    /// SQLite, whose driver would hold the whole result in memory) the rows
    /// come PageRows at a time in key order, every page inside one
    /// transaction (a savepoint inside the caller's), so memory stays flat
    /// and the rows are those of one moment; elsewhere the plain SELECT runs.
    /// Every floating-point value is written as the shortest text that reads
    /// back as the stored double, also where the driver hands it over
    /// rounded (SQLite: IDBInfo::FormatExactRealText).
    /// `Table` may carry a table hint of a product that does not page
    /// ("TAVODetail WITH (NOLOCK)" on SQL Server).
    bool UnloadFromTable(const std::shared_ptr<ado::Connection>& Conn, const IDBInfo& Dialect,
                         const std::string& Table, const std::string& Where,
                         const CBCPFormatFile& Format, const std::filesystem::path& OutputPath,
                         long& NumberOfRecords);

    /// The same rows written to `Output` (`OutputName` names it in failure
    /// texts), for a caller that compresses them as they come. On failure
    /// the stream may hold part of them: the caller discards it.
    bool UnloadFromTable(const std::shared_ptr<ado::Connection>& Conn, const IDBInfo& Dialect,
                         const std::string& Table, const std::string& Where,
                         const CBCPFormatFile& Format, std::ostream& Output,
                         const std::string& OutputName, long& NumberOfRecords);

    /// Takes one row read, its fields' texts as the data file would hold them
    /// (one per field of the format); False with the reason in `Error` ends
    /// the read.
    using RowReader =
        std::function<bool(const std::vector<CBCPDataFile::FieldText>& Row, std::string& Error)>;
    /// The rows UnloadFromTable would write, handed to `Reader` one by one
    /// instead (nothing is written); the same pages, transaction and
    /// progress, with 0 bytes. `NumberOfRecords` gets the rows read. False
    /// with the reason (the reader's among them).
    bool ReadFromTable(const std::shared_ptr<ado::Connection>& Conn, const IDBInfo& Dialect,
                       const std::string& Table, const std::string& Where,
                       const CBCPFormatFile& Format, const RowReader& Reader,
                       long& NumberOfRecords);

    /// Rows read by one statement where the dialect reads in pages; 10,000
    /// by default, at least 1.
    long PageRows() const { return pageRows_; }
    void PageRows(long rows) { pageRows_ = rows < 1 ? 1 : rows; }
    /// Whether UnloadFromTable reads its pages inside one transaction (true
    /// by default). False for a table that nobody else changes while it is
    /// read (a copy in the connection's own temporary database): a
    /// transaction on SQLite takes the database's write lock, which the
    /// pages of such a table do not need.
    bool PagesInOneTransaction() const { return pagesInOneTransaction_; }
    void PagesInOneTransaction(bool together) { pagesInOneTransaction_ = together; }

  private:
    /// Where CopyQueryRows puts the rows it reads: a data file, or a reader.
    struct RowTarget {
        CBCPDataFile* File = nullptr;
        const RowReader* Reader = nullptr;
        long Rows = 0;
        bool Put(const std::vector<CBCPDataFile::FieldText>& row, std::string& error);
        std::uint64_t Bytes() const { return File != nullptr ? File->BytesWritten() : 0; }
    };
    /// Creates the output file (or writes to `stream` when given), lets
    /// `copy` write the rows and closes it; on failure the file is removed
    /// and LastErrorMessage set.
    bool CopyToFile(const std::shared_ptr<ado::Connection>& conn,
                    const std::function<bool(CBCPDataFile&, std::string&)>& copy,
                    const CBCPFormatFile& format, const std::filesystem::path& outputPath,
                    long& NumberOfRecords, std::ostream* stream = nullptr);
    /// The rows of UnloadFromTable, in pages where the dialect has them.
    bool CopyTableRows(const std::shared_ptr<ado::Connection>& conn, const IDBInfo& dialect,
                       const std::string& table, const std::string& where,
                       const CBCPFormatFile& format, const std::filesystem::path& outputPath,
                       std::ostream* stream, long& NumberOfRecords);
    /// The rows of UnloadFromTable into `target`, in pages where the dialect has them.
    bool ReadTableRows(const std::shared_ptr<ado::Connection>& conn, const IDBInfo& dialect,
                       const std::string& table, const std::string& where,
                       const CBCPFormatFile& format, RowTarget& target, std::string& error);
    /// How the rows of a table are read so that every value is written as
    /// stored and can be loaded back, and checked as they come: the
    /// expressions read beside the table's columns (the exact texts of its
    /// floating-point values, IDBInfo::FormatExactRealText; then a flag of
    /// the rows that may hold a value not read as stored,
    /// MStoredValues::MisfitFlag), the exact tests a flagged row is read
    /// again with, and the most characters a restore takes for each
    /// column's texts.
    struct StoredValueChecks {
        /// The expressions read after the table's columns: the exact texts,
        /// then the flag.
        std::vector<std::string> Columns;
        /// For each column of the table (by server order - 1), the index of
        /// its exact text in Columns, or -1.
        std::vector<long> ExactTextOf;
        /// Whether the last of Columns is the flag.
        bool Flagged = false;
        /// The exact tests of the columns (IDBInfo::FormatStoredValueMisfit),
        /// read for a flagged row only, and the columns they test, in the
        /// same order.
        std::vector<std::string> Tests;
        std::vector<MStoredValues::Column> Tested;
        /// The table and condition read, for the read of a flagged row.
        const IDBInfo* Dialect = nullptr;
        std::string Table, Where;
        /// The table's column names and, for each, the most characters a
        /// restore takes for a text of it (CDBBulkLoadRows::TextLimitOf), or
        /// -1; by server order - 1.
        std::vector<std::string> Names;
        std::vector<long> TextLimits;
    };
    /// The checks of the rows of `table` that `where` selects, as `dialect`
    /// reads them: an exact text for each column of a floating-point or
    /// decimal type, none where the driver gives every digit; the flag and
    /// the exact tests, none where a column holds only values of its type;
    /// and the text limits.
    static void StoredValueChecksOf(const std::shared_ptr<ado::Connection>& conn,
                                    const IDBInfo& dialect, const std::string& table,
                                    const std::string& where, StoredValueChecks& checks);
    /// Copies the rows of `query`, whose first `keyColumns` columns come
    /// before the fields the format numbers (0 or 1) and, with `checks`, its
    /// exact texts and flag after them (a value's text is made from its
    /// exact text where that is not NULL). With `checks`, a row holding a
    /// value not read as stored, or a text longer than a restore takes,
    /// fails the copy, naming the row, the field and the value; so does a
    /// flagged row that cannot be read again for its exact tests (it has no
    /// key, or is not found), and a row whose value the driver cannot read
    /// at all (it fails the fetch), found with the exact tests. `lastKey`,
    /// when given, holds the key (column 0) of the row before the first read
    /// (none for the first page), and gets the key of each row read.
    bool CopyQueryRows(const std::shared_ptr<ado::Connection>& conn, const std::string& query,
                       const CBCPFormatFile& format, RowTarget& target, std::string& error,
                       long keyColumns = 0, std::optional<int64_t>* lastKey = nullptr,
                       const StoredValueChecks* checks = nullptr);
    /// CopyQueryRows without its search for the row whose value the driver
    /// cannot read: raises what the fetch raises.
    bool CopyFetchedRows(const std::shared_ptr<ado::Connection>& conn, const std::string& query,
                         const CBCPFormatFile& format, RowTarget& target, std::string& error,
                         long keyColumns, std::optional<int64_t>* lastKey,
                         const StoredValueChecks* checks);
    /// Reads the row of key `key` again with `checks`' exact tests: false
    /// when it is not found; else `column` names the column of its first
    /// value not read as stored and `misfit` tells it
    /// (MStoredValues::MisfitText), or `column` is nullptr when it holds none.
    static bool MisfitInRow(const std::shared_ptr<ado::Connection>& conn,
                            const StoredValueChecks& checks, int64_t key,
                            const MStoredValues::Column*& column, std::string& misfit);
    /// The text, as CopyQueryRows tells it, of the first row that `checks`'
    /// exact tests refuse among the PageRows rows after key `after` (none:
    /// from the first), the row after `after` being row `taken` + 1; "" when
    /// they refuse none.
    std::string FirstMisfitAfter(const std::shared_ptr<ado::Connection>& conn,
                                 const StoredValueChecks& checks, std::optional<int64_t> after,
                                 long taken, const CBCPFormatFile& format) const;
    /// The lent-connection checks of the output path; false with the reason.
    bool CheckLentOutput(const std::shared_ptr<ado::Connection>& conn,
                         const std::filesystem::path& outputPath);

    std::string lastError_;
    std::filesystem::path folder_ = ".";
    long pageRows_ = 10000;
    bool pagesInOneTransaction_ = true;
};

}  // namespace tavo
