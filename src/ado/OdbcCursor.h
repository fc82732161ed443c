#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IProvider.h"
#include "OdbcDiagnostics.h"

namespace tavo::ado {

/// The result set of an ODBC statement, read row by row with SQLFetch into
/// Variants by each column's ADO type: numbers, dates and times through
/// columns bound once (where the driver allows SQLGetData on the columns after
/// them), text, decimals and binary values with SQLGetData. Owns the statement.
/// Private to the layer.
class OdbcCursor : public IProviderCursor {
  public:
    /// Describes the columns of the executed statement.
    OdbcCursor(std::shared_ptr<odbc::ConnectionHandle> connection, odbc::StatementHandle stmt,
               std::string driver, Errors& errors);

    const std::vector<FieldInfo>& Fields() const override { return fields_; }
    /// Reads text into the strings that reused rows already hold, without new
    /// allocations.
    bool Fetch(std::size_t maxRows, RowStore& rows, Errors& errors) override;
    /// SQLRowCount of the executed query where the driver gives it for a
    /// result it holds (psqlODBC does; the SQLite driver gives 0).
    std::size_t RowsHeld() const override { return rowsHeld_; }
    /// The statement, for the calls that follow its first result (SQLMoreResults).
    SQLHSTMT Statement() const { return stmt_.get(); }

  private:
    /// Reads the columns of the result and binds those of a fixed size;
    /// raises ComError.
    void DescribeAndBind(Errors& errors);
    enum class Reader {
        Int16,
        Int32,
        Int64,
        Single,
        Double,
        Bit,
        Decimal,
        Timestamp,
        Date,
        Time,
        Text,
        Guid,
        Binary
    };

    /// The buffer of a column bound with SQLBindCol (fixed-width values).
    struct BoundColumn {
        union {
            SQLSMALLINT i16;
            SQLINTEGER i32;
            SQLBIGINT i64;
            SQLREAL f32;
            SQLDOUBLE f64;
            SQLCHAR bit;
            SQL_TIMESTAMP_STRUCT timestamp;
            SQL_DATE_STRUCT date;
            SQL_TIME_STRUCT time;
        } value{};
        SQLLEN indicator = 0;
        bool bound = false;
    };

    /// The C type of a fixed-width reader; 0 for the others.
    static SQLSMALLINT FixedCType(Reader reader);
    /// Binds the fixed-width columns that the driver lets precede columns
    /// read with SQLGetData.
    void BindFixedColumns(Errors& errors);
    /// The value of a bound column after SQLFetch.
    static vb::Variant FromBound(const BoundColumn& bound, Reader reader);
    vb::Variant Read(SQLUSMALLINT column, Reader reader, Errors& errors);
    /// Read into `value`, reusing the text it holds for a text column.
    void ReadInto(SQLUSMALLINT column, Reader reader, vb::Variant& value, Errors& errors);
    /// SQLFetch; false at the end of the result.
    bool Next(Errors& errors);
    /// Reads a character or binary column whole, in pieces; false for Null.
    bool ReadLong(SQLUSMALLINT column, SQLSMALLINT cType, std::string& out, Errors& errors);

    std::shared_ptr<odbc::ConnectionHandle> connection_;  // outlives stmt_
    odbc::StatementHandle stmt_;
    std::string driver_;
    std::vector<FieldInfo> fields_;
    std::vector<Reader> readers_;
    std::vector<BoundColumn> bound_;  // one per column; its addresses are bound
    std::vector<char> buffer_;
    std::size_t rowsHeld_ = 0;
    bool done_ = false;
};

}  // namespace tavo::ado
