/*
 * Stores, archives and deletes the resource-utilisation rows of a load, addressed by
 * LoadTrackingUID. A row goes in as a single INSERT or through bulk_, as useBulkLoad_ says; in
 * bulk mode the caller must end with a call under a negative id, which finishes the open loader.
 * Archiving reads the rows back in detail order and writes them to a temporary file, which is
 * handed over for the requested name only after it is closed.
 */
#include "usage/CTableResourceUtil.h"

#include <cmath>
#include <span>
#include <vector>

#include "ado/Recordset.h"
#include "feedfiles/CTavoCBSResourceUtilFile.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdminTableNames.h"
#include "usage/MUsageArchive.h"
#include "usage/MUsageRows.h"
#include "utilities/MReplaceFile.h"
#include "vb/Information.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

using MUsageRows::Stored;

// Positions in the table list that the constructor hands to CTableFrame. Table() is asked by
// these, so the two orders must change together.
enum { ResourceUtil, DetailIdent, Ident };

/// The aggregate as a 32-bit whole number; false when it is none.
bool WholeNumber(const vb::Variant& value, int32_t& out) {
    if (value.IsNull() || value.IsEmpty() || value.IsArray() || value.IsObject()) return false;
    if (value.IsString() && !vb::IsNumericText(vb::CStr(value))) return false;
    double number = 0;
    try {
        number = vb::CDbl(value);
    } catch (const vb::RuntimeError&) {
        return false;
    }
    // 3.0 passes and 3.5 does not. NaN fails the first comparison because it equals nothing, and
    // an infinity fails a range test, so the cast below only sees values an int32_t can hold.
    if (number != std::floor(number) || number < -2147483648.0 || number > 2147483647.0)
        return false;
    out = static_cast<int32_t>(number);
    return true;
}

}  // namespace

CTableResourceUtil::CTableResourceUtil()
    : CTableFrame({EAdminTable_ResourceUtil, EAdminTable_DetailIdent, EAdminTable_Ident}),
      bulk_(MAdminTableNames::PhysicalName(EAdminTable_ResourceUtil), Table(ResourceUtil),
            MUsageRows::UsageColumns(/*AccountingDates=*/false),
            {EDBType_SQLServer, EDBType_Oracle}) {}

CTableResourceUtil::~CTableResourceUtil() = default;

void CTableResourceUtil::SetBulkLoaderFactory(CLoadBulkWriter::LoaderFactory Factory) {
    bulk_.SetLoaderFactory(std::move(Factory));
}

bool CTableResourceUtil::AddResourceUtil(int32_t LoadTrackingUID, int32_t DetailUID,
                                         int32_t DetailLine, const std::string& AccountCode,
                                         vb::Date StartDate, vb::Date EndDate,
                                         const std::string& ShiftCode, const std::string& AuditCode,
                                         const std::string& SourceSystem,
                                         const vb::Variant& Aggregate, const std::string& RateCode,
                                         double ResourceUnits) {
    if (!CheckReferences()) return false;
    // The finishing call comes before the aggregate check, so its other arguments may hold
    // anything. It does not ask useBulkLoad_, so an open loader can still be finished after bulk
    // mode was switched off.
    if (LoadTrackingUID < 0) {
        if (!bulk_.IsOpen()) return false;
        if (bulk_.Finish()) return true;
        return Refuse(bulk_.LastErrorMessage());
    }
    int32_t aggregate = 0;
    // Checked ahead of both paths, so the bulk loader and the INSERT refuse the same aggregates.
    if (!WholeNumber(Aggregate, aggregate)) {
        std::string text;
        try {
            // The conversion to text can itself raise for the values refused above, and the
            // refusal must still get a message.
            text = vb::CStr(Aggregate);
        } catch (const vb::RuntimeError&) {
            text = "(no value)";
        }
        return Refuse("The aggregate '" + text + "' is not a whole number.");
    }
    return Guarded([&] {
        if (useBulkLoad_) {
            CLoadBulkWriter& bulk = bulk_;
            bulk.SetPrefixedTable(Table(ResourceUtil));
            const auto values = MUsageRows::BulkRow(
                LoadTrackingUID, DetailUID, DetailLine, AccountCode, aggregate, StartDate, EndDate,
                ShiftCode, AuditCode, SourceSystem, RateCode, ResourceUnits);
            // The first twelve columns: the table has no accounting dates.
            const auto row = std::span<const TBulkValue>(values).first(12);
            // A true result leaves the loader open for the next row; the load is complete only
            // after the finishing call.
            if (bulk.AddRow(conn_, Dialect()->DBType(), LoadTrackingUID, row)) return true;
            return Refuse(bulk.LastErrorMessage());
        }
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        // The values follow this statement's own column list, in which Aggregate stands after
        // SourceSystem; BulkRow takes it right after the account code. A new column has to be
        // added to both paths.
        Execute("INSERT INTO " + Table(ResourceUtil) +
                " (LoadTrackingUID, DetailUID, DetailLine, AccountCode, StartDate, EndDate, "
                "ShiftCode, AuditCode, SourceSystem, Aggregate, RateCode, ResourceUnits) VALUES (" +
                std::to_string(LoadTrackingUID) + ", " + std::to_string(DetailUID) + ", " +
                std::to_string(DetailLine) + ", " + Literal(Stored(AccountCode)) + ", " +
                dialect->FormatDateTimeUS(StartDate) + ", " + dialect->FormatDateTimeUS(EndDate) +
                ", " + Literal(Stored(ShiftCode)) + ", " + Literal(Stored(AuditCode)) + ", " +
                Literal(Stored(SourceSystem)) + ", " + std::to_string(aggregate) + "," +
                Literal(Stored(RateCode)) + ", " + MUsageRows::NumberText(ResourceUnits) + ")");
        return Tested();
    });
}

