/*
 * Reads the result of an executed ODBC statement into Variants. The constructor describes the
 * columns, gives each a Reader and binds fixed-width ones; Fetch then calls Next for each row and
 * ReadInto for each column, which takes the value from its bound buffer or asks SQLGetData for it.
 * fields_, readers_ and bound_ run in parallel, indexed from 0, while ODBC numbers columns from 1.
 * A ComError on either path is told to the connection handle before it goes on to the caller.
 */
#include "OdbcCursor.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ComError.h"
#include "Errors.h"

namespace tavo::ado {

namespace {
// Nonzero marks a type of fixed size. DescribeAndBind takes the figure as DefinedSize except for
// adDecimal and adNumeric, where it uses the size the driver describes.
long FixedSize(DataTypeEnum type) {
    switch (type) {
        case adSmallInt:
            return 2;
        case adInteger:
            return 4;
        case adBigInt:
            return 8;
        case adTinyInt:
            return 1;
        case adSingle:
            return 4;
        case adDouble:
            return 8;
        case adBoolean:
            return 2;
        case adDBTimeStamp:
            return 16;
        case adDBDate:
            return 6;
        case adDBTime:
            return 6;
        case adDecimal:
        case adNumeric:
            return 19;
        case adGUID:
            return 16;
        default:
            return 0;
    }
}

/// The SQL type of a column whose declared type the driver reports as
/// another type, as the SQLite driver does (text or double): a declared exact
/// number ("DECIMAL", "NUMERIC") is SQL_DECIMAL or SQL_NUMERIC, so its values
/// come back as Decimals, and a declared fixed-width text ("CHAR",
/// "CHARACTER", "NCHAR") reported as SQL_VARCHAR is SQL_CHAR or SQL_WCHAR, as
/// on other products. Other columns keep `sqlType`.
SQLSMALLINT TypeByDeclaredName(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT sqlType) {
    if (sqlType != SQL_VARCHAR && sqlType != SQL_DOUBLE && sqlType != SQL_FLOAT) return sqlType;
    char name[64] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc =
        SQLColAttribute(stmt, column, SQL_DESC_TYPE_NAME, name, sizeof name, &length, nullptr);
    // A driver that cannot name the type is no failure: the reported type stands and nothing is
    // added to the errors.
    if (!SQL_SUCCEEDED(rc)) return sqlType;
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char ch) { return std::toupper(ch); });
    // The whole name has to match, in any letter case. A column reported as SQL_DOUBLE and
    // declared decimal becomes SQL_DECIMAL, but one declared char stays SQL_DOUBLE, as the text
    // names are tried for SQL_VARCHAR alone.
    if (upper == "DECIMAL") return SQL_DECIMAL;
    if (upper == "NUMERIC") return SQL_NUMERIC;
    if (sqlType == SQL_VARCHAR && (upper == "CHAR" || upper == "CHARACTER")) return SQL_CHAR;
    if (sqlType == SQL_VARCHAR && upper == "NCHAR") return SQL_WCHAR;
    return sqlType;
}

}  // namespace

OdbcCursor::OdbcCursor(std::shared_ptr<odbc::ConnectionHandle> connection,
                       odbc::StatementHandle stmt, std::string driver, Errors& errors)
    : connection_(std::move(connection)),
      stmt_(std::move(stmt)),
      driver_(std::move(driver)),
      buffer_(8192) {
    try {
        DescribeAndBind(errors);
    } catch (const ComError&) {
        // The session hears of the failure: it may have found it ended.
        connection_->NoteFailure(errors);
        throw;
    }
}

