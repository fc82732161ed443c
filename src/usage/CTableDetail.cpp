/*
 * Stores usage rows in the detail table, looks for duplicates among them, and dates, deletes or
 * archives them. New rows go out either as single INSERT statements or through a bulk writer that
 * stays open between calls, so a bulk load needs a closing AddDetail call. The methods that reach
 * the database start with CheckReferences and run their statements inside Guarded. The two ident
 * tables are only read, to add line identifiers to an archive.
 */
#include "usage/CTableDetail.h"

#include <utility>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdminTableNames.h"
#include "platform/MAdoHelper.h"
#include "usage/MUsageArchive.h"
#include "usage/MUsageRows.h"
#include "utilities/MReplaceFile.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

using MUsageRows::NumberText;
using MUsageRows::Stored;
using MUsageRows::StoredDate;

// Positions in the table list given to CTableFrame by the constructor; both must keep the same
// order, or Table(Detail) would name another table.
enum { Detail, DetailIdent, Ident };

vb::Variant Value(ado::Recordset& rs, const char* name) {
    return MAdoHelper::GetFieldValue(rs.Fields(name));
}

}  // namespace

// The bulk writer takes its column layout here, accounting dates included; AddDetail relies on
// that when it fills the last two values of a row.
CTableDetail::CTableDetail()
    : CTableFrame({EAdminTable_Detail, EAdminTable_DetailIdent, EAdminTable_Ident}),
      bulk_(MAdminTableNames::PhysicalName(EAdminTable_Detail), Table(Detail),
            MUsageRows::UsageColumns(/*AccountingDates=*/true)) {}

CTableDetail::~CTableDetail() = default;

void CTableDetail::SetBulkLoaderFactory(CLoadBulkWriter::LoaderFactory Factory) {
    bulk_.SetLoaderFactory(std::move(Factory));
}

bool CTableDetail::AddDetail(int32_t LoadTrackingUID, int32_t DetailUID, int32_t DetailLine,
                             const std::string& AccountCode, vb::Date StartDate, vb::Date EndDate,
                             const std::string& ShiftCode, const std::string& AuditCode,
                             const std::string& SourceSystem, int32_t Aggregate,
                             const std::string& RateCode, double ResourceUnits,
                             vb::Date AccountingStartDate, vb::Date AccountingEndDate) {
    if (!CheckReferences()) return false;
    // A negative load id carries no row: it ends a bulk load, and the other arguments are ignored.
    // It gives False when bulk loading is off or no load is open, so a load that got no rows also
    // ends with False.
    if (LoadTrackingUID < 0) {
        if (!useBulkLoad_ || !bulk_.IsOpen()) return false;
        if (bulk_.Finish()) return true;
        return Refuse(bulk_.LastErrorMessage());
    }
    const vb::Date accountingStart = StoredDate(AccountingStartDate);
    const vb::Date accountingEnd = StoredDate(AccountingEndDate);
    return Guarded([&] {
        if (useBulkLoad_) {
            CLoadBulkWriter& bulk = bulk_;
            // The table name is passed again before every row, because the one given in the
            // constructor may no longer match what Table(Detail) returns.
            bulk.SetPrefixedTable(Table(Detail));
            auto row = MUsageRows::BulkRow(LoadTrackingUID, DetailUID, DetailLine, AccountCode,
                                           Aggregate, StartDate, EndDate, ShiftCode, AuditCode,
                                           SourceSystem, RateCode, ResourceUnits);
            // BulkRow is given the twelve common values, positions 0 to 11; the accounting dates
            // follow at 12 and 13, in the same order as in the INSERT below.
            row[12] = TBulkValue::Date(accountingStart);
            row[13] = TBulkValue::Date(accountingEnd);
            if (bulk.AddRow(conn_, Dialect()->DBType(), LoadTrackingUID, row)) return true;
            return Refuse(bulk.LastErrorMessage());
        }
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        // The usage dates are formatted as date and time, the accounting dates as dates only.
        // Columns and values are matched by position, so a new column must be added at the same
        // place in both lists.
        Execute("INSERT INTO " + Table(Detail) +
                " (LoadTrackingUID, DetailUID, DetailLine, AccountCode, StartDate, EndDate, "
                "ShiftCode, AuditCode, SourceSystem, Aggregate, RateCode, ResourceUnits, "
                "AccountingStartDate, AccountingEndDate) VALUES (" +
                std::to_string(LoadTrackingUID) + "," + std::to_string(DetailUID) + "," +
                std::to_string(DetailLine) + "," + Literal(Stored(AccountCode)) + "," +
                dialect->FormatDateTimeUS(StartDate) + "," + dialect->FormatDateTimeUS(EndDate) +
                "," + Literal(Stored(ShiftCode)) + "," + Literal(Stored(AuditCode)) + "," +
                Literal(Stored(SourceSystem)) + "," + std::to_string(Aggregate) + "," +
                Literal(Stored(RateCode)) + "," + NumberText(ResourceUnits) + "," +
                dialect->FormatDateUS(accountingStart) + "," +
                dialect->FormatDateUS(accountingEnd) + ")");
        return Tested();
    });
}

