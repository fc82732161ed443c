#include "MAdminWarning.h"

#include "host/Host.h"
#include "platform/IDBInfo.h"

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

bool Confirm(IDBInfo& dialect, bool forDrop) {
    std::string userId;
    if (dialect.IsSysAdmin(userId)) return true;
    return host::MsgBox(forDrop ? DropText() : Text(userId),
                        host::vbYesNo | host::vbExclamation | host::vbDefaultButton2,
                        Title) == host::vbYes;
}

}  // namespace tavo::MAdminWarning
