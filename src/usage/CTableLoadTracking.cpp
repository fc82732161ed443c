#include "usage/CTableLoadTracking.h"

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "usage/MLoadTrackingHelper.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

constexpr const char* kNoSettings = "The ConfigSettings reference has not been set.";
constexpr int kMaxTries = 256;

}  // namespace

CTableLoadTracking::CTableLoadTracking() : CTableFrame({EAdminTable_LoadTracking}) {}

bool CTableLoadTracking::CheckRegistryReferences() {
    if (!CheckConnection()) return false;
    return settings_ ? true : Refuse(kNoSettings);
}

bool CTableLoadTracking::CheckGroup(int32_t LoadGroupUID) {
    return LoadGroupUID >= 0 || Refuse("The LoadGroupUID is not set.");
}

bool CTableLoadTracking::RunStatement(const std::string& sql) {
    return Guarded([&] {
        Execute(sql);
        return Tested();
    });
}

bool CTableLoadTracking::TryInsert(int32_t candidate, int32_t group) {
    try {
        ado::Transaction tx(*conn_);
        Execute("INSERT INTO " + TableName() + "(LoadTrackingUID, LoadGroupUID) VALUES (" +
                std::to_string(candidate) + "," + std::to_string(group) + ")");
        if (!Tested()) return false;
        // The counter moves past an id found through the table. On SQLite the
        // save joins this transaction through the shared connection.
        CConfigSettings& settings = *settings_;
        if (settings.NextLoadTrackingUID() < candidate + 1)
            settings.SetNextLoadTrackingUID(candidate + 1);
        tx.commit();
        return true;
    } catch (const vb::RuntimeError&) {
        return false;  // the id is taken (or the row refused): the caller tries another
    }
}

bool CTableLoadTracking::AddLoadUsingGroup(int32_t& NextLoadTrackingUID, int32_t LoadGroupUID) {
    if (!CheckRegistryReferences()) return false;
    CConfigSettings& settings = *settings_;
    // A counter below 1 (or none) leaves the id to the table; otherwise the id
    // is taken from the counter in one guarded update.
    int32_t candidate = 0;
    if (settings.NextLoadTrackingUID() >= 1 && !settings.TakeNextLoadTrackingUID(candidate))
        return Refuse(settings.LastErrorMessage());
    if (candidate < 1) {
        try {
            auto rs = conn_->Execute("SELECT MAX(LoadTrackingUID) AS LastLoadTrackingUID FROM " +
                                     TableName());
            if (rs && !rs->Eof()) {
                const vb::Variant last = rs->Fields("LastLoadTrackingUID").Value();
                if (!last.IsNull()) candidate = vb::CLng(last) + 1;
            }
        } catch (const std::exception& e) {
            return Fail(e);
        }
    }
    if (candidate < 1) candidate = 1;
    for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
        if (TryInsert(candidate, LoadGroupUID)) {
            NextLoadTrackingUID = candidate;
            return true;
        }
        const int32_t remembered = candidate;
        int32_t taken = 0;
        candidate =
            settings.TakeNextLoadTrackingUID(taken) && taken > remembered ? taken : remembered + 1;
    }
    NextLoadTrackingUID = candidate;
    lastErrorMessage_ = "No free load id after 256 attempts.";
    return false;
}

bool CTableLoadTracking::AddLoad(int32_t& NextLoadTrackingUID) {
    return AddLoadUsingGroup(NextLoadTrackingUID, 0);
}

bool CTableLoadTracking::AddLoadGroup(int32_t& LoadGroupUID) {
    LoadGroupUID = -1;
    if (!settings_) return Refuse(kNoSettings);
    lastErrorMessage_.clear();
    int32_t group = 0;
    if (!settings_->TakeNextLoadGroupUID(group)) return Refuse(settings_->LastErrorMessage());
    LoadGroupUID = group;
    return true;
}

bool CTableLoadTracking::AddLoadTrackingUID(int32_t LoadTrackingUID, int32_t LoadGroupUID) {
    if (!CheckRegistryReferences() || !CheckGroup(LoadGroupUID)) return false;
    return RunStatement("INSERT INTO " + TableName() + "(LoadTrackingUID,LoadGroupUID) VALUES (" +
                        std::to_string(LoadTrackingUID) + "," + std::to_string(LoadGroupUID) + ")");
}

bool CTableLoadTracking::HasRow(const std::string& where, bool& found) {
    found = false;
    try {
        auto rs = conn_->Execute("SELECT * FROM " + TableName() + " WHERE " + where);
        found = rs && !rs->Eof();
        return true;
    } catch (const std::exception& e) {
        return Fail(e);
    }
}

