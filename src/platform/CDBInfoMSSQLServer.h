#pragma once

#include "platform/CDBInfoConnected.h"

namespace tavo {

/// The dialect of Microsoft SQL Server. Its object prefix starts as "dbo.".
/// Catalog lookups ask `sysobjects`, `sysindexes` and `sysusers`; the
/// administrator test asks the server-role functions.
class CDBInfoMSSQLServer : public CDBInfoConnected {
  public:
    CDBInfoMSSQLServer() : CDBInfoConnected("dbo.") {}

    std::string Description() const override { return "Microsoft SQL Server"; }
    EDBPlatform DBPlatform() const override { return EDBPlatform_Windows; }
    EDBType DBType() const override { return EDBType_SQLServer; }
    std::string DBTypeIdentifier() const override { return "MSSQLSERVER"; }
    /// True for the user "dbo", a member of the server role sysadmin or of the
    /// database role db_owner. `CurrentUserId` becomes the user name, ";" and
    /// the login name (either part left out when empty); it is left as passed
    /// without an open connection. A query that cannot run gives False with
    /// `CurrentUserId` "".
    bool IsSysAdmin(std::string& CurrentUserId) override;
    std::string TypeDateTime() const override { return "DateTime"; }
    std::string TypeDecimal(long p, long s) const override;
    std::string TypeMoney() const override { return "DECIMAL(19,4)"; }
    /// '20070305'; a year before 1899 is written as 1 January 1899.
    std::string FormatDateUS(vb::Date DateValue) const override;
    /// '20070305 14:05:09'; a year before 1899 is written as 1 January 1899 00:00:00.
    std::string FormatDateTimeUS(vb::Date DateValue) const override;
    std::string FunctionLength() const override { return "LEN"; }
    std::string FunctionSubstr() const override { return "SUBSTRING"; }
    std::string FunctionConcat() const override { return "+"; }
    /// An object of the name of any owner counts; the prefix only strips the name.
    bool ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    /// "N/A" for an index; the owning user of a procedure, table, view or
    /// trigger; "" when there is none, without an open connection or for
    /// other types.
    std::string ObjectOwner(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    std::string FormatReservedWord(const std::string& Value) const override {
        return "[" + Value + "]";
    }
    /// "SELECT TOP n " + the rest of `Select`.
    std::string FormatFirstRows(const std::string& Select, long Rows) const override;
};

}  // namespace tavo