bool CTableDetail::DuplicateRecordCheck(const std::string& AccountCode,
                                        const std::vector<std::string>& ResourceRateCodes,
                                        vb::Date UsageStartDate, vb::Date UsageEndDate,
                                        const std::vector<double>& ResourceUnits) {
    if (!CheckReferences()) return false;
    // Codes and units are paired by index, so lists of different length cannot be compared.
    if (ResourceRateCodes.size() != ResourceUnits.size())
        return Refuse("The rate codes and the units of a duplicate check differ in number.");
    return Guarded([&] {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        const EDBType type = dialect->DBType();
        // Oracle and DB2 get a one-row system table here, since their SELECT traditionally needs a
        // FROM clause; the others select the constant without one.
        const std::string from = type == EDBType_Oracle ? " FROM DUAL"
                                 : type == EDBType_DB2  ? " FROM SYSIBM.SYSDUMMY1"
                                                        : "";
        std::string pairs;
        for (std::size_t i = 0; i < ResourceRateCodes.size(); ++i) {
            if (i > 0) pairs += " OR ";
            pairs += "(RateCode=" + Literal(Stored(ResourceRateCodes[i])) + " AND ResourceUnits " +
                     MUsageRows::UnitsRange(ResourceUnits[i]) + ")";
        }
        // CASE needs a condition even when no codes were passed. The sum is then 0 and equals the
        // size 0, but a group has at least one row with a load id, so its count is not 0 and
        // nothing is found.
        if (pairs.empty()) pairs = "1=0";
        // A group is one detail line of one load with the same account and dates. It is a
        // duplicate when its row count and its number of matching rows both equal the number of
        // codes. With two codes, a line of three rows of which two match has sum 2 but count 3, so
        // it is not reported.
        const std::string sql =
            "SELECT 1 AS FoundIndicator" + from + " WHERE (" +
            std::to_string(ResourceRateCodes.size()) +
            " IN (SELECT COUNT(LoadTrackingUID) AS ResourceCount FROM " + Table(Detail) +
            " WHERE AccountCode = " + Literal(Stored(AccountCode)) +
            " AND StartDate=" + dialect->FormatDateTimeUS(UsageStartDate) +
            " AND EndDate=" + dialect->FormatDateTimeUS(UsageEndDate) +
            " GROUP BY LoadTrackingUID, DetailUID, DetailLine HAVING SUM(CASE WHEN " + pairs +
            " THEN 1 ELSE 0 END) = " + std::to_string(ResourceRateCodes.size()) + "))";
        auto rs = Query(sql);
        // False means no duplicate, but also a query that gave no result.
        return rs && !rs->Eof();
    });
}

bool CTableDetail::GetDetailDateRange(int32_t DetailUID, vb::Date& StartDate, vb::Date& EndDate) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        auto rs = Query(
            "SELECT MIN(AccountingStartDate) AS FirstDate, MAX(AccountingEndDate) "
            "AS LastDate FROM " +
            Table(Detail) + " WHERE DetailUID=" + std::to_string(DetailUID));
        // MIN and MAX over no rows still return one row, holding NULLs. The caller's dates then
        // stay as they were and the result is True, so set them beforehand to recognise this case.
        if (rs && !rs->Eof() && !rs->Fields("FirstDate").Value().IsNull() &&
            !rs->Fields("LastDate").Value().IsNull()) {
            StartDate = vb::CDate(Value(*rs, "FirstDate"));
            EndDate = vb::CDate(Value(*rs, "LastDate"));
        }
        return true;
    });
}

bool CTableDetail::RemoveDetailLoad(int32_t LoadTrackingUID) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        const std::string where = " WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID);
        Execute("DELETE FROM " + Table(Detail) + where);
        if (!Tested()) return false;
        // The same condition is counted after the delete; any row left turns the call into a
        // failure. The count has no alias and is therefore read by position.
        auto rs = Query("SELECT COUNT(*) FROM " + Table(Detail) + where);
        if (!Tested() || !rs || rs->Eof() || vb::CLng(rs->Fields(0L).Value()) != 0)
            return Refuse("Unable to verify rows were removed");
        return true;
    });
}

bool CTableDetail::ArchiveDetailLoad(int32_t LoadTrackingUID, const std::string& OutputFileName) {
    if (!CheckReferences()) return false;
    CTavoCBSDetailFile file;
    std::string temporary, error;
    // The archive is built in a temporary file, and the output name is handed over only in
    // MUsageArchive::Finish, once it is known whether writing succeeded.
    if (!MReplaceFile::MakeTemporary(OutputFileName, 0, temporary, error))
        return Refuse("Unable to write archive file: " + error);
    if (!file.FileOpen(temporary, false)) {
        // Finish must run on this path too, as the temporary already exists. The message names the
        // requested file, not the temporary one.
        MUsageArchive::Finish(temporary, OutputFileName, /*Written=*/false, error);
        return Refuse("Unable to open file '" + OutputFileName + "': " + file.LastErrorMessage());
    }
    // The result is kept instead of returned, so that closing the file and Finish also run after a
    // failure.
    const bool written = Guarded([&] {
        MUsageArchive::LineIds ids;
        // The line identifiers are optional: unless both ident tables exist, ids stays empty and
        // the records are written without them.
        if (TableExists(Table(DetailIdent)) && TableExists(Table(Ident)))
            ids = MUsageArchive::ReadLineIds(*Query(MUsageArchive::LineIdsQuery(
                Table(DetailIdent), Table(Ident), Table(Detail), LoadTrackingUID)));
        auto rs = Query("SELECT * FROM " + Table(Detail) + " WHERE LoadTrackingUID=" +
                        std::to_string(LoadTrackingUID) + " ORDER BY DetailUID, DetailLine");
        if (!rs) return Refuse("Unable to get detail load records.");
        // WriteRecords fills the file's own record and the callback writes it out, so both must
        // use the same file object.
        return MUsageArchive::WriteRecords(
            *rs, ids, *file.FileRecord(), /*AccountingDates=*/true, [&] {
                if (file.FileWriteNext()) return true;
                return Refuse("Unable to write archive file: " + file.LastErrorMessage());
            });
    });
    // Close before Finish, which works on the temporary by name and needs its content complete.
    file.FileClose();
    return MUsageArchive::Finish(temporary, OutputFileName, written, lastErrorMessage_);
}

}  // namespace tavo
