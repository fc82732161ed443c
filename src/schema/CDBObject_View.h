#pragma once

#include "schema/CDBObjectBase.h"

namespace tavo {

/// A view of the schema. In its create statements "%ORACLE_CURRENT_USER%" becomes the current user
/// on Oracle (asked before a statement while it is still unknown) and is removed elsewhere. On
/// Oracle a view whose catalog STATUS is not VALID after its create statements ran is dropped again
/// and the create fails.
class CDBObject_View : public CDBObjectBase {
  public:
    CDBObject_View() : CDBObjectBase(EDBObjectTypes_View, "View") {}

  protected:
    void BeginCreate() override { currentUser_.clear(); }
    std::string PrepareCreateStatement(const std::string& Sql) override;
    bool AfterCreate() override { return OracleValidityTest("VIEW"); }

  private:
    std::string currentUser_;
};

}  // namespace tavo
