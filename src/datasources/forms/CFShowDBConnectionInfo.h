#pragma once

#include <string>

#include "datasources/forms/FShowDBConnectionInfo.h"
#include "utilities/forms/CFormWrapper.h"

namespace tavo {

/// Wrapper of the connection information window: the seven texts (each loads
/// the window), then `ShowForm`.
class CFShowDBConnectionInfo : public CFormWrapper<FShowDBConnectionInfo> {
  public:
    void InfoConnectionString(const std::string& text);
    void InfoConnectionType(const std::string& text);
    void InfoDataSourceName(const std::string& text);
    /// The database file of a file database; "<none>" for a database server.
    void InfoDatabaseFile(const std::string& text);
    void InfoDriver(const std::string& text);
    void InfoParameters(const std::string& text);
    void InfoPassword(const std::string& text);
    void InfoUserId(const std::string& text);
};

}  // namespace tavo
