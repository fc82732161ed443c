/*
 * Gives fixed answers that need no connection: no query is sent, no argument is read and no state
 * changes, so the calls may come in any order and at any time.
 */
#include "platform/CDBInfoGeneric.h"

namespace tavo {

void CDBInfoGeneric::SetAdoConnectionRef(std::shared_ptr<ado::Connection>) {}

bool CDBInfoGeneric::IsSysAdmin(std::string&) {
    return true;
}

void CDBInfoGeneric::SetObjectPrefix(const std::string&) {}

std::string CDBInfoGeneric::TypeDecimal(long, long) const {
    return "";
}

std::string CDBInfoGeneric::FormatDateUS(vb::Date) const {
    return "";
}

std::string CDBInfoGeneric::FormatDateTimeUS(vb::Date) const {
    return "";
}

bool CDBInfoGeneric::ObjectExists(const std::string&, EDBObjectTypes) {
    return false;
}

std::string CDBInfoGeneric::ObjectOwner(const std::string&, EDBObjectTypes) {
    return "";
}

}  // namespace tavo
