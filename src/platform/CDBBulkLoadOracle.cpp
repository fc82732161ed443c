/*
 * Sets the options of the shared own-connection loader for Oracle, where an Empty value becomes
 * NULL and an abort rolls the load back.
 */
#include "platform/CDBBulkLoadOracle.h"

namespace tavo {

CDBBulkLoadOracle::CDBBulkLoadOracle()
    : CDBBulkLoadOwnConnection(TBulkLoadProduct{
          .DBType = EDBType_Oracle,
          .Name = "Oracle",
          .ArraySize = 1000,
          .TableHint = "",
          .Blanks = EBulkLoadBlanks::AsNull,
          .RefuseSecondInitialize = false,
          .AbortRollsBack = true,
          .NeedsServerName = true,
          .FinishFailurePrefix = "",
      }) {}

}  // namespace tavo
