/*
 * Keeps identifiers, each a name with a number, and the values that detail lines hold for them.
 * AddDetailIdent gets the number of a name from GetOrAddIdentNumber, which asks the cache, then
 * the table, and adds the name if both lack it; the value then goes to the bulk writer or into an
 * INSERT. NextNumber supplies the new numbers, and the removals of identifiers go through
 * KeepIdentTaken first, so that a removed number does not come back. Writes end with Tested, since
 * a statement can leave provider errors without raising.
 */
#include "clients/CTableIdent.h"

#include <algorithm>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "platform/CChangedColumns.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdminTableNames.h"
#include "platform/MAdoHelper.h"
#include "platform/MIdCounters.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// Positions for Table, so their order must match the id list in the constructor.
enum { Ident, DetailIdent, RateIdentifiers };

constexpr int kInsertTries = 5;

vb::Variant Value(ado::Recordset& rs, const char* name) {
    return MAdoHelper::GetFieldValue(rs.Fields(name));
}

// The order of the columns must match the row array built in AddDetailIdent, which carries no
// names.
const std::vector<BulkColumn>& DetailIdentColumns() {
    static const std::vector<BulkColumn> columns = {
        {"LoadTrackingUID", ado::adInteger, -1}, {"DetailUID", ado::adInteger, -1},
        {"DetailLine", ado::adInteger, -1},      {"IdentNumber", ado::adInteger, -1},
        {"IdentValue", ado::adVarChar, 255},
    };
    return columns;
}

}  // namespace

// The base is built first, which is why Table can be used for bulk_. The name has no prefix yet at
// this point; AddDetailIdent hands over the current one before it adds a row.
CTableIdent::CTableIdent()
    : CTableFrame({EAdminTable_Ident, EAdminTable_DetailIdent, EAdminTable_RateIdentifiers}),
      bulk_(MAdminTableNames::PhysicalName(EAdminTable_DetailIdent), Table(DetailIdent),
            DetailIdentColumns()) {}

CTableIdent::~CTableIdent() = default;

void CTableIdent::SetBulkLoaderFactory(CLoadBulkWriter::LoaderFactory Factory) {
    bulk_.SetLoaderFactory(std::move(Factory));
}

bool CTableIdent::LoadIdentCache() {
    // Set before the query: if that raises, the cache stays empty and later names are looked up
    // one at a time by FindNumber.
    cacheLoaded_ = true;
    cache_.clear();
    // Lowest numbers first: of two rows with one name (in any letter case) the
    // lowest number counts.
    auto rs = Query("SELECT IdentNumber, IdentName FROM " + Table(Ident) + " ORDER BY IdentNumber");
    // emplace leaves an existing key alone, so with the rows 3 "Color" and 8 "COLOR" the key
    // "COLOR" keeps 3.
    for (; rs && !rs->Eof(); rs->MoveNext())
        cache_.emplace(vb::UCase(vb::CStr(Value(*rs, "IdentName"))),
                       vb::CLng(Value(*rs, "IdentNumber")));
    return true;
}

// Expects the key in upper case already, because only the column is converted in the statement.
// Takes the lowest number, as the cache does, and gives -1 when there is no such name.
int32_t CTableIdent::FindNumber(const std::string& key) {
    auto rs = Query("SELECT IdentNumber FROM " + Table(Ident) +
                    " WHERE UPPER(IdentName) = " + Literal(key) + " ORDER BY IdentNumber");
    return rs && !rs->Eof() ? vb::CLng(Value(*rs, "IdentNumber")) : -1;
}

// Hands the largest numbers in use to the counter of the configuration and raises when it gives
// none, so it must be called inside Guarded. Numbers that only detail or rate rows still hold
// count as well.
int32_t CTableIdent::NextNumber() {
    std::string sql = "SELECT MAX(IdentNumber) AS MaxIdentNumber FROM " + Table(Ident) +
                      " UNION ALL SELECT MAX(IdentNumber) FROM " + Table(DetailIdent);
    // The table is optional, and naming a missing one would make the whole statement fail. The
    // test also raises without a configuration, so settings_ is set further down.
    if (TableExists(Table(RateIdentifiers)))
        sql += " UNION ALL SELECT MAX(IdentNumber) FROM " + Table(RateIdentifiers);
    int32_t number = 0;
    if (!settings_->TakeNextId(MIdCounters::Ident, sql, number))
        throw vb::RuntimeError(vb::ErrInvalidProcedureCall, settings_->LastErrorMessage());
    return number;
}

