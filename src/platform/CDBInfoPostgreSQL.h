#pragma once

#include "platform/CDBInfoConnected.h"

namespace tavo {

/// The dialect of PostgreSQL. Catalog lookups ask `pg_catalog` for the schema
/// given by the object prefix, else the connection's current schema.
class CDBInfoPostgreSQL : public CDBInfoConnected {
  public:
    std::string Description() const override { return "PostgreSQL"; }
    EDBPlatform DBPlatform() const override { return EDBPlatform_Unix; }
    EDBType DBType() const override { return EDBType_PostgreSQL; }
    std::string DBTypeIdentifier() const override { return "POSTGRESQL"; }
    /// True for a superuser or a user who may create objects in the schema of
    /// the prefix (else the current schema); `CurrentUserId` becomes the
    /// current user. Without an open connection, or when the query cannot run,
    /// the result is False and `CurrentUserId` "".
    bool IsSysAdmin(std::string& CurrentUserId) override;
    /// The same test; without an open connection, or when the query cannot
    /// run, its error reaches the caller (`CurrentUserId` "").
    bool IsSysAdminOrRaise(std::string& CurrentUserId) override;
    std::string TypeDateTime() const override { return "TIMESTAMP"; }
    std::string TypeDecimal(long p, long s) const override;
    std::string TypeMoney() const override { return "NUMERIC(19,4)"; }
    /// DATE '2007-03-05'
    std::string FormatDateUS(vb::Date DateValue) const override;
    /// TIMESTAMP '2007-03-05 14:05:09'
    std::string FormatDateTimeUS(vb::Date DateValue) const override;
    std::string FunctionLength() const override { return "LENGTH"; }
    std::string FunctionSubstr() const override { return "SUBSTR"; }
    std::string FunctionConcat() const override { return "||"; }
    /// Index, stored procedure (function or procedure), table, view or trigger
    /// of the name in the owner's schema, names compared without letter case.
    bool ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    bool ObjectExistsOrRaise(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    /// The connection's current schema, whatever the name and type.
    std::string ObjectOwner(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    /// The identifier in lower case between double quotes, which is how the
    /// server folds unquoted names, so a quoted and an unquoted use agree.
    std::string FormatReservedWord(const std::string& Value) const override;
    /// `Select` + " LIMIT n".
    std::string FormatFirstRows(const std::string& Select, long Rows) const override {
        return SelectWithLimit(Select, Rows);
    }
    /// "INSERT INTO t (c) VALUES (v) ON CONFLICT (keys) DO NOTHING".
    std::string FormatInsertIfAbsent(const std::string& Table, const std::string& Columns,
                                     const std::string& Values,
                                     const std::string& KeyColumns) const override {
        return InsertOnConflictDoNothing(Table, Columns, Values, KeyColumns);
    }
    /// "SET LOCAL lock_timeout = <ms>".
    std::string FormatLockWaitLimit(long Milliseconds) const override {
        return "SET LOCAL lock_timeout = " + std::to_string(Milliseconds);
    }
    /// "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ".
    std::string FormatOneSnapshot() const override {
        return "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ";
    }
    /// "DO $b<n>$ DECLARE c refcursor := 'Cursor'; BEGIN OPEN c NO SCROLL FOR
    /// EXECUTE $q<n>$Query\n$q<n>$; END $b<n>$", each tag the first of its
    /// kind that `Query` does not hold.
    std::string FormatOpenCursor(const std::string& Cursor,
                                 const std::string& Query) const override;
    /// "INSERT INTO t (A,B,...) SELECT unnest(?::int4[]),unnest(?::text[]),..."
    /// with int4, float8, timestamp or text arrays by the columns' types; ""
    /// when a type is none of the five.
    std::string FormatArrayInsert(const std::string& Table,
                                  const std::vector<ArrayInsertColumn>& Columns) const override;
};

}  // namespace tavo
