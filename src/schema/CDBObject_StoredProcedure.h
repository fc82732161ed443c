#pragma once

#include "schema/CDBObjectBase.h"

namespace tavo {

/// A stored procedure of the schema. On Oracle a procedure whose catalog STATUS is not VALID after
/// its create statements ran is dropped again and the create fails.
class CDBObject_StoredProcedure : public CDBObjectBase {
  public:
    CDBObject_StoredProcedure() : CDBObjectBase(EDBObjectTypes_StoredProcedure, "Procedure") {}

  protected:
    bool AfterCreate() override { return OracleValidityTest("PROCEDURE"); }
};

}  // namespace tavo