// Must run before the DELETE with the same condition, while the rows can still be read. If the
// condition matches 4 and 9, the 9 is passed on. False means the rows must stay.
bool CTableIdent::KeepIdentTaken(const std::string& Condition) {
    // Kept taken before the rows go: no later identifier gets a removed
    // number, which a window that shows the removed one would reach.
    auto rs = Query("SELECT MAX(IdentNumber) AS MaxIdentNumber FROM " + Table(Ident) + " WHERE " +
                    Condition);
    const vb::Variant largest = rs && !rs->Eof() ? rs->Fields(0L).Value() : vb::Variant::Null();
    // MAX over no rows is NULL: there is no number to keep, and the removal may go on.
    if (largest.IsNull() || settings_->KeepIdTaken(MIdCounters::Ident, vb::CLng(largest)))
        return true;
    return Refuse(settings_->LastErrorMessage());
}

// Returns -1 on failure. It does not clear an earlier error text, so the caller runs its reference
// check first. A new name is stored in upper case, also as its description.
int32_t CTableIdent::GetOrAddIdentNumber(const std::string& IdentName) {
    const std::string key = vb::UCase(IdentName);
    int32_t number = -1;
    const bool done = Guarded([&] {
        if (!cacheLoaded_) LoadIdentCache();
        const auto cached = cache_.find(key);
        if (cached != cache_.end()) {
            number = cached->second;
            return true;
        }
        // Each try looks for the name first, since another process may have added it in the
        // meantime; its number is then used and nothing is inserted.
        for (int attempt = 1; attempt <= kInsertTries; ++attempt) {
            const int32_t found = FindNumber(key);
            if (found >= 0) {
                number = found;
                break;
            }
            // Stands outside the try block, so a failure of the counter ends the call at once
            // instead of starting another attempt.
            const int32_t next = NextNumber();
            try {
                // Gives the insert its own transaction object, which is committed only after
                // Tested has found no real error.
                ado::Transaction savepoint(*conn_);
                Execute("INSERT INTO " + Table(Ident) +
                        " (IdentNumber, IdentName, IdentDescription) VALUES (" +
                        std::to_string(next) + "," + Literal(key) + ", " + Literal(key) + ")");
                // Errors reported without an exception are raised here, so they take the same way
                // through the retry as a failed statement.
                if (!Tested())
                    throw vb::RuntimeError(
                        vb::ErrInvalidProcedureCall,
                        MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors()));
                savepoint.commit();
                number = next;
                break;
            } catch (const vb::RuntimeError&) {
                // Another process may have taken the number or the name: read both again.
                if (attempt == kInsertTries) throw;
            }
        }
        // The loop is left only by a break or a throw, so number holds a valid value here.
        cache_[key] = number;
        return true;
    });
    return done ? number : -1;
}

// Stores one value of a detail line. A negative LoadTrackingUID carries no row: it tells the bulk
// writer to finish the load, which nothing else here does, so a bulk load has to end with such a
// call.
bool CTableIdent::AddDetailIdent(int32_t LoadTrackingUID, int32_t DetailUID, int32_t DetailLine,
                                 const std::string& IdentName, const std::string& IdentValue) {
    if (!CheckReferences()) return false;
    if (LoadTrackingUID < 0) {
        // Without an open bulk load there is nothing to finish; the result is False with an empty
        // error text.
        if (!useBulkLoad_ || !bulk_.IsOpen()) return false;
        if (bulk_.Finish()) return true;
        return Refuse(bulk_.LastErrorMessage());
    }
    const int32_t number = GetOrAddIdentNumber(IdentName);
    if (number < 0 || !lastErrorMessage_.empty()) return false;
    return Guarded([&] {
        // In this mode the row goes to the writer instead of a statement, and errors may first
        // show in the finishing call.
        if (useBulkLoad_) {
            CLoadBulkWriter& bulk = bulk_;
            // Set for each row because the prefix may have arrived after the constructor named the
            // table.
            bulk.SetPrefixedTable(Table(DetailIdent));
            const TBulkValue row[] = {TBulkValue::Integer(LoadTrackingUID),
                                      TBulkValue::Integer(DetailUID),
                                      TBulkValue::Integer(DetailLine), TBulkValue::Integer(number),
                                      TBulkValue::Text(IdentValue)};
            if (bulk.AddRow(conn_, Dialect()->DBType(), LoadTrackingUID, row)) return true;
            // The writer keeps its own error text, which has to be copied for LastErrorMessage to
            // show it.
            return Refuse(bulk.LastErrorMessage());
        }
        Execute("INSERT INTO " + Table(DetailIdent) +
                " (LoadTrackingUID, DetailUID, DetailLine, IdentNumber, IdentValue)  VALUES (" +
                std::to_string(LoadTrackingUID) + ", " + std::to_string(DetailUID) + ", " +
                std::to_string(DetailLine) + ", " + std::to_string(number) + ", " +
                Literal(IdentValue) + ")");
        return Tested();
    });
}

