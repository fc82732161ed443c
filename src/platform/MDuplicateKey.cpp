#include "platform/MDuplicateKey.h"

#include "host/Host.h"
#include "utilities/CTavoEventLog.h"

namespace tavo::MDuplicateKey {

std::string AlreadyExists(const std::string& What, const std::string& Key,
                          const std::string& DriverText) {
    const std::string sentence = What + " '" + Key + "' already exists.";
    CTavoEventLog log;
    log.AddString(std::string("Process: ") + host::AppTitle);
    log.AddString(sentence);
    log.AddString(DriverText);
    log.WriteErrorEvent(ETavoCategoryType_Administration);
    return sentence;
}

}  // namespace tavo::MDuplicateKey
