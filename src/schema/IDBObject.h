#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/IDBInfo.h"
#include "schema/CDBObjectStatement.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

class IDBInfoSource;

/// A statement list of a schema object, in the order the statements run.
using DBObjectStatements = std::vector<CDBObjectStatement>;

/// Handler of the StatementProgress event: the statement's number (1-based)
/// and its progress text.
using StatementProgressHandler = std::function<void(long StatementNumber, const std::string& Msg)>;

/// One object of the database schema read from a definition file (table,
/// index, trigger, stored procedure, view or upgrade step): its name,
/// description and version, the create, drop and alter statements for the
/// current database product, existence and owner tests and the operations
/// that run its statements on the lent connection.
///
/// The operations return False with the reason in LastErrorMessage; without a
/// connection the reason is "The ADO Connection reference has not been set.",
/// without a configuration object "The Config Settings reference has not been
/// set.". Statements run before a failure stay applied.
class IDBObject {
  public:
    virtual ~IDBObject() = default;

    /// The connection the statements run on; never opened or closed here.
    virtual void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) = 0;
    /// The configuration object, which gives the dialect.
    virtual void SetConfigSettingsRef(std::shared_ptr<IDBInfoSource> Config) = 0;

    virtual std::string LastErrorMessage() const = 0;
    virtual std::string ObjectDescription() const = 0;
    virtual void SetObjectDescription(const std::string& Value) = 0;
    virtual std::string ObjectName() const = 0;
    virtual void SetObjectName(const std::string& Value) = 0;
    virtual std::string ObjectVersion() const = 0;
    virtual EDBObjectTypes ObjectType() const = 0;
    virtual std::string ObjectTypeDescription() const = 0;

    /// Whether the catalog holds the object (asked with the bare name); False
    /// without a configuration object.
    virtual bool ObjectExists() = 0;
    /// ObjectExists, except that a lookup that cannot be made raises its
    /// error rather than answering False.
    virtual bool ObjectExistsOrRaise() { return ObjectExists(); }
    /// The owner the catalog gives; "" when unknown.
    virtual std::string ObjectOwner() = 0;

    virtual DBObjectStatements ObjectStatementsAlter() const = 0;
    virtual DBObjectStatements ObjectStatementsCreate() const = 0;
    virtual DBObjectStatements ObjectStatementsDrop() const = 0;
    virtual long ObjectStatementsAlterCount() const = 0;
    virtual long ObjectStatementsCreateCount() const = 0;
    virtual long ObjectStatementsDropCount() const = 0;

    virtual bool AlterObjectInDB() = 0;
    /// Runs the create list; with DropIfExists an existing object is dropped
    /// first (the outcome of that drop is not looked at).
    virtual bool CreateObjectInDB(bool DropIfExists = false) = 0;
    /// Runs the drop list when the object exists; True at once when it does not.
    virtual bool DropObjectInDB() = 0;

    /// Fills the definition; empties LastErrorMessage.
    virtual void Initialize(const std::string& ObjectName, const std::string& ObjectDescription,
                            const std::string& ObjectVersion, DBObjectStatements CreateStatements,
                            DBObjectStatements DropStatements,
                            DBObjectStatements AlterStatements) = 0;

    /// StatementProgress: raised by CreateObjectInDB before each statement.
    virtual void OnStatementProgress(StatementProgressHandler Handler) = 0;
};

}  // namespace tavo