// Adds an identifier with its name as written, without looking for an existing one or trying
// again. The cache is not told; GetOrAddIdentNumber finds such a name through FindNumber.
bool CTableIdent::AddIdent(const std::string& IdentName, const std::string& IdentDescription,
                           int32_t& IdentNumber, const std::string& IdentActiveFlag,
                           const vb::Variant& IdentReportFlag) {
    IdentNumber = -1;
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // Null has no text form in VB and would raise, so Null and Empty are stored as a blank
        // flag.
        const std::string report =
            IdentReportFlag.IsNull() || IdentReportFlag.IsEmpty() ? "" : vb::CStr(IdentReportFlag);
        // Already set when the insert fails, so the caller must go by the return value and not by
        // the number.
        IdentNumber = NextNumber();
        Execute("INSERT INTO " + Table(Ident) +
                " (IdentNumber, IdentName, IdentDescription, IdentActiveFlag, IdentReportFlag) "
                "VALUES (" +
                std::to_string(IdentNumber) + ", " + Literal(IdentName) + ", " +
                Literal(IdentDescription) + ", " + Literal(IdentActiveFlag) + ", " +
                Literal(report) + ")");
        return Tested();
    });
}

// Looks the name up in any letter case, without using the cache or adding anything. The result -1
// means an unknown name or a failure; only a failure leaves an error text.
int32_t CTableIdent::GetIdentNumberFromIdentName(const std::string& IdentName) {
    if (!CheckConnection()) return -1;
    // Refuse returns a bool, so the comma drops it and gives -1 as the number.
    if (!settings_) return Refuse("The ConfigSettings reference has not been set."), -1;
    int32_t number = -1;
    Guarded([&] {
        number = FindNumber(vb::UCase(IdentName));
        return true;
    });
    return number;
}

// An empty result can be a stored blank, a missing row or a failure; LastErrorMessage tells the
// last one apart.
std::string CTableIdent::GetDetailIdentValue(int32_t DetailUID, int32_t DetailLine,
                                             int32_t IdentNumber) {
    if (!CheckConnection()) return "";
    std::string value;
    Guarded([&] {
        auto rs = Query("SELECT IdentValue FROM " + Table(DetailIdent) +
                        " WHERE DetailUID=" + std::to_string(DetailUID) +
                        " AND DetailLine=" + std::to_string(DetailLine) +
                        " AND IdentNumber=" + std::to_string(IdentNumber));
        if (rs && !rs->Eof()) value = vb::CStr(Value(*rs, "IdentValue"));
        return true;
    });
    return value;
}

bool CTableIdent::GetIdent(int32_t IdentUID, std::string& IdentName, std::string& IdentDescription,
                           std::string& IdentActiveFlag, std::string& IdentReportFlag) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        auto rs = Query("SELECT * FROM " + Table(Ident) +
                        " WHERE IdentNumber = " + std::to_string(IdentUID));
        // A missing row gives False with an empty error text, and the caller's strings stay as
        // they were.
        if (!rs || rs->Eof()) return false;
        IdentName = vb::Trim(vb::CStr(Value(*rs, "IdentName")));
        IdentDescription = vb::Trim(vb::CStr(Value(*rs, "IdentDescription")));
        IdentActiveFlag = vb::Trim(vb::CStr(Value(*rs, "IdentActiveFlag")));
        IdentReportFlag = vb::Trim(vb::CStr(Value(*rs, "IdentReportFlag")));
        return true;
    });
}

// Fills columns 1 to 3 with number, name and description, ordered by name. The output is set to a
// valid empty list first, so it can be read even when the connection is missing.
bool CTableIdent::GetIdentList(vb::Variant& ListRet, long& ListCntRet) {
    ListRet = vb::Variant(EmptyList(3));
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    vb::VariantArray list = EmptyList(3);
    long count = 0;
    const bool done = Guarded([&] {
        auto rs = Query("SELECT * FROM " + Table(Ident) + " ORDER BY IdentName");
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            // Grows the list by one row before filling it: the first pass changes the bounds from
            // 1 to 0 into 1 to 1.
            list.RedimPreserve(++count);
            list.At(1, count) = vb::CStr(Value(*rs, "IdentNumber"));
            list.At(2, count) = vb::Trim(vb::CStr(Value(*rs, "IdentName")));
            list.At(3, count) = vb::Trim(vb::CStr(Value(*rs, "IdentDescription")));
        }
        return true;
    });
    // Also reached after an error: the caller then gets False with the rows read so far, the last
    // of them perhaps incomplete.
    ListRet = vb::Variant(std::move(list));
    ListCntRet = count;
    return done;
}

