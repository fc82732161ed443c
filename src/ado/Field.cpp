/*
 * Reads and writes one column's value and maps ODBC type codes to ADO types. A Field either holds
 * its own value or, when it has an owner, keeps only a column index and looks the value up in the
 * owner's current row on each access. An owned Field therefore follows the recordset as it moves.
 */
#include "Field.h"

#include "ComError.h"
#include "RecordsetData.h"

namespace tavo::ado {

Field::Field(FieldInfo info, vb::Variant value)
    : info_(std::move(info)), value_(std::move(value)) {}

// `owner` is a plain pointer that is not deleted here, so the recordset data must outlive the
// field. `value_` stays unused in this form.
Field::Field(FieldInfo info, RecordsetData* owner, std::size_t index)
    : info_(std::move(info)), owner_(owner), index_(index) {}

// Returns a reference into the current row or into `value_`, not a copy; copy the value if it must
// survive a move or a later assignment.
const vb::Variant& Field::Value() const {
    if (!owner_) return value_;
    return owner_->Current()[index_];
}

void Field::Value(vb::Variant value) {
    if (!owner_) {
        value_ = std::move(value);
        return;
    }
    // Fetched before the read-only test, so a missing current row is raised ahead of
    // adErrInvalidArgument.
    vb::Variant* row = owner_->Current();
    if (!owner_->inMemory) {
        throw ComError(adErrInvalidArgument, "The recordset is read-only.", "ADODB.Field");
    }
    // Stored as given: the value is neither converted to nor checked against the field's declared
    // type.
    row[index_] = std::move(value);
}

// The code carries no sign, so an unsigned TINYINT column also maps to adTinyInt and
// adUnsignedTinyInt is never returned.
DataTypeEnum AdoTypeOfSqlType(int sqlType) {
    switch (sqlType) {
        case 1:
            return adChar;  // SQL_CHAR
        case 12:
            return adVarChar;  // SQL_VARCHAR
        case -1:
            return adLongVarChar;  // SQL_LONGVARCHAR
        case -8:
            return adWChar;  // SQL_WCHAR
        case -9:
            return adVarWChar;  // SQL_WVARCHAR
        case -10:
            return adLongVarWChar;  // SQL_WLONGVARCHAR
        case 4:
            return adInteger;  // SQL_INTEGER
        case 5:
            return adSmallInt;  // SQL_SMALLINT
        case -5:
            return adBigInt;  // SQL_BIGINT
        case -6:
            return adTinyInt;  // SQL_TINYINT
        case 8:
            return adDouble;  // SQL_DOUBLE
        // ODBC's FLOAT is double precision; REAL is the single-precision type.
        case 6:
            return adDouble;  // SQL_FLOAT
        case 7:
            return adSingle;  // SQL_REAL
        case 3:
            return adDecimal;  // SQL_DECIMAL
        case 2:
            return adNumeric;  // SQL_NUMERIC
        case 93:
            return adDBTimeStamp;  // SQL_TYPE_TIMESTAMP
        case 11:
            return adDBTimeStamp;  // SQL_TIMESTAMP (ODBC 2)
        case 91:
            return adDBDate;  // SQL_TYPE_DATE
        case 9:
            return adDBDate;  // SQL_DATE (ODBC 2)
        case 92:
            return adDBTime;  // SQL_TYPE_TIME
        case 10:
            return adDBTime;  // SQL_TIME (ODBC 2)
        case -7:
            return adBoolean;  // SQL_BIT
        case -2:
            return adBinary;  // SQL_BINARY
        case -3:
            return adVarBinary;  // SQL_VARBINARY
        case -4:
            return adLongVarBinary;  // SQL_LONGVARBINARY
        case -11:
            return adGUID;  // SQL_GUID
        default:
            return adVarChar;
    }
}

}  // namespace tavo::ado
