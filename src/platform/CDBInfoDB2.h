#pragma once

#include <array>
#include <set>
#include <string>

#include "platform/CDBInfoConnected.h"

namespace tavo {

/// The dialect of IBM DB2 on Linux, Unix and Windows ("DB2LUW") or on z/OS
/// ("DB2ZOS"). The platform is decided each time a connection is set, from the
/// driver of the connection's data source and the server's "DBMS Name"; a new
/// object starts on Windows/Linux. Catalog lookups ask `syscat` there, and on
/// z/OS the `SYSIBM` tables, whose name lists are kept per object type for
/// 750 ms of the host's millisecond clock.
class CDBInfoDB2 : public CDBInfoConnected {
  public:
    /// Stores the reference and, when it names a data source, decides the
    /// platform: the driver "MICROSOFT ODBC DRIVER FOR DB2" is z/OS; the driver
    /// "IBM DB2 ODBC DRIVER" is Windows/Linux when the "DBMS Name" is "DB2/"
    /// followed by a Linux, Unix or Windows server name (NT, NT64, LINUX…,
    /// AIX…, HP…, SUN…) and z/OS otherwise ("DB2" alone); any other driver is
    /// z/OS when the data source has a non-empty "LOCATION" value. Otherwise,
    /// and when any of this cannot be read, the platform stays as it was.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> conn) override;

    std::string Description() const override;
    EDBPlatform DBPlatform() const override { return platform_; }
    EDBType DBType() const override { return EDBType_DB2; }
    std::string DBTypeIdentifier() const override;
    /// True; `CurrentUserId` is left as passed.
    bool IsSysAdmin(std::string& CurrentUserId) override;
    std::string TypeDateTime() const override { return "TimeStamp"; }
    std::string TypeDecimal(long p, long s) const override;
    std::string TypeMoney() const override { return "DECIMAL(19,4)"; }
    /// '2007-03-05-00.00.00' (the time of day is always zeros).
    std::string FormatDateUS(vb::Date DateValue) const override;
    /// '2007-03-05-14.05.09'
    std::string FormatDateTimeUS(vb::Date DateValue) const override;
    std::string FunctionLength() const override { return "LENGTH"; }
    std::string FunctionSubstr() const override { return "SUBSTR"; }
    std::string FunctionConcat() const override { return "||"; }
    /// On z/OS from the name list of the type for the owner; elsewhere by the
    /// whole name in any schema. A query that fails gives False.
    bool ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    /// The connection's current schema (fetched once, then remembered).
    std::string ObjectOwner(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    /// The identifier upper-cased between double quotes.
    std::string FormatReservedWord(const std::string& Value) const override;

  private:
    enum ListKind { ListIndex, ListRoutine, ListTable, ListView, ListTrigger, ListCount };
    /// The names the z/OS catalog listed for one owner and object type.
    struct NameList {
        bool loaded = false;
        std::string owner;
        std::set<std::string> names;  // upper-cased
        double loadedAt = 0;          // host::Milliseconds when the load finished
    };

    std::string CurrentSchema();
    bool ExistsOnZOS(ListKind kind, const std::string& owner, const std::string& name, double now);
    void DecidePlatform();

    EDBPlatform platform_ = EDBPlatform_Windows;
    std::string currentSchema_;
    std::array<NameList, ListCount> lists_;
};

}  // namespace tavo
