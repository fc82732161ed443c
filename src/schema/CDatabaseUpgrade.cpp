/*
 * Brings a database up to date by running the upgrade steps above its version in ascending order,
 * then re-creating the standard procedures and triggers and checking that the standard objects
 * exist. Initialize takes the starting version from the database, InitializeFrom from its caller;
 * one of them has to succeed before UpgradeDatabase, which works on the pending_ list they fill.
 * recordsVersion_ remembers which of the two it was and decides whether the upgrade itself writes
 * the version, through Verify at the end or through Recover after a failure.
 */
#include "schema/CDatabaseUpgrade.h"

#include <algorithm>
#include <filesystem>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/IDBInfoSource.h"
#include "platform/MAdoHelper.h"
#include "schema/CDBObjectFactory.h"
#include "schema/CDBObject_DBUpgrade.h"
#include "schema/CTableManager.h"
#include "schema/MSchemaHelper.h"
#include "vb/Strings.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

/// The failure of the version write. When another program holds the
/// database, the text says so and that a later run completes the upgrade: the
/// steps that ran are kept and a step that runs again finds its work done.
std::string VersionNotSet(const std::string& Reason) {
    std::string text = "Unable to set the database version.";
    if (MAdoHelper::SaysDatabaseIsBusy(Reason))
        text += " Another program is writing to the database; run the upgrade again when it has "
                "finished: that run completes the upgrade.";
    return Reason.empty() ? text : text + " (" + Reason + ")";
}

// For triggers, 0 gives "No triggers were created.", 1 gives "1 trigger was created." and 3 gives
// "3 triggers were created."
std::string Counted(std::size_t n, const std::string& one, const std::string& many) {
    if (n == 0) return "No " + many + " were created.";
    if (n == 1) return "1 " + one + " was created.";
    return std::to_string(n) + " " + many + " were created.";
}

}  // namespace

std::string CDatabaseUpgrade::ConfigTable() const {
    return CTableManager::PhysicalName(EAdminTable_Config);
}

void CDatabaseUpgrade::Progress(const std::string& Msg, bool Group, bool Error) const {
    if (progress_) progress_(Msg, Group, Error);
}

// Sets lastError_ only when something is missing, so a successful check leaves an earlier message
// alone.
bool CDatabaseUpgrade::HasReferences() {
    const std::string missing = MSchemaHelper::MissingReference(conn_, config_);
    if (!missing.empty()) lastError_ = missing;
    return missing.empty();
}

// The versions come in the order the steps will run, because pending_ is filled from a sorted
// list.
std::vector<std::string> CDatabaseUpgrade::GetUpgradeList() const {
    std::vector<std::string> versions;
    for (const auto& step : pending_) versions.push_back(step->ObjectVersion());
    return versions;
}

// Empties the old list first, so a failure leaves nothing pending. Callers have to heed the false
// return, since UpgradeDatabase takes an empty list to mean that no upgrade is required.
bool CDatabaseUpgrade::Initialize() {
    lastError_.clear();
    current_.clear();
    latest_.clear();
    pending_.clear();
    if (!HasReferences() || !ReadDatabaseVersion(current_)) return false;
    recordsVersion_ = true;
    return ListPendingSteps();
}

// A table without a row or with a blank version is a success with an empty Version; false means
// that the read itself failed. InspectDatabase tells the two apart and looks at the connection's
// errors after a false return, so they must survive until then.
bool CDatabaseUpgrade::ReadDatabaseVersion(std::string& Version) {
    lastError_.clear();
    Version.clear();
    if (!HasReferences()) return false;
    try {
        ado::Recordset rs;
        rs.Open("SELECT DatabaseVersion FROM " + ConfigTable(), conn_);
        if (rs.State() == ado::adStateOpen && !rs.Eof())
            Version = vb::Trim(vb::CStr(MAdoHelper::GetFieldValue(rs.Fields("DatabaseVersion"))));
        rs.Close();
    } catch (const vb::RuntimeError& e) {
        lastError_ = MAdoHelper::BuildErrorMessage(&e, &conn_->Errors());
        return false;
    }
    return true;
}

