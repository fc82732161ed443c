/*
 * Checks how CReportingServices deploys reports and prepares the report server, without any
 * server. The object gets a factory that builds scripted formatters; these take their answers from
 * one shared Script and log their calls in it, so a test sets the answer, runs an operation, then
 * compares the result, LastErrorMessage, the call log and the status events. Other tests write a
 * web configuration file beside the current folder and check the service address read from it,
 * including its encoding. The last test uses the default constructor to see what happens with
 * nothing registered.
 */
#include "reports/CReportingServices.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CConfigSettings.h"
#include "reports/MReportFormatter.h"
#include "ReportTestSupport.h"
#include "testsupport/TempDir.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::CurrentFolder;
using test::Raised;

// The address expected when the configuration file is absent or has no entry for the service.
constexpr const char* DefaultUrl = "http://localhost/ReportServer/ReportService.asmx";


/// What the scripted components of one test do and record.
struct Script {
    /// Result of every server call (InitFolderStruct, CreateSharedDataSource,
    /// DeployReportImage, UploadRDL), unless `raise` is set.
    std::string result = "4: done";
    /// A result per uploaded file name, over `result`.
    std::map<std::string, std::string> uploadResults;
    /// Raised by the server calls when its number is not 0.
    vb::RuntimeError raise{0, ""};
    /// Raised by the factory when its number is not 0.
    vb::RuntimeError create{0, ""};
    // The calls of all components of the test in one list, in the order they were made; a test
    // clears it to look at a single step.
    std::vector<std::string> calls;
    // Counts the components built, which shows whether operations share one.
    int instances = 0;
};

// Each operation builds a component of its own and drops it, so everything a test wants to read
// later is written to the Script behind the reference, which outlives them. Only the name of the
// loaded file belongs to the single component.
class ScriptedFormatter : public IReportFormatter {
  public:
    explicit ScriptedFormatter(Script& script) : s_(script) { ++s_.instances; }
    void RSWebServiceURL(const std::string& url) override { s_.calls.push_back("url " + url); }
    void CustomReportPath(const std::string& p) override { s_.calls.push_back("custom " + p); }
    void StandardReportPath(const std::string& p) override { s_.calls.push_back("standard " + p); }
    bool Load(const std::string& path) override {
        s_.calls.push_back("Load " + path);
        // Keeps the file name without its folder, so uploadResults is keyed by "bad.rdl" whichever
        // report folder the file came from.
        loaded_ = fs::path(path).filename().string();
        return true;
    }
    std::string UploadRDL(const std::string& kind) override {
        // The call is logged before an error can be raised, so a failed upload still shows in the
        // list.
        s_.calls.push_back("UploadRDL " + kind);
        Raise();
        // The answer depends on the file loaded before by the same component; a name without an
        // entry gets the common result.
        const auto it = s_.uploadResults.find(loaded_);
        return it == s_.uploadResults.end() ? s_.result : it->second;
    }
    std::string InitFolderStruct() override { return Server("InitFolderStruct"); }
    std::string CreateSharedDataSource() override { return Server("CreateSharedDataSource"); }
    std::string DeployReportImage(const std::string& file) override {
        return Server("DeployReportImage " + file);
    }
    int32_t ParameterCount() override { return 0; }
    Parameter GetParameterCOM(int32_t) override { return {}; }

  private:
    void Raise() {
        if (s_.raise.Number != 0) throw s_.raise;
    }
    std::string Server(const std::string& call) {
        s_.calls.push_back(call);
        Raise();
        return s_.result;
    }
    Script& s_;
    std::string loaded_;
};

