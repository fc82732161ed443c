/*
 * Sends report definitions, a logo image and set-up requests to the report server, each through a
 * freshly made reporting component. A public operation runs inside ServerOperation or
 * DeployOperation, which first fill factory_ and turn exceptions into an answer. Within them the
 * service address is read, NewFormatter hands it to a new component, and the first character of
 * the returned text decides success. lastError_ carries that text on both success and failure, and
 * DeployReports also compares it with NoReportsText to learn whether a folder held reports.
 * Deployments need ReadFolders before UploadReportDefinition, which passes both folders on.
 */
#include "reports/CReportingServices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include <pugixml.hpp>

#include "platform/CConfigSettings.h"
#include "reports/MReportFormatter.h"
#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

/// E_FAIL: an error of the file system or the library that is no run-time
/// error of its own.
constexpr long ErrUnspecified = static_cast<int32_t>(0x80004005u);
constexpr long ErrPermissionDenied = 70;

constexpr const char* ConfigSettingsMissing =
    "Please set the ConfigSettingsRef property prior to calling this method";
constexpr const char* SecureConnectionText =
    "2: The Reporting Services's Security Connection Level is set to high.  Please set the "
    "SecureConnectionLevel setting to 0 in the RSReportServer.config file.";

// Works byte by byte, so the length stays the same and a position found in the result is valid in
// the original; AddressFromText relies on this. The unsigned char parameter matters because
// std::toupper is undefined for negative values.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && Upper(a) == Upper(b);
}

// Strips blanks at both ends, but no tabs or line ends. Text of blanks alone gives an empty
// string. For "  a b " the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters
// remain.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// Uploads succeed with a status digit 3 to 9.
bool UploadSucceeded(const std::string& result) {
    // Looks at the first character only, so a text starting "10" fails on its '1', and an empty
    // text fails too.
    return !result.empty() && result[0] >= '3' && result[0] <= '9';
}

/// The server operations succeed with the status digit 4.
bool OperationSucceeded(const std::string& result) {
    return !result.empty() && result[0] == '4';
}

std::string SettingKey() {
    return std::string("TAVOReporting.") + MReportFormatter::DefaultReportServerHost +
           ".ReportingService";
}

std::string DefaultServiceUrl() {
    return std::string("http://") + MReportFormatter::DefaultReportServerHost +
           "/ReportServer/ReportService.asmx";
}

/// The configuration file of the reporting web site, its name matched without
/// regard to case; empty when there is none.
fs::path ConfigurationFile() {
    const fs::path folder = MReportFormatter::ServerFolder() / "Server" / "Web" / "TAVOReporting";
    const fs::path config = MReportFormatter::FindCaseless(folder, {"web.Config"});
    // The error_code overload reports a failed check as False instead of throwing, so the caller
    // falls back to the default address. A directory of that name also counts as no file.
    std::error_code ec;
    return !config.empty() && fs::is_regular_file(config, ec) ? config : fs::path();
}

/// The address of an `add` entry of a well-formed file; False when the file
/// is no XML. An XML file without the entry gives the default address. A file
/// of 8-bit characters (no zero byte) is read as the web server reads it: in
/// the encoding its declaration names, else as other text files
/// (vb::DeclaredFileTextToUtf8); one of 16 or 32 bits as its mark or
/// declaration says.
bool AddressFromXml(const std::string& bytes, std::string& url) {
    pugi::xml_document document;
    // A zero byte marks 16 or 32 bit characters, whose bytes go to the parser untouched. Other
    // text is converted to UTF-8 first, and the parser is told so, which keeps it from applying
    // the declared encoding a second time.
    const bool wide = bytes.find('\0') != std::string::npos;
    const std::string text = wide ? bytes : vb::DeclaredFileTextToUtf8(bytes);
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default,
                              wide ? pugi::encoding_auto : pugi::encoding_utf8))
        return false;
    // Set before the search, so that well-formed XML without the entry still answers True and the
    // caller does not go on to search it as text.
    url = DefaultServiceUrl();
    const std::string key = SettingKey();
    // local-name() finds the elements whatever XML namespace the file declares. An element without
    // a key attribute compares as empty text and is passed over. A matching entry without a value
    // gives an empty address, not the default one.
    for (const pugi::xpath_node& node : document.select_nodes("//*[local-name()='add']")) {
        const pugi::xml_node add = node.node();
        if (EqualsIgnoringCase(add.attribute("key").value(), key)) {
            url = add.attribute("value").value();
            return true;
        }
    }
    return true;
}