bool CTableResourceUtil::ArchiveResourceUtilLoad(int32_t LoadTrackingUID,
                                                 const std::string& OutputFileName) {
    if (!CheckReferences()) return false;
    CTavoCBSResourceUtilFile file;
    std::string temporary, error;
    // Made before anything is read, so an unwritable target ends the call without a query.
    if (!MReplaceFile::MakeTemporary(OutputFileName, 0, temporary, error))
        return Refuse("Unable to write archive file: " + error);
    if (!file.FileOpen(temporary, false)) {
        // The temporary file already exists here, so it is still passed to Finish, marked as not
        // written. Its text goes to the local error, which keeps the file's own message for the
        // refusal below.
        MUsageArchive::Finish(temporary, OutputFileName, /*Written=*/false, error);
        return Refuse("Unable to open file '" + OutputFileName + "': " + file.LastErrorMessage());
    }
    const bool written = Guarded([&] {
        MUsageArchive::LineIds ids;
        // The query names both identifier tables, so it runs only when both exist. Otherwise ids
        // stays empty and the archive is written without them.
        if (TableExists(Table(DetailIdent)) && TableExists(Table(Ident)))
            ids = MUsageArchive::ReadLineIds(*Query(MUsageArchive::LineIdsQuery(
                Table(DetailIdent), Table(Ident), Table(ResourceUtil), LoadTrackingUID)));
        // An archive record gathers the resources of one detail id and line, so those rows have to
        // arrive next to each other.
        auto rs = Query("SELECT * FROM " + Table(ResourceUtil) + " WHERE LoadTrackingUID=" +
                        std::to_string(LoadTrackingUID) + " ORDER BY DetailUID, DetailLine");
        if (!rs) return Refuse("Unable to get resource utilization load records.");
        return MUsageArchive::WriteRecords(*rs, ids, file.Record(), /*AccountingDates=*/false, [&] {
            if (file.FileWriteNext()) return true;
            return Refuse("Unable to write archive file: " + file.LastErrorMessage());
        });
    });
    // Closed on success and failure alike, and before Finish, because Windows does not normally
    // rename or delete a file that is still open.
    file.FileClose();
    return MUsageArchive::Finish(temporary, OutputFileName, written, lastErrorMessage_);
}

// Deleting no rows counts as success, so the call can be repeated. It opens no transaction;
// whether the deletion lasts is up to the caller's.
bool CTableResourceUtil::RemoveResourceUtilLoad(int32_t LoadTrackingUID) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        if (TableExists(Table(ResourceUtil)))
            Execute("DELETE FROM " + Table(ResourceUtil) +
                    " WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID));
        return Tested();
    });
}

}  // namespace tavo
