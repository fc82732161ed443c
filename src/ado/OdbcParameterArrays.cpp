/*
 * Sends a block of rows to an ODBC statement as column-wise parameter arrays, so that one
 * execution can cover them all. Bind picks a Kind for each parameter, converts its values into one
 * contiguous buffer with a length per row, and gives the addresses to the driver. The statement
 * keeps pointers into columns_, statuses_ and processed_, so the object has to stay in place and
 * unchanged until the execution is over. Succeeded then counts the statuses the driver has filled
 * in.
 */
#include "OdbcParameterArrays.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "ComError.h"
#include "OdbcDiagnostics.h"

namespace tavo::ado {

namespace {

enum class Kind { Int16, Int32, Int64, Bit, Double, Numeric, Timestamp, Time, Text, Binary };

Kind KindOfValue(const vb::Variant& v) {
    switch (v.Type()) {
        case vb::VarType::Integer:
        case vb::VarType::Byte:
            return Kind::Int16;
        case vb::VarType::Long:
            return Kind::Int32;
        case vb::VarType::LongLong:
            return Kind::Int64;
        case vb::VarType::Single:
        case vb::VarType::Double:
            return Kind::Double;
        // Both are sent as decimal text, which keeps digits that a double might round.
        case vb::VarType::Currency:
        case vb::VarType::Decimal:
            return Kind::Numeric;
        case vb::VarType::Date:
            return Kind::Timestamp;
        case vb::VarType::Boolean:
            return Kind::Bit;
        case vb::VarType::Array:
            return Kind::Binary;
        default:
            return Kind::Text;
    }
}

/// The kind a parameter is sent as: by its declared type, or for adVariant and
/// adEmpty by its first value that is not Null.
Kind KindOf(const Parameter& p, const std::vector<Row>& rows, std::size_t index, std::size_t begin,
            std::size_t end) {
    switch (p.Type()) {
        case adSmallInt:
        case adTinyInt:
        case adUnsignedTinyInt:
            return Kind::Int16;
        case adInteger:
            return Kind::Int32;
        case adBigInt:
            return Kind::Int64;
        case adSingle:
        case adDouble:
            return Kind::Double;
        case adCurrency:
        case adDecimal:
        case adNumeric:
            return Kind::Numeric;
        case adDate:
        case adDBDate:
        case adDBTimeStamp:
            return Kind::Timestamp;
        case adDBTime:
            return Kind::Time;
        case adBoolean:
            return Kind::Bit;
        case adBinary:
        case adVarBinary:
        case adLongVarBinary:
            return Kind::Binary;
        case adEmpty:
        case adVariant:
            // The first value found settles the form for the whole block: Null followed by a Long
            // gives Int32, and Bind converts later values of another type to it. A block of Nulls
            // goes as text. Each row needs a value at `index`.
            for (std::size_t r = begin; r < end; ++r) {
                const vb::Variant& v = rows[r][index];
                if (!v.IsNull() && !v.IsEmpty()) return KindOfValue(v);
            }
            return Kind::Text;
        default:
            return Kind::Text;
    }
}

std::string DoubleText(double d) {
    char buf[64];
    // Writes the shortest text that reads back as the same double, with a point in any locale; 64
    // bytes are more than it can take.
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

/// Invariant text of a value, as SQL text parameters carry it.
std::string InvariantText(const vb::Variant& v) {
    const auto& raw = v.Raw();
    if (auto s = std::get_if<std::string>(&raw)) return *s;
    if (auto d = std::get_if<vb::Date>(&raw)) return vb::ToIsoDateTime(*d);
    if (auto d = std::get_if<vb::Decimal>(&raw)) return d->ToString();
    if (auto c = std::get_if<vb::Currency>(&raw)) {
        // A Currency holds a scaled integer; dividing as Decimals avoids the rounding of a double.
        return (vb::Decimal::FromInt64(c->scaled) / vb::Decimal::FromInt64(vb::Currency::Scale))
            .ToString();
    }
    if (auto x = std::get_if<double>(&raw)) return DoubleText(*x);
    if (auto x = std::get_if<float>(&raw)) return DoubleText(*x);
    if (auto x = std::get_if<int16_t>(&raw)) return std::to_string(*x);
    if (auto x = std::get_if<int32_t>(&raw)) return std::to_string(*x);
    if (auto x = std::get_if<int64_t>(&raw)) return std::to_string(*x);
    if (auto x = std::get_if<uint8_t>(&raw)) return std::to_string(*x);
    if (auto x = std::get_if<bool>(&raw)) return *x ? "1" : "0";
    return vb::CStr(v);
}

// Integers pass unchanged, and True becomes -1 as in VB. Other values go through a double and
// llrint, which by default rounds a half to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t ToInt64(const vb::Variant& v) {
    const auto& raw = v.Raw();
    if (auto x = std::get_if<int64_t>(&raw)) return *x;
    if (auto x = std::get_if<int32_t>(&raw)) return *x;
    if (auto x = std::get_if<int16_t>(&raw)) return *x;
    if (auto x = std::get_if<uint8_t>(&raw)) return *x;
    if (auto x = std::get_if<bool>(&raw)) return *x ? -1 : 0;
    double d = vb::CDbl(v);
    // Written as a negation so that NaN fails too. The limit lies just below 2^63, about 9.223e18,
    // so llrint gets a value that an int64_t can hold.
    if (!(std::fabs(d) < 9.2e18)) throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    return std::llrint(d);
}

std::string NumericText(const vb::Variant& v) {
    const auto& raw = v.Raw();
    // Goes through Decimal and not DoubleText, which may write an exponent, such as 1e+20.
    if (auto x = std::get_if<double>(&raw)) return vb::Decimal::FromDouble(*x).ToString();
    if (auto x = std::get_if<float>(&raw)) return vb::Decimal::FromDouble(*x).ToString();
    if (auto s = std::get_if<std::string>(&raw)) {
        if (auto d = vb::Decimal::Parse(*s)) return d->ToString();
        return vb::CDec(v).ToString();
    }
    return InvariantText(v);
}

vb::Date ToDate(const vb::Variant& v) {
    if (auto s = std::get_if<std::string>(&v.Raw())) {
        vb::Date d;
        // ISO text is tried first, so that its reading does not depend on CDate's rules for date
        // text.
        if (vb::ParseIsoDateTime(*s, d)) return d;
    }
    return vb::CDate(v);
}

std::string BinaryBytes(const vb::Variant& v) {
    if (!v.IsArray()) return InvariantText(v);
    std::string bytes;
    for (const vb::Variant& e : v.Array().Elements()) bytes += static_cast<char>(vb::CByte(e));
    return bytes;
}

// Copies bytes, since a slot in a char buffer need not be aligned for T. The callers name T, so
// the width written is that of the bound C type and not that of the conversion's result.
template <class T>
void Store(char* slot, T value) {
    std::memcpy(slot, &value, sizeof value);
}

/// How a kind is bound: C type, SQL type, column size, and the width of one
/// element (0 for the variable kinds, sized by their longest value).
struct Binding {
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN columnSize;
    std::size_t width;
};

// The column size of 0 for Text and Binary is a placeholder that Bind replaces with one fitted to
// the values.
Binding BindingOf(Kind k) {
    switch (k) {
        case Kind::Int16:
            return {SQL_C_SSHORT, SQL_SMALLINT, 5, sizeof(SQLSMALLINT)};
        case Kind::Int32:
            return {SQL_C_SLONG, SQL_INTEGER, 10, sizeof(SQLINTEGER)};
        case Kind::Int64:
            return {SQL_C_SBIGINT, SQL_BIGINT, 19, sizeof(SQLBIGINT)};
        case Kind::Bit:
            return {SQL_C_BIT, SQL_BIT, 1, sizeof(SQLCHAR)};
        case Kind::Double:
            return {SQL_C_DOUBLE, SQL_DOUBLE, 15, sizeof(SQLDOUBLE)};
        case Kind::Timestamp:
            return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, sizeof(SQL_TIMESTAMP_STRUCT)};
        case Kind::Time:
            return {SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8, sizeof(SQL_TIME_STRUCT)};
        case Kind::Numeric:
            return {SQL_C_CHAR, SQL_NUMERIC, 38, 0};
        case Kind::Text:
            return {SQL_C_CHAR, SQL_VARCHAR, 0, 0};
        case Kind::Binary:
            return {SQL_C_BINARY, SQL_VARBINARY, 0, 0};
    }
    return {SQL_C_CHAR, SQL_VARCHAR, 0, 0};
}

}  // namespace