[[noreturn]] void RaiseInvalidArgument() {
    throw vb::RuntimeError(vb::ErrInvalidProcedureCall, "Invalid procedure call or argument");
}

/// The address of a file that is no XML: the text from the ninth character
/// after the key, up to the next "/>" within 300 characters, less the
/// value's closing quote.
std::string AddressFromText(const std::string& bytes) {
    const std::string text = vb::FileTextToUtf8(bytes);
    const std::string key = SettingKey();
    const std::size_t at = Upper(text).find(Upper(key));
    if (at == std::string::npos) return DefaultServiceUrl();
    // The nine skipped characters are the key's closing quote, a blank, the word value, the equals
    // sign and the opening quote, so the window starts at the address itself.
    const std::size_t start = at + key.size() + 9;
    // substr throws when its start lies beyond the end, hence the test. The empty window then
    // fails below as an invalid argument.
    const std::string window = start < text.size() ? text.substr(start, 300) : std::string();
    const std::size_t close = window.find("/>");
    if (close == std::string::npos || close == 0) RaiseInvalidArgument();
    return window.substr(0, close - 1);
}

/// A caught exception as the run-time error it stands for.
vb::RuntimeError AsRuntimeError(const std::exception& e) {
    // A run-time error keeps its number, which the callers compare with the report error numbers.
    // Other exceptions keep only their text, under the unspecified number.
    if (const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e)) return *runtime;
    return vb::RuntimeError(ErrUnspecified, e.what());
}

// The limit is tested before adding, since signed overflow is undefined in C++.
void Increment(int32_t& counter) {
    if (counter == std::numeric_limits<int32_t>::max()) {
        throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    }
    ++counter;
}

}  // namespace

// Stores the maker without calling it; the look-up happens when an operation starts.
CReportingServices::CReportingServices() : factoryMaker_(&MReportFormatter::Creator) {}

// Wraps the given factory in a maker, so both constructors feed the same path and every operation
// receives this factory.
CReportingServices::CReportingServices(FormatterFactory factory)
    : factoryMaker_([factory = std::move(factory)] { return factory; }) {}

CReportingServices::~CReportingServices() = default;

// The pointer is kept, so the object must outlive the operations that use it. The flag tells a
// null reference that was set from one never set, and ReadFolders raises a different error for
// each.
void CReportingServices::SetConfigSettingsRef(CConfigSettings* settings) {
    settings_ = settings;
    settingsSet_ = true;
}

void CReportingServices::SetStatusMessageHandler(StatusMessageHandler handler) {
    statusMessage_ = std::move(handler);
}

std::string CReportingServices::GetReportServiceUrl() {
    const fs::path file = ConfigurationFile();
    if (file.empty()) return DefaultServiceUrl();
    // Binary mode leaves zero bytes and line ends as stored, which AddressFromXml needs to
    // recognise wide characters.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf())) {
        throw vb::RuntimeError(ErrPermissionDenied, "Permission denied: the file '" +
                                                        file.string() + "' cannot be read.");
    }
    std::string url;
    if (AddressFromXml(bytes.str(), url)) return url;
    return AddressFromText(bytes.str());
}

// Needs factory_ to be filled by the running operation; calling an empty std::function throws. The
// address is set here so that no caller can use a component without it.
std::unique_ptr<IReportFormatter> CReportingServices::NewFormatter(const std::string& url) {
    std::unique_ptr<IReportFormatter> formatter = factory_();
    formatter->RSWebServiceURL(url);
    return formatter;
}

