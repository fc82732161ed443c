#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "feeds/CFeedLoadGroup.h"
#include "feeds/IFeedLoadProgress.h"
#include "vb/OleDate.h"

namespace tavo {

class CConfigSettings;
class CFeedLoadSteps;
namespace ado {
class Connection;
class Recordset;
}  // namespace ado

/// The tables the desktop loader copies; the values are its callers'.
enum ECbsAdminDesktopLoadTypes : long {
    ECbsAdminLoadDesktop_Unknown = 0,
    ECbsAdminLoadDesktop_Client = 1,
    ECbsAdminLoadDesktop_Rate = 2,
    ECbsAdminLoadDesktop_Summary = 4,
};

/// Copies one table of the desktop product's database, opened on a second
/// connection from `DesktopConnectionString`, into the server database, all
/// or nothing in one transaction on the lent connection with its registry
/// row completed before the commit: the Client table replaces every client
/// with its budgets (this year and last) and contacts, the Rate table every
/// rate code with the rate groups of its group tables, the Summary table
/// adds summary rows. A failure, a cancel or a "No" to the replace question
/// leaves the server data as it was and no registry row. Loads between
/// `LoadGroupBegin` and `LoadGroupEnd` share a group; a load outside one gets
/// a group of its own.
///
/// The desktop tables are read whole and the rate groups joined here, so
/// drivers without joins or aggregates (the mdbtools driver) give the same
/// rows as the desktop product's own queries. Nothing is thrown to the
/// caller: a load returns False with its reason in `LastErrorMessage`; the
/// desktop connection's secrets are never shown.
class CTavoDesktopLoad {
  public:
    CTavoDesktopLoad();
    ~CTavoDesktopLoad();
    CTavoDesktopLoad(const CTavoDesktopLoad&) = delete;
    CTavoDesktopLoad& operator=(const CTavoDesktopLoad&) = delete;

    /// The server database's open connection; never opened or closed here.
    void SetAdoConnection(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    /// The configuration object lent by the caller (not owned).
    void SetConfigSettingsRef(CConfigSettings* Settings) { settings_ = Settings; }
    /// Who hears the events (not owned; nullptr for nobody).
    void SetEvents(IFeedLoadProgress* Events) { events_ = Events; }

    const std::string& DesktopConnectionString() const { return desktopConnectionString_; }
    void SetDesktopConnectionString(const std::string& Value) { desktopConnectionString_ = Value; }
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    /// Rows loaded by the last load.
    int32_t RecsLoadedCount() const { return recsLoadedCount_; }
    int32_t LoadGroupUID() const { return group_.Id(); }

    /// Opens a new load group from the configuration's group counter. False
    /// (with the reason) without a configuration or when no id can be taken.
    bool LoadGroupBegin();
    /// Closes the group; always True.
    bool LoadGroupEnd();
    /// Copies the table of `LoadType`; True when it was loaded and committed.
    /// Any other type gives False and changes nothing.
    bool LoadTableFromDesktop(long LoadType);

    /// The connection string of a desktop database file: the Jet provider's
    /// form with the file as typed, then the trimmed user id when it is not
    /// blank and after it the trimmed password when that is not blank; every
    /// value quoted so that none can add pairs.
    static std::string BuildConnectionString(const std::string& FileName,
                                             const std::string& UserID,
                                             const std::string& Password);
    /// The "Data Source" value of a connection string ("" without one).
    static std::string DataSourceOf(const std::string& ConnectionString);

  private:
    bool LoadClientTable();
    bool LoadRateTable();
    bool LoadSummaryTable();
    /// The checks of every load (`NeedOpen`: the server connection must be open).
    bool Checks(CFeedLoadSteps& Steps, bool NeedOpen);
    /// Opens the desktop database; the failure entry when it cannot.
    bool OpenDesktop(CFeedLoadSteps& Steps);
    /// A whole desktop table, every row fetched; nullptr (with the failure
    /// entry) when it cannot be read.
    std::shared_ptr<ado::Recordset> ReadTable(CFeedLoadSteps& Steps, const std::string& Table,
                                              const char* Failure);
    /// The failure of a step inside the load: the entry, the rollback and the
    /// removal of the registry row.
    bool Fail(CFeedLoadSteps& Steps, const std::string& Text);
    /// A run-time error: its text with the server's and the desktop's errors.
    bool Fail(CFeedLoadSteps& Steps, const std::exception& Error);
    /// A cancelled load.
    bool Cancelled(CFeedLoadSteps& Steps, const char* Status);
    /// The progress after a row: the status every tenth row, PercentDone when
    /// the percentage moves (`Capped`: up to 100 and only upward).
    void Progress(CFeedLoadSteps& Steps, int32_t Total, bool Capped);
    /// Completes the registry row, commits and writes the results entry.
    bool Finish(CFeedLoadSteps& Steps, const char* FileType, vb::Date StartDate, vb::Date EndDate);
    /// "Loaded from '<data source>' on <long date> at <medium time>".
    std::string Comment() const;
    /// The desktop connection string with its secrets masked.
    std::string ShownConnectionString() const;
    void CloseDesktop();
    /// Closes the desktop database and gives `Result`.
    bool Closing(bool Result);

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    IFeedLoadProgress* events_ = nullptr;
    std::string desktopConnectionString_;
    std::string lastErrorMessage_;
    int32_t recsLoadedCount_ = 0;
    CFeedLoadGroup group_;
    std::shared_ptr<ado::Connection> desktop_;
    bool cancelLoad_ = false;
    long lastPercent_ = 0;
};

}  // namespace tavo
