/*
 * Maintains the table that pairs rate codes with identifier numbers and answers which identifiers
 * belong to a code or a group. Pairs are added one at a time or the whole table is rebuilt from
 * the rate details. The readers join through the rate table, so a pair whose code has no rate row
 * is not returned. Two of them give arrays by way of GetIdentifierArray, the others hand out
 * recordsets.
 */
#include "rates/CTableRateIdentifiers.h"

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "rates/CRateDataAccess_p.h"
#include "schema/CTableManager.h"

namespace tavo {

using namespace rates_detail;

namespace {

// CRateDataAccess receives these as a plain list in which only the position tells the entries
// apart, so a new name must not shift the existing ones.
std::vector<std::string> IdentifierTableNames() {
    const CTableManager registry;
    return {registry.GetTableName(EAdminTable_RateIdentifiers),
            "vwTAVORateDetailUIDLine",
            registry.GetTableName(EAdminTable_DetailIdent),
            registry.GetTableName(EAdminTable_Ident),
            registry.GetTableName(EAdminTable_Rate),
            registry.GetTableName(EAdminTable_RateToRateGroup),
            registry.GetTableName(EAdminTable_RateGroup)};
}

// The duplicate-key answer of the products that have no insert-if-absent form.
bool IsDuplicateKey(EDBType type, const ado::Error& error) {
    switch (type) {
        case EDBType_DB2: return error.NativeError() == -803;
        case EDBType_Oracle: return error.NativeError() == 1 || error.Number() == 265946;
        case EDBType_SQLServer: return error.NativeError() == 2627;
        // An existing row is skipped by the insert itself on SQLite and PostgreSQL, so an error
        // from them is not taken for a duplicate.
        case EDBType_Unknown:
        case EDBType_SQLite:
        case EDBType_PostgreSQL: return false;
    }
    return false;
}

// Puts a connection's command time-out back when the scope is left.
class TimeoutRestore {
  public:
    // The old value is read here, so the object must be made before the time-out is changed, and
    // the connection must outlive it.
    explicit TimeoutRestore(ado::Connection& conn) : conn_(conn), saved_(conn.CommandTimeout()) {}
    ~TimeoutRestore() { conn_.CommandTimeout(saved_); }
    TimeoutRestore(const TimeoutRestore&) = delete;
    TimeoutRestore& operator=(const TimeoutRestore&) = delete;

  private:
    ado::Connection& conn_;
    long saved_;
};

}  // namespace

CTableRateIdentifiers::CTableRateIdentifiers() : CRateDataAccess(IdentifierTableNames()) {}

bool CTableRateIdentifiers::AddRateIdentifierByIdentNumber(const std::string& RateCode,
                                                           long IdentNumber) {
    if (!CheckReferences()) return false;
    // Fetched under its own guard, so a failure here becomes a message and a null pointer before
    // the insert is tried.
    const std::shared_ptr<IDBInfo> dialect = Guarded<std::shared_ptr<IDBInfo>>(
        nullptr, [&] { return Dialect(); });
    if (!dialect) return false;
    // Not wrapped in Guarded, because an error is not yet the final answer: after a thrown error
    // as well as after a silent provider error, control must go on to the duplicate check below.
    try {
        Execute(dialect->FormatInsertIfAbsent(
            Name(RateIdentifiers), "RateCode, IdentNumber",
            Text(RateCode) + "," + std::to_string(IdentNumber), "RateCode, IdentNumber"));
        if (NoProviderError()) return true;
    } catch (const std::exception& e) {
        Fail(e);
    }
    // A provider error without a run-time error: the text of the provider records.
    if (lastErrorMessage_.empty())
        lastErrorMessage_ = MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors());
    // A pair that is already stored counts as success. One duplicate-key record is enough, and the
    // message is cleared so that the caller does not find an error beside a true result.
    for (const ado::Error& error : conn_->Errors())
        if (IsDuplicateKey(dialect->DBType(), error)) {
            lastErrorMessage_.clear();
            return true;
        }
    return false;
}

bool CTableRateIdentifiers::Rebuild() {
    if (!CheckReferences()) return false;
    // Stands outside the guarded body so that it outlives the transaction: a rollback still runs
    // with the changed time-out, and the old value returns on every path.
    TimeoutRestore restore(*conn_);
    return Guarded(false, [&] {
        // In ADO 0 means wait without limit, since refilling the whole table may take longer than
        // the usual time-out.
        conn_->CommandTimeout(0);
        const std::string& view = Name(RateDetailView);
        const std::string& detail = Name(DetailIdent);
        // Delete and refill are committed together, so a failure in between leaves the former
        // pairs in place and not an empty table.
        ado::Transaction tx(*conn_);
        Execute("DELETE FROM " + Name(RateIdentifiers));
        if (!NoProviderError()) return false;
        // Grouping yields one row per pair: code A with identifier 7 on three detail lines is
        // stored once. The same COALESCE must stand in the select list and in GROUP BY, so that
        // rows are grouped by the value that is stored.
        Execute("INSERT INTO " + Name(RateIdentifiers) + " (RateCode, IdentNumber) SELECT " +
                "COALESCE(" + view + ".RateCode, '') AS RateCode, " + detail +
                ".IdentNumber AS IdentNumber FROM " + view + " INNER JOIN " + detail + " ON " +
                view + ".DetailUID = " + detail + ".DetailUID AND " + view + ".DetailLine = " +
                detail + ".DetailLine GROUP BY COALESCE(" + view + ".RateCode, ''), " + detail +
                ".IdentNumber");
        if (!NoProviderError()) return false;
        tx.commit();
        return true;
    });
}

