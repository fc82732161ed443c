#pragma once

#include "schema/CDBObjectBase.h"

namespace tavo {

/// An index of the schema. Every operation places the object prefix as configured and passes over a
/// missing table.
class CDBObject_Index : public CDBObjectBase {
  public:
    CDBObject_Index() : CDBObjectBase(EDBObjectTypes_Index, "Index") {}
};

}  // namespace tavo
