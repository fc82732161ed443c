#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/IDBInfo.h"
#include "vb/Variant.h"

namespace tavo {

/// Common state of the dialects that ask their database's catalog: the shared
/// connection reference and the object prefix, with the pieces every catalog
/// lookup uses (the connection test, owner and lookup name, checked names and
/// the queries themselves).
class CDBInfoConnected : public IDBInfo {
  public:
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> conn) override {
        conn_ = std::move(conn);
    }
    std::shared_ptr<ado::Connection> AdoConnectionRef() const override { return conn_; }
    std::string DateDelimiter() const override { return "'"; }
    std::string ObjectPrefix() const override { return prefix_; }
    void SetObjectPrefix(const std::string& prefix) override { prefix_ = prefix; }
    std::string FormatEmptyString(const std::string& Value) const override { return Value; }

  protected:
    explicit CDBInfoConnected(std::string prefix = {}) : prefix_(std::move(prefix)) {}

    /// `Select` + " LIMIT n" (SQLite and PostgreSQL).
    static std::string SelectWithLimit(const std::string& Select, long Rows) {
        return Select + " LIMIT " + std::to_string(Rows);
    }
    /// The plain INSERT + " ON CONFLICT (keys) DO NOTHING" (SQLite and PostgreSQL).
    std::string InsertOnConflictDoNothing(const std::string& Table, const std::string& Columns,
                                          const std::string& Values,
                                          const std::string& KeyColumns) const {
        return IDBInfo::FormatInsertIfAbsent(Table, Columns, Values, KeyColumns) +
               " ON CONFLICT (" + KeyColumns + ") DO NOTHING";
    }

    /// True when a connection is set and open.
    bool HasOpenConnection() const;

    /// The owner of a lookup: the prefix without its trailing ".", else the
    /// connection's current schema (asked through `currentSchema` only then)
    /// without one.
    std::string LookupOwner(const std::function<std::string()>& currentSchema) const;

    /// True when `name` is a plain identifier ("[A-Za-z_#@][A-Za-z0-9_$#@]*"),
    /// optionally preceded by one owner identifier and "."; names and owners are
    /// checked with it before they go into catalog SQL.
    static bool IsCatalogName(const std::string& name);

    /// An upper-cased name or owner as an SQL string body (apostrophes doubled).
    static std::string CatalogText(const std::string& name);

    /// `format` (printf style) applied to the year, month, day, hour, minute and
    /// second of `d`, in that order (each as %d; a format may stop early).
    static std::string DateText(vb::Date d, const char* format);

    /// Runs a catalog query on the connection and returns its rows (each value
    /// read through MAdoHelper::GetFieldValue). Errors of the query reach the
    /// caller as vb::RuntimeError.
    std::vector<std::vector<vb::Variant>> QueryRows(const std::string& sql) const;

    /// True when the query returns at least one row; false when it fails.
    bool QueryHasRow(const std::string& sql) const;

    /// Raises ado::ComError when no connection is set or it is closed; a
    /// connection the database ended is left to fail on its next statement,
    /// whose error says so.
    void RequireConnection() const;

    /// The connection's current schema; "" without an open connection or when
    /// it cannot be read.
    std::string CurrentSchemaOrEmpty() const;

    /// `typeName` + "(" + p + "," + s + ")".
    static std::string TypeWithScale(const char* typeName, long p, long s);

    /// True when the value equals the number 1.
    static bool IsOne(const vb::Variant& value);

    std::shared_ptr<ado::Connection> conn_;
    std::string prefix_;
};

}  // namespace tavo
