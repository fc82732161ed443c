/*
 * Turns the entries of a borrowed error collection into text; with none held, both methods answer
 * as for an empty one.
 */
#include "platform/CAdoErrors.h"

#include "ado/Errors.h"

namespace tavo {

long CAdoErrors::Count() const {
    return errors_ == nullptr ? 0 : errors_->Count();
}

std::string CAdoErrors::ErrorString() const {
    if (errors_ == nullptr) return "";
    std::string text;
    long listed = 0;
    for (const auto& error : *errors_) {
        if (error.NativeError() == 0) continue;
        // Numbers follow the listed entries: native errors 0, 5, 7 give #1 and #2.
        ++listed;
        text += "\r\nDB Error #" + std::to_string(listed) + ":\r\n";
        text += "   ADO Error   #" + std::to_string(error.Number()) + "\r\n";
        text += "   Description  " + error.Description() + "\r\n";
        text += "   Source       " + error.Source() + "\r\n";
    }
    return text;
}

}  // namespace tavo
