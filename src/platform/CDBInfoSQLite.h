#pragma once

#include "platform/CDBInfoConnected.h"

namespace tavo {

/// The dialect of SQLite, the embedded default database. Dates are stored as
/// text "YYYY-MM-DD HH:MM:SS", so their literals are plain text in that form.
/// Catalog lookups ask `sqlite_master`; SQLite has no stored procedures and no
/// owners, and every login may administer the objects.
class CDBInfoSQLite : public CDBInfoConnected {
  public:
    std::string Description() const override { return "SQLite"; }
    EDBPlatform DBPlatform() const override { return EDBPlatform_Unix; }
    EDBType DBType() const override { return EDBType_SQLite; }
    std::string DBTypeIdentifier() const override { return "SQLITE"; }
    /// True; `CurrentUserId` is left as passed.
    bool IsSysAdmin(std::string& CurrentUserId) override;
    std::string TypeDateTime() const override { return "TIMESTAMP"; }
    std::string TypeDecimal(long p, long s) const override;
    std::string TypeMoney() const override { return "DECIMAL(19,4)"; }
    /// '2007-03-05 00:00:00': the text of a stored midnight of that day.
    std::string FormatDateUS(vb::Date DateValue) const override;
    /// '2007-03-05 14:05:09'
    std::string FormatDateTimeUS(vb::Date DateValue) const override;
    std::string FunctionLength() const override { return "LENGTH"; }
    std::string FunctionSubstr() const override { return "SUBSTR"; }
    std::string FunctionConcat() const override { return "||"; }
    /// Index, table, view or trigger of the name (without a leading owner and
    /// "."); stored procedures never exist.
    bool ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    bool ObjectExistsOrRaise(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    /// "": SQLite objects have no owner.
    std::string ObjectOwner(const std::string& ObjectName, EDBObjectTypes ObjectType) override;
    /// The identifier between double quotes.
    std::string FormatReservedWord(const std::string& Value) const override {
        return "\"" + Value + "\"";
    }
    /// `Select` + " LIMIT n".
    std::string FormatFirstRows(const std::string& Select, long Rows) const override {
        return SelectWithLimit(Select, Rows);
    }
    using IDBInfo::FormatKeysetPage;
    /// "SELECT CAST(rowid AS TEXT), *, m1, m2 FROM t WHERE (w) AND rowid>k
    /// ORDER BY rowid LIMIT n" ("AND rowid>k" left out for the first page):
    /// the driver holds a whole result in memory (its step-wise reading works
    /// outside transactions only), and reads a plain rowid as a 32-bit number.
    std::string FormatKeysetPage(const std::string& Table, const std::string& Where,
                                 std::optional<int64_t> AfterKey, long Rows,
                                 const std::vector<std::string>& MoreColumns) const override;
    /// "SELECT CAST(rowid AS TEXT), c1, c2 FROM t WHERE (w) AND rowid>k ORDER
    /// BY rowid LIMIT n".
    std::string FormatKeysetColumns(const std::string& Table, const std::string& Where,
                                    std::optional<int64_t> AfterKey, long Rows,
                                    const std::vector<std::string>& Columns) const override;
    /// "CASE WHEN typeof(c)='real' THEN printf('%!.20e',c) END".
    std::string FormatExactRealText(const std::string& Column) const override {
        return "CASE WHEN typeof(" + Column + ")='real' THEN printf('%!.20e'," + Column + ") END";
    }
    /// "CASE WHEN c IS NULL OR (<test>) THEN NULL ELSE quote(c) END", the
    /// test by the column's type as the driver describes it: an integer of
    /// the type's width (16, 32 or 64 bits; 0 or 1 for a bit), a
    /// floating-point value, an integer or floating-point value for a
    /// decimal, a text "YYYY-MM-DD HH:MM:SS" (".000" may follow) for a date
    /// and time, "YYYY-MM-DD" for a date, "HH:MM:SS" for a time (each a real
    /// one: the form SQLite computes of it, which has no hour 24 and no 30
    /// February; a date from the year 100 on), a text for a text, a blob or
    /// text for binary data (a text without a NUL character).
    std::string FormatStoredValueMisfit(const std::string& Column, int AdoType) const override;
    /// The same tests without a function where a comparison does: an
    /// integer column's value must lie in its type's range and equal its
    /// CAST to INTEGER (a column the driver describes as an integer has
    /// INTEGER affinity, which stores a whole floating-point value as an
    /// integer), a floating-point or decimal column's must sort before ''
    /// (a number), a text column's from '' to before x'' (a text), a binary
    /// column's from '' on; a text must hold no NUL character (instr()); a
    /// date's must come from the year 100 on and equal its computed
    /// datetime(), date() or time(). The smallest 64-bit integer is flagged
    /// too (it is equal to the floating-point number of its value).
    std::string FormatStoredValueSuspect(const std::string& Column, int AdoType) const override;
    /// "WITH tavo_kept AS (SELECT 1) " + `Insert`.
    std::string FormatPreparedInsert(const std::string& Insert) const override {
        return "WITH tavo_kept AS (SELECT 1) " + Insert;
    }
    /// "INSERT INTO t (c) VALUES (v) ON CONFLICT (keys) DO NOTHING".
    std::string FormatInsertIfAbsent(const std::string& Table, const std::string& Columns,
                                     const std::string& Values,
                                     const std::string& KeyColumns) const override {
        return InsertOnConflictDoNothing(Table, Columns, Values, KeyColumns);
    }
};

}  // namespace tavo