void CReportingServices::ReadFolders(const char* source) {
    if (!settingsSet_) {
        throw vb::RuntimeError(ReportErrors::ErrNoConfigSettings, ConfigSettingsMissing, source);
    }
    if (settings_ == nullptr) {
        throw vb::RuntimeError(91, "Object variable or With block variable not set", source);
    }
    // DeployReport and DeployFolderReports append file names directly to these texts, so they must
    // end in a separator. Both members are overwritten even when the check below raises.
    customFolder_ = MReportFormatter::FolderOf(settings_->ReportCustomPath());
    standardFolder_ = MReportFormatter::FolderOf(settings_->ReportStandardPath());
    // The getters read the settings; folders that are only their defaults,
    // the stored ones never read, are no folders to deploy from.
    if (settings_->HoldsUnreadDefault(CConfigSettings::Setting_ReportCustomPath) ||
        settings_->HoldsUnreadDefault(CConfigSettings::Setting_ReportStandardPath)) {
        throw vb::RuntimeError(ReportErrors::ErrNoConfigSettings,
                               settings_->UnreadDefaultRefusal("the report folders"), source);
    }
}

template <typename Operation>
bool CReportingServices::ServerOperation(Operation operation) {
    // Cleared first, so no message of an earlier operation survives. Afterwards it holds the
    // server's text or the reason of the failure, for example "13 : Type mismatch" for error 13
    // with that description.
    lastError_.clear();
    try {
        factory_ = factoryMaker_();
        const std::string url = GetReportServiceUrl();
        std::unique_ptr<IReportFormatter> formatter = NewFormatter(url);
        lastError_ = operation(*formatter);
        return OperationSucceeded(lastError_);
    } catch (const std::exception& caught) {
        const vb::RuntimeError e = AsRuntimeError(caught);
        if (e.Number == ReportErrors::ErrServerUnreachable) {
            lastError_ = ConnectionFailedText;
        } else if (e.Number == ReportErrors::ErrNoReportServer) {
            lastError_ = ReportErrors::NoReportServerText;
        } else {
            lastError_ = std::to_string(e.Number) + " : " + e.Description;
        }
        return false;
    }
}

// Leaves lastError_ alone at the start; the operation sets or clears it itself. The two server
// errors become False with a fixed text, while others leave with the operation's name as their
// source.
template <typename Operation>
bool CReportingServices::DeployOperation(const char* source, Operation operation) {
    try {
        factory_ = factoryMaker_();
        return operation();
    } catch (const std::exception& caught) {
        const vb::RuntimeError e = AsRuntimeError(caught);
        if (e.Number == ReportErrors::ErrServerUnreachable) {
            lastError_ = ConnectionFailedText;
            return false;
        }
        if (e.Number == ReportErrors::ErrNoReportServer) {
            lastError_ = ReportErrors::NoReportServerText;
            return false;
        }
        throw vb::RuntimeError(e.Number, e.Description, source);
    }
}

bool CReportingServices::CreateFolderStructure() {
    return ServerOperation([](IReportFormatter& f) { return f.InitFolderStruct(); });
}

bool CReportingServices::CreateDataSource() {
    return ServerOperation([](IReportFormatter& f) { return f.CreateSharedDataSource(); });
}

bool CReportingServices::DeployReportLogoImage(const std::string& ImageFile) {
    return ServerOperation([&](IReportFormatter& f) { return f.DeployReportImage(ImageFile); });
}

void CReportingServices::UploadReportDefinition(const std::string& reportPath, Kind kind) {
    lastError_.clear();
    const std::string url = GetReportServiceUrl();
    std::unique_ptr<IReportFormatter> formatter = NewFormatter(url);
    // UploadRDL is told only the folder kind, so the definition and both folders have to be handed
    // over before it.
    formatter->Load(reportPath);
    formatter->CustomReportPath(customFolder_);
    formatter->StandardReportPath(standardFolder_);
    lastError_ = formatter->UploadRDL(kind == Kind::Custom ? "CUSTOM" : "STANDARD");
    // The replacement text starts with '2', below the range UploadSucceeded accepts, so this case
    // is counted as a failed upload.
    if (Upper(lastError_).find("RSSECURECONNECTIONREQUIRED") != std::string::npos) {
        lastError_ = SecureConnectionText;
    }
}

