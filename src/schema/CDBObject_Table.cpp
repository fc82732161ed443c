/*
 * Picks the prefix spelling by statement list: EList::Create alone gets vb::UCase.
 */
#include "schema/CDBObject_Table.h"

#include "vb/Strings.h"

namespace tavo {

std::string CDBObject_Table::PrefixFor(EList List, const std::string& Prefix) const {
    return List == EList::Create ? vb::UCase(Prefix) : Prefix;
}

}  // namespace tavo