// Serves a database whose version column is blank while it is being initialised. The caller
// supplies the version and records the outcome itself, so recordsVersion_ is false and neither
// Verify nor Recover writes one.
bool CDatabaseUpgrade::InitializeFrom(const std::string& Version) {
    lastError_.clear();
    current_ = vb::Trim(Version);
    latest_.clear();
    pending_.clear();
    if (!HasReferences()) return false;
    recordsVersion_ = false;
    return ListPendingSteps();
}

bool CDatabaseUpgrade::ListPendingSteps() {
    if (current_.empty()) {
        lastError_ = "Unable to get current database version.";
        return false;
    }
    CDBObjectFactory factory;
    factory.SetAdoConnectionRef(conn_);
    factory.SetConfigSettingsRef(config_);
    std::vector<std::shared_ptr<IDBObject>> steps;
    if (!factory.LoadFromXMLPath(config_->DBInfo()->DBTypeIdentifier(),
                                 MSchemaHelper::DefinitionFolder("Standard"),
                                 EDBObjectTypes_DBUpgrade, steps)) {
        lastError_ = "Unable to get a list of database upgrades: " + factory.LastErrorMessage();
        return false;
    }
    // Versions are compared as text, character by character, so "5.09" comes before "5.10". The
    // stable sort keeps steps of equal version in the order they were loaded.
    std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) {
        return a->ObjectVersion() < b->ObjectVersion();
    });
    // Strictly greater, so the step of the current version is not run again. From "5.1" with steps
    // "5.0", "5.1", "5.2" and "5.3", the last two become pending and latest_ is "5.3"; with none
    // pending latest_ stays "5.1".
    for (auto& step : steps)
        if (step->ObjectVersion() > current_) pending_.push_back(step);
    latest_ = pending_.empty() ? current_ : pending_.back()->ObjectVersion();
    return true;
}

// Sets the version in every row, as the statement has no condition. An empty Value is allowed and
// blanks the column, which is how the initialisation holds the version back.
bool CDatabaseUpgrade::SetDatabaseVersion(const std::string& Value) {
    if (!HasReferences()) return false;
    try {
        conn_->Execute("UPDATE " + ConfigTable() + " SET DatabaseVersion='" +
                           MAdoHelper::QuoteSqlString(Value) + "'",
                       nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    } catch (const vb::RuntimeError& e) {
        lastError_ = VersionNotSet(MAdoHelper::BuildErrorMessage(&e, &conn_->Errors()));
        return false;
    }
    // The provider can also report a failure without raising one, so the error collection is
    // checked after a statement that seemed to succeed.
    if (MAdoHelper::HasAdoErrors(config_->DBInfo().get(), conn_->Errors())) {
        lastError_ = VersionNotSet(MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors()));
        return false;
    }
    return true;
}

// Leaves lastError_ alone, as its caller still needs the reason of the failure. The value is
// compared untrimmed, unlike in ReadDatabaseVersion.
bool CDatabaseUpgrade::RecordsVersion(const std::string& Version) {
    try {
        ado::Recordset rs;
        rs.Open("SELECT DatabaseVersion FROM " + ConfigTable(), conn_);
        const bool same =
            rs.State() == ado::adStateOpen && !rs.Eof() &&
            vb::CStr(MAdoHelper::GetFieldValue(rs.Fields("DatabaseVersion"))) == Version;
        rs.Close();
        return same;
    } catch (const vb::RuntimeError&) {
        return false;  // the write that follows tells what fails
    }
}