bool CTableLoadTracking::LoadExists(int32_t LoadTrackingUID) {
    if (!CheckConnection()) return false;
    bool found = false;
    return HasRow("LoadTrackingUID=" + std::to_string(LoadTrackingUID), found) && found;
}

bool CTableLoadTracking::IsLoadDeleted(int32_t LoadTrackingUID) {
    if (!CheckConnection()) return true;
    bool live = false;
    if (!HasRow("LoadTrackingUID=" + std::to_string(LoadTrackingUID) + " AND DateDeleted IS NULL",
                live))
        return true;
    return !live;
}

bool CTableLoadTracking::MarkTypeDeleted(const char* fileType) {
    if (!CheckRegistryReferences()) return false;
    const std::string now = Dialect()->FormatDateTimeUS(host::Now());
    return RunStatement("UPDATE " + TableName() + " SET DateDeleted=" + now +
                        " WHERE DateDeleted IS NULL AND FileType=" +
                        Literal(MLoadTrackingHelper::NormalizeFileType(fileType)));
}

bool CTableLoadTracking::SetClientDateDeleted() {
    return MarkTypeDeleted("Client");
}

bool CTableLoadTracking::SetRateDateDeleted() {
    return MarkTypeDeleted("Rate");
}

bool CTableLoadTracking::SetLoadDateArchived(int32_t LoadTrackingUID,
                                             const std::string& ArchiveFileLocation) {
    if (!CheckRegistryReferences()) return false;
    const std::string now = Dialect()->FormatDateTimeUS(host::Now());
    return RunStatement("UPDATE " + TableName() + " SET DateArchived=" + now +
                        ", ArchiveLocation=" + Literal(ArchiveFileLocation) +
                        " WHERE LoadTrackingUID = " + std::to_string(LoadTrackingUID));
}

bool CTableLoadTracking::SetLoadDateDeleted(int32_t LoadTrackingUID) {
    if (!CheckRegistryReferences()) return false;
    const std::string now = Dialect()->FormatDateTimeUS(host::Now());
    return RunStatement("UPDATE " + TableName() + " SET DateDeleted=" + now +
                        " WHERE LoadTrackingUID = " + std::to_string(LoadTrackingUID));
}

bool CTableLoadTracking::SetLoadDateDeletedReset(int32_t LoadTrackingUID) {
    if (!CheckRegistryReferences()) return false;
    return RunStatement("UPDATE " + TableName() + " SET DateDeleted=NULL" +
                        " WHERE LoadTrackingUID = " + std::to_string(LoadTrackingUID));
}

bool CTableLoadTracking::UpdateLoad(int32_t LoadTrackingUID, int32_t LoadGroupUID,
                                    const std::string& FileType, const std::string& FileName,
                                    vb::Date DateTimeLoaded, vb::Date StartDate, vb::Date EndDate,
                                    const std::string& SourceSystem, const std::string& SourceFeed,
                                    int32_t TotalRecsLoaded, vb::Date DateArchived,
                                    const vb::Variant& ArchiveLocation) {
    if (!CheckRegistryReferences() || !CheckGroup(LoadGroupUID)) return false;
    try {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        const std::string type = vb::Trim(FileType).empty() ? "Unknown" : FileType;
        std::string sql =
            "UPDATE " + TableName() + " SET LoadGroupUID=" + std::to_string(LoadGroupUID) +
            ",FileType=" + Literal(type) + ",FileName=" + Literal(FileName) +
            ",DateLoaded=" + dialect->FormatDateTimeUS(DateTimeLoaded) +
            ",StartDate=" + dialect->FormatDateUS(StartDate) +
            ",EndDate=" + dialect->FormatDateUS(EndDate) +
            ",SourceSystem=" + Literal(SourceSystem) + ",SourceFeed=" + Literal(SourceFeed) +
            ",TotalRecsLoaded=" + std::to_string(TotalRecsLoaded);
        if (DateArchived.IsNoDate())
            sql += ",DateArchived=NULL, ArchiveLocation=NULL ";
        else
            sql += ",DateArchived=" + dialect->FormatDateTimeUS(DateArchived) +
                   ", ArchiveLocation=" + Literal(vb::CStr(ArchiveLocation)) + " ";
        sql += "WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID);
        Execute(sql);
        return Tested();
    } catch (const std::exception& e) {
        return Fail(e);
    }
}

bool CTableLoadTracking::RemoveLoadEntry(int32_t LoadTrackingUID) {
    if (!CheckReferences()) return false;
    try {
        if (!TableExists(TableName())) return true;
        Execute("DELETE FROM " + TableName() +
                " WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID));
        return Tested();
    } catch (const std::exception& e) {
        return Fail(e);
    }
}

}  // namespace tavo
