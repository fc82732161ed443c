#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "clients/CTableFrame.h"
#include "platform/CLoadBulkWriter.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo {

/// The resource-utilisation usage rows, table `TAVOResourceUtilization`: one
/// row per resource of a record of the server's resource-utilisation file,
/// carrying the id of its load. Written one by one as INSERTs or through a
/// bulk loader per load (DB2 has none: the ADO loader serves it), both on the
/// lent connection inside the caller's transaction on our databases and both
/// storing the same values (texts without trailing blanks, the same double).
///
/// Members return False with the reason in `LastErrorMessage`, emptied first.
class CTableResourceUtil : public CTableFrame {
  public:
    CTableResourceUtil();
    ~CTableResourceUtil();

    bool UseBulkLoad() const { return useBulkLoad_; }
    void SetUseBulkLoad(bool Value) { useBulkLoad_ = Value; }
    /// The loaders the bulk path makes (tests lend fakes).
    void SetBulkLoaderFactory(CLoadBulkWriter::LoaderFactory Factory);

    /// Writes one row. `Aggregate` must be a whole number of 32 bits ("The
    /// aggregate '<text>' is not a whole number." otherwise). A negative
    /// `LoadTrackingUID` finishes an open bulk loader whatever `UseBulkLoad`
    /// says (False with an empty text when none is open).
    bool AddResourceUtil(int32_t LoadTrackingUID, int32_t DetailUID, int32_t DetailLine,
                         const std::string& AccountCode, vb::Date StartDate, vb::Date EndDate,
                         const std::string& ShiftCode, const std::string& AuditCode,
                         const std::string& SourceSystem, const vb::Variant& Aggregate,
                         const std::string& RateCode, double ResourceUnits);
    /// Writes the rows of one load as a server resource-utilisation file, as
    /// the detail archive does (records per detail id and line, at most 99
    /// resources each, system and work ids from the detail identifier values,
    /// "<name>.tmp" renamed when complete). Needs both references.
    bool ArchiveResourceUtilLoad(int32_t LoadTrackingUID, const std::string& OutputFileName);
    /// Deletes the rows of a load; True also when the table does not exist.
    bool RemoveResourceUtilLoad(int32_t LoadTrackingUID);

  private:
    bool useBulkLoad_ = false;
    CLoadBulkWriter bulk_;
};

}  // namespace tavo