void OdbcCursor::DescribeAndBind(Errors& errors) {
    SQLSMALLINT count = 0;
    odbc::Check(SQLNumResultCols(stmt_.get(), &count), SQL_HANDLE_STMT, stmt_.get(),
                "SQLNumResultCols", driver_, errors);
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        odbc::Check(SQLDescribeCol(stmt_.get(), c, name, sizeof name, &nameLen, &sqlType, &size,
                                   &digits, &nullable),
                    SQL_HANDLE_STMT, stmt_.get(), "SQLDescribeCol", driver_, errors);
        FieldInfo info;
        info.Name = reinterpret_cast<char*>(name);
        // Has to come before the ADO type is taken, since the type, the sizes and the reader below
        // all follow from the corrected SQL type.
        sqlType = TypeByDeclaredName(stmt_.get(), c, sqlType);
        info.Type = AdoTypeOfSqlType(sqlType);
        info.Nullable = nullable != SQL_NO_NULLS;
        long fixed = FixedSize(info.Type);
        // A decimal column described with size 10 and 2 digits gets DefinedSize 10, Precision 10
        // and NumericScale 2; an adInteger column gets DefinedSize 4 whatever size is described.
        // The cap keeps a larger size, such as 4294967295, within a 32-bit long, as 2147483647.
        info.DefinedSize = fixed != 0 && info.Type != adDecimal && info.Type != adNumeric
                               ? fixed
                               : static_cast<long>(std::min<SQLULEN>(size, 0x7fffffff));
        if (info.Type == adDecimal || info.Type == adNumeric) {
            // Capped before the cast: a size of 300 gives 255, where the bare cast would wrap to
            // 44.
            info.Precision = static_cast<uint8_t>(std::min<SQLULEN>(size, 255));
            info.NumericScale = static_cast<uint8_t>(std::clamp<SQLSMALLINT>(digits, 0, 255));
        } else if (fixed != 0) {
            info.Precision = static_cast<uint8_t>(std::min<SQLULEN>(size, 255));
        }
        Reader reader = Reader::Text;
        switch (info.Type) {
            case adSmallInt:
            case adTinyInt:
                reader = Reader::Int16;
                break;
            case adInteger:
                reader = Reader::Int32;
                break;
            case adBigInt:
                reader = Reader::Int64;
                break;
            case adSingle:
                reader = Reader::Single;
                break;
            case adDouble:
                reader = Reader::Double;
                break;
            case adBoolean:
                reader = Reader::Bit;
                break;
            case adDecimal:
            case adNumeric:
                reader = Reader::Decimal;
                break;
            case adDBTimeStamp:
                reader = Reader::Timestamp;
                break;
            case adDBDate:
                reader = Reader::Date;
                break;
            case adDBTime:
                reader = Reader::Time;
                break;
            case adGUID:
                reader = Reader::Guid;
                break;
            case adBinary:
            case adVarBinary:
            case adLongVarBinary:
                reader = Reader::Binary;
                break;
            default:
                reader = Reader::Text;
                break;
        }
        fields_.push_back(std::move(info));
        readers_.push_back(reader);
    }
    BindFixedColumns(errors);
    // The count is optional: when the call fails or gives 0 or a negative number, rowsHeld_ stays
    // 0 and nothing is raised.
    SQLLEN held = 0;
    if (SQL_SUCCEEDED(SQLRowCount(stmt_.get(), &held)) && held > 0)
        rowsHeld_ = static_cast<std::size_t>(held);
}

SQLSMALLINT OdbcCursor::FixedCType(Reader reader) {
    switch (reader) {
        case Reader::Int16:
            return SQL_C_SSHORT;
        case Reader::Int32:
            return SQL_C_SLONG;
        case Reader::Int64:
            return SQL_C_SBIGINT;
        case Reader::Single:
            return SQL_C_FLOAT;
        case Reader::Double:
            return SQL_C_DOUBLE;
        case Reader::Bit:
            return SQL_C_BIT;
        case Reader::Timestamp:
            return SQL_C_TYPE_TIMESTAMP;
        case Reader::Date:
            return SQL_C_TYPE_DATE;
        case Reader::Time:
            return SQL_C_TYPE_TIME;
        default:
            return 0;
    }
}

void OdbcCursor::BindFixedColumns(Errors& errors) {
    // Sized once, before an address is handed out: SQLBindCol keeps pointers into bound_ that
    // SQLFetch writes through, so a later resize could leave the driver with stale addresses.
    bound_.resize(readers_.size());
    SQLUINTEGER extensions = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection_->get(), SQL_GETDATA_EXTENSIONS, &extensions,
                                  sizeof extensions, nullptr))) {
        // Without an answer the stricter rule is assumed, which suits either kind of driver.
        extensions = 0;
    }
    const bool anyColumn = (extensions & SQL_GD_ANY_COLUMN) != 0;
    // For columns read as Int32, Text, Int32: with SQL_GD_ANY_COLUMN the first and third are
    // bound; without it the loop stops at the second, and Read gets the third with SQLGetData.
    for (std::size_t c = 0; c < readers_.size(); ++c) {
        const SQLSMALLINT cType = FixedCType(readers_[c]);
        if (cType == 0) {
            // SQLGetData reads this column: without SQL_GD_ANY_COLUMN no
            // column after it may be bound.
            if (!anyColumn) break;
            continue;
        }
        BoundColumn& b = bound_[c];
        odbc::Check(SQLBindCol(stmt_.get(), static_cast<SQLUSMALLINT>(c + 1), cType, &b.value,
                               sizeof b.value, &b.indicator),
                    SQL_HANDLE_STMT, stmt_.get(), "SQLBindCol", driver_, errors);
        b.bound = true;
    }
}

