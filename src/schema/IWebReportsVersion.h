#pragma once

#include <string>

namespace tavo {

/// Chooses the web report version during the initialisation ("85", "90",
/// "10" or "RS"; "" when none was chosen), asking the administrator even when
/// the database has recorded one.
class IWebReportsVersion {
  public:
    virtual ~IWebReportsVersion() = default;
    /// False with `Error` set when the choice failed.
    virtual bool Choose(std::string& ReportVersion, std::string& Error) = 0;
};

}  // namespace tavo
