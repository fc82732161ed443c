#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "utilities/CLoadPriorityGuard.h"
#include "vb/OleDate.h"

namespace tavo {

namespace ado {
class Connection;
}
class CConfigSettings;

/// Purge by accounting date range, for hosts: every undeleted load of the
/// chosen types whose EndDate lies in the range is removed from the database
/// without an archive and marked deleted in the load registry, each load in
/// one transaction (its rows and its mark, both or neither). Progress and the
/// counts are told through `StatusMessage`; a handler may set `CancelLoad`,
/// which stops the run before the next load.
class CLoadPurge {
  public:
    CLoadPurge() = default;

    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    void SetConfigSettingsRef(CConfigSettings* Settings) { settings_ = Settings; }
    bool CancelLoad() const { return cancelLoad_; }
    void CancelLoad(bool Value) { cancelLoad_ = Value; }
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    /// The priority class of a purge; 0 (at creation) lets the option
    /// "ProcessPriorityClassLoad" decide. A class `CWin32Process` does not
    /// take (Realtime 256, any other number) is ignored.
    long ProcessPriorityClass() const { return processPriorityClass_; }
    void ProcessPriorityClass(long Value);

    std::function<void(const std::string& Msg)> StatusMessage;

    /// Removes the loads of the chosen types (Summary, Detail, Ident,
    /// ResUtil) whose EndDate lies from `accountingEndDateStart` to
    /// `accountingEndDateEnd` (a start of year 100: any EndDate). True when
    /// every listed load was removed; False with the reason on the first
    /// failure or a cancel, the loads removed before staying removed.
    bool Purge(vb::Date accountingEndDateStart, vb::Date accountingEndDateEnd, bool purgeSummary,
               bool purgeBillDetail, bool purgeIdent, bool purgeAcctDetail);

  private:
    /// Runs the process at the class set by the host, else at the class of
    /// the option "ProcessPriorityClassLoad", until RestoreNormalPriority
    /// (changed only when it can be set back).
    void ApplyLoadPriority();
    /// Sets the process back to Normal when this object changed its priority
    /// (also when the object goes).
    void RestoreNormalPriority() { priority_.reset(); }
    bool Run(vb::Date start, vb::Date end, const bool (&flags)[4]);
    void Status(const std::string& msg) {
        if (StatusMessage) StatusMessage(msg);
    }

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    bool cancelLoad_ = false;
    long processPriorityClass_ = 0;
    std::string lastErrorMessage_;
    std::optional<CLoadPriorityGuard> priority_;
};

}  // namespace tavo
