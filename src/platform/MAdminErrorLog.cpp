/*
 * Records an administration failure as an error event in the event log, with the driver's text
 * beside the plain sentence that goes back to the caller.
 */
#include "platform/MAdminErrorLog.h"

#include "host/Host.h"
#include "utilities/CTavoEventLog.h"

namespace tavo::MAdminErrorLog {

std::string Logged(const std::string& Sentence, const std::string& DriverText) {
    CTavoEventLog log;
    log.AddString(std::string("Process: ") + host::AppTitle);
    log.AddString(Sentence);
    log.AddString(DriverText);
    log.WriteErrorEvent(ETavoCategoryType_Administration);
    return Sentence;
}

}  // namespace tavo::MAdminErrorLog
