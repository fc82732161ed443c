/*
 * Removes the loads of the chosen types from the database one after the other and reports progress
 * as text. Purge checks the two references, sets the process priority and hands over to Run, which
 * gets the list from CTableLoadTracking and gives each row to CLoadArchiveMgrDB. Both references
 * must be set before Purge is called. A failure, or a std::exception thrown on the way, ends as a
 * text in lastErrorMessage_ with a false result, and the priority guard is dropped after either.
 */
#include "CLoadPurge.h"

#include <exception>

#include "CLoadArchiveMgrDB.h"
#include "archive/MArchiveText.h"
#include "platform/CConfigSettings.h"
#include "usage/CTableLoadTracking.h"
#include "utilities/CLoadPriorityGuard.h"
#include "utilities/CWin32Process.h"
#include "utilities/MAppYield.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

/// The load types in the order of the flags, with their words in the texts.
struct PurgeType {
    const char* type;
    const char* removing;  // the status text before the load id
    const char* word;      // in the failure and count texts
};
constexpr PurgeType kTypes[4] = {
    {"Summary", "Removing Summary load #", "Summary"},
    {"Detail", "Removing TAVOBILL Detail load#", "TAVOBILL Detail"},
    {"Ident", "Removing Ident load#", "Ident"},
    {"ResUtil", "Removing TAVOACCT Detail load #", "TAVOACCT Detail"},
};

}  // namespace

void CLoadPurge::ProcessPriorityClass(long Value) {
    if (CWin32Process::IsValidPriorityClass(Value)) processPriorityClass_ = Value;
}

bool CLoadPurge::Purge(vb::Date accountingEndDateStart, vb::Date accountingEndDateEnd,
                       bool purgeSummary, bool purgeBillDetail, bool purgeIdent,
                       bool purgeAcctDetail) {
    lastErrorMessage_.clear();
    if (!conn_) {
        lastErrorMessage_ = "ADO Connection not set.";
        return false;
    }
    if (!settings_) {
        lastErrorMessage_ = "Config Settings reference not set.";
        return false;
    }
    ApplyLoadPriority();
    // The order must be that of kTypes, because Run uses one index for the flag, the texts and the
    // count.
    const bool flags[4] = {purgeSummary, purgeBillDetail, purgeIdent, purgeAcctDetail};
    bool ok = false;
    try {
        ok = Run(accountingEndDateStart, accountingEndDateEnd, flags);
    } catch (const std::exception& e) {
        lastErrorMessage_ = e.what();
    }
    RestoreNormalPriority();
    return ok;
}

void CLoadPurge::ApplyLoadPriority() {
    // 0 means that the host set no class, so the text of the option decides.
    const long cls = processPriorityClass_ != 0
                         ? processPriorityClass_
                         : CWin32Process::PriorityClassOfText(settings_->ProcessPriorityClassLoad());
    priority_.reset();
    priority_.emplace(cls);
}

bool CLoadPurge::Run(vb::Date start, vb::Date end, const bool (&flags)[4]) {
    // Cleared here, so a cancel set before the call has no effect; one set during the run, for
    // instance by a StatusMessage handler, does.
    cancelLoad_ = false;
    Status("Generating list of loads...");
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn_);
    registry.SetConfigSettingsRef(settings_);
    vb::Variant list;
    long count = 0;
    if (!registry.GetFilteredLoadList("", "", "", flags[0], flags[1], flags[2], flags[3],
                                      vb::Date::NoDate(), vb::Date::NoDate(), start, end, false,
                                      "", list, count)) {
        lastErrorMessage_ = "LoadPurge: Unable to generate list of loads: " +
                            registry.LastErrorMessage();
        return false;
    }
    Status("Found " + MArchiveText::Loads(count, "matching"));

    CLoadArchiveMgrDB mgr;
    mgr.SetAdoConnectionRef(conn_);
    mgr.SetConfigSettingsRef(settings_);
    long purged[4] = {0, 0, 0, 0};
    for (long row = 1; row <= count; ++row) {
        // Looked at between loads only: a cancel set while load 3 of 5 is being removed lets that
        // load finish and stops before load 4. One set during the last load comes too late, and
        // the run returns true.
        if (cancelLoad_) {
            lastErrorMessage_ = "User cancelled purging.";
            return false;
        }
        const vb::VariantArray& a = list.Array();
        const std::string id = vb::CStr(a.At(1, row));
        const std::string type = vb::CStr(a.At(2, row));
        int t = 0;
        while (t < 4 && type != kTypes[t].type) ++t;
        // A type outside the table ends the run before this load is touched.
        if (t == 4) {
            lastErrorMessage_ = "LoadPurge: Unknown load type '" + type + "'";
            return false;
        }
        Status(kTypes[t].removing + id + "  (" + vb::CStr(a.At(7, row)) + " - " +
               vb::CStr(a.At(8, row)) + ")");
        std::string failure;
        if (!mgr.RemoveLoad(vb::CLng(a.At(1, row)), type, failure)) {
            lastErrorMessage_ =
                std::string("LoadPurge: Unable to remove ") + kTypes[t].word + " load: " + failure;
            Status(lastErrorMessage_);
            return false;
        }
        ++purged[t];
    }
    MAppYield::YieldIfInputPending(true);
    // A chosen type without any loads still gets its line, with a count of 0.
    for (int t = 0; t < 4; ++t)
        if (flags[t]) Status(MArchiveText::Loads(purged[t], kTypes[t].word) + " purged.");
    return true;
}

}  // namespace tavo
