/*
 * Rebuilds feed records from the stored usage rows of a load and puts the finished file in place.
 * The ids of the lines are read first into a map through LineIdsQuery and ReadLineIds, and
 * WriteRecords then looks them up while it groups consecutive rows into one reused record. Writing
 * itself is left to the caller's callback. Finish comes last and either commits the temporary file
 * or deletes it.
 */
#include "usage/MUsageArchive.h"

#include <filesystem>

#include "ado/Field.h"
#include "ado/Recordset.h"
#include "feedfiles/ICBSDetailRecord.h"
#include "platform/MAdoHelper.h"
#include "utilities/MReplaceFile.h"
#include "vb/Variant.h"

namespace tavo::MUsageArchive {

namespace {

vb::Variant Value(ado::Recordset& rs, const char* name) {
    return MAdoHelper::GetFieldValue(rs.Fields(name));
}

}  // namespace

std::string LineIdsQuery(const std::string& DetailIdentTable, const std::string& IdentTable,
                         const std::string& UsageTable, int32_t LoadTrackingUID) {
    // The table names are joined into the statement as they are given, so they must be valid SQL
    // names.
    return "SELECT di.DetailUID, di.DetailLine, UPPER(i.IdentName) AS Name, di.IdentValue FROM " +
           DetailIdentTable + " di JOIN " + IdentTable +
           " i ON i.IdentNumber = di.IdentNumber WHERE UPPER(i.IdentName) IN "
           "('SYSTEM_ID','WORK_ID') AND EXISTS (SELECT 1 FROM " +
           UsageTable + " u WHERE u.LoadTrackingUID=" + std::to_string(LoadTrackingUID) +
           " AND u.DetailUID = di.DetailUID AND u.DetailLine = di.DetailLine) "
           "ORDER BY di.LoadTrackingUID";
}

LineIds ReadLineIds(ado::Recordset& Rows) {
    LineIds ids;
    for (; !Rows.Eof(); Rows.MoveNext()) {
        // The first row of a line creates its entry with two empty ids, and a later row for the
        // same id overwrites the earlier one, which is why the query's order decides the winner.
        // Whatever is not SYSTEM_ID is stored as the work id, so the rows must be limited to the
        // two names as the query does.
        auto& entry =
            ids[{vb::CLng(Value(Rows, "DetailUID")), vb::CLng(Value(Rows, "DetailLine"))}];
        (vb::CStr(Value(Rows, "Name")) == "SYSTEM_ID" ? entry.first : entry.second) =
            vb::CStr(Value(Rows, "IdentValue"));
    }
    return ids;
}

bool WriteRecords(ado::Recordset& Rows, const LineIds& Ids, ICBSDetailRecord& Record,
                  bool AccountingDates, const std::function<bool()>& Write) {
    // A record without resources is not written, so an empty row set produces no record. The
    // caller has to pass a record with no resources in it, because the first row flushes before it
    // clears.
    auto flush = [&] { return Record.ResourceCount() == 0 || Write(); };
    bool first = true;
    int32_t uid = 0, line = 0;
    for (; !Rows.Eof(); Rows.MoveNext()) {
        const int32_t rowUid = vb::CLng(Value(Rows, "DetailUID"));
        const int32_t rowLine = vb::CLng(Value(Rows, "DetailLine"));
        // The flag makes the first row open a record even when its id and line are both 0, the
        // starting values of uid and line.
        const bool newLine = first || rowUid != uid || rowLine != line;
        // With 100 rows for one line, row 100 finds the count at 99, writes the full record and
        // starts the next one with itself as resource 1. The header fields are not set again, as
        // only the count is reset.
        if (newLine || Record.ResourceCount() == 99) {
            if (!flush()) return false;
            if (newLine) {
                first = false;
                uid = rowUid;
                line = rowLine;
                Record.Clear();
                Record.SetRecordID(vb::CStr(Value(Rows, "SourceSystem")));
                Record.SetDetailUID(uid);
                Record.SetDetailLineNumber(line);
                Record.SetAggregate(vb::CLng(Value(Rows, "Aggregate")));
                const auto found = Ids.find({uid, line});
                if (found != Ids.end()) {
                    Record.SetSystemID(found->second.first);
                    Record.SetWorkID(found->second.second);
                }
                Record.SetStartDateTime(vb::CDate(Value(Rows, "StartDate")));
                Record.SetEndDateTime(vb::CDate(Value(Rows, "EndDate")));
                Record.SetShift(vb::CStr(Value(Rows, "ShiftCode")));
                Record.SetAccountCode(vb::CStr(Value(Rows, "AccountCode")));
                Record.SetAuditCode(vb::CStr(Value(Rows, "AuditCode")));
                if (AccountingDates) {
                    Record.SetAccountingStartDate(vb::CDate(Value(Rows, "AccountingStartDate")));
                    Record.SetAccountingEndDate(vb::CDate(Value(Rows, "AccountingEndDate")));
                }
            }
            Record.SetResourceCount(0);  // a line past 99 resources goes on in a new record
        }
        const int32_t n = Record.ResourceCount() + 1;
        Record.SetResourceCount(n);
        Record.SetResourceRateCode(n, vb::CStr(Value(Rows, "RateCode")));
        Record.SetResourceValue(n, vb::CDbl(Value(Rows, "ResourceUnits")));
    }
    // The loop writes a record only when the next one begins, so the last one is still waiting
    // here.
    return flush();
}

bool Finish(const std::string& Temporary, const std::string& Name, bool Written,
            std::string& Error) {
    if (Written) {
        std::string error;
        if (MReplaceFile::Commit(Temporary, Name, error)) return true;
        Error = "Unable to write archive file: " + error;
        return false;  // the commit removed it
    }
    // The error code overload does not throw when the removal fails, and its result is dropped.
    // Error is left alone, so a reason the caller has already put there survives.
    std::error_code ec;
    std::filesystem::remove(Temporary, ec);
    return false;
}

}  // namespace tavo::MUsageArchive
