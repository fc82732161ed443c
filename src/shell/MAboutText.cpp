/*
 * Puts together the About box's text from the registry, the engines' version information, the
 * operating system and the connection's properties. Description calls FindInstalledServer,
 * EngineLine and DatabaseSection in turn and joins what they return; a part that is not found
 * becomes a substitute text or is left out. StartSystemInformation stands apart: it looks up a
 * program's path in the registry and starts it.
 */
#include "shell/MAboutText.h"

#include <filesystem>
#include <system_error>

#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/MAdoHelper.h"
#include "utilities/COpSysInfo.h"
#include "utilities/CRegKeyList.h"
#include "utilities/CRegValue.h"
#include "utilities/CRegValueList.h"
#include "utilities/CVerInfo.h"
#include "vb/Strings.h"
#include "vb/Variant.h"
#include "win/Process.h"

namespace tavo::MAboutText {
namespace {

constexpr const char* UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* NewLine = "\n";

// A missing value reads as "", which FindInstalledServer relies on when it compares names and
// dates.
std::string ValueText(const CRegValueList& values, const std::string& name) {
    const auto value = values.ItemByName(name);
    return value ? vb::CStr(value->Value()) : "";
}

// Follows the link to the running executable, so the result does not depend on the current folder;
// "" when the link cannot be read.
std::string LibraryFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? "" : exe.parent_path().string();
}

bool ReadRegistryText(const std::string& subKey, const std::string& valueName, std::string& value) {
    CRegValue reg;
    reg.SetKey(win::Hive::LocalMachine);
    reg.SetSubKey(subKey);
    reg.SetValueName(valueName);
    reg.SetReadOnly(true);
    // Emptied before the read, so a failure leaves no older text with the caller.
    value.clear();
    if (!reg.Refresh()) return false;
    value = vb::CStr(reg.Value());
    return true;
}

bool StartProgram(const std::filesystem::path& program) {
    std::error_code ec;
    // A relative path is refused because its meaning would change with the current folder. The
    // error code makes a path that cannot be examined count as "no file" instead of throwing.
    if (!program.is_absolute() || !std::filesystem::is_regular_file(program, ec)) return false;
    pid_t pid = 0;
    if (win::Process::Start({program.string()}, pid) != 0) return false;
    win::Process::Detach(pid);
    return true;
}

}  // namespace

bool StartSystemInformation() {
    std::string path;
    // A "PATH" that exists but does not start a program also falls through to the second location.
    if (ReadRegistryText("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path) &&
        StartProgram(path))
        return true;
    std::string folder;
    return ReadRegistryText("SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", folder) &&
           StartProgram(std::filesystem::path(folder) / "MSINFO32.EXE");
}

InstalledServer FindInstalledServer() {
    InstalledServer best;
    CRegKeyList keys;
    keys.SetKey(win::Hive::LocalMachine);
    keys.SetSubKey(UninstallKey);
    if (!keys.Refresh()) return best;
    for (const std::string& name : keys.Items()) {
        CRegValueList values;
        values.SetKey(win::Hive::LocalMachine);
        values.SetSubKey(std::string(UninstallKey) + "\\" + name);
        values.SetReadOnly(true);
        // One unreadable entry is passed over; the search goes on with the next.
        if (!values.Refresh()) continue;
        if (vb::UCase(ValueText(values, "DisplayName")) != "TAVO SERVER") continue;
        const std::string date = ValueText(values, "InstallDate");
        // Dates in the form YYYYMMDD sort correctly as text: "20040115" is greater than
        // "20031231". The best date starts as "", so an entry without a date is passed over, and
        // of two equal dates the first one found stays.
        if (date <= best.installDate) continue;
        best.installDate = date;
        best.version = ValueText(values, "DisplayVersion");
    }
    return best;
}

std::string VersionAndBuild() {
    return "Version " + std::to_string(TAVO_VERSION_MAJOR) + "." +
           std::to_string(TAVO_VERSION_MINOR) + ", Build " + std::to_string(TAVO_VERSION_PATCH);
}

std::string EngineLine(const std::string& label, const std::string& progId) {
    CVerInfo info;
    info.ClassName(progId);
    if (info.FileName().empty()) return label + "not installed";
    return label + info.FileVersion() + " stored at '" + info.FileName() + "'";
}

std::string DatabaseSection(const std::shared_ptr<ado::Connection>& connection) {
    if (!MAdoHelper::IsConnectionOpen(connection)) return "";
    // Description leaves the operating system's line open, so the first break ends it and the
    // second makes a blank line.
    std::string text = std::string(NewLine) + NewLine;
    // The data access layer is the library's own: its version is the library's.
    text += "ADO Version: " + std::to_string(TAVO_VERSION_MAJOR) + "." +
            std::to_string(TAVO_VERSION_MINOR) + NewLine;
    const char* names[] = {"DBMS Name",      "DBMS Version",       "OLE DB Version",
                           "Provider Name",  "Provider Version",   "Driver Name",
                           "Driver Version", "Driver ODBC Version"};
    for (const char* name : names) {
        const ado::Property* property = connection->Properties().Find(name);
        if (property == nullptr) continue;
        text += std::string(name) + ": " + vb::CStr(property->Value());
        // This name must stay last in the list, since it is the one that gets no line break.
        if (std::string(name) != "Driver ODBC Version") text += NewLine;
    }
    return text;
}

std::string Description(const std::shared_ptr<ado::Connection>& connection, bool haveSettings,
                        vb::Date lastUpdate) {
    std::string text = std::string("TAVO Administration Library") + NewLine;
    const InstalledServer server = FindInstalledServer();
    text += std::string(NewLine) +
            "Install Version: " + (server.version.empty() ? "Unknown" : server.version) + NewLine;
    // The length check protects the slices below, as substr throws when it starts beyond the end.
    // "20040315" becomes "03/15/2004".
    if (server.installDate.size() >= 8) {
        text += std::string(NewLine) + "Install Date: " + server.installDate.substr(4, 2) + "/" +
                server.installDate.substr(6, 2) + "/" + server.installDate.substr(0, 4) + NewLine;
    }
    // Without settings the date is not looked at. An OLE date of 0 is 30 December 1899, so a date
    // that was never set also reads as "No updates applied".
    text += std::string(NewLine) + "Date of Last Update Applied: " +
            (!haveSettings || vb::Year(lastUpdate) < 1900
                 ? "No updates applied"
                 : host::FormatDateTimeForDisplay(lastUpdate)) +
            NewLine;
    // With an error code, a current folder that cannot be read shows as empty quotes instead of
    // throwing.
    std::error_code ec;
    text += std::string(NewLine) + "Application Path = '" + LibraryFolder() + "'" + NewLine +
            "Current Path = '" + std::filesystem::current_path(ec).string() + "'" + NewLine;
    text += NewLine + EngineLine("TAVOACCT ", "TAVOACCT.TAVOACCT") + NewLine;
    text += NewLine + EngineLine("TAVOBILL ", "TAVOBILL.TAVOBILL") + NewLine;
    text += NewLine + EngineLine("TAVOSORT ", "TavoSort.CTextFileSort") + NewLine;
    const COpSysInfo os;
    text += std::string(NewLine) + NewLine + os.Version();
    if (!os.CSDVersion().empty()) text += " (" + os.CSDVersion() + ")";
    text += DatabaseSection(connection);
    return text;
}

}  // namespace tavo::MAboutText
