#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vb/OleDate.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

/// The database product behind a connection.
enum EDBType : int {
    EDBType_Unknown = 0,
    EDBType_DB2 = 1,
    EDBType_Oracle = 2,
    EDBType_SQLServer = 3,
    EDBType_SQLite = 4,
    EDBType_PostgreSQL = 5,
};

/// Operating system of the database server.
enum EDBPlatform : int {
    EDBPlatform_Unknown = 0,
    EDBPlatform_Windows = 1,
    EDBPlatform_Unix = 2,
    EDBPlatform_ZOS = 3,
};

/// Kinds of database objects (flag values); the object-type argument of the
/// catalog lookups and the type of the schema objects.
enum EDBObjectTypes : int {
    EDBObjectTypes_Unknown = 0,
    EDBObjectTypes_Index = 1,
    EDBObjectTypes_StoredProcedure = 2,
    EDBObjectTypes_Table = 4,
    EDBObjectTypes_View = 8,
    EDBObjectTypes_DBUpgrade = 16,
    EDBObjectTypes_Trigger = 32,
    EDBObjectTypes_All = -1,
};

/// The SQL dialect of one database product: its identity, the owner prefix of
/// the library's objects, column type names, date literals, string functions,
/// quoting of reserved words and empty strings, and the catalog lookups.
///
/// Dialect objects are made by the factories of MAdoHelper. The connection
/// reference is shared with the object that opened the connection; a dialect
/// never opens or closes it. No member throws: a lookup that cannot ask the
/// catalog answers False or "".
class IDBInfo {
  public:
    virtual ~IDBInfo() = default;

    /// The open connection for the catalog lookups and the administrator test.
    /// The dialects that need none ignore it.
    virtual void SetAdoConnectionRef(std::shared_ptr<ado::Connection> conn) = 0;
    virtual std::shared_ptr<ado::Connection> AdoConnectionRef() const = 0;

    /// Delimiter of date literals.
    virtual std::string DateDelimiter() const = 0;
    /// Display name of the product.
    virtual std::string Description() const = 0;
    virtual EDBPlatform DBPlatform() const = 0;
    virtual EDBType DBType() const = 0;
    /// The product's key in the schema definition files.
    virtual std::string DBTypeIdentifier() const = 0;

    /// True when the login may create and drop the library's database objects;
    /// `CurrentUserId` may receive a text naming the login (see each dialect).
    virtual bool IsSysAdmin(std::string& CurrentUserId) = 0;
    /// IsSysAdmin, except that a check that cannot be made (no open
    /// connection, a catalog query that fails) raises its error rather than
    /// answering False, so that a caller can tell "may not" from "not known".
    /// A product whose check asks nothing, or cannot tell the two apart,
    /// answers as IsSysAdmin.
    virtual bool IsSysAdminOrRaise(std::string& CurrentUserId) { return IsSysAdmin(CurrentUserId); }

    /// Owner or schema prefix put before object names, stored exactly as set
    /// (normally ending in ".").
    virtual std::string ObjectPrefix() const = 0;
    virtual void SetObjectPrefix(const std::string& prefix) = 0;

    /// Column type names.
    virtual std::string TypeDateTime() const = 0;
    virtual std::string TypeDecimal(long p, long s) const = 0;
    virtual std::string TypeMoney() const = 0;

    /// SQL literal of the day of `DateValue`, and of `DateValue` to the second;
    /// each carries its own delimiters.
    virtual std::string FormatDateUS(vb::Date DateValue) const = 0;
    virtual std::string FormatDateTimeUS(vb::Date DateValue) const = 0;

    /// Names of the string-length and substring functions, and the string
    /// concatenation operator.
    virtual std::string FunctionLength() const = 0;
    virtual std::string FunctionSubstr() const = 0;
    virtual std::string FunctionConcat() const = 0;

