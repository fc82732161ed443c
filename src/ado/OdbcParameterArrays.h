#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <string>
#include <vector>

#include "IProvider.h"
#include "Parameter.h"

namespace tavo::ado {

class Errors;

namespace odbc {
/// The date-time parts of `Value` (to the second) as ODBC binds a timestamp.
SQL_TIMESTAMP_STRUCT TimestampOf(vb::Date Value);
}  // namespace odbc

/// Column-wise parameter buffers for a slice of rows, bound to a statement:
/// one contiguous array of values and one of length indicators per parameter.
/// The buffers must live until the statement has executed. Private to the layer.
class OdbcParameterArrays {
  public:
    /// Converts rows [begin, end) (one value per declared parameter) and binds
    /// them to `stmt`, setting the parameter-set size to end - begin. Dates go
    /// as "YYYY-MM-DD HH:MM:SS" text when `datesAsText` (SQLite keeps dates as
    /// text). Raises ComError when a value does not convert to its parameter's type.
    void Bind(SQLHSTMT stmt, const std::vector<Parameter>& params, const std::vector<Row>& rows,
              std::size_t begin, std::size_t end, bool datesAsText, const std::string& driver,
              Errors& errors);
    /// Rows of the last execution that succeeded.
    std::size_t Succeeded() const;

    /// Statuses of the rows of the last execution (SQL_PARAM_SUCCESS, ...).
    const std::vector<SQLUSMALLINT>& Statuses() const { return statuses_; }
    SQLULEN Processed() const { return processed_; }

  private:
    struct Column {
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = SQL_VARCHAR;
        SQLULEN columnSize = 0;
        SQLSMALLINT digits = 0;
        std::size_t width = 0;
        std::vector<char> data;
        std::vector<SQLLEN> lengths;
    };
    std::vector<Column> columns_;
    std::vector<SQLUSMALLINT> statuses_;
    SQLULEN processed_ = 0;
};

}  // namespace tavo::ado
