/*
 * Supplies only the DB2 settings: the constructor hands them to CDBBulkLoadOwnConnection, whose
 * code runs the load, and adds no behaviour itself.
 */
#include "platform/CDBBulkLoadDB2.h"

namespace tavo {

CDBBulkLoadDB2::CDBBulkLoadDB2()
    : CDBBulkLoadOwnConnection(TBulkLoadProduct{
          .DBType = EDBType_DB2,
          .Name = "DB2",
          .ArraySize = 1000,
          .TableHint = "",
          .Blanks = EBulkLoadBlanks::AsNull,
          .RefuseSecondInitialize = true,
          .AbortRollsBack = true,
          .NeedsServerName = false,
          .FinishFailurePrefix = "",
      }) {}

}  // namespace tavo
