#pragma once

#include "schema/CDBObjectBase.h"

namespace tavo {

/// A table of the schema. Its create statements take the object prefix in upper case ("dbo."
/// becomes "DBO."), its drop and alter statements as configured; a missing table is passed over
/// only when dropping.
class CDBObject_Table : public CDBObjectBase {
  public:
    CDBObject_Table() : CDBObjectBase(EDBObjectTypes_Table, "Table") {}

  protected:
    std::string PrefixFor(EList List, const std::string& Prefix) const override;
    bool PassesOverMissingTable(EList List) const override { return List == EList::Drop; }
};

}  // namespace tavo