std::string CTableRateIdentifiers::GroupIdentifiersSql(const std::string& Group) const {
    const std::string& rate = Name(Rate);
    const std::string& ids = Name(RateIdentifiers);
    const std::string& ident = Name(Ident);
    const std::string& link = Name(RateToRateGroup);
    std::string sql = "SELECT DISTINCT  " + ident + ".IdentNumber,  " + ident +
                      ".IdentDescription FROM " + rate + " INNER JOIN " + ids + " ON  " + rate +
                      ".RateCode =  " + ids + ".RateCode INNER JOIN " + ident + " ON  " + ids +
                      ".IdentNumber =  " + ident + ".IdentNumber INNER JOIN " + link + " ON  " +
                      rate + ".RateCode =  " + link + ".RateCode ";
    // Without a group the text ends after the joins with a blank, so that
    // GetIdentifiersForRateGroup can append a further join. A given group is inserted unquoted and
    // must therefore be the text of a number.
    if (Group.empty()) return sql;
    return sql + "Where " + link + ".RateGroup = " + Group;
}

bool CTableRateIdentifiers::GetIdentifierArray(vb::Variant& Rows, const std::string& Kind,
                                               const std::string& Key) {
    if (!CheckReferences()) return false;
    return Guarded(false, [&] {
        std::shared_ptr<ado::Recordset> rs;
        // "R" reads Key as a rate code; any other kind reads it as a group number.
        if (Kind == "R") {
            rs = GetIdentifiersForRateCode(Key);
            if (!rs) return false;
        } else {
            // The trip through CInt and back ensures that GroupIdentifiersSql gets a plain number.
            rs = Query(GroupIdentifiersSql(std::to_string(vb::CInt(vb::Variant(Key)))));
        }
        // GetRows needs a current row, so an empty result must leave here. It gives false like a
        // failure, and both public callers then return an empty Variant.
        if (rs->Eof()) return false;
        // In ADO -1 fetches all remaining rows; the array is indexed by field first and row
        // second.
        Rows = rs->GetRows(-1);
        rs->Close();
        return NoProviderError();
    });
}

vb::Variant CTableRateIdentifiers::GetRateGroupIdentifiers(const std::string& RateGroup) {
    vb::Variant rows;
    return GetIdentifierArray(rows, "G", RateGroup) ? rows : vb::Variant();
}

vb::Variant CTableRateIdentifiers::GetRateCodeIdentifiers(const std::string& RateCode) {
    vb::Variant rows;
    return GetIdentifierArray(rows, "R", RateCode) ? rows : vb::Variant();
}

std::shared_ptr<ado::Recordset> CTableRateIdentifiers::GetIdentifiersForRateCode(
    const std::string& RateCode) {
    if (!CheckConnection()) return nullptr;
    const std::string& rate = Name(Rate);
    const std::string& ids = Name(RateIdentifiers);
    const std::string& ident = Name(Ident);
    // A null pointer means failure, while a code without identifiers gives a recordset that is
    // already at its end. DISTINCT is needed because a code may have several rate rows.
    return Guarded<std::shared_ptr<ado::Recordset>>(nullptr, [&] {
        return Query("SELECT DISTINCT " + ident + ".IdentNumber, " + ident +
                     ".IdentDescription FROM " + rate + " INNER JOIN " + ids + " ON " + rate +
                     ".RateCode = " + ids + ".RateCode INNER JOIN " + ident + " ON " + ids +
                     ".IdentNumber = " + ident + ".IdentNumber WHERE  " + rate +
                     ".RateCode = " + Text(RateCode));
    });
}

std::shared_ptr<ado::Recordset> CTableRateIdentifiers::GetIdentifiersForRateGroup(
    int16_t RateGroupID) {
    if (!CheckConnection()) return nullptr;
    const std::string& link = Name(RateToRateGroup);
    const std::string& group = Name(RateGroup);
    return Guarded<std::shared_ptr<ado::Recordset>>(nullptr, [&] {
        // Selects by the group's print index, not its number, hence the extra join to the group
        // table. Groups that share a print index have their identifiers merged.
        return Query(GroupIdentifiersSql("") + "INNER JOIN " + group + " ON " + link +
                     ".RateGroup = " + group + ".RateGroup Where " + group +
                     ".PrintIndex = " + std::to_string(RateGroupID));
    });
}

}  // namespace tavo