// Returns false on every path, so a failing caller can return its result directly. After a start
// at "5.1" where "5.2" succeeded and "5.3" failed, "5.2" is recorded and the next run begins with
// "5.3"; if no step was completed, the starting version is used.
bool CDatabaseUpgrade::Recover() {
    if (!recordsVersion_) return false;
    // The reason of the failure stays first; a version that cannot be
    // written back (the database still busy, say) is told after it. A
    // database that records the version already (a step that stopped was
    // undone) is not written to: the write would wait for the other program
    // a cancelled step no longer waits for.
    const std::string reason = lastError_;
    const std::string version = completed_.empty() ? current_ : completed_;
    if (RecordsVersion(version) || SetDatabaseVersion(version))
        lastError_ = reason;
    else if (!reason.empty())
        lastError_ = reason + "\r\n" + lastError_;
    return false;
}

// Runs the pending steps in order and stops at the first that fails. cancelCheck_ is called with
// true before and during the steps and with false once all are through; what it puts into flag is
// not read, as a cancel takes effect through the check given to each step.
bool CDatabaseUpgrade::RunSteps() {
    bool flag = false;
    if (cancelCheck_) cancelCheck_(true, flag);
    for (auto& object : pending_) {
        Progress("Performing " + object->ObjectVersion() + " upgrade steps...", true);
        // The cast relies on pending_ being loaded with EDBObjectTypes_DBUpgrade alone.
        auto* step = dynamic_cast<CDBObject_DBUpgrade*>(object.get());
        step->OnCancelCheck([this](bool& cancel) {
            if (cancelCheck_) cancelCheck_(true, cancel);
        });
        step->OnStatementProgress([this](long number, const std::string& msg) {
            Progress("Step#" + std::to_string(number) + ": " + msg + "...");
        });
        step->OnLockWait([this] {
            Progress("Waiting for another program that is writing to the database ...");
        });
        const bool ok = step->CreateObjectInDB(/*DropIfExists=*/false);
        // The handlers capture this, while the step is a shared object. They are removed before
        // the result is looked at, so a failed step does not keep them either.
        step->OnCancelCheck(nullptr);
        step->OnStatementProgress(nullptr);
        step->OnLockWait(nullptr);
        if (!ok) {
            lastError_ = step->LastErrorMessage();
            return false;
        }
        // Moves on only after a step has succeeded, because Recover records this version.
        completed_ = step->ObjectVersion();
        Progress("All steps completed");
    }
    flag = false;
    if (cancelCheck_) cancelCheck_(false, flag);
    return true;
}

// Drops and creates the standard objects of one kind, except those the Custom folder also defines.
// Kinds other than stored procedures are worded as triggers.
bool CDatabaseUpgrade::RecreateStandard(CDBObjectFactory& Factory, EDBObjectTypes Kind) {
    const bool procedures = Kind == EDBObjectTypes_StoredProcedure;
    const std::string kind = procedures ? "stored procedure" : "trigger";
    const std::string kinds = procedures ? "stored procedures" : "triggers";
    Progress(procedures ? "Upgrading standard stored procedures..." : "Upgrading triggers...",
             true);
    const std::string id = config_->DBInfo()->DBTypeIdentifier();
    std::vector<std::shared_ptr<IDBObject>> standard, custom;
    if (!Factory.LoadFromXMLPath(id, MSchemaHelper::DefinitionFolder("Standard"), Kind, standard)) {
        lastError_ =
            "Unable to get a list of standard " + kinds + ": " + Factory.LastErrorMessage();
        Progress(lastError_, false, true);
        return false;
    }
    if (!Factory.LoadFromXMLPath(id, MSchemaHelper::DefinitionFolder("Custom"), Kind, custom)) {
        lastError_ = "Unable to get a list of custom " + kinds + ": " + Factory.LastErrorMessage();
        Progress(lastError_, false, true);
        return false;
    }
    std::size_t created = 0;
    for (auto& object : standard) {
        const std::string name = object->ObjectName();
        // Names are compared in upper case, so a custom "MyProc" also keeps a standard "MYPROC"
        // from being created over it.
        const bool replaced = std::any_of(custom.begin(), custom.end(), [&](const auto& c) {
            return vb::UCase(c->ObjectName()) == vb::UCase(name);
        });
        if (replaced) {
            Progress((procedures ? "Stored procedure '" : "trigger '") + name +
                     "' is a custom version ... it will not be upgraded.");
            continue;
        }
        // Tested before the creation below, which asks for a drop first: an object with nothing to
        // create is left as it is and is not counted.
        if (object->ObjectStatementsCreateCount() == 0) continue;
        Progress("Creating " + kind + " '" + name + "'...");
        if (!object->CreateObjectInDB(/*DropIfExists=*/true)) {
            const std::string text =
                "Unable to create " + kind + " '" + name + "': " + object->LastErrorMessage();
            lastError_ += (lastError_.empty() ? "" : "\r\n") + text;
            Progress(text, false, true);
            return false;
        }
        ++created;
    }
    Progress(Counted(created, kind, kinds));
    Progress(procedures ? "Stored Procedure creation completed" : "Trigger creation completed");
    return true;
}

