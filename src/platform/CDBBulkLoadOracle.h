#pragma once

#include "platform/CDBBulkLoadOwnConnection.h"

namespace tavo {

/// The Oracle loader: rows in arrays of 1000 through a connection of its own
/// to the lent connection's data source, one transaction for the whole load,
/// committed by Finish. The lent connection's string must name the server
/// ("Data Source"), else Initialize fails with "Unable to get Oracle server
/// name"; a connection that does not open fails with "Unable to open
/// database: " and the reason. A second Initialize starts over (rolling the
/// open load back); AbortLoad rolls back. A value not given in a row is NULL.
class CDBBulkLoadOracle : public CDBBulkLoadOwnConnection {
  public:
    CDBBulkLoadOracle();
};

}  // namespace tavo