/// A server folder with "Admin" as the current folder, the two report
/// folders, and a reporting services object over scripted components.
class CReportingServicesTest : public testing::Test {
  protected:
    // The comma expression creates the Admin folder before here_ is built from its path. It can
    // use root_ at this point because root_ is declared, and so initialized, before here_.
    CReportingServicesTest() : here_((fs::create_directories(root_ / "Admin"), root_ / "Admin")) {
        fs::create_directories(Custom());
        fs::create_directories(Standard());
        // Both paths end in a slash, and the tests expect them to reach the component and the
        // error texts in just that form.
        settings_.SetReportCustomPath(Custom().string() + "/");
        settings_.SetReportStandardPath(Standard().string() + "/");
        rs_.SetConfigSettingsRef(&settings_);
        rs_.SetStatusMessageHandler([this](const std::string& msg, bool& isError) {
            // An error event is marked with "! " in front, so one list of strings checks the text,
            // the order and the error flag together.
            events_.push_back((isError ? "! " : "") + msg);
        });
    }
    fs::path Custom() const { return root_ / "Reports" / "Custom"; }
    fs::path Standard() const { return root_ / "Reports" / "Standard"; }
    void Report(const fs::path& folder, const std::string& name) {
        // Write takes a path relative to the temporary folder, so the full path is cut back: the
        // folder Custom() with "a.rdl" becomes "Reports/Custom/a.rdl".
        root_.Write((folder / name).lexically_relative(root_.path()).string(), "<Report/>");
    }
    // The file name is a parameter so that a test can write it in another letter case. The text
    // goes in as bytes, which the encoding tests depend on.
    void WebConfig(const std::string& text, const std::string& name = "web.Config") {
        fs::create_directories(root_ / "Server" / "Web" / "TAVOReporting");
        root_.Write("Server/Web/TAVOReporting/" + name, text);
    }

    test::TempDir root_;
    CurrentFolder here_;
    CConfigSettings settings_;
    Script script_;
    // The factory looks at script_ each time it is called, so a test can change the answers or the
    // errors between two operations. script_ and settings_ are declared before rs_ and are
    // therefore destroyed after it.
    CReportingServices rs_{[this]() -> std::unique_ptr<IReportFormatter> {
        if (script_.create.Number != 0) throw script_.create;
        return std::make_unique<ScriptedFormatter>(script_);
    }};
    std::vector<std::string> events_;
};

// An answer text of the component and whether each kind of operation counts it as success.
struct StatusCase {
    std::string result;
    bool operation;  // InitFolderStruct and the others: "4" only
    bool upload;     // UploadRDL: "3" to "9"
};

// The first character of the answer decides. "3: half" is enough for an upload but not for the
// server operations, and "9: odd" shows that these want exactly 4, not 4 or more. An empty text or
// one that starts with a letter fails everywhere.
TEST_F(CReportingServicesTest, TheStatusDigitDecidesEachOperation) {
    Report(Custom(), "a.rdl");
    for (const StatusCase& c : std::vector<StatusCase>{{"0: no", false, false},
                                                       {"1: no", false, false},
                                                       {"2: no", false, false},
                                                       {"3: half", false, true},
                                                       {"4: done", true, true},
                                                       {"9: odd", false, true},
                                                       {"", false, false},
                                                       {"Error: refused", false, false}}) {
        script_.result = c.result;
        script_.calls.clear();
        EXPECT_EQ(rs_.CreateFolderStructure(), c.operation) << c.result;
        // The answer is kept as the last message after a success as well, so "4: done" is expected
        // here along with true.
        EXPECT_EQ(rs_.LastErrorMessage(), c.result);
        EXPECT_EQ(rs_.CreateDataSource(), c.operation) << c.result;
        EXPECT_EQ(rs_.DeployReportLogoImage("/srv/logo.jpg"), c.operation) << c.result;
        EXPECT_EQ(rs_.LastErrorMessage(), c.result);
        EXPECT_EQ(rs_.DeployReport("a.rdl"), c.upload) << c.result;
        EXPECT_EQ(rs_.LastErrorMessage(), c.result);
        // The address is set before anything else in each operation. A deployment then loads the
        // file, passes both report folders and uploads last. Only the custom folder holds a.rdl,
        // so there is a single upload, of kind CUSTOM. The configured folder already ends in a
        // slash, and no second one is added to the loaded path.
        EXPECT_EQ(script_.calls,
                  (std::vector<std::string>{
                      std::string("url ") + DefaultUrl, "InitFolderStruct",
                      std::string("url ") + DefaultUrl, "CreateSharedDataSource",
                      std::string("url ") + DefaultUrl, "DeployReportImage /srv/logo.jpg",
                      std::string("url ") + DefaultUrl, "Load " + Custom().string() + "/a.rdl",
                      "custom " + Custom().string() + "/", "standard " + Standard().string() + "/",
                      "UploadRDL CUSTOM"}));
    }
    // One component per operation.
    EXPECT_EQ(script_.instances, 8 * 4);
}