    /// Whether an index, stored procedure, table, view or trigger of this name
    /// exists; any other type (0, 16, -1, a combination) gives False.
    virtual bool ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) = 0;
    /// ObjectExists, except that a lookup that cannot be made (no open
    /// connection, a catalog query that fails) raises its error rather than
    /// answering False, so that a caller can tell "not there" from "not
    /// known". A product whose lookup cannot tell the two apart answers as
    /// ObjectExists.
    virtual bool ObjectExistsOrRaise(const std::string& ObjectName, EDBObjectTypes ObjectType) {
        return ObjectExists(ObjectName, ObjectType);
    }
    /// The owner of an object, as far as the product tells it; "" when unknown.
    virtual std::string ObjectOwner(const std::string& ObjectName, EDBObjectTypes ObjectType) = 0;

    /// The text to store for a string value that may be empty.
    virtual std::string FormatEmptyString(const std::string& Value) const = 0;
    /// An identifier quoted so that a reserved word can serve as a column name.
    virtual std::string FormatReservedWord(const std::string& Value) const = 0;

    /// `Select` (a statement beginning with "SELECT ") limited to its first
    /// `Rows` rows: "SELECT TOP n ..." on SQL Server, "... LIMIT n" on SQLite
    /// and PostgreSQL, "... FETCH FIRST n ROWS ONLY" on Oracle, DB2 and any
    /// other product.
    virtual std::string FormatFirstRows(const std::string& Select, long Rows) const {
        return Select + " FETCH FIRST " + std::to_string(Rows) + " ROWS ONLY";
    }
    /// An INSERT of one row into `Table` that does nothing when a row with the
    /// same `KeyColumns` exists: "INSERT ... ON CONFLICT (keys) DO NOTHING" on
    /// SQLite and PostgreSQL. The other products have no such form here and
    /// get the plain INSERT, whose duplicate-key error the caller judges.
    virtual std::string FormatInsertIfAbsent(const std::string& Table, const std::string& Columns,
                                             const std::string& Values,
                                             const std::string& KeyColumns) const {
        (void)KeyColumns;
        return "INSERT INTO " + Table + " (" + Columns + ") VALUES (" + Values + ")";
    }
    /// One page of a read of many rows in key order, on a product whose ODBC
    /// driver holds a whole result in client memory: the rows of `Table` that
    /// the condition `Where` selects whose key is greater than `AfterKey`
    /// (from the first row when it has no value), at most `Rows` of them in
    /// key order, each with its key (a whole number, or its text) as the
    /// first column followed by the columns of "SELECT *". Read page after
    /// page, each after the last key of the page before and all inside one
    /// transaction, the pages give every row of "SELECT * FROM Table WHERE
    /// Where" once. SQLite: "SELECT CAST(rowid AS TEXT), * FROM t WHERE (w)
    /// AND rowid>k ORDER BY rowid LIMIT n" (an index on the condition's
    /// column serves the rowid order too). "" on the products whose drivers
    /// read a result in pieces themselves or through a server-side cursor:
    /// the caller runs the plain SELECT there.
    std::string FormatKeysetPage(const std::string& Table, const std::string& Where,
                                 std::optional<int64_t> AfterKey, long Rows) const {
        return FormatKeysetPage(Table, Where, AfterKey, Rows, {});
    }
    /// The same page with `MoreColumns` (expressions over the table's
    /// columns) after the columns of "SELECT *", in their order.
    virtual std::string FormatKeysetPage(const std::string& Table, const std::string& Where,
                                         std::optional<int64_t> AfterKey, long Rows,
                                         const std::vector<std::string>& MoreColumns) const {
        (void)Table;
        (void)Where;
        (void)AfterKey;
        (void)Rows;
        (void)MoreColumns;
        return {};
    }
    /// The keys of the rows of that page, each followed by `Columns`
    /// (expressions over the table's columns) and by none of the table's
    /// own columns, so that a value the driver cannot read is not fetched.
    /// SQLite: "SELECT CAST(rowid AS TEXT), c1, c2 FROM t WHERE (w) AND
    /// rowid>k ORDER BY rowid LIMIT n". "" where FormatKeysetPage is "".
    virtual std::string FormatKeysetColumns(const std::string& Table, const std::string& Where,
                                            std::optional<int64_t> AfterKey, long Rows,
                                            const std::vector<std::string>& Columns) const {
        (void)Table;
        (void)Where;
        (void)AfterKey;
        (void)Rows;
        (void)Columns;
        return {};
    }
    /// An expression that gives, for a floating-point value stored in
    /// `Column` (a quoted identifier), a text that reads back as that very
    /// double, and NULL for any other value, on a product whose ODBC driver
    /// hands floating-point values over rounded. SQLite: "CASE WHEN
    /// typeof(c)='real' THEN printf('%!.20e',c) END": its driver gives a
    /// double 15 significant digits; the 21 of SQLite's own wider conversion
    /// always read back as the same double. "" on the products whose drivers
    /// give every digit.
    virtual std::string FormatExactRealText(const std::string& Column) const {
        (void)Column;
        return {};
    }
    /// An expression that is NULL where the value stored in `Column` (a
    /// quoted identifier) is NULL or one of the type the product's ODBC
    /// driver describes the column with (`AdoType`, an ado::DataTypeEnum),
    /// so that the driver reads it as it is stored, and otherwise the stored
    /// value as an SQL literal, on a product whose columns may hold values of
    /// any type. SQLite: "CASE WHEN c IS NULL OR (<the value fits>) THEN NULL
    /// ELSE quote(c) END"; its driver reads a value of another type, or a
    /// wider one, converted (4294967297 in an INTEGER column, which it
    /// describes as 32-bit, as 1; 'x7' or 1.5 there as a number), a text
    /// only up to a NUL character it holds, and no date before the year 100
    /// (the program's dates begin there). A text that holds a NUL character
    /// is refused in every column, its literal "CAST(X'<its bytes>' AS
    /// TEXT)"; a date before the year 100 in a date column. "" on the
    /// products whose columns hold only values of their type.
    virtual std::string FormatStoredValueMisfit(const std::string& Column, int AdoType) const {
        (void)Column;
        (void)AdoType;
        return {};
    }
    /// A condition that holds wherever FormatStoredValueMisfit of the same
    /// column and type is not NULL (and holds nowhere else, as far as the
    /// product's own storage rules go), made of tests cheaper than that
    /// expression's: a reader tests every row with one column of their
    /// disjunction and reads the exact expressions of the rows it flags
    /// only. SQLite: comparisons with '' and x'' (numbers sort before texts,
    /// texts before blobs) and CAST for integers, datetime() for dates,
    /// instr() for a NUL character in a text. "" where
    /// FormatStoredValueMisfit is "".
    virtual std::string FormatStoredValueSuspect(const std::string& Column, int AdoType) const {
        (void)Column;
        (void)AdoType;
        return {};
    }
    /// `Insert` (a parameterised INSERT executed many times) in the form the
    /// product's ODBC driver keeps compiled from one execution to the next.
    /// SQLite: behind a "WITH" clause, as its driver keeps compiled only
    /// statements that read (SELECT, WITH) and compiles any other statement
    /// again at every execution. `Insert` itself on the other products.
    virtual std::string FormatPreparedInsert(const std::string& Insert) const { return Insert; }
    /// A statement that opens the cursor `Cursor` (an identifier) over the
    /// query `Query` inside the open transaction, in a form whose server
    /// takes `Query` as one text and refuses it unless it is exactly one
    /// query, so a text that would run further statements fails before
    /// anything of it runs. The rows come by "FETCH FORWARD n FROM Cursor";
    /// "CLOSE Cursor" closes it. PostgreSQL: a DO block whose OPEN ... FOR
    /// EXECUTE takes `Query` as a dollar-quoted text (its tags absent from
    /// `Query`). "" on the products that have no such form.
    virtual std::string FormatOpenCursor(const std::string& Cursor,
                                         const std::string& Query) const {
        (void)Cursor;
        (void)Query;
        return {};
    }
    /// A statement that, run first in a transaction, makes every statement
    /// of it read the rows as they were at its first statement, so that a
    /// transaction that reads rows and then deletes them by the same
    /// condition deletes exactly the rows it read, without holding any other
    /// writer back: rows that other programs add meanwhile are neither read
    /// nor deleted, and the delete of a row that another program changed or
    /// deleted meanwhile fails (SQLSTATE 40001, could not serialize).
    /// PostgreSQL: "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ". ""
    /// where a transaction that writes keeps every other writer out already
    /// (SQLite, whose every transaction takes the database's write lock as it
    /// begins) and on the products not run here.
    virtual std::string FormatOneSnapshot() const { return {}; }
    /// A statement that, run in the open transaction, ends every later
    /// statement of the transaction that waits more than `Milliseconds` for a
    /// lock another session holds, with the product's error of an ended lock
    /// wait (whose text MAdoHelper::SaysDatabaseIsBusy knows). PostgreSQL:
    /// "SET LOCAL lock_timeout = <ms>" (SQLSTATE 55P03, "canceling statement
    /// due to lock timeout"). "" where the driver bounds lock waits itself
    /// (SQLite: the data source's Timeout) and on the products not run here.
    virtual std::string FormatLockWaitLimit(long Milliseconds) const {
        (void)Milliseconds;
        return {};
    }
    /// One column of an array insert: its name and the ADO type of its values
    /// (adInteger, adDouble, adDBTimeStamp, adChar or adVarChar).
    struct ArrayInsertColumn {
        std::string Name;
        int Type = 0;
    };
    /// An INSERT of many rows into `Table` with one "?" parameter per column,
    /// each holding the column's values of all rows as one array literal
    /// (CDBArrayLiteral), so one statement carries thousands of rows in a few
    /// parameters. PostgreSQL: "INSERT INTO t (A,B) SELECT unnest(?::int4[]),
    /// unnest(?::text[])": the unnest calls sit in the select list, which
    /// streams the rows into the insert (a FROM unnest(...) collects them all
    /// first). "" on the products that have no such form.
    virtual std::string FormatArrayInsert(const std::string& Table,
                                          const std::vector<ArrayInsertColumn>& Columns) const {
        (void)Table;
        (void)Columns;
        return {};
    }
};

}  // namespace tavo
