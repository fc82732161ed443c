/*
 * Holds the browse window's state as plain data that changes with each event. OK and Cancel cannot
 * end a running search themselves: they set a stop request, which the next MachineFound passes on.
 */
#include "utilities/CMachineBrowserState.h"

namespace tavo {

void CMachineBrowserState::SearchStarted() {
    rows_.assign(1, {SearchingRow, ""});
    selected_ = -1;
    searching_ = true;
}

bool CMachineBrowserState::MachineFound(const std::string& name, const std::string& comment) {
    rows_.emplace_back(name, comment);
    return stopRequested_;
}

void CMachineBrowserState::SearchEnded(const std::string& boxText) {
    searching_ = false;
    // Only Ok disables OK, so this tells its stop from Cancel's. The test must come before OK is
    // enabled again below.
    if (!boxText.empty() && stopRequested_ && !okEnabled_) hidden_ = true;
    // Row 0 is the placeholder put there by SearchStarted.
    if (!rows_.empty()) rows_.erase(rows_.begin());
    selected_ = rows_.empty() ? -1 : 0;
    okEnabled_ = true;
    cancelEnabled_ = true;
    status_ = ReadyText;
}

void CMachineBrowserState::Ok(const std::string& boxText) {
    machineName_ = boxText;
    if (!searching_) {
        hidden_ = true;
        return;
    }
    if (boxText.empty()) return;
    okEnabled_ = false;
    status_ = StoppingText;
    stopRequested_ = true;
}

void CMachineBrowserState::Cancel() {
    cancelEnabled_ = false;
    if (searching_) {
        stopRequested_ = true;
        status_ = StoppingText;
        return;
    }
    machineName_.clear();
    hidden_ = true;
}

}  // namespace tavo