bool CReportingServices::DeployReport(const std::string& ReportFileName) {
    return DeployOperation("DeployReport", [&] {
        ReadFolders("DeployReport");
        // The name is checked before it is joined, because joining an absolute path with operator/
        // would discard the folder. A folder that cannot be examined counts as not holding the
        // file.
        const auto held = [&](const std::string& folder) {
            std::error_code ec;
            return MReportFormatter::StaysInItsFolder(ReportFileName) &&
                   fs::is_regular_file(fs::path(folder) / ReportFileName, ec);
        };
        bool any = false;
        // Collects the verdict over both uploads, since the second one overwrites lastError_. A
        // failed custom upload does not stop the standard one.
        bool all = true;
        for (const Kind kind : {Kind::Custom, Kind::Standard}) {
            const std::string& folder = kind == Kind::Custom ? customFolder_ : standardFolder_;
            if (!held(folder)) continue;
            any = true;
            UploadReportDefinition(folder + ReportFileName, kind);
            all = all && UploadSucceeded(lastError_);
        }
        if (any) return all;
        lastError_ = "The ReportFile = " + ReportFileName +
                     " does not exist in the custom folder or the standard folder\r\n"
                     "You must redeploy a report from your custom or standard report folder\r\n"
                     "Custom Folder location = " +
                     customFolder_ + "\r\nStandard Folder location = " + standardFolder_;
        return false;
    });
}

bool CReportingServices::DeployFolderReports(Kind kind) {
    lastError_.clear();
    ReadFolders("DeployReports");
    const std::string& custom = customFolder_;
    const std::string& standard = standardFolder_;
    std::error_code ec;
    if (!fs::is_directory(custom, ec)) {
        throw vb::RuntimeError(ReportErrors::ErrReportPathMissing,
                               "Custom report path does not exist", "DeployReports");
    }
    // Both folders are checked whichever kind is sent, so a missing standard folder stops
    // DeployReports before its first custom upload.
    if (!fs::is_directory(standard, ec)) {
        throw vb::RuntimeError(ReportErrors::ErrReportPathMissing,
                               "Standard report path does not exist", "DeployReports");
    }
    const std::string folder = kind == Kind::Custom ? custom : standard;
    const std::string kindText = kind == Kind::Custom ? "custom" : "standard";
    int32_t& deployedCount = kind == Kind::Custom ? deployedCustom_ : deployedStandard_;
    int32_t& failedCount = kind == Kind::Custom ? notDeployedCustom_ : notDeployedStandard_;
    bool result = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string trimmed = Trimmed(name);
        // The size test keeps the subtraction from wrapping. "Sales.rdl" has 9 characters, so the
        // text from index 6, "rdl", is compared; no dot is required. Trimming serves this test
        // alone, and the upload uses the name as it is on disk.
        if (!entry.is_regular_file(ec) || trimmed.size() < 3 ||
            Upper(trimmed.substr(trimmed.size() - 3)) != "RDL") {
            continue;
        }
        UploadReportDefinition(folder + name, kind);
        const bool deployed = UploadSucceeded(lastError_);
        bool isError = !deployed;
        const std::string message =
            deployed ? name + " " + kindText + " report deployed"
                     : name + " " + kindText + " report was not deployed.  Report File has issues";
        // The handler runs before the counter moves, so counts read inside it do not yet include
        // this file. An exception from it ends the whole run.
        if (statusMessage_) statusMessage_(message, isError);
        Increment(deployed ? deployedCount : failedCount);
        result = result && deployed;
    }
    if (lastError_.empty()) lastError_ = NoReportsText;
    return result;
}

bool CReportingServices::DeployReports() {
    return DeployOperation("DeployReports", [&] {
        // The counts describe one run. They are reset here and not in DeployFolderReports, which
        // runs once per folder.
        deployedCustom_ = notDeployedCustom_ = deployedStandard_ = notDeployedStandard_ = 0;
        const bool custom = DeployFolderReports(Kind::Custom);
        // An upload with an empty result also leaves NoReportsText, but it counts as failed.
        // Requiring custom to be True therefore singles out a folder that really had no report.
        const bool customHadNone = custom && lastError_ == NoReportsText;
        // Called in its own statement, so the standard folder is processed even when a custom
        // upload failed; && alone would skip it.
        const bool standard = DeployFolderReports(Kind::Standard);
        // The standard folder was empty but the custom one was not, so the text would wrongly say
        // that nothing was found. It stays when both folders were empty.
        if (standard && lastError_ == NoReportsText && !customHadNone) lastError_.clear();
        return custom && standard;
    });
}

}  // namespace tavo
