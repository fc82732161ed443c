#pragma once

#include "schema/CDBObjectBase.h"

namespace tavo {

/// A trigger of the schema. Every operation places the object prefix as configured and passes over
/// a missing table.
class CDBObject_Trigger : public CDBObjectBase {
  public:
    CDBObject_Trigger() : CDBObjectBase(EDBObjectTypes_Trigger, "Trigger") {}
};

}  // namespace tavo
