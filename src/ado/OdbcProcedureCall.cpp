// The procedure call of an ODBC session: every parameter bound by its
// direction, the first result set read whole, the further results drained
// and then the output values read (drivers fill them only once every result
// has been consumed).
#include <algorithm>
#include <variant>

#include "ComError.h"
#include "Errors.h"
#include "MemoryCursor.h"
#include "OdbcCursor.h"
#include "OdbcSession.h"
#include "vb/OleDate.h"

namespace tavo::ado {

namespace {

// Stands in for the length of an output parameter that declares no size; with the factor of four
// below its buffer is 8000 * 4 + 1 = 32001 bytes.
constexpr long kDefaultOutputCharacters = 8000;

// Names only the type on the database's side: every value travels as text (SQL_C_CHAR), which the
// driver converts from and to this type. A type without a case of its own goes as SQL_VARCHAR.
SQLSMALLINT SqlTypeOf(DataTypeEnum type) {
    switch (type) {
        case adSmallInt:
            return SQL_SMALLINT;
        case adInteger:
            return SQL_INTEGER;
        case adBigInt:
            return SQL_BIGINT;
        case adTinyInt:
        case adUnsignedTinyInt:
            return SQL_TINYINT;
        case adSingle:
            return SQL_REAL;
        case adDouble:
            return SQL_DOUBLE;
        case adCurrency:
        case adDecimal:
            return SQL_DECIMAL;
        case adNumeric:
            return SQL_NUMERIC;
        case adDate:
        case adDBTimeStamp:
            return SQL_TYPE_TIMESTAMP;
        case adDBDate:
            return SQL_TYPE_DATE;
        case adDBTime:
            return SQL_TYPE_TIME;
        case adBoolean:
            return SQL_BIT;
        case adGUID:
            return SQL_GUID;
        case adChar:
            return SQL_CHAR;
        case adWChar:
            return SQL_WCHAR;
        case adVarWChar:
        case adBSTR:
            return SQL_WVARCHAR;
        case adLongVarChar:
            return SQL_LONGVARCHAR;
        case adLongVarWChar:
            return SQL_WLONGVARCHAR;
        case adBinary:
            return SQL_BINARY;
        case adVarBinary:
            return SQL_VARBINARY;
        case adLongVarBinary:
            return SQL_LONGVARBINARY;
        default:
            return SQL_VARCHAR;
    }
}

// An unknown direction counts as input, and adParamInputOutput satisfies both this test and
// IsOutput, so such a parameter is sent and read back.
bool IsInput(ParameterDirectionEnum d) {
    return d == adParamInput || d == adParamInputOutput || d == adParamUnknown;
}
bool IsOutput(ParameterDirectionEnum d) {
    return d == adParamOutput || d == adParamInputOutput || d == adParamReturnValue;
}

// Must agree with IsInput and IsOutput: a return value is bound as plain output, and whatever is
// left, adParamUnknown included, as input.
SQLSMALLINT InputOutputType(ParameterDirectionEnum d) {
    if (d == adParamInputOutput) return SQL_PARAM_INPUT_OUTPUT;
    if (d == adParamOutput || d == adParamReturnValue) return SQL_PARAM_OUTPUT;
    return SQL_PARAM_INPUT;
}

/// A value as the text the driver converts to the parameter's type.
std::string TextOf(const vb::Variant& value) {
    // Dates and booleans are picked out before the general CStr, so that true goes as "1", which
    // converts to SQL_BIT.
    if (auto date = std::get_if<vb::Date>(&value.Raw())) return vb::ToIsoDateTime(*date);
    if (auto flag = std::get_if<bool>(&value.Raw())) return *flag ? "1" : "0";
    return vb::CStr(value);
}

/// An output value read as text: whole numbers become numbers, the rest stays text.
vb::Variant ValueOf(const std::string& text, DataTypeEnum type) {
    // "42" for an adInteger becomes the 32-bit number 42. Text that std::stol or std::stoll
    // refuses, such as an empty string, throws; the exception is swallowed and the text itself is
    // returned. Decimals, dates and booleans take the default branch and stay text too.
    try {
        switch (type) {
            case adSmallInt:
            case adInteger:
            case adTinyInt:
            case adUnsignedTinyInt:
                return vb::Variant(static_cast<int32_t>(std::stol(text)));
            case adBigInt:
                return vb::Variant(static_cast<int64_t>(std::stoll(text)));
            default:
                break;
        }
    } catch (const std::exception&) {
    }
    return vb::Variant(text);
}

// One parameter's storage for both directions. The driver keeps the addresses of the bytes and of
// `indicator` from the bind until the outputs are delivered, so neither may move in between.
// `indicator` holds a length in bytes or SQL_NULL_DATA.
struct Buffer {
    std::vector<char> data;
    SQLLEN indicator = 0;
};

}  // namespace

// Writes output values back into `params` in place and returns the rows in a cursor that no longer
// needs the statement, or a null pointer when no result had columns.
std::unique_ptr<IProviderCursor> OdbcSession::ExecuteProcedure(const std::string& callText,
                                                               std::vector<Parameter>& params,
                                                               long timeoutSeconds,
                                                               Errors& errors) {
    odbc::StatementHandle stmt(dbc_, driver_, errors);
    SQLHSTMT h = stmt.get();
    if (timeoutSeconds > 0) {
        SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeoutSeconds), 0);
    }
    // Sized once, before the first bind: growing the vector later would move the indicators whose
    // addresses the driver already holds.
    std::vector<Buffer> buffers(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Parameter& p = params[i];
        Buffer& b = buffers[i];
        const bool in = IsInput(p.Direction());
        // A pure output parameter goes in as null whatever value it carries, and an empty variant
        // is sent just as a null one is.
        const bool sendNull = !in || p.Value().IsNull() || p.Value().IsEmpty();
        const std::string text = sendNull ? std::string() : TextOf(p.Value());
        std::size_t capacity = text.size() + 1;
        // Leaves room for four bytes per declared character, the most UTF-8 needs, and a
        // terminator: a size of 10 gives 41 bytes. An input-output value that is already longer,
        // say 50 bytes of text, keeps its own 51.
        if (IsOutput(p.Direction())) {
            const long chars = p.Size() > 0 ? p.Size() : kDefaultOutputCharacters;
            capacity = std::max(capacity, static_cast<std::size_t>(chars) * 4 + 1);
        }
        b.data.assign(capacity, '\0');
        std::copy(text.begin(), text.end(), b.data.begin());
        b.indicator = sendNull ? SQL_NULL_DATA : static_cast<SQLLEN>(text.size());
        const SQLSMALLINT sqlType = SqlTypeOf(p.Type());
        // Without a declared size the length of the text serves, but at least 1, so that null and
        // empty values do not declare a column of size zero.
        SQLULEN columnSize = p.Size() > 0 ? static_cast<SQLULEN>(p.Size())
                                          : std::max<SQLULEN>(1, text.size());
        // For exact numerics the column size means digits, so the precision replaces the character
        // count, with 38 when none is given.
        if (sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC)
            columnSize = p.Precision() > 0 ? p.Precision() : 38;
        // ODBC numbers parameters from 1. Only addresses are handed over here: the text is read at
        // execution, and outputs later arrive in the same buffer and indicator.
        SQLRETURN rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1),
                                        InputOutputType(p.Direction()), SQL_C_CHAR, sqlType,
                                        columnSize, p.NumericScale(), b.data.data(),
                                        static_cast<SQLLEN>(capacity), &b.indicator);
        odbc::Check(rc, SQL_HANDLE_STMT, h, "SQLBindParameter", driver_, errors);
    }
    // The session knows the handle only while the call runs; it is withdrawn before the return
    // code is checked, so a failure does not leave it registered.
    Running(h, timeoutSeconds);
    SQLRETURN rc = SQLExecDirect(
        h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(callText.c_str())), SQL_NTS);
    Running(SQL_NULL_HSTMT);
    CheckRun(rc, h, "SQLExecDirect", errors);

    // The first result that has columns is the result set; counts of rows
    // changed before it are passed over.
    SQLSMALLINT columns = 0;
    // SQL_NO_DATA from the execution itself means there is no result to look at, so the search is
    // skipped.
    bool more = rc != SQL_NO_DATA;
    while (more) {
        SQLNumResultCols(h, &columns);
        if (columns > 0) break;
        rc = SQLMoreResults(h);
        CheckRun(rc, h, "SQLMoreResults", errors);
        more = rc != SQL_NO_DATA;
    }
    std::unique_ptr<IProviderCursor> result;
    std::unique_ptr<OdbcCursor> cursor;
    if (more && columns > 0) {
        // The cursor takes over the statement, which is why `h` is fetched from it again once the
        // rows are read.
        cursor = std::make_unique<OdbcCursor>(connection_, std::move(stmt), driver_, errors);
        RowStore rows(cursor->Fields().size());
        // Reads up to 4096 rows a turn until Fetch reports the end; all of them gather in `rows`,
        // so memory grows with the result set.
        while (cursor->Fetch(4096, rows, errors)) {
        }
        result = std::make_unique<MemoryCursor>(cursor->Fields(), std::move(rows));
        h = cursor->Statement();
        // Drops the column bindings, so that no later result writes into them, yet keeps the
        // parameter bindings, through which the outputs are still to come.
        SQLFreeStmt(h, SQL_UNBIND);
        // Later result sets are stepped over without reading their rows; only the first reaches
        // the caller.
        do {
            rc = SQLMoreResults(h);
            CheckRun(rc, h, "SQLMoreResults", errors);
        } while (rc != SQL_NO_DATA);
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        Parameter& p = params[i];
        if (!IsOutput(p.Direction())) continue;
        const Buffer& b = buffers[i];
        if (b.indicator == SQL_NULL_DATA) {
            p.Value(vb::Variant::Null());
            continue;
        }
        // The indicator can report the full length of a value that was cut to fit, so it is capped
        // at the buffer less its terminator: 50 reported for a 41-byte buffer reads 40. A negative
        // indicator other than SQL_NULL_DATA counts as 0.
        const std::size_t length = std::min(static_cast<std::size_t>(std::max<SQLLEN>(0, b.indicator)),
                                            b.data.size() - 1);
        p.Value(ValueOf(std::string(b.data.data(), length), p.Type()));
    }
    return result;
}

}  // namespace tavo::ado
