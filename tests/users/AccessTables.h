#pragma once

// The access tables of these tests come from the shared schema helpers.
#include "testsupport/SchemaTables.h"

#include <vector>

namespace tavo::test {

/// The access model's tables and those it reads (clients, structures,
/// reports), as the user and group tests create them.
inline std::vector<long> AccessTables() {
    return {EAdminTable_Client,
            EAdminTable_ConfigAccountLevel,
            EAdminTable_Report,
            EAdminTable_User,
            EAdminTable_UserConfigOptions,
            EAdminTable_UserGroup,
            EAdminTable_UserGroupConfigOptions,
            EAdminTable_UserToUserGroup,
            EAdminTable_UserGroupAccountCode,
            EAdminTable_UserGroupReport,
            EAdminTable_UserGroupAccountStructure};
}

}  // namespace tavo::test
