#include "platform/CDBBulkUnloadMSSQLServer.h"

#include <cctype>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Host.h"
#include "platform/CBCPDataFile.h"
#include "platform/CBCPFormatFile.h"
#include "platform/MBulkCopy.h"
#include "utilities/MAppYield.h"

namespace tavo {

namespace {

constexpr long ProgressRows = 1000;
constexpr double SizeReadingMs = 2000.0;

/// True for one SELECT statement: it begins with SELECT and holds no ";".
bool IsOneSelect(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::string head = sql.substr(i, 7);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool select =
        head.rfind("SELECT", 0) == 0 &&
        (head.size() == 6 || std::isspace(static_cast<unsigned char>(head[6])) || head[6] == '*');
    return select && sql.find(';') == std::string::npos;
}

}  // namespace

bool CDBBulkUnloadMSSQLServer::CopyQueryRows(const std::shared_ptr<ado::Connection>& conn,
                                             const std::string& query, const CBCPFormatFile& format,
                                             CBCPDataFile& data, std::string& error) {
    ado::Recordset rs;
    rs.Open(query, conn, ado::FetchMode::Streaming, ProgressRows);
    const long columns = rs.Fields().Count();
    for (const TBCPFormatField& f : format.Fields) {
        if (f.ServerOrder > columns) {
            error = "Field " + std::to_string(f.HostOrder) + " (" + f.Name + ") names column " +
                    std::to_string(f.ServerOrder) + "; the query gives " + std::to_string(columns) +
                    ".";
            return false;
        }
    }
    std::vector<CBCPDataFile::FieldText> row(format.Fields.size());
    bool sizeRead = false;
    double lastReading = 0;
    vb::Currency size;
    for (; !rs.Eof(); rs.MoveNext()) {
        for (std::size_t i = 0; i < format.Fields.size(); ++i) {
            const long order = format.Fields[i].ServerOrder;
            row[i] = order == 0 ? std::nullopt
                                : CBCPDataFile::ToText(rs.Fields().Item(order - 1).Value());
        }
        if (!data.WriteRow(row)) {
            error = data.LastErrorMessage();
            return false;
        }
        if (data.RowCount() % ProgressRows != 0) continue;
        MAppYield::YieldIfInputPending(false);
        const double now = host::ClockService().Milliseconds();
        if (!sizeRead || now - lastReading > SizeReadingMs) {
            size = vb::Currency{static_cast<int64_t>(data.BytesWritten()) * vb::Currency::Scale};
            lastReading = now;
            sizeRead = true;
        }
        bool cancel = false;
        if (UnloadProgress) UnloadProgress(size, cancel);
        if (cancel) {
            error = "User cancelled during database unload.";
            return false;
        }
    }
    rs.Close();
    return true;
}

bool CDBBulkUnloadMSSQLServer::UnloadFromQuery(
    const std::string& DataSourceName, const std::string& DataSourceUserID,
    const std::string& DataSourcePassword, const std::string& SQLQuery,
    const std::string& FormatFilename, const std::string& OutputFileName, long& NumberOfRecords) {
    NumberOfRecords = 0;
    lastError_.clear();
    std::filesystem::path formatPath, outputPath;
    if (!MBulkCopy::FileInFolder(folder_, FormatFilename, formatPath, lastError_) ||
        !MBulkCopy::FileInFolder(folder_, OutputFileName, outputPath, lastError_))
        return false;
    if (!IsOneSelect(SQLQuery)) {
        lastError_ = "UnloadFromQuery: the query must be one SELECT statement.";
        return false;
    }
    CBCPFormatFile format;
    if (!format.Read(formatPath)) {
        lastError_ = format.LastErrorMessage();
        return false;
    }
    auto conn = std::make_shared<ado::Connection>();
    bool opened = false;
    try {
        MBulkCopy::OpenDataSource(*conn, DataSourceName, DataSourceUserID, DataSourcePassword);
        opened = true;
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, conn.get());
    }
    const bool ok = opened && CopyToFile(conn, SQLQuery, format, outputPath, NumberOfRecords);
    try {
        conn->Close();
    } catch (const std::exception&) {
        // The rows were only read.
    }
    return ok;
}

bool CDBBulkUnloadMSSQLServer::CopyToFile(const std::shared_ptr<ado::Connection>& conn,
                                          const std::string& query, const CBCPFormatFile& format,
                                          const std::filesystem::path& outputPath,
                                          long& NumberOfRecords) {
    CBCPDataFile data;
    bool ok = false;
    try {
        if (!data.OpenForWrite(outputPath, format)) {
            lastError_ = data.LastErrorMessage();
        } else {
            ok = CopyQueryRows(conn, query, format, data, lastError_);
        }
    } catch (const std::exception& e) {
        lastError_ = MBulkCopy::ErrorText(e, conn.get());
        ok = false;
    }
    const long written = data.RowCount();
    const bool stored = data.Close();
    if (ok && !stored) {
        lastError_ = data.LastErrorMessage();
        ok = false;
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(outputPath, ec);
        return false;
    }
    NumberOfRecords = written;
    return true;
}

bool CDBBulkUnloadMSSQLServer::UnloadFromQuery(const std::shared_ptr<ado::Connection>& Conn,
                                               const std::string& SQLQuery,
                                               const CBCPFormatFile& Format,
                                               const std::filesystem::path& OutputPath,
                                               long& NumberOfRecords) {
    NumberOfRecords = 0;
    lastError_.clear();
    if (!Conn) {
        lastError_ = "UnloadFromQuery: no connection.";
        return false;
    }
    if (!IsOneSelect(SQLQuery)) {
        lastError_ = "UnloadFromQuery: the query must be one SELECT statement.";
        return false;
    }
    std::error_code ec;
    if (std::filesystem::symlink_status(OutputPath, ec).type() !=
        std::filesystem::file_type::not_found) {
        lastError_ = "UnloadFromQuery: the output file '" + OutputPath.string() + "' already exists.";
        return false;
    }
    return CopyToFile(Conn, SQLQuery, Format, OutputPath, NumberOfRecords);
}

}  // namespace tavo