// Gives its outcome through lastError_, which UpgradeDatabase tests afterwards. Missing objects
// make the upgrade fail, but the completed steps are kept, and Recover sees to it that their
// version is recorded.
void CDatabaseUpgrade::Verify(CDBObjectFactory& Factory) {
    Progress("Verifying all database objects exist...", true);
    std::vector<std::shared_ptr<IDBObject>> all;
    if (!Factory.LoadFromXMLPath(config_->DBInfo()->DBTypeIdentifier(),
                                 MSchemaHelper::DefinitionFolder("Standard"), EDBObjectTypes_All,
                                 all)) {
        lastError_ = "Error loading database objects: " + Factory.LastErrorMessage();
        Progress(lastError_, false, true);
        Recover();
        return;
    }
    std::size_t missing = 0;
    for (auto& object : all) {
        // ObjectExists stands last, so it is asked only for objects that ought to be there.
        if (object->ObjectType() == EDBObjectTypes_DBUpgrade ||
            object->ObjectStatementsCreateCount() == 0 || object->ObjectExists())
            continue;
        ++missing;
        Progress(object->ObjectName() + " does not exist in database.", false, true);
    }
    if (missing == 0) {
        Progress("Database object verification completed");
        // After InitializeFrom the write is skipped and counts as done. A write that fails leaves
        // its text in lastError_ and so makes the whole upgrade return false.
        if (!recordsVersion_ || SetDatabaseVersion(latest_))
            Progress("Database upgrade completed", true);
        else
            Progress("Unable to update database version to " + latest_, false, true);
        return;
    }
    lastError_ = missing == 1 ? "1 database object was NOT created."
                              : std::to_string(missing) + " database objects were NOT created.";
    Progress("WARNING: Not all database objects were created.", true, true);
    Recover();
}

// The steps run first, so that procedures and triggers are created against the upgraded tables. A
// run does not empty pending_, so Initialize has to be called again before another.
bool CDatabaseUpgrade::UpgradeDatabase() {
    lastError_.clear();
    // Must be empty before the first step, or Recover would record a version completed by an
    // earlier run.
    completed_.clear();
    if (pending_.empty()) {
        Progress("No database upgrades required.", true);
        return true;
    }
    if (!HasReferences()) return false;
    try {
        if (!RunSteps()) return Recover();
        CDBObjectFactory factory;
        factory.SetAdoConnectionRef(conn_);
        factory.SetConfigSettingsRef(config_);
        if (!RecreateStandard(factory, EDBObjectTypes_StoredProcedure)) return Recover();
        if (!RecreateStandard(factory, EDBObjectTypes_Trigger)) return Recover();
        Verify(factory);
        // Done whatever Verify found, since the steps may have changed the stored settings.
        config_->Reload();
        config_->Save();  // its outcome does not change the upgrade's
    } catch (const vb::RuntimeError& e) {
        // Added after a message already present, on a new line, so that the first cause stays on
        // top.
        lastError_ += (lastError_.empty() ? "" : "\r\n") + std::string("Error #") +
                      std::to_string(e.Number) + ": " + e.Description;
        return Recover();
    }
    return lastError_.empty();
}

}  // namespace tavo
