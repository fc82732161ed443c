#pragma once

#include <vector>

#include "platform/EAdminTables.h"
#include "testsupport/CurrentFolder.h"
#include "vb/RuntimeError.h"

namespace tavo::test {

/// The tables of the distribution windows: the cycles, requests, their
/// parameters and types, and what the windows read (configuration, reports,
/// users and groups).
inline std::vector<long> DistributionTables() {
    return {EAdminTable_Config,
            EAdminTable_ConfigOptions,
            EAdminTable_Report,
            EAdminTable_User,
            EAdminTable_UserGroup,
            EAdminTable_ReportDistributionCycle,
            EAdminTable_ReportDistribution,
            EAdminTable_ReportDistributionParm,
            EAdminTable_ReportDistributionType};
}

/// The run-time error `f` raises; Number 0 when it raises none.
template <typename F>
vb::RuntimeError Raised(F f) {
    try {
        f();
    } catch (const vb::RuntimeError& e) {
        return e;
    }
    return vb::RuntimeError(0, "");
}

}  // namespace tavo::test
