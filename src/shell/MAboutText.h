#pragma once

#include <memory>
#include <string>

#include "vb/OleDate.h"

namespace tavo::ado {
class Connection;
}

/// The texts of the About box: the installed server product, the engines'
/// file versions, the operating system and the open connection's database.
namespace tavo::MAboutText {

/// The version ("DisplayVersion") and install date ("InstallDate", YYYYMMDD)
/// of the uninstall entry "TAVO SERVER" (any letter case) with the greatest
/// install date; both "" when there is none.
struct InstalledServer {
    std::string version;
    std::string installDate;
};
InstalledServer FindInstalledServer();

/// "Version " + major + "." + minor + ", Build " + revision.
std::string VersionAndBuild();

/// label + file version + " stored at '" + file + "'" of the registered class
/// `progId`; label + "not installed" when it is not registered or its file
/// does not exist.
std::string EngineLine(const std::string& label, const std::string& progId);

/// The database section of an open connection: "ADO Version: " (the
/// library's data access layer), then the
/// provider properties "DBMS Name", "DBMS Version", "OLE DB Version",
/// "Provider Name", "Provider Version", "Driver Name", "Driver Version" and
/// last "Driver ODBC Version" (without a line break); a property the
/// connection lacks leaves out its line. "" without an open connection.
std::string DatabaseSection(const std::shared_ptr<ado::Connection>& connection);

/// The whole details text. `lastUpdate` is the configuration's last update
/// ("No updates applied" for a year below 1900 or without a configuration).
std::string Description(const std::shared_ptr<ado::Connection>& connection, bool haveSettings,
                        vb::Date lastUpdate);

/// Starts the system information program (without a shell, by absolute
/// path): the machine hive's "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO" value
/// "PATH", else "MSINFO32.EXE" in the folder of "SOFTWARE\\Microsoft\\Shared
/// Tools Location" value "MSINFO". False when neither names a program that
/// starts.
bool StartSystemInformation();

}  // namespace tavo::MAboutText
