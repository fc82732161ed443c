/*
 * Runs each registry operation only after ConnectToRegistry succeeds for the target machine;
 * otherwise the result is false and the registry call is skipped.
 */
#include "utilities/CRegKey.h"

#include "utilities/CRegValue_p.h"

namespace tavo {

void CRegKey::SetTargetMachine(const std::string& value) {
    targetMachine_ = regwrap::NormalizeMachine(value);
}

bool CRegKey::ConnectToRegistry() {
    return regwrap::Connect(targetMachine_, "CRegKey::ConnectToRegistry()", lastErrorMessage_);
}

bool CRegKey::Exists() {
    return ConnectToRegistry() && win::Registry::KeyExists(key_, parentKey_);
}

bool CRegKey::Create() {
    return ConnectToRegistry() &&
           win::Registry::CreateKey(key_, parentKey_ + "\\" + subKey_) == win::RegOk;
}

bool CRegKey::Delete() {
    // The parent is tested by itself first, so a missing one gives false before any delete is
    // tried.
    if (!ConnectToRegistry() || !win::Registry::KeyExists(key_, parentKey_)) return false;
    return win::Registry::DeleteKey(key_, parentKey_ + "\\" + subKey_) == win::RegOk;
}

}  // namespace tavo