TEST_F(CReportingServicesTest, ASecureConnectionRefusalIsReplacedAndFails) {
    Report(Standard(), "a.rdl");
    // The answer begins with 4 and would pass as a success, yet the words inside it make the
    // upload fail. Their odd mix of capitals shows that the search ignores letter case.
    script_.result = "4: error rsSECURECONNECTIONrequired on upload";
    EXPECT_FALSE(rs_.DeployReport("a.rdl"));
    EXPECT_EQ(rs_.LastErrorMessage(),
              "2: The Reporting Services's Security Connection Level is set to high.  Please set "
              "the SecureConnectionLevel setting to 0 in the RSReportServer.config file.");
    // The server operations take the text as it is.
    EXPECT_TRUE(rs_.CreateFolderStructure());
    EXPECT_EQ(rs_.LastErrorMessage(), script_.result);
}

TEST_F(CReportingServicesTest, AnUnreachableServerIsTheConnectionTextInEveryOperation) {
    Report(Custom(), "a.rdl");
    // This one error number gets a fixed text; the description "no route" must not appear. The
    // deployments, which raise other errors, return false for it.
    script_.raise = vb::RuntimeError(ReportErrors::ErrServerUnreachable, "no route");
    const std::string text = CReportingServices::ConnectionFailedText;
    EXPECT_FALSE(rs_.CreateFolderStructure());
    EXPECT_EQ(rs_.LastErrorMessage(), text);
    EXPECT_FALSE(rs_.CreateDataSource());
    EXPECT_EQ(rs_.LastErrorMessage(), text);
    EXPECT_FALSE(rs_.DeployReportLogoImage("/x.jpg"));
    EXPECT_EQ(rs_.LastErrorMessage(), text);
    EXPECT_FALSE(rs_.DeployReport("a.rdl"));
    EXPECT_EQ(rs_.LastErrorMessage(), text);
    EXPECT_FALSE(rs_.DeployReports());
    EXPECT_EQ(rs_.LastErrorMessage(), text);
}

TEST_F(CReportingServicesTest, OtherErrorsAreTextInServerOperationsAndRaisedByDeployments) {
    Report(Custom(), "a.rdl");
    // As a signed number 0x80004005 is -2147467259, the form expected in the messages below.
    script_.raise = vb::RuntimeError(static_cast<int32_t>(0x80004005u), "Unspecified failure");
    EXPECT_FALSE(rs_.CreateFolderStructure());
    // A server operation turns the error into text, the number and the description joined by " :
    // ", and returns false.
    EXPECT_EQ(rs_.LastErrorMessage(), "-2147467259 : Unspecified failure");
    EXPECT_FALSE(rs_.DeployReportLogoImage("/x.jpg"));
    EXPECT_EQ(rs_.LastErrorMessage(), "-2147467259 : Unspecified failure");
    vb::RuntimeError e = Raised([&] { rs_.DeployReport("a.rdl"); });
    EXPECT_EQ(e.Number, -2147467259);
    EXPECT_EQ(e.Description, "Unspecified failure");
    // The deployments pass number and description on unchanged and put their own method name in
    // Source, so DeployReports names itself and not DeployReport.
    EXPECT_EQ(e.Source, "DeployReport");
    e = Raised([&] { rs_.DeployReports(); });
    EXPECT_EQ(e.Number, -2147467259);
    EXPECT_EQ(e.Source, "DeployReports");
    // A component that cannot be created is an error of the operation too.
    script_.create = vb::RuntimeError(429, "The program '/x' could not be started: No such file");
    // The scripted server error is still set, but the factory fails first, so the message carries
    // 429.
    EXPECT_FALSE(rs_.CreateDataSource());
    EXPECT_EQ(rs_.LastErrorMessage(), "429 : The program '/x' could not be started: No such file");
    e = Raised([&] { rs_.DeployReport("a.rdl"); });
    EXPECT_EQ(e.Number, 429);
}

