#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IProvider.h"
#include "OdbcDiagnostics.h"

namespace tavo::ado {

/// The result set of an ODBC statement, read row by row with SQLFetch and
/// SQLGetData into Variants by each column's ADO type. Owns the statement.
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

  private:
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
    std::vector<char> buffer_;
    bool done_ = false;
};

}  // namespace tavo::ado
