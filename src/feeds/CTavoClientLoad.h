#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tavo {

class CConfigSettings;
namespace ado {
class Connection;
}

/// What the client CSV loader tells its caller while it loads.
class IClientLoadEvents {
  public:
    virtual ~IClientLoadEvents() = default;
    /// "Loading Client table from '<file>' (<percent>%)..." whenever the
    /// share of the file read changes.
    virtual void ProgressMessage(const std::string& Msg) = 0;
};

/// Loads clients from a comma-separated file whose first record names
/// columns of the client table (matched without regard to letter case;
/// other columns are passed over) into that table, in one transaction: by
/// default each record updates the client of its account code when there is
/// one and is inserted otherwise; with `OverwriteAll` the client, budget,
/// contact and contact number tables are emptied first and every record is
/// inserted. Text columns take the field as it stands, date columns a date
/// of the user's form (else NULL, and no change on update), numeric columns a
/// number of the user's form (else 0), written canonically; the load id goes
/// into LoadTrackingUID whatever the file says. Any record that fails fails
/// the load, naming the record: nothing of it stays and no registry row.
///
/// Nothing is thrown to the caller: the load returns False with its reason
/// in `LastErrorMessage`.
class CTavoClientLoad {
  public:
    CTavoClientLoad();
    ~CTavoClientLoad();
    CTavoClientLoad(const CTavoClientLoad&) = delete;
    CTavoClientLoad& operator=(const CTavoClientLoad&) = delete;

    /// The caller's open connection; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    /// The configuration object lent by the caller (not owned).
    void SetConfigSettingsRef(CConfigSettings* Settings) { settings_ = Settings; }
    /// Who hears the progress (not owned; nullptr for nobody).
    void SetEvents(IClientLoadEvents* Events) { events_ = Events; }

    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    /// Data records read by the last load; after a failure, the number of
    /// the record being written.
    int32_t RecordsLoaded() const { return recordsLoaded_; }

    /// Loads the file; True when every record was written and committed.
    bool LoadFromCSVFile(const std::string& CSVFilename, bool OverwriteAll = false);

  private:
    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    IClientLoadEvents* events_ = nullptr;
    std::string lastErrorMessage_;
    int32_t recordsLoaded_ = 0;
};

}  // namespace tavo