TEST_F(CReportingServicesTest, DeploymentsNeedTheConfigurationAndTheServerOperationsDoNot) {
    // A second object that never gets settings, unlike rs_ of the fixture. It shares script_, so
    // its components answer as usual.
    CReportingServices fresh([this] { return std::make_unique<ScriptedFormatter>(script_); });
    for (const char* source : {"DeployReport", "DeployReports"}) {
        const vb::RuntimeError e = Raised([&] {
            if (std::string(source) == "DeployReport") {
                fresh.DeployReport("a.rdl");
            } else {
                fresh.DeployReports();
            }
        });
        EXPECT_EQ(e.Number, static_cast<int32_t>(0x80042711u));
        EXPECT_EQ(e.Description,
                  "Please set the ConfigSettingsRef property prior to calling this method");
        // The source names the method that was called, though both raise the same number and
        // description.
        EXPECT_EQ(e.Source, source);
    }
    // These three pass no report folders, so they work without settings.
    EXPECT_TRUE(fresh.CreateFolderStructure());
    EXPECT_TRUE(fresh.CreateDataSource());
    EXPECT_TRUE(fresh.DeployReportLogoImage("/x.jpg"));
}

TEST_F(CReportingServicesTest, AMissingReportFolderIsRaisedBeforeAnyUpload) {
    Report(Custom(), "a.rdl");
    // The custom folder still holds a report that could be uploaded. The empty call list below
    // shows that both folders are checked before the first component is used, so no deployment
    // stops halfway for this reason.
    fs::remove_all(Standard());
    vb::RuntimeError e = Raised([&] { rs_.DeployReports(); });
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80042712u));
    EXPECT_EQ(e.Description, "Standard report path does not exist");
    EXPECT_EQ(e.Source, "DeployReports");
    EXPECT_TRUE(script_.calls.empty());
    fs::remove_all(Custom());
    e = Raised([&] { rs_.DeployReports(); });
    // Now both folders are gone and the message names the custom one, so that one is checked
    // first.
    EXPECT_EQ(e.Description, "Custom report path does not exist");
}

// The report files put in each folder, with the return value and the last message expected from
// DeployReports.
struct OutcomeCase {
    const char* name;
    std::vector<std::string> custom, standard;
    bool result;
    std::string lastError;
};

