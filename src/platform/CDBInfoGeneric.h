#pragma once

#include "platform/IDBInfo.h"

namespace tavo {

/// The dialect of any other data source, and the fallback when the product is
/// unknown or there is no connection. It keeps nothing: a connection or an
/// object prefix handed to it is dropped. Its literals and type names are "",
/// its catalog lookups find nothing and its administrator test is True.
class CDBInfoGeneric : public IDBInfo {
  public:
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> conn) override;
    std::shared_ptr<ado::Connection> AdoConnectionRef() const override { return nullptr; }
    std::string DateDelimiter() const override { return "'"; }
    std::string Description() const override { return "Generic"; }
    EDBPlatform DBPlatform() const override { return EDBPlatform_Unknown; }
    EDBType DBType() const override { return EDBType_Unknown; }
    std::string DBTypeIdentifier() const override { return "UNKNOWN"; }
    /// True; `CurrentUserId` is left as passed.
    bool IsSysAdmin(std::string& CurrentUserId) override;
    std::string ObjectPrefix() const override { return ""; }
    void SetObjectPrefix(const std::string& prefix) override;
    std::string TypeDateTime() const override { return ""; }
    std::string TypeDecimal(long p, long s) const override;
    std::string TypeMoney() const override { return ""; }
    std::string FormatDateUS(vb::Date DateValue) const override;
    std::string FormatDateTimeUS(vb::Date DateValue) const override;
    std::string FunctionLength() const override { return "LEN"; }
    std::string FunctionSubstr() const override { return "SUBSTRING"; }
    std::string FunctionConcat() const override { return "+"; }
    bool ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    std::string ObjectOwner(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    std::string FormatEmptyString(const std::string& Value) const override { return Value; }
    std::string FormatReservedWord(const std::string& Value) const override { return Value; }
};

}  // namespace tavo
