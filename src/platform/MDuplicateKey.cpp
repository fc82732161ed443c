/*
 * Builds the sentence for a taken key and hands it, with the driver's text, to the administration
 * error log.
 */
#include "platform/MDuplicateKey.h"

#include "platform/MAdminErrorLog.h"

namespace tavo::MDuplicateKey {

std::string AlreadyExists(const std::string& What, const std::string& Key,
                          const std::string& DriverText) {
    return MAdminErrorLog::Logged(What + " '" + Key + "' already exists.", DriverText);
}

}  // namespace tavo::MDuplicateKey