TEST_F(CReportingServicesTest, DeployReportsOutcomes) {
    // Status 1 is below the 3 an upload needs, so this file fails; the other names get the common
    // "4: done".
    script_.uploadResults["bad.rdl"] = "1: broken";
    for (const OutcomeCase& c :
         std::vector<OutcomeCase>{{"none", {}, {}, true, CReportingServices::NoReportsText},
                                  {"custom only", {"c.rdl"}, {}, true, ""},
                                  {"standard only", {}, {"s.rdl"}, true, "4: done"},
                                  {"both", {"c.rdl"}, {"s.rdl"}, true, "4: done"},
                                  {"a failure", {"bad.rdl"}, {"s.rdl"}, false, "4: done"}}) {
        // Both folders are emptied for each case, while rs_ is kept. The counts checked below must
        // therefore start again with each call of DeployReports.
        fs::remove_all(Custom());
        fs::remove_all(Standard());
        fs::create_directories(Custom());
        fs::create_directories(Standard());
        for (const auto& n : c.custom) Report(Custom(), n);
        for (const auto& n : c.standard) Report(Standard(), n);
        events_.clear();
        EXPECT_EQ(rs_.DeployReports(), c.result) << c.name;
        // The last message does not follow the result. In the case "a failure" the custom report
        // fails, so the result is false, but the standard report uploaded afterwards leaves "4:
        // done". With only custom reports uploaded well the message is empty.
        EXPECT_EQ(rs_.LastErrorMessage(), c.lastError) << c.name;
        // Is 1 only for the case whose custom folder holds bad.rdl. The count of deployed custom
        // reports is then 1 - 1 = 0.
        const int32_t customBad = c.custom == std::vector<std::string>{"bad.rdl"} ? 1 : 0;
        EXPECT_EQ(rs_.DeployedinCustomFolder(), static_cast<int32_t>(c.custom.size()) - customBad)
            << c.name;
        // The counts of reports not deployed are text, while those of deployed reports are
        // numbers.
        EXPECT_EQ(rs_.NonDeployedinCustomFolder(), std::to_string(customBad)) << c.name;
        EXPECT_EQ(rs_.DeployedinStandardFolder(), static_cast<int32_t>(c.standard.size()))
            << c.name;
        EXPECT_EQ(rs_.NonDeployedinStandardFolder(), "0") << c.name;
        // One event per file is expected, the custom folder before the standard one, and the
        // failed report is the only one marked as an error.
        std::vector<std::string> expected;
        for (const auto& n : c.custom) {
            expected.push_back(
                n == "bad.rdl" ? "! bad.rdl custom report was not deployed.  Report File has issues"
                               : n + " custom report deployed");
        }
        for (const auto& n : c.standard) expected.push_back(n + " standard report deployed");
        EXPECT_EQ(events_, expected) << c.name;
    }
}

// Only the last three letters count, without a dot: "REPORTRDL" is taken and "d.rdl.bak" is not.
// The directory "folder.rdl" has a fitting name but is no file, which leaves 4 reports.
TEST_F(CReportingServicesTest, ReportFilesAreNamesEndingInRdlInAnyCase) {
    for (const char* name : {"a.rdl", "b.RDL", "c.Rdl", "REPORTRDL", "d.rdl.bak", "e.txt"}) {
        Report(Custom(), name);
    }
    fs::create_directories(Custom() / "folder.rdl");
    EXPECT_TRUE(rs_.DeployReports());
    EXPECT_EQ(rs_.DeployedinCustomFolder(), 4);
    std::vector<std::string> loaded;
    for (const auto& call : script_.calls) {
        // Searching backwards from position 0 can only match at the start, so this picks the calls
        // that begin with "Load "; the 5 characters of that prefix are cut off.
        if (call.rfind("Load ", 0) == 0) loaded.push_back(fs::path(call.substr(5)).filename());
    }
    // A folder is listed in no fixed order, so the names are sorted. Capitals sort before small
    // letters by byte value, which puts REPORTRDL first.
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (std::vector<std::string>{"REPORTRDL", "a.rdl", "b.RDL", "c.Rdl"}));
}

