#include "MAdminWarning.h"

#include <exception>
#include <memory>

#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "vb/RuntimeError.h"

namespace tavo::MAdminWarning {

std::string Text(const std::string& userId) {
    std::string text;
    if (!userId.empty())
        text = "You are currently logged into the database as user '" + userId + "'\n\n";
    return text +
           "This userid may not have sufficient database System Administration authority.\n\n"
           "The database objects may not be created, or may not be created with appropriate "
           "permissions.\n\n"
           "It is strongly recommended that you contact your Database Administrator or TAVO "
           "Lab, Inc. before proceeding.\n\n"
           "Do you want to continue anyway?";
}

std::string DropText() {
    return "It appears you are not logged-in with database System Administration authority.\n\n"
           "The database objects may not be dropped.\n\n"
           "Do you want to continue anyway?";
}

namespace {

/// CheckFailedPrefix and the reason of `failure`, an error of the dialect's
/// check: the library's error text of its connection, in which a session
/// the server ended is said once, with the way back.
std::string CheckFailedText(const IDBInfo& dialect, const std::exception& failure) {
    const std::shared_ptr<ado::Connection> conn = dialect.AdoConnectionRef();
    const bool open = conn && conn->State() == ado::adStateOpen;
    const auto* error = dynamic_cast<const vb::RuntimeError*>(&failure);
    const std::string reason =
        error != nullptr ? MAdoHelper::BuildErrorMessage(error, open ? &conn->Errors() : nullptr)
                         : std::string(failure.what());
    const std::string text = CheckFailedPrefix + reason;
    return conn ? MAdoHelper::LostConnectionReason(*conn, text) : text;
}

}  // namespace

bool Confirm(IDBInfo& dialect, bool forDrop) {
    std::string userId;
    try {
        if (dialect.IsSysAdminOrRaise(userId)) return true;
    } catch (const std::exception& failure) {
        // Not known is not "may not": nothing to ask about, and no work.
        host::MsgBox(CheckFailedText(dialect, failure), host::vbCritical);
        return false;
    }
    return host::MsgBox(forDrop ? DropText() : Text(userId),
                        host::vbYesNo | host::vbExclamation | host::vbDefaultButton2,
                        Title) == host::vbYes;
}

}  // namespace tavo::MAdminWarning