// Null means a failure; a table without identifiers gives a recordset without rows.
std::shared_ptr<ado::Recordset> CTableIdent::GetIdentifiersAll() {
    if (!CheckConnection()) return nullptr;
    std::shared_ptr<ado::Recordset> rs;
    Guarded([&] {
        rs = Query("SELECT IdentNumber,IdentDescription FROM " + Table(Ident) +
                   " ORDER BY IdentName ASC");
        return true;
    });
    return rs;
}

// Shared by the count and the removal, so both mean the same rows. It may raise through
// TableExists and belongs inside Guarded. In SQL, a NULL number in either subquery makes NOT IN
// match no row, so nothing would count as unused.
std::string CTableIdent::UnusedCondition() {
    std::string condition =
        "(IdentNumber NOT IN (SELECT IdentNumber FROM " + Table(DetailIdent) + "))";
    if (TableExists(Table(RateIdentifiers)))
        condition +=
            " AND (IdentNumber NOT IN (SELECT IdentNumber FROM " + Table(RateIdentifiers) + "))";
    return condition;
}

// Returns 0 on failure too. A missing configuration is one such case, raised by the table lookup
// inside UnusedCondition.
int32_t CTableIdent::GetUnusedIdentifiersCount() {
    if (!CheckConnection()) return 0;
    int32_t count = 0;
    Guarded([&] {
        auto rs = Query("SELECT COUNT(*) AS UnusedCount FROM " + Table(Ident) + " WHERE " +
                        UnusedCondition());
        if (rs && !rs->Eof()) count = vb::CLng(rs->Fields(0L).Value());
        return true;
    });
    return count;
}

// The condition is built once and serves both steps; when the numbers cannot be kept taken, no row
// is deleted.
bool CTableIdent::RemoveUnusedIdentifiers() {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        const std::string unused = UnusedCondition();
        if (!KeepIdentTaken(unused)) return false;
        Execute("DELETE FROM " + Table(Ident) + " WHERE " + unused);
        return Tested();
    });
}

// Deletes the identifier even if detail lines still use its number; only RemoveUnusedIdentifiers
// tests for that. A number without a row is no failure.
bool CTableIdent::RemoveIdent(int32_t IdentUID) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        const std::string number = "IdentNumber=" + std::to_string(IdentUID);
        if (!KeepIdentTaken(number)) return false;
        Execute("DELETE FROM " + Table(Ident) + " WHERE " + number);
        return Tested();
    });
}

// Removes the values of one load and leaves the identifiers themselves. A missing table counts as
// nothing to remove.
bool CTableIdent::RemoveDetailLoad(int32_t LoadTrackingUID) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        if (TableExists(Table(DetailIdent)))
            Execute("DELETE FROM " + Table(DetailIdent) +
                    " WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID));
        return Tested();
    });
}

// Writes all four columns whatever they held before. A number without a row is not noticed here,
// while UpdateIdentChanges reports it.
bool CTableIdent::UpdateIdent(int32_t IdentUID, const std::string& IdentName,
                              const std::string& IdentDescription,
                              const std::string& IdentActiveFlag,
                              const std::string& IdentReportFlag) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        Execute("UPDATE " + Table(Ident) + " SET IdentName = " + Literal(IdentName) +
                ", IdentDescription = " + Literal(IdentDescription) + ", IdentActiveFlag = " +
                Literal(IdentActiveFlag) + ", IdentReportFlag = " + Literal(IdentReportFlag) +
                " WHERE IdentNumber = " + std::to_string(IdentUID));
        return Tested();
    });
}

// Takes the values the caller once read along with the new ones, so that changes can be told from
// what was merely shown.
bool CTableIdent::UpdateIdentChanges(int32_t IdentUID, const IdentValues& Read,
                                     const IdentValues& Values) {
    if (!CheckReferences()) return false;
    bool gone = false;
    const bool done = Guarded([&] {
        CChangedColumns changes;
        // Both sides are compared as SQL literals, so a text with a NUL character raises before
        // anything is written.
        changes.Compare("IdentName", Literal(Read.Name), Literal(Values.Name));
        changes.Compare("IdentDescription", Literal(Read.Description), Literal(Values.Description));
        changes.Compare("IdentActiveFlag", Literal(Read.ActiveFlag), Literal(Values.ActiveFlag));
        changes.Compare("IdentReportFlag", Literal(Read.ReportFlag), Literal(Values.ReportFlag));
        // A result of 0 is taken to mean that the row is gone.
        gone =
            changes.Write(*conn_, Table(Ident), "IdentNumber = " + std::to_string(IdentUID)) == 0;
        return !gone && Tested();
    });
    // Decided after Guarded: if the write raised, gone is still false and the error text set by
    // Fail is kept.
    if (gone) return Refuse("The identifier " + std::to_string(IdentUID) + " no longer exists.");
    return done;
}

}  // namespace tavo