TEST_F(CReportingServicesTest, DeployReportUploadsFromEachFolderThatHoldsTheFile) {
    Report(Custom(), "both.rdl");
    Report(Standard(), "both.rdl");
    script_.uploadResults["both.rdl"] = "4: done";
    EXPECT_TRUE(rs_.DeployReport("both.rdl"));
    std::vector<std::string> uploads;
    for (const auto& call : script_.calls) {
        if (call.rfind("UploadRDL", 0) == 0) uploads.push_back(call);
    }
    // A name found in both folders is uploaded twice, custom before standard, each time with the
    // kind of its folder.
    EXPECT_EQ(uploads, (std::vector<std::string>{"UploadRDL CUSTOM", "UploadRDL STANDARD"}));

    // Emptied here so that the check at the end covers just the names that must not be found.
    script_.calls.clear();
    const std::string missing =
        "The ReportFile = nowhere.rdl does not exist in the custom folder or the standard "
        "folder\r\nYou must redeploy a report from your custom or standard report folder\r\n"
        "Custom Folder location = " +
        Custom().string() + "/\r\nStandard Folder location = " + Standard().string() + "/";
    EXPECT_FALSE(rs_.DeployReport("nowhere.rdl"));
    EXPECT_EQ(rs_.LastErrorMessage(), missing);
    // A name that leaves its folder is held by neither, even where the file exists.
    Report(root_.path(), "outside.rdl");
    // From Reports/Custom or Reports/Standard, "../../outside.rdl" would reach the file just
    // written, in either slash style. The last name has 10 characters, "both.rdl", a zero byte and
    // an x; a file call that stops at the zero would find the existing both.rdl.
    for (const std::string& name :
         std::vector<std::string>{"../../outside.rdl", "..\\..\\outside.rdl", "..", "",
                                  std::string("both.rdl\0x", 10)}) {
        EXPECT_FALSE(rs_.DeployReport(name)) << name;
        // Only the start of the message is compared. The name must stand in it whole, including
        // the zero byte of the last case.
        EXPECT_EQ(rs_.LastErrorMessage().rfind("The ReportFile = " + name + " does not exist", 0),
                  0u)
            << name;
    }
    // None of these names led to a call, not even the one that sets the address.
    EXPECT_TRUE(script_.calls.empty());
}

TEST_F(CReportingServicesTest, AWindowsStyleFolderIsReadAsAFolderHere) {
    Report(Custom(), "a.rdl");
    // Custom() has no slash at its end, so the configured path also lacks its last separator. The
    // loaded path must still have forward slashes and one slash before the file name.
    std::string windows = Custom().string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    settings_.SetReportCustomPath(windows);
    EXPECT_TRUE(rs_.DeployReport("a.rdl"));
    // The call at index 0 sets the address, so the load is at 1.
    EXPECT_EQ(script_.calls[1], "Load " + Custom().string() + "/a.rdl");
}

// One state of the configuration file and the address that must come out of it.
struct ConfigCase {
    const char* name;
    const char* file;  // nullptr: no configuration file
    // With nullptr the loop builds a complete document around the usual entry.
    const char* text;
    std::string url;  // empty: the address step fails
};

