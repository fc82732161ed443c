#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vb/OleDate.h"

namespace tavo {

class CConfigSettings;

namespace ado {
class Connection;
}

/// What the server-file loader tells the run that holds it: progress texts
/// and the duplicate-data questions, whose cancel flag goes back to the
/// loader by reference.
class IProcessLoaderEvents {
  public:
    virtual ~IProcessLoaderEvents() = default;
    virtual void StatusMessage(const std::string& Msg) = 0;
    virtual void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                      const std::string& SourceSystem, bool& CancelFlag) = 0;
    virtual void DetailDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                     const std::string& AccountCode, bool& CancelFlag) = 0;
    virtual void PercentDone(long PctDone, bool& CancelFlag) = 0;
};

/// The server-file loader as a processing run uses it: one load group around
/// the loads of a run, each load one file of a kind, committed as one
/// transaction. The server feed loader implements it; its kinds have the
/// values of the loader's own load types.
class IProcessLoader {
  public:
    enum LoadType : long { Ident = 1, Detail = 2, ResourceUtil = 4, Summary = 8 };

    virtual ~IProcessLoader() = default;

    /// Who hears the loader's events (not owned; nullptr for nobody).
    virtual void Events(IProcessLoaderEvents* events) = 0;
    virtual void ConfigSettingsRef(CConfigSettings* settings) = 0;
    virtual void AdoConnectionRef(std::shared_ptr<ado::Connection> connection) = 0;
    /// Opens a new load group; every load until `LoadGroupEnd` carries its id.
    virtual bool LoadGroupBegin() = 0;
    /// The full path of the next file.
    virtual void FileName(const std::string& name) = 0;
    virtual void UseBulkLoad(bool value) = 0;
    /// Loads `FileName` as `type` and registers the load; False with the
    /// reason in `LastErrorMessage` ("User stopped duplicate data loading."
    /// after a duplicate question was answered with cancel).
    virtual bool LoadFileFromCBS(LoadType type) = 0;
    virtual std::string LastErrorMessage() = 0;
    virtual bool LoadGroupEnd() = 0;
};

/// Makes the loader a run object holds for its lifetime.
using ProcessLoaderFactory = std::function<std::unique_ptr<IProcessLoader>()>;

}  // namespace tavo
