#pragma once

#include <memory>
#include <string>

#include "schema/IDBObject.h"

namespace tavo::ado {
class Error;
}
namespace tavo::vb {
class RuntimeError;
}

namespace tavo {

/// The frame every kind of schema object shares: the definition, the lent
/// references, the placing of the object prefix and the synchronous run of a
/// statement list with the provider errors each kind passes over.
///
/// A statement counts as failed only when its call failed; the first provider
/// error of the failed call then decides whether it is passed over: an
/// "already exists" error (DB_E_ERRORSINCOMMAND judged by SaysAlreadyExists)
/// in a create, a missing table (DB_E_NOTABLE) in every list of the kinds
/// other than a table and in a table's drop, and DB_S_ERRORSOCCURRED on
/// Oracle. A failed call without any error entry is a failure.
class CDBObjectBase : public IDBObject {
  public:
    CDBObjectBase(EDBObjectTypes Type, std::string TypeDescription);

    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) override;
    void SetConfigSettingsRef(std::shared_ptr<IDBInfoSource> Config) override;

    std::string LastErrorMessage() const override { return lastError_; }
    std::string ObjectDescription() const override { return description_; }
    void SetObjectDescription(const std::string& Value) override { description_ = Value; }
    std::string ObjectName() const override { return name_; }
    void SetObjectName(const std::string& Value) override { name_ = Value; }
    std::string ObjectVersion() const override { return version_; }
    EDBObjectTypes ObjectType() const override { return type_; }
    std::string ObjectTypeDescription() const override { return typeDescription_; }

    bool ObjectExists() override;
    bool ObjectExistsOrRaise() override;
    std::string ObjectOwner() override;

    DBObjectStatements ObjectStatementsAlter() const override { return alter_; }
    DBObjectStatements ObjectStatementsCreate() const override { return create_; }
    DBObjectStatements ObjectStatementsDrop() const override { return drop_; }
    long ObjectStatementsAlterCount() const override { return static_cast<long>(alter_.size()); }
    long ObjectStatementsCreateCount() const override { return static_cast<long>(create_.size()); }
    long ObjectStatementsDropCount() const override { return static_cast<long>(drop_.size()); }

    bool AlterObjectInDB() override;
    bool CreateObjectInDB(bool DropIfExists = false) override;
    bool DropObjectInDB() override;

    void Initialize(const std::string& ObjectName, const std::string& ObjectDescription,
                    const std::string& ObjectVersion, DBObjectStatements CreateStatements,
                    DBObjectStatements DropStatements, DBObjectStatements AlterStatements) override;

    void OnStatementProgress(StatementProgressHandler Handler) override {
        progress_ = std::move(Handler);
    }

  protected:
    enum class EList { Create, Drop, Alter };

    /// The object prefix as placed into a statement of `List` (as configured
    /// unless a kind says otherwise).
    virtual std::string PrefixFor(EList List, const std::string& Prefix) const;
    /// Whether a DB_E_NOTABLE error is passed over in `List` (every list
    /// unless a kind says otherwise).
    virtual bool PassesOverMissingTable(EList List) const;
    /// Called once at the start of the create list.
    virtual void BeginCreate() {}
    /// The create statement's text just before it runs.
    virtual std::string PrepareCreateStatement(const std::string& Sql) { return Sql; }
    /// Runs one create statement (synchronously unless a kind says otherwise);
    /// False with LastErrorMessage set on failure.
    virtual bool RunCreateStatement(long Number, const CDBObjectStatement& Statement,
                                    const std::string& Sql);
    /// Decides the outcome after the create list ran.
    virtual bool AfterCreate() { return true; }
    /// Whether DropObjectInDB first asks the catalog.
    virtual bool DropTestsExistence() const { return true; }

    /// False, with the reason in LastErrorMessage, when the connection or the
    /// configuration object (or its dialect) is missing.
    bool HasReferences();
    /// The dialect of the configuration object, given this object's connection
    /// when it has none; nullptr without one.
    std::shared_ptr<IDBInfo> Dialect() const;
    /// Every "%DBOBJECTPREFIX%" of `Sql` replaced by the prefix for `List`.
    std::string PlacePrefix(const std::string& Sql, EList List) const;
    /// Runs a statement synchronously and judges it by the rules of `List`.
    bool RunStatement(const std::string& Sql, EList List);
    /// Judges a failed call by the connection's errors; sets LastErrorMessage
    /// and returns False unless its error is passed over.
    bool JudgeFailure(EList List, const vb::RuntimeError* Raised);
    /// The passing-over rules of the frame for a failed statement's first error.
    bool PassesOver(EList List, const ado::Error& Item) const;
    /// The first entry of the connection's errors with a Number other than 0;
    /// nullptr when there is none.
    const ado::Error* FirstFailure() const;
    /// True for an error that says the object or column to be made is already
    /// there: by the native error on SQL Server, Oracle and DB2; by the
    /// SQLSTATE where the driver gives a specific one (PostgreSQL's 42P07,
    /// 42701, 42710, 42P06, 42723, ODBC's 42S01, 42S11, 42S21); by the first
    /// line of the text only where the state is a general one (SQLite's
    /// "table/index/view/trigger ... already exists", "duplicate column name").
    /// A duplicate key is never one, whatever its text holds further down.
    static bool SaysAlreadyExists(const ado::Error& Item, EDBType Type);
    /// True for an error that says a column named by the statement is not in
    /// its table: by the native error on SQL Server (207, 4924), Oracle (904)
    /// and DB2 (-205, -206); by the SQLSTATE 42S22 or 42703; by SQLite's
    /// "no such column" where the state is a general one.
    static bool SaysColumnIsMissing(const ado::Error& Item, EDBType Type);
    /// The Oracle validity test of a procedure or view (`OracleObjectType` is
    /// "PROCEDURE" or "VIEW"): an object whose STATUS is not VALID is dropped
    /// again and the test fails.
    bool OracleValidityTest(const std::string& OracleObjectType);
    /// Raises StatementProgress with the statement's description or "Statement #<n>".
    virtual void RaiseProgress(long Number, const CDBObjectStatement& Statement);

    std::shared_ptr<ado::Connection> conn_;
    std::shared_ptr<IDBInfoSource> config_;
    std::string lastError_;

  private:
    bool RunList(const DBObjectStatements& List, EList Which);

    EDBObjectTypes type_;
    std::string typeDescription_;
    std::string name_;
    std::string description_;
    std::string version_;
    DBObjectStatements create_;
    DBObjectStatements drop_;
    DBObjectStatements alter_;
    StatementProgressHandler progress_;
};

}  // namespace tavo
