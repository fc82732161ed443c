#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/IDBInfo.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

class CDBObjectFactory;
class IDBInfoSource;
class IDBObject;

/// Brings the schema of an existing database up to the version of the
/// installed definition files: reads the recorded version (column
/// DatabaseVersion of the configuration table), runs the upgrade steps whose
/// version text sorts after it in ascending text order, re-creates the
/// standard stored procedures and triggers that no custom definition replaces,
/// verifies that every standard object exists and records the new version.
///
/// After a failure the version of the last step that completed is recorded
/// (the version read by Initialize when none completed); a database that
/// records it already is not written to, so that a run cancelled while
/// another program holds the database ends without waiting for it.
///
/// While a step waits for a lock another program holds, the detail line
/// "Waiting for another program that is writing to the database ..." says
/// so (once per step), and CancelCheck is asked a few times a second.
class CDatabaseUpgrade {
  public:
    /// CancelCheck(CanCancel, CancelFlag): CanCancel True while the work can be
    /// cancelled; a handler sets CancelFlag True to cancel the running step.
    using CancelCheckHandler = std::function<void(bool CanCancel, bool& CancelFlag)>;
    /// ProgressMessage(Msg, StartNewGroup, IsErrorMessage).
    using ProgressHandler =
        std::function<void(const std::string& Msg, bool StartNewGroup, bool IsErrorMessage)>;

    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    void SetConfigSettingsRef(std::shared_ptr<IDBInfoSource> Config) {
        config_ = std::move(Config);
    }
    void OnCancelCheck(CancelCheckHandler Handler) { cancelCheck_ = std::move(Handler); }
    void OnProgressMessage(ProgressHandler Handler) { progress_ = std::move(Handler); }

    const std::string& CurrentDatabaseVersion() const { return current_; }
    const std::string& LatestDatabaseVersion() const { return latest_; }
    const std::string& LastErrorMessage() const { return lastError_; }

    /// The versions of the pending steps, in ascending order.
    std::vector<std::string> GetUpgradeList() const;
    /// Reads the recorded version and lists the pending steps of
    /// "DBObjects/Standard" below the current folder. False with
    /// "Unable to get current database version." when there is none.
    bool Initialize();
    /// Lists the pending steps after `Version`, the version of a database
    /// whose tables were just created, instead of reading the recorded one.
    /// The run that follows records no version, neither at its end nor after
    /// a failure: the initialisation of a new database records it itself once
    /// all its work has succeeded. False as Initialize when `Version` is "".
    bool InitializeFrom(const std::string& Version);
    /// Reads the recorded version ("" when the configuration row holds none or
    /// there is no row). False with the reason when the configuration table
    /// cannot be read; the connection's Errors then tell why.
    bool ReadDatabaseVersion(std::string& Version);
    /// Records `Value` (quoted) as the database version.
    bool SetDatabaseVersion(const std::string& Value);
    /// Runs the pending steps and the follow-up work; False with the reason
    /// in LastErrorMessage.
    bool UpgradeDatabase();

  private:
    bool HasReferences();
    void Progress(const std::string& Msg, bool Group = false, bool Error = false) const;
    bool RunSteps();
    /// Re-creates the standard objects of `Kind` that have no custom twin.
    bool RecreateStandard(CDBObjectFactory& Factory, EDBObjectTypes Kind);
    void Verify(CDBObjectFactory& Factory);
    /// Records the version of the last completed step (or the one read at
    /// Initialize) and returns False.
    bool Recover();
    /// True when the configuration row holds `Version` as it stands.
    bool RecordsVersion(const std::string& Version);
    /// Lists the steps of the definition folder newer than current_.
    bool ListPendingSteps();
    std::string ConfigTable() const;

    std::shared_ptr<ado::Connection> conn_;
    std::shared_ptr<IDBInfoSource> config_;
    CancelCheckHandler cancelCheck_;
    ProgressHandler progress_;
    std::string lastError_;
    std::string current_;
    std::string latest_;
    std::string completed_;
    bool recordsVersion_ = true;
    std::vector<std::shared_ptr<IDBObject>> pending_;
};

}  // namespace tavo
