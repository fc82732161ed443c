#pragma once

#include <memory>
#include <string>

#include "feeds/CTavoCBSLoad.h"
#include "feeds/ICBSLoadEvents.h"
#include "processing/IProcessLoader.h"

namespace tavo {

/// The server feed loader as a processing run's loader: every call goes to
/// one CTavoCBSLoad, and its events to the run.
class CFeedProcessLoader : public IProcessLoader, private ICBSLoadEvents {
  public:
    CFeedProcessLoader();

    void Events(IProcessLoaderEvents* events) override { events_ = events; }
    void ConfigSettingsRef(CConfigSettings* settings) override;
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection) override;
    bool LoadGroupBegin() override { return loader_.LoadGroupBegin(); }
    void FileName(const std::string& name) override { loader_.SetFileName(name); }
    void UseBulkLoad(bool value) override { loader_.SetUseBulkLoad(value); }
    bool LoadFileFromCBS(LoadType type) override { return loader_.LoadFileFromCBS(type); }
    std::string LastErrorMessage() override { return loader_.LastErrorMessage(); }
    bool LoadGroupEnd() override { return loader_.LoadGroupEnd(); }

    /// Makes new processing runs load through this class.
    static void Install();

  private:
    void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate, const std::string& SourceSystem,
                              bool& CancelFlag) override;
    void DetailDuplicateData(vb::Date StartDate, vb::Date EndDate, const std::string& AccountCode,
                             bool& CancelFlag) override;
    void PercentDone(long PctDone, bool& CancelFlag) override;
    void StatusMessage(const std::string& Msg) override;

    CTavoCBSLoad loader_;
    IProcessLoaderEvents* events_ = nullptr;
};

}  // namespace tavo