SQL_TIMESTAMP_STRUCT odbc::TimestampOf(vb::Date Value) {
    const vb::DateParts d = vb::SplitDate(Value);
    // Value-initialised, so the fraction of a second is sent as 0.
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(d.year);
    ts.month = static_cast<SQLUSMALLINT>(d.month);
    ts.day = static_cast<SQLUSMALLINT>(d.day);
    ts.hour = static_cast<SQLUSMALLINT>(d.hour);
    ts.minute = static_cast<SQLUSMALLINT>(d.minute);
    ts.second = static_cast<SQLUSMALLINT>(d.second);
    return ts;
}

// Prepares rows `begin` to `end` - 1 and leaves the execution to the caller. Each of these rows
// needs a value for each parameter, and `begin` must not exceed `end`, as their difference is
// unsigned.
void OdbcParameterArrays::Bind(SQLHSTMT stmt, const std::vector<Parameter>& params,
                               const std::vector<Row>& rows, std::size_t begin, std::size_t end,
                               bool datesAsText, const std::string& driver, Errors& errors) {
    const std::size_t n = end - begin;
    columns_.assign(params.size(), Column{});
    for (std::size_t p = 0; p < params.size(); ++p) {
        Column& col = columns_[p];
        Kind kind = KindOf(params[p], rows, p, begin, end);
        // Changed before the binding is looked up, since text makes the column variable in width
        // and has the loop below fill `texts`.
        if (datesAsText && kind == Kind::Timestamp) kind = Kind::Text;
        col.lengths.assign(n, 0);
        // Text forms first, so variable widths are known before the buffer is made.
        std::vector<std::string> texts;
        const bool variable = BindingOf(kind).width == 0;
        std::size_t longest = 0;
        int scale = 0;
        if (variable) {
            texts.resize(n);
            for (std::size_t r = 0; r < n; ++r) {
                const vb::Variant& v = rows[begin + r][p];
                if (v.IsNull() || v.IsEmpty()) continue;
                texts[r] = kind == Kind::Binary    ? BinaryBytes(v)
                           : kind == Kind::Numeric ? NumericText(v)
                           : datesAsText && v.Type() == vb::VarType::Date
                               ? vb::ToIsoDateTime(ToDate(v))
                               : InvariantText(v);
                longest = std::max(longest, texts[r].size());
                if (kind == Kind::Numeric) {
                    auto dot = texts[r].find('.');
                    // The column's scale is that of the value with the most decimals: 12.5, 7 and
                    // 3.125 give 3.
                    if (dot != std::string::npos)
                        scale = std::max(scale, static_cast<int>(texts[r].size() - dot - 1));
                }
            }
        }
        const Binding binding = BindingOf(kind);
        const DataTypeEnum declared = params[p].Type();
        col.cType = binding.cType;
        col.sqlType = binding.sqlType;
        col.columnSize = binding.columnSize;
        if (kind == Kind::Numeric) col.digits = static_cast<SQLSMALLINT>(scale);
        if (kind == Kind::Text || kind == Kind::Binary) {
            // Covers both the declared size and the longest value, and is at least 1: Size 10 with
            // a longest text of 14 gives 14, and a block of empty texts with Size 0 gives 1.
            col.columnSize = std::max<SQLULEN>({SQLULEN{1}, static_cast<SQLULEN>(params[p].Size()),
                                                static_cast<SQLULEN>(longest)});
        }
        if (kind == Kind::Text && (declared == adLongVarChar || declared == adLongVarWChar)) {
            col.sqlType = SQL_LONGVARCHAR;
        }
        if (kind == Kind::Binary && declared == adLongVarBinary) col.sqlType = SQL_LONGVARBINARY;
        // Each row gets a slot of the same width: for the texts ab and abcd it is 5, so the second
        // starts at byte 5. The extra byte keeps the width above 0 when all values are empty or
        // Null; the lengths tell the driver where a value ends.
        col.width = variable ? longest + 1 : binding.width;
        col.data.assign(col.width * n, 0);
        for (std::size_t r = 0; r < n; ++r) {
            const vb::Variant& v = rows[begin + r][p];
            char* slot = col.data.data() + r * col.width;
            if (v.IsNull() || v.IsEmpty()) {
                col.lengths[r] = SQL_NULL_DATA;
                continue;
            }
            try {
                switch (kind) {
                    case Kind::Int16:
                        Store<SQLSMALLINT>(slot, vb::CInt(v));
                        break;
                    case Kind::Int32:
                        Store<SQLINTEGER>(slot, vb::CLng(v));
                        break;
                    case Kind::Int64:
                        Store<SQLBIGINT>(slot, ToInt64(v));
                        break;
                    case Kind::Bit:
                        *slot = vb::CBool(v) ? 1 : 0;
                        break;
                    case Kind::Double:
                        Store<SQLDOUBLE>(slot, vb::CDbl(v));
                        break;
                    case Kind::Timestamp: {
                        const SQL_TIMESTAMP_STRUCT ts = odbc::TimestampOf(ToDate(v));
                        std::memcpy(slot, &ts, sizeof ts);
                        break;
                    }
                    case Kind::Time: {
                        vb::DateParts d = vb::SplitDate(ToDate(v));
                        SQL_TIME_STRUCT t{};
                        t.hour = static_cast<SQLUSMALLINT>(d.hour);
                        t.minute = static_cast<SQLUSMALLINT>(d.minute);
                        t.second = static_cast<SQLUSMALLINT>(d.second);
                        std::memcpy(slot, &t, sizeof t);
                        break;
                    }
                    case Kind::Numeric:
                    case Kind::Text:
                    case Kind::Binary:
                        std::memcpy(slot, texts[r].data(), texts[r].size());
                        col.lengths[r] = static_cast<SQLLEN>(texts[r].size());
                        // Goes on to the next row, past the line that sets the full slot width as
                        // the length.
                        continue;
                }
            } catch (const vb::RuntimeError& e) {
                // The row number counts from the start of `rows`, not of the block: `begin` 100
                // and r 4 name row 105.
                throw ComError(adErrInvalidArgument,
                               "Parameter " + std::to_string(p + 1) + " (" + params[p].Name() +
                                   ") of row " + std::to_string(begin + r + 1) + ": " +
                                   e.Description,
                               "ADODB.Parameter");
            }
            col.lengths[r] = static_cast<SQLLEN>(col.width);
        }
    }

    // 0 is SQL_PARAM_SUCCESS, so an entry the driver has not written looks like a success; this is
    // why Succeeded stops at processed_ when that is reported.
    statuses_.assign(n, 0);
    processed_ = 0;
    // Drops the bindings of an earlier Bind, whose buffers were replaced above, before new ones
    // are made.
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE,
                   reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    // Checked, so that a driver refusing n parameter sets is reported before a parameter is bound.
    odbc::Check(SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(n), 0),
                SQL_HANDLE_STMT, stmt, "SQLSetStmtAttr(SQL_ATTR_PARAMSET_SIZE)", driver, errors);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses_.data(), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_, 0);
    // Runs after all columns are built: their vectors no longer change, so the addresses given
    // here stay valid.
    for (std::size_t p = 0; p < columns_.size(); ++p) {
        Column& col = columns_[p];
        SQLRETURN rc =
            SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(p + 1), SQL_PARAM_INPUT, col.cType,
                             col.sqlType, col.columnSize, col.digits, col.data.data(),
                             static_cast<SQLLEN>(col.width), col.lengths.data());
        odbc::Check(rc, SQL_HANDLE_STMT, stmt, "SQLBindParameter", driver, errors);
    }
}

std::size_t OdbcParameterArrays::Succeeded() const {
    // A count of 0 is taken as not reported, and then all statuses are looked at. With 100 rows,
    // 40 processed and 1 of those failed, the result is 39. The outer min keeps the range within
    // statuses_.
    std::size_t processed =
        std::min<std::size_t>(processed_ == 0 ? statuses_.size() : processed_, statuses_.size());
    return static_cast<std::size_t>(std::count_if(
        statuses_.begin(), statuses_.begin() + processed,
        [](SQLUSMALLINT s) { return s == SQL_PARAM_SUCCESS || s == SQL_PARAM_SUCCESS_WITH_INFO; }));
}

}  // namespace tavo::ado