vb::Variant OdbcCursor::FromBound(const BoundColumn& b, Reader reader) {
    // Tested before the value: for Null the driver sets just the indicator, and the buffer may
    // still hold an earlier row's value.
    if (b.indicator == SQL_NULL_DATA) return vb::Variant::Null();
    switch (reader) {
        case Reader::Int16:
            return vb::Variant(static_cast<int16_t>(b.value.i16));
        case Reader::Int32:
            return vb::Variant(static_cast<int32_t>(b.value.i32));
        case Reader::Int64:
            return vb::Variant(static_cast<int64_t>(b.value.i64));
        case Reader::Single:
            return vb::Variant(static_cast<float>(b.value.f32));
        case Reader::Double:
            return vb::Variant(static_cast<double>(b.value.f64));
        case Reader::Bit:
            return vb::Variant(b.value.bit != 0);
        case Reader::Timestamp: {
            const SQL_TIMESTAMP_STRUCT& ts = b.value.timestamp;
            return vb::Variant(
                vb::MakeDate(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second));
        }
        case Reader::Date:
            return vb::Variant(vb::MakeDate(b.value.date.year, b.value.date.month, b.value.date.day));
        case Reader::Time: {
            const SQL_TIME_STRUCT& t = b.value.time;
            // A time alone is put on 30 December 1899, the zero day of VB dates.
            return vb::Variant(vb::MakeDate(1899, 12, 30, t.hour, t.minute, t.second));
        }
        default:
            return vb::Variant::Null();
    }
}

bool OdbcCursor::Next(Errors& errors) {
    if (done_) return false;
    SQLRETURN rc = SQLFetch(stmt_.get());
    // Has to precede Check, which lets SQL_NO_DATA pass; the end would otherwise count as another
    // row.
    if (rc == SQL_NO_DATA) {
        done_ = true;
        return false;
    }
    odbc::Check(rc, SQL_HANDLE_STMT, stmt_.get(), "SQLFetch", driver_, errors);
    return true;
}

bool OdbcCursor::Fetch(std::size_t maxRows, RowStore& rows, Errors& errors) {
    try {
        // The limit is tested before Next, so no row is fetched and then dropped. Columns are read
        // in ascending order, as SQLGetData requires of drivers without SQL_GD_ANY_ORDER.
        for (std::size_t n = 0; n < maxRows && Next(errors); ++n) {
            vb::Variant* row = rows.Append();
            for (std::size_t c = 0; c < readers_.size(); ++c) {
                ReadInto(static_cast<SQLUSMALLINT>(c + 1), readers_[c], row[c], errors);
            }
        }
    } catch (const ComError&) {
        connection_->NoteFailure(errors);
        throw;
    }
    // True means that the end has not been seen yet, not that a row is left: with 10 rows and
    // maxRows 10 this call returns true, and the next one adds nothing and returns false.
    return !done_;
}

void OdbcCursor::ReadInto(SQLUSMALLINT column, Reader reader, vb::Variant& value, Errors& errors) {
    const BoundColumn& bound = bound_[column - 1];
    if (bound.bound) {
        value = FromBound(bound, reader);
        return;
    }
    // The Variant is not const; its text is reused in place to spare an allocation per value.
    auto* text = const_cast<std::string*>(std::get_if<std::string>(&value.Raw()));
    if (reader != Reader::Text || !text) {
        value = Read(column, reader, errors);
        return;
    }
    // `text` points into `value`, so `value` is not assigned until ReadLong has finished. A Null
    // replaces the string, after which the slot has no text to reuse and its next value comes
    // through Read.
    if (!ReadLong(column, SQL_C_CHAR, *text, errors)) value = vb::Variant::Null();
}

