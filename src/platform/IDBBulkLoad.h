#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ado/Field.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

/// One value of a bulk row in its own type, without a Variant: NULL, a 32-bit
/// whole number, a double, a date-time or a text (a view that must stay valid
/// only for the call that takes it).
struct TBulkValue {
    enum class Kind : uint8_t { Null, Integer, Double, Date, Text };
    Kind kind = Kind::Null;
    int32_t integer = 0;
    double number = 0;
    vb::Date date;
    std::string_view text;

    static TBulkValue Null() { return {}; }
    static TBulkValue Integer(int32_t v) { return {Kind::Integer, v, 0, {}, {}}; }
    static TBulkValue Double(double v) { return {Kind::Double, 0, v, {}, {}}; }
    static TBulkValue Date(vb::Date v) { return {Kind::Date, 0, 0, v, {}}; }
    static TBulkValue Text(std::string_view v) { return {Kind::Text, 0, 0, {}, v}; }
    /// The same value as a Variant (Null for NULL).
    vb::Variant ToVariant() const;
};

/// Inserts many rows into one table. Callers follow one order:
///
///     loader.Initialize(conn, "TAVODetail", 14);
///     loader.AddColumnDefinition("LoadTrackingUID", ado::adInteger, -1);   // 14 times
///     for (each row) { loader.StartNewRow(); loader.AddRowValue(v); /* per column */
///                      if (!loader.CommitRow()) fail(loader.LastErrorMessage()); }
///     if (!loader.Finish()) fail(loader.LastErrorMessage());
///
/// Columns are declared with adInteger, adDouble, adChar, adDBTimeStamp or
/// adVarChar (any other type is refused); text columns give their length in
/// characters, the others -1. A column that gets no value in a row is NULL
/// there; a text longer than its column is refused. Members never throw: they
/// answer false and leave the reason in LastErrorMessage.
class IDBBulkLoad {
  public:
    virtual ~IDBBulkLoad() = default;

    /// The reason of the last failure ("" when none was given).
    virtual std::string LastErrorMessage() const = 0;
    /// Rows the loader has sent to the database (see each loader for when).
    virtual long NumberOfRecordsInserted() const = 0;

    /// Starts a load of `ColumnCount` columns into `TableName` (a table name
    /// of the registry, with or without an object prefix) for the database of
    /// `AdoConnection`.
    virtual bool Initialize(const std::shared_ptr<ado::Connection>& AdoConnection,
                            const std::string& TableName, long ColumnCount) = 0;
    /// Declares the next column, in the order of the values of a row. False
    /// with an empty text when all columns are already declared.
    virtual bool AddColumnDefinition(const std::string& ColumnName, ado::DataTypeEnum ColumnType,
                                     long ColumnSize) = 0;
    /// Discards what the loader can of the load (see each loader).
    virtual void AbortLoad() = 0;
    /// The value of the next column of the current row.
    virtual bool AddRowValue(const vb::Variant& Value) = 0;
    /// The same for a typed value; loaders that keep their rows typed take it
    /// without a Variant, the others through ToVariant.
    virtual bool AddTypedValue(const TBulkValue& Value) { return AddRowValue(Value.ToVariant()); }
    /// Ends the current row (a batch may be sent here).
    virtual bool CommitRow() = 0;
    /// Begins a row: every column is NULL until it gets a value.
    virtual bool StartNewRow() = 0;
    /// Sends what is still buffered and ends the load.
    virtual bool Finish() = 0;
};

}  // namespace tavo
