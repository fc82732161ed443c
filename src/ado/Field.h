#pragma once

#include <cstdint>
#include <string>

#include "vb/Variant.h"

namespace tavo::ado {

class RecordsetData;

/// ADO type numbers of fields and parameters.
enum DataTypeEnum : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

/// The ADO type of an ODBC SQL type (SQL_CHAR -> adChar, SQL_INTEGER ->
/// adInteger, ...). Total: a type without its own ADO number (intervals,
/// driver-specific types) is read as text and reported as adVarChar.
DataTypeEnum AdoTypeOfSqlType(int sqlType);

/// What a field is: name, ADO type, declared size (characters for text, bytes
/// for binary, the value's size for numbers), precision and scale.
struct FieldInfo {
    std::string Name;
    DataTypeEnum Type = adVarChar;
    long DefinedSize = 0;
    uint8_t Precision = 0;
    uint8_t NumericScale = 0;
    bool Nullable = true;
};

/// A column of a recordset, read at the recordset's current row. Values are
/// vb::Variant: Null stays Null; text is UTF-8; integers are Integer, Long or
/// LongLong by width; adDecimal/adNumeric values are vb::Decimal; dates and
/// times are vb::Date; adBoolean is Boolean; adGUID is the "{...}" text;
/// binary values are a 0-based Byte array.
///
/// A Field can also stand alone (built from an info and a value) for code that
/// only reads Name, Type and Value.
class Field {
  public:
    /// A stand-alone field holding `value`.
    Field(FieldInfo info, vb::Variant value);

    const std::string& Name() const { return info_.Name; }
    DataTypeEnum Type() const { return info_.Type; }
    long DefinedSize() const { return info_.DefinedSize; }
    uint8_t Precision() const { return info_.Precision; }
    uint8_t NumericScale() const { return info_.NumericScale; }
    const FieldInfo& Info() const { return info_; }

    /// The value at the current row; raises ComError adErrNoCurrentRecord when
    /// the recordset is at BOF or EOF, adErrObjectClosed when it is closed.
    const vb::Variant& Value() const;
    /// Sets the value at the current row (recordsets built in memory, and
    /// stand-alone fields); raises like Value() and adErrInvalidArgument on a
    /// recordset read from a database.
    void Value(vb::Variant value);

  private:
    friend class Fields;
    Field(FieldInfo info, RecordsetData* owner, std::size_t index);

    FieldInfo info_;
    RecordsetData* owner_ = nullptr;  // nullptr: stand-alone
    std::size_t index_ = 0;
    vb::Variant value_;
};

}  // namespace tavo::ado