// Appends pieces until the value is complete. For a text of 20000 bytes and a buffer of 8192, the
// first call gives 8191 bytes and the total of 20000, the buffer grows to 11810, and the second
// call gives the remaining 11809. buffer_ keeps its new size, so later long values need fewer
// calls. On Null, `out` is left empty.
bool OdbcCursor::ReadLong(SQLUSMALLINT column, SQLSMALLINT cType, std::string& out,
                          Errors& errors) {
    out.clear();
    // SQL_C_CHAR data ends in a null character that takes room in the buffer but is not counted by
    // the indicator; binary data has none.
    const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt_.get(), column, cType, buffer_.data(),
                                  static_cast<SQLLEN>(buffer_.size()), &indicator);
        if (rc == SQL_NO_DATA) return true;
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
            odbc::Check(rc, SQL_HANDLE_STMT, stmt_.get(), "SQLGetData", driver_, errors);
        }
        if (indicator == SQL_NULL_DATA) return false;
        const SQLLEN room = static_cast<SQLLEN>(buffer_.size()) - terminator;
        // SQL_SUCCESS_WITH_INFO may carry a warning other than truncation; a known length within
        // the room shows that the value is whole.
        if (rc == SQL_SUCCESS || (indicator != SQL_NO_TOTAL && indicator <= room)) {
            out.append(buffer_.data(), static_cast<std::size_t>(std::min(indicator, room)));
            return true;
        }
        // Truncated: this piece filled the buffer; grow it for the rest.
        out.append(buffer_.data(), static_cast<std::size_t>(room));
        if (indicator != SQL_NO_TOTAL && indicator > room) {
            buffer_.resize(std::max<std::size_t>(buffer_.size(),
                                                 static_cast<std::size_t>(indicator - room) + 1));
        } else if (indicator == SQL_NO_TOTAL) {
            // The length left is unknown, so doubling keeps the number of calls low.
            buffer_.resize(buffer_.size() * 2);
        }
    }
}

vb::Variant OdbcCursor::Read(SQLUSMALLINT column, Reader reader, Errors& errors) {
    // Serves the fixed-width columns that BindFixedColumns left unbound; the local cell goes
    // through the same conversion as a bound one.
    if (const SQLSMALLINT cType = FixedCType(reader)) {
        BoundColumn cell;
        SQLRETURN rc = SQLGetData(stmt_.get(), column, cType, &cell.value, sizeof cell.value,
                                  &cell.indicator);
        odbc::Check(rc, SQL_HANDLE_STMT, stmt_.get(), "SQLGetData", driver_, errors);
        return FromBound(cell, reader);
    }
    SQLLEN indicator = 0;
    auto get = [&](SQLSMALLINT cType, void* target, SQLLEN size) {
        SQLRETURN rc = SQLGetData(stmt_.get(), column, cType, target, size, &indicator);
        odbc::Check(rc, SQL_HANDLE_STMT, stmt_.get(), "SQLGetData", driver_, errors);
        return indicator != SQL_NULL_DATA;
    };
    switch (reader) {
        // Falls back in steps: a Decimal if the text parses as one, else a double, else the text
        // itself.
        case Reader::Decimal: {
            char text[128] = {};
            if (!get(SQL_C_CHAR, text, sizeof text)) return vb::Variant::Null();
            std::string s(text);
            if (auto d = vb::Decimal::Parse(s)) return vb::Variant(*d);
            char* end = nullptr;
            double x = std::strtod(s.c_str(), &end);
            // `end` on the terminator shows that strtod took the whole text; for 12abc it would
            // stop at the a.
            if (end && *end == '\0' && !s.empty()) return vb::Variant(x);
            return vb::Variant(std::move(s));
        }
        case Reader::Guid: {
            std::string s;
            if (!ReadLong(column, SQL_C_CHAR, s, errors)) return vb::Variant::Null();
            std::transform(s.begin(), s.end(), s.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            // The empty test has to come first, as front() needs a character. Text that already
            // starts with a brace is left alone.
            if (s.empty() || s.front() != '{') s = "{" + s + "}";
            return vb::Variant(std::move(s));
        }
        case Reader::Binary: {
            std::string bytes;
            if (!ReadLong(column, SQL_C_BINARY, bytes, errors)) return vb::Variant::Null();
            // The upper bound is inclusive: 3 bytes give bounds 0 to 2, and an empty value gives 0
            // to -1.
            vb::VariantArray array(
                {vb::VariantArray::Bound{0, static_cast<long>(bytes.size()) - 1}});
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                array.At(static_cast<long>(i)) = vb::Variant(static_cast<uint8_t>(bytes[i]));
            }
            return vb::Variant(std::move(array));
        }
        case Reader::Text: {
            std::string s;
            if (!ReadLong(column, SQL_C_CHAR, s, errors)) return vb::Variant::Null();
            return vb::Variant(std::move(s));
        }
        default:  // fixed-width readers, above
            break;
    }
    return vb::Variant::Null();
}

}  // namespace tavo::ado
