#pragma once

#include "platform/CDBInfoConnected.h"

namespace tavo {

/// The dialect of Oracle. Catalog lookups ask `ALL_OBJECTS` for the owner
/// given by the object prefix, else the connection's current schema.
class CDBInfoOracle : public CDBInfoConnected {
  public:
    std::string Description() const override { return "Oracle"; }
    EDBPlatform DBPlatform() const override { return EDBPlatform_Windows; }
    EDBType DBType() const override { return EDBType_Oracle; }
    std::string DBTypeIdentifier() const override { return "ORACLE"; }
    /// True when the query of the connection's current user runs; `CurrentUserId`
    /// becomes that user ("" first, and when the query gives no row). Without
    /// an open connection, or when the query cannot run, the result is False
    /// and `CurrentUserId` "".
    bool IsSysAdmin(std::string& CurrentUserId) override;
    std::string TypeDateTime() const override { return "DATE"; }
    std::string TypeDecimal(long p, long s) const override;
    std::string TypeMoney() const override { return "NUMBER(19,4)"; }
    /// to_date('2007-03-05', 'YYYY-MM-DD')
    std::string FormatDateUS(vb::Date DateValue) const override;
    /// to_date('2007-03-05 14:05:09', 'YYYY-MM-DD HH24:MI:SS')
    std::string FormatDateTimeUS(vb::Date DateValue) const override;
    std::string FunctionLength() const override { return "LENGTH"; }
    std::string FunctionSubstr() const override { return "SUBSTR"; }
    std::string FunctionConcat() const override { return "||"; }
    bool ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    /// The connection's current schema, whatever the name and type.
    std::string ObjectOwner(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    /// Oracle stores "" as NULL: an empty value becomes one blank.
    std::string FormatEmptyString(const std::string& Value) const override {
        return Value.empty() ? " " : Value;
    }
    std::string FormatReservedWord(const std::string& Value) const override { return Value; }
};

}  // namespace tavo
