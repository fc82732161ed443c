#include "users/CAuthenticate.h"

namespace tavo {

bool CAuthenticate::IsValidDSPath(const std::string&) const {
    return false;
}

}  // namespace tavo
