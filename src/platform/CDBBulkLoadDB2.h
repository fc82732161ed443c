#pragma once

#include "platform/CDBBulkLoadOwnConnection.h"

namespace tavo {

/// The DB2 loader: rows in arrays of 1000 through a connection of its own to
/// the lent connection's data source (automatic commit off), one unit of work
/// for the whole load, committed by Finish. Initialize while a load is open
/// fails with "Bulk Insert initialize called when a connection is already
/// opened."; AbortLoad rolls back. A value not given in a row is NULL, and a
/// text longer than its column is refused rather than cut.
class CDBBulkLoadDB2 : public CDBBulkLoadOwnConnection {
  public:
    CDBBulkLoadDB2();
};

}  // namespace tavo
