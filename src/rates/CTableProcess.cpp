/*
 * Keeps one CPU normalization factor per system and work id in a single table, by building SQL
 * text and running it over the connection held by the base class. The references are checked
 * before any SQL runs, and the statements run inside Guarded, which turns a run-time error into a
 * failure value. PairWhere builds the key condition for the members that address one pair, so
 * lookups, updates and deletes agree on the form of a blank work id. Both removals go through
 * DeleteWhere.
 */
#include "rates/CTableProcess.h"

#include "ado/Connection.h"
#include "platform/CChangedColumns.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "rates/CRateDataAccess_p.h"
#include "schema/CTableManager.h"

namespace tavo {

using namespace rates_detail;

namespace {

// Position in the list that FactorTableName hands to the base constructor; Name(kFactors) depends
// on it.
constexpr std::size_t kFactors = 0;

std::vector<std::string> FactorTableName() {
    return {CTableManager().GetTableName(EAdminTable_CPUNormalization)};
}

std::string GoneText(const std::string& SystemID, const std::string& WorkID) {
    return "The CPU normalization factor of system '" + SystemID + "' and work '" + WorkID +
           "' no longer exists.";
}

}  // namespace

CTableProcess::CTableProcess() : CRateDataAccess(FactorTableName()) {}

// The result is appended straight to a statement, hence the leading space. workEquals must bring
// its own space, AND, column and operator, since it directly follows the system literal.
std::string CTableProcess::PairWhere(const std::string& SystemID, const std::string& WorkID,
                                     const char* workEquals) {
    return " WHERE SystemID=" + Text(SystemID) + workEquals +
           Text(Dialect()->FormatEmptyString(WorkID));
}

bool CTableProcess::AddCPUNormFactor(const std::string& SystemID, const std::string& WorkID,
                                     double Factor) {
    if (!CheckReferences()) return false;
    if (IsBlank(SystemID)) return Refuse("System ID cannot be blank.");
    return Guarded(false, [&] {
        // The lookup uses the same empty-string form as the insert below, so a second blank work
        // id for one system is found as a duplicate.
        if (!Query("SELECT * FROM " + Name(kFactors) + PairWhere(SystemID, WorkID, " AND WorkID = "))
                 ->Eof())
            return Refuse("System ID / Work ID combination already exists.");
        Execute("INSERT INTO " + Name(kFactors) + " (SystemID, WorkID, Factor) VALUES (" +
                Text(SystemID) + ", " + Text(Dialect()->FormatEmptyString(WorkID)) + ", " +
                Number(Factor) + ")");
        return true;
    });
}

bool CTableProcess::GetCpuNormFactor(const std::string& SystemID, const std::string& WorkID,
                                     double& Factor) {
    Factor = 0;
    if (!CheckReferences()) return false;
    if (IsBlank(SystemID)) return Refuse("SystemID cannot be blank.");
    return Guarded(false, [&] {
        auto rs = Query("SELECT Factor FROM " + Name(kFactors) +
                        PairWhere(SystemID, WorkID, " AND WorkID="));
        // Sets no text: False with an empty LastErrorMessage is how RequireCpuNormFactor
        // recognizes a missing row.
        if (rs->Eof()) return false;
        const vb::Variant value = rs->Fields("Factor").Value();
        if (!value.IsNull()) Factor = vb::CDbl(value);
        return true;
    });
}

bool CTableProcess::RequireCpuNormFactor(const std::string& SystemID, const std::string& WorkID) {
    double factor = 0;
    if (GetCpuNormFactor(SystemID, WorkID, factor)) return true;
    return LastErrorMessage().empty() ? Refuse(GoneText(SystemID, WorkID)) : false;
}

bool CTableProcess::GetCpuNormFactorList(vb::Variant& ListRet, long& ListCntRet) {
    ListBuilder list(3);
    // Hands out the empty list before the checks, so a refusal does not leave an earlier result in
    // the caller's variables.
    list.Deliver(ListRet, ListCntRet);
    if (!CheckReferences()) return false;
    const bool done = Guarded(false, [&] {
        auto rs = Query("SELECT * FROM " + Name(kFactors) + " ORDER BY SystemID, WorkID");
        for (; !rs->Eof(); rs->MoveNext()) {
            const long row = list.AddRow();
            list.At(1, row) = TextOf(*rs, "SystemID");
            list.At(2, row) = TextOf(*rs, "WorkID");
            list.At(3, row) = TextOf(*rs, "Factor");
        }
        return true;
    });
    // Runs after a failure too, so rows added before the error reach the caller together with
    // False.
    list.Deliver(ListRet, ListCntRet);
    return done;
}

// Needs a caller that wraps it in Guarded. Where is appended as it stands, so an empty text
// deletes every row.
bool CTableProcess::DeleteWhere(const std::string& Where) {
    CTableManager registry;
    registry.SetAdoConnectionRef(conn_);
    // The registry only borrows the settings object for the call.
    registry.SetConfigSettingsRef(std::shared_ptr<IDBInfoSource>(std::shared_ptr<void>(), settings_));
    if (registry.TableExists(Name(kFactors))) Execute("DELETE FROM " + Name(kFactors) + Where);
    return NoProviderError();
}

bool CTableProcess::RemoveCpuNormFactor(const std::string& SystemID, const std::string& WorkID) {
    if (!CheckReferences()) return false;
    return Guarded(false, [&] { return DeleteWhere(PairWhere(SystemID, WorkID, " AND WorkID=")); });
}

bool CTableProcess::RemoveAllCpuNormFactors() {
    if (!CheckReferences()) return false;
    return Guarded(false, [&] { return DeleteWhere(""); });
}

bool CTableProcess::UpdateCpuNormFactor(const std::string& SystemID, const std::string& WorkID,
                                        double Factor) {
    if (!CheckReferences()) return false;
    if (IsBlank(SystemID)) return Refuse("SystemID cannot be blank.");
    return Guarded(false, [&] {
        Execute("UPDATE " + Name(kFactors) + " Set Factor=" + Number(Factor) +
                PairWhere(SystemID, WorkID, " AND WorkID = "));
        return true;
    });
}

bool CTableProcess::UpdateCpuNormFactorChanges(const std::string& SystemID,
                                               const std::string& WorkID, double ReadFactor,
                                               double Factor) {
    if (!CheckReferences()) return false;
    if (IsBlank(SystemID)) return Refuse("SystemID cannot be blank.");
    bool gone = false;
    const bool done = Guarded(false, [&] {
        CChangedColumns changes;
        // Both factors are compared as SQL number text, so values that format alike count as
        // unchanged.
        changes.Compare("Factor", Number(ReadFactor), Number(Factor));
        // PairWhere starts with a space, WHERE and another space, 1 + 5 + 1 = 7 characters, so the
        // cut below leaves a text beginning with SystemID=. A change to that prefix must change
        // the 7 as well.
        const std::string where = PairWhere(SystemID, WorkID, " AND WorkID = ");
        // The condition without its leading " WHERE ".
        gone = changes.Write(*conn_, Name(kFactors), where.substr(7)) == 0;
        return !gone && NoProviderError();
    });
    // gone stays false when Write throws, so a run-time error keeps its own text instead of the
    // one for a missing row.
    if (gone) return Refuse(GoneText(SystemID, WorkID));
    return done;
}

}  // namespace tavo
