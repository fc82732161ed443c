#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "feeds/CFeedLoadGroup.h"
#include "feeds/CFeedLoadSteps.h"
#include "feeds/IFeedLoadProgress.h"
#include "vb/OleDate.h"

namespace tavo {

class CConfigSettings;
namespace ado {
class Connection;
}

/// The files the mainframe loader loads; the values are its callers'.
enum EAdminMVSLoadTypes : long {
    EAdminLoadMVS_Unknown = 0,
    EAdminLoadMVS_Client = 1,
    EAdminLoadMVS_Rate = 2,
    EAdminLoadMVS_Summary = 4,
};

/// What the mainframe loader tells whoever drives it, besides its progress.
class IMVSLoadEvents : public IFeedLoadProgress {
  public:
    /// Part of the loader's event interface; no load raises it.
    virtual void SummaryBreakMismatch(std::vector<long>& DefaultBreaks,
                                      std::vector<long>& SummaryBreaks, long NumMismatches,
                                      bool& CancelFlag) = 0;
    /// The first record of a summary file is already stored; setting
    /// `CancelFlag` stops the load before anything is registered.
    virtual void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                      const std::string& SourceSystem, bool& CancelFlag) = 0;
};

/// Loads the three files of the mainframe feed, each all or nothing in one
/// transaction on the lent connection with its registry row completed before
/// the commit: the client file replaces every client with its budgets (the
/// current and the prior year) and contacts, the rate file replaces every
/// rate code (its subtotal lines becoming rate groups when
/// `UseMVSSubtotalsForRateGroups`), the summary file adds summary rows after
/// a duplicate question on its first record. A failure, a cancel or a "No"
/// to the replace question leaves the stored data as it was and no registry
/// row. Loads made between `LoadGroupBegin` and `LoadGroupEnd` share a group;
/// a load outside one gets a group of its own.
///
/// Nothing is thrown to the caller: a load returns False with its reason in
/// `LastErrorMessage`.
class CTavoMVSLoad {
  public:
    CTavoMVSLoad();
    ~CTavoMVSLoad();
    CTavoMVSLoad(const CTavoMVSLoad&) = delete;
    CTavoMVSLoad& operator=(const CTavoMVSLoad&) = delete;

    /// The caller's open connection; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    /// The configuration object lent by the caller (not owned).
    void SetConfigSettingsRef(CConfigSettings* Settings) { settings_ = Settings; }
    /// Who hears the events (not owned; nullptr for nobody).
    void SetEvents(IMVSLoadEvents* Events) { events_ = Events; }

    void SetFileName(const std::string& Value) { fileName_ = Value; }
    const std::string& FileName() const { return fileName_; }
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    /// Records written by the last load (rate loads count subtotal lines).
    int32_t RecsLoadedCount() const { return recsLoadedCount_; }
    bool UseMVSSubtotalsForRateGroups() const { return useSubtotals_; }
    void SetUseMVSSubtotalsForRateGroups(bool Value) { useSubtotals_ = Value; }
    int32_t LoadGroupUID() const { return group_.Id(); }

    /// Opens a new load group from the configuration's group counter. False
    /// (with the reason) without a configuration or when no id can be taken.
    bool LoadGroupBegin();
    /// Closes the group; always True.
    bool LoadGroupEnd();
    /// Loads `FileName` as `LoadType`; True when it was loaded and committed.
    /// Any other type gives False and changes nothing.
    bool LoadFileFromMVS(long LoadType);

  private:
    bool LoadClientFile();
    bool LoadRateFile();
    bool LoadSummaryFile();
    /// The opening checks of the client and summary loads.
    bool CheckInputs(CFeedLoadSteps& Steps);
    /// The Yes/No question before existing data is replaced.
    bool Confirm(const std::string& Prompt) const;
    /// The "Load Parameters" entry.
    void ParametersEntry(CFeedLoadSteps& Steps) const;
    /// Completes the registry row inside the transaction, commits and writes
    /// the results entry; a refused completion fails the load.
    bool Finish(CFeedLoadSteps& Steps, const char* FileType, vb::Date StartDate, vb::Date EndDate);
    /// Ends a cancelled rate or summary load.
    bool CancelBatch(CFeedLoadSteps& Steps);
    /// Before a load replaces every client or rate: a file with content but
    /// not one record the load would store (`StoresRecord` of the reader at a
    /// record) fails the load with `NoRecordsText` (the registry row
    /// removed); an empty file passes.
    template <class Reader, class Stores>
    bool CheckHoldsRecords(CFeedLoadSteps& Steps, const char* NoRecordsText, Stores StoresRecord);
    template <class Table>
    void Lend(Table& Data) const;

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    IMVSLoadEvents* events_ = nullptr;
    std::string fileName_;
    std::string lastErrorMessage_;
    int32_t recsLoadedCount_ = 0;
    bool useSubtotals_ = true;
    bool cancelLoad_ = false;
    CFeedLoadGroup group_;
};

}  // namespace tavo