TEST_F(CReportingServicesTest, TheAddressComesFromTheWebSitesConfigurationFile) {
    const std::string entry =
        "<add key=\"TAVOReporting.localhost.ReportingService\" "
        "value=\"http://rs.example/ReportServer/ReportService.asmx\"/>";
    const std::string url = "http://rs.example/ReportServer/ReportService.asmx";
    // The key is matched in any letter case, and so is the file name. A file that does not parse
    // as XML is still searched for the entry as text; that needs the end of the entry, which the
    // case "not XML, no end" leaves out.
    const std::vector<ConfigCase> cases{
        {"no file", nullptr, "", DefaultUrl},
        {"no key", "web.Config", "<configuration><appSettings/></configuration>", DefaultUrl},
        {"canonical", "web.Config", nullptr, url},
        {"blank before end", "web.Config",
         "<configuration><appSettings><add key=\"tavoreporting.LOCALHOST.reportingservice\" "
         "value=\"http://rs.example/ReportServer/ReportService.asmx\" /></appSettings>"
         "</configuration>",
         url},
        {"not XML, canonical entry", "web.Config", nullptr, url},
        {"not XML, no end", "web.Config",
         "<appSettings <add key=\"TAVOReporting.localhost.ReportingService\" value=\"http://x\">",
         ""},
        {"another letter case", "WEB.CONFIG", nullptr, url}};
    for (const ConfigCase& c : cases) {
        // Removes the file of the case before. Otherwise web.Config would still be there next to
        // WEB.CONFIG, or in a case that wants no file.
        fs::remove_all(root_ / "Server");
        std::string text =
            c.text ? c.text
                   : "<configuration><appSettings>" + entry + "</appSettings></configuration>";
        if (std::string(c.name) == "not XML, canonical entry")
            text = "<configuration><appSettings>" + entry + "<broken";
        if (c.file) WebConfig(text, c.file);
        script_.calls.clear();
        // An entry without its end is an error of the operation, not a reason to use the default
        // address. It is reported as number and description, and it comes up before any call to a
        // component.
        if (c.url.empty()) {
            EXPECT_FALSE(rs_.CreateFolderStructure()) << c.name;
            EXPECT_EQ(rs_.LastErrorMessage(), "5 : Invalid procedure call or argument") << c.name;
            EXPECT_TRUE(script_.calls.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(CReportingServices::GetReportServiceUrl(), c.url) << c.name;
        EXPECT_TRUE(rs_.CreateFolderStructure()) << c.name;
        // The component must be given the same address that the static method returns, as its
        // first call.
        EXPECT_EQ(script_.calls.front(), "url " + c.url) << c.name;
    }
}

// The raw bytes of a configuration file; the label names the case in a failure message.
struct ConfigBytesCase {
    const char* label;
    std::string bytes;
};

// A configuration file that declares no encoding is read as other text
// files: UTF-8 past its mark, UTF-8 without a mark when its bytes are UTF-8
// beyond ASCII, else Windows-1252; whether it is XML or not. XML of 16 bits as
// its mark says.
TEST_F(CReportingServicesTest, AnAddressBeyondAsciiIsReadFromUtf8AndWindows1252Files) {
    // A well-formed document without an XML declaration, so nothing in it names the encoding.
    const auto xml = [](const std::string& host) {
        return "<configuration><appSettings><add key=\"TAVOReporting.localhost.ReportingService\" "
               "value=\"http://" +
               host + "/ReportServer\"/></appSettings></configuration>";
    };
    // The opening appSettings tag is never finished, so this is not XML, but the entry itself is
    // complete and can be found as text.
    const auto text = [](const std::string& host) {
        return "<appSettings <add key=\"TAVOReporting.localhost.ReportingService\" "
               "value=\"http://" +
               host + "/ReportServer\"/>";
    };
    // UTF-16LE with its mark of a text of Latin-1 bytes.
    const auto utf16 = [](const std::string& latin1) {
        std::string bytes = "\xFF\xFE";
        // Each Latin-1 byte is also the code of its character, so in UTF-16LE it is followed by a
        // zero byte: E9 becomes E9 00.
        for (const char c : latin1) bytes += std::string{c, '\0'};
        return bytes;
    };
    // The letter é is C3 A9 in UTF-8 and E9 in Windows-1252. A lone E9 followed by a dot is not
    // valid UTF-8, which is how the unmarked Windows-1252 files can be told apart.
    const ConfigBytesCase cases[] = {
        {"XmlUtf8", xml("caf\xC3\xA9.example")},
        {"XmlUtf16Marked", utf16(xml("caf\xE9.example"))},
        {"XmlUtf8Marked", "\xEF\xBB\xBF" + xml("caf\xC3\xA9.example")},
        {"XmlWindows1252", xml("caf\xE9.example")},
        {"TextUtf8", text("caf\xC3\xA9.example")},
        {"TextUtf8Marked", "\xEF\xBB\xBF" + text("caf\xC3\xA9.example")},
        {"TextWindows1252", text("caf\xE9.example")},
    };
    for (const ConfigBytesCase& c : cases) {
        SCOPED_TRACE(c.label);
        WebConfig(c.bytes);
        // All cases must give the same address in UTF-8, whatever the file was written in.
        EXPECT_EQ(CReportingServices::GetReportServiceUrl(),
                  "http://caf\xC3\xA9.example/ReportServer");
    }
}

// A configuration file that declares its encoding is read in it, as the web
// server reads it, whatever its bytes would look like: "MÃ¼ller" written in
// Windows-1252 is the bytes of "Müller" in UTF-8.
TEST_F(CReportingServicesTest, AnAddressIsReadInTheEncodingTheFileDeclares) {
    // The encoding named in the file, the bytes of the path in it, and the same path as it must be
    // returned, in UTF-8.
    struct DeclaredCase {
        const char* declared;
        std::string bytes;
        std::string read;
    };
    // The first three rows hold bytes that would also pass as UTF-8, yet each byte must be read as
    // one character. In Windows-1252 C9 99 is É and the trademark sign, which become C3 89 and E2
    // 84 A2. In the last row the file declares UTF-8 and the bytes come back unchanged.
    const DeclaredCase cases[] = {
        {"windows-1252", "CAF\xC9\x99", "CAF\xC3\x89\xE2\x84\xA2"},
        {"windows-1252", "\xC3\xA9", "\xC3\x83\xC2\xA9"},
        {"ISO-8859-1", "M\xC3\xBCller", "M\xC3\x83\xC2\xBCller"},
        {"utf-8", "M\xC3\x83\xC2\xBCller", "M\xC3\x83\xC2\xBCller"},
    };
    for (const DeclaredCase& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " " + c.read);
        WebConfig(std::string("<?xml version=\"1.0\" encoding=\"") + c.declared +
                  "\"?>\r\n<configuration><appSettings><add "
                  "key=\"TAVOReporting.localhost.ReportingService\" value=\"http://localhost/" +
                  c.bytes + "/ReportServer\"/></appSettings></configuration>");
        EXPECT_EQ(CReportingServices::GetReportServiceUrl(),
                  "http://localhost/" + c.read + "/ReportServer");
    }
}

// Runs against the real components instead of scripted ones, with settings and folders of its own.
TEST(CReportingServicesNoServer, WithNothingRegisteredEveryOperationSaysSo) {
    test::TempDir root;
    fs::create_directories(root / "Admin");
    fs::create_directories(root / "Custom");
    fs::create_directories(root / "Standard");
    CurrentFolder here(root / "Admin");
    CConfigSettings settings;
    settings.SetReportCustomPath((root / "Custom").string() + "/");
    settings.SetReportStandardPath((root / "Standard").string() + "/");
    // No factory is passed, so the object creates its component in its own way and ends up with
    // the one that refuses server operations.
    CReportingServices rs;
    rs.SetConfigSettingsRef(&settings);
    const std::string text = "No report server is available for the deployment.";
    EXPECT_FALSE(rs.CreateFolderStructure());
    // The refusal appears as its bare description, without the number and " : " that other errors
    // get in these operations.
    EXPECT_EQ(rs.LastErrorMessage(), text);
    EXPECT_FALSE(rs.CreateDataSource());
    EXPECT_EQ(rs.LastErrorMessage(), text);
    EXPECT_FALSE(rs.DeployReportLogoImage("/x.jpg"));
    EXPECT_EQ(rs.LastErrorMessage(), text);
    // No report file: nothing to deploy, and that is no failure.
    EXPECT_TRUE(rs.DeployReports());
    EXPECT_EQ(rs.LastErrorMessage(), CReportingServices::NoReportsText);
    root.Write("Custom/a.rdl", "<Report/>");
    // With one report in the custom folder the same call needs a server. The refusal makes it
    // return false with the text and is not raised, and DeployReport behaves alike.
    EXPECT_FALSE(rs.DeployReports());
    EXPECT_EQ(rs.LastErrorMessage(), text);
    EXPECT_FALSE(rs.DeployReport("a.rdl"));
    EXPECT_EQ(rs.LastErrorMessage(), text);
}

}  // namespace
}  // namespace tavo
