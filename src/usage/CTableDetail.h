#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clients/CTableFrame.h"
#include "platform/CLoadBulkWriter.h"
#include "vb/OleDate.h"

namespace tavo {

/// The detail usage rows, table `TAVODetail`: one row per resource of a
/// server detail record, carrying the id of its load. Rows are written one by
/// one as INSERTs, or through a bulk loader per load (`UseBulkLoad`); both
/// write on the lent connection inside the caller's transaction on our
/// databases, and both store the same values:
/// - texts of fixed-width feed fields (account, shift, audit, source system,
///   rate code) without trailing blanks;
/// - an accounting date of year 100 (no date) as 1899-01-01;
/// - the units as the same double (the shortest text that reads back as it).
///
/// Members return False with the reason in `LastErrorMessage`, emptied first
/// (after the reference checks); a caught error gives the "Err#" text.
class CTableDetail : public CTableFrame {
  public:
    /// The stored form of no accounting date: 1899-01-01.
    static constexpr double NoAccountingDateSerial = -363.0;

    CTableDetail();
    ~CTableDetail();

    bool UseBulkLoad() const { return useBulkLoad_; }
    void SetUseBulkLoad(bool Value) { useBulkLoad_ = Value; }
    /// The loaders the bulk path makes (tests lend fakes).
    void SetBulkLoaderFactory(CLoadBulkWriter::LoaderFactory Factory);

    /// Writes one row. A negative `LoadTrackingUID` finishes the bulk load
    /// instead (False with an empty text when no loader is open or bulk mode
    /// is off). Bulk rows of a load whose loader failed or was finished are
    /// refused.
    bool AddDetail(int32_t LoadTrackingUID, int32_t DetailUID, int32_t DetailLine,
                   const std::string& AccountCode, vb::Date StartDate, vb::Date EndDate,
                   const std::string& ShiftCode, const std::string& AuditCode,
                   const std::string& SourceSystem, int32_t Aggregate, const std::string& RateCode,
                   double ResourceUnits, vb::Date AccountingStartDate, vb::Date AccountingEndDate);
    /// Writes the rows of one load as a server detail file: one record per
    /// detail id and line (ordered by both), more records with the same
    /// header for a line of more than 99 resources; the system and work ids
    /// come from the detail identifier values (SYSTEM_ID and WORK_ID, any
    /// letter case; the newest ident load when there are several). The file
    /// is written as "<name>.tmp" and renamed when complete. Needs both
    /// references.
    bool ArchiveDetailLoad(int32_t LoadTrackingUID, const std::string& OutputFileName);
    /// The first accounting start and last accounting end of a detail id;
    /// both dates keep the caller's values when it has no rows.
    bool GetDetailDateRange(int32_t DetailUID, vb::Date& StartDate, vb::Date& EndDate);
    /// True when a stored detail line (one load, detail id and line) with
    /// this account and these usage dates (to the second) has exactly as many
    /// rows as the record has resources, each matching one of the record's
    /// rate codes with units within half a unit of the fifth decimal (a line
    /// with one resource more or fewer is no duplicate).
    /// False when none does, and False with the error text in
    /// `LastErrorMessage` when the check cannot run.
    bool DuplicateRecordCheck(const std::string& AccountCode,
                              const std::vector<std::string>& ResourceRateCodes,
                              vb::Date UsageStartDate, vb::Date UsageEndDate,
                              const std::vector<double>& ResourceUnits);
    /// Deletes the rows of a load and verifies that none is left ("Unable to
    /// verify rows were removed").
    bool RemoveDetailLoad(int32_t LoadTrackingUID);

  private:
    bool useBulkLoad_ = false;
    CLoadBulkWriter bulk_;
};

}  // namespace tavo
