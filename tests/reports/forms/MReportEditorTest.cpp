/*
 * Checks the report editor's helper functions without opening a window: matching a stored template
 * name, choosing the file dialog's folder, recognising files to deploy, and the deployment itself.
 * For the deployment, a real CReportingServices gets a factory that makes TableFormatter objects,
 * which take their answers from the fixture's map and log each server call in its list. A test
 * sets the answers, runs Deploy, and compares the returned message and the sequence of calls.
 */
#include "reports/forms/MReportEditor.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/CConfigSettings.h"
#include "reports/CReportingServices.h"
#include "testsupport/TempDir.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

TEST(MReportEditor, TheTemplateBoxAndTheFirstFolderOfTheFileDialog) {
    const std::vector<std::string>& entries = MReportEditor::TemplateFiles();
    EXPECT_EQ(entries, (std::vector<std::string>{"RTMPB001.RPT", "RTMPR001.RPT", "RTMPC001.RPT"}));
    // The index is the position in the entries, with case ignored, so "rtmpr001.rpt" gives 1. A
    // name that is not listed gives -1, and so does one with a leading space, as names are not
    // trimmed at the front.
    const std::pair<const char*, int> templates[] = {{"rtmpr001.rpt", 1},
                                                     {"RTMPC001.RPT", 2},
                                                     {"MyTemplate.rpt", -1},
                                                     {"", -1},
                                                     {" RTMPB001.RPT", -1}};
    for (const auto& [stored, index] : templates)
        EXPECT_EQ(MReportEditor::TemplateIndex(entries, stored), index) << stored;

    // The custom folder wins when it is set, the standard folder is the fallback, and with neither
    // the result is empty.
    EXPECT_EQ(MReportEditor::BrowseFolder("/r/Custom/", "/r/Standard/"), "/r/Custom/");
    EXPECT_EQ(MReportEditor::BrowseFolder("", "/r/Standard/"), "/r/Standard/");
    EXPECT_EQ(MReportEditor::BrowseFolder("", ""), "");

    // Case and trailing spaces are ignored, and a bare "rdl" counts without a dot. The name must
    // end there, so "report.rdlx" does not count.
    const std::pair<const char*, bool> files[] = {
        {"report.rdl", true}, {"Usage.Rdl", true}, {"x.RDL  ", true},     {"report.rpt", false},
        {"rdl", true},        {"", false},         {"report.rdlx", false}};
    for (const auto& [file, deployed] : files)
        EXPECT_EQ(MReportEditor::IsDeployed(file), deployed) << file;
}

/// Each server call answers from a table by its name; "raise" raises
/// run-time error 5.
class TableFormatter : public IReportFormatter {
  public:
    // Both arguments are kept by reference: they must outlive the formatter, and answers changed
    // between two deployments take effect without a new fixture.
    explicit TableFormatter(std::map<std::string, std::string>& answers,
                            std::vector<std::string>& calls)
        : answers_(answers), calls_(calls) {}
    void RSWebServiceURL(const std::string&) override {}
    void CustomReportPath(const std::string&) override {}
    void StandardReportPath(const std::string&) override {}
    bool Load(const std::string& path) override {
        // Only the file name is logged, because the folder lies in a temporary directory whose
        // path the expected calls could not spell out.
        calls_.push_back("Load " + fs::path(path).filename().string());
        return true;
    }
    std::string UploadRDL(const std::string& kind) override { return Answer("UploadRDL " + kind); }
    std::string InitFolderStruct() override { return Answer("InitFolderStruct"); }
    std::string CreateSharedDataSource() override { return Answer("CreateSharedDataSource"); }
    std::string DeployReportImage(const std::string&) override { return Answer("image"); }
    int32_t ParameterCount() override { return 0; }
    Parameter GetParameterCOM(int32_t) override { return {}; }

  private:
    std::string Answer(const std::string& call) {
        // Logged before the answer is looked up, so a call that raises is recorded too.
        calls_.push_back(call);
        // The key is the text before the first space, so "UploadRDL CUSTOM" looks up "UploadRDL".
        // Without a space, find returns npos and substr takes the whole name. A name missing from
        // the map is inserted with an empty answer.
        const std::string& answer = answers_[call.substr(0, call.find(' '))];
        if (answer == "raise") throw vb::RuntimeError(5, "Invalid procedure call or argument");
        return answer;
    }
    std::map<std::string, std::string>& answers_;
    std::vector<std::string>& calls_;
};

class ReportEditorDeployment : public testing::Test {
  protected:
    ReportEditorDeployment() {
        fs::create_directories(dir_.path() / "Custom");
        fs::create_directories(dir_.path() / "Standard");
        // The report exists in the custom folder only, which is why the expected upload is
        // "UploadRDL CUSTOM". The standard folder stays empty.
        dir_.Write("Custom/report.rdl", "<Report/>");
        settings_.SetReportCustomPath((dir_.path() / "Custom").string() + "/");
        settings_.SetReportStandardPath((dir_.path() / "Standard").string() + "/");
        server_.SetConfigSettingsRef(&settings_);
    }

    test::TempDir dir_;
    CConfigSettings settings_;
    std::map<std::string, std::string> answers_{{"InitFolderStruct", "4: folders made"},
                                                {"CreateSharedDataSource", "4: source made"},
                                                {"UploadRDL", "4: uploaded"}};
    std::vector<std::string> calls_;
    // Declared last, so the settings, answers and calls that it and its factory point to are built
    // before it and destroyed after it.
    CReportingServices server_{[this]() -> std::unique_ptr<IReportFormatter> {
        return std::make_unique<TableFormatter>(answers_, calls_);
    }};
};

TEST_F(ReportEditorDeployment, EachStepRunsOnlyAfterTheOneBeforeSucceeded) {
    struct Case {
        // Holds only the answers that differ from the successful defaults; an empty map means that
        // every server call succeeds.
        std::map<std::string, std::string> answers;
        std::string file;
        std::string message;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> all{"InitFolderStruct", "CreateSharedDataSource",
                                       "Load report.rdl", "UploadRDL CUSTOM"};
    // Answers starting with "4:" let the deployment go on, while the "1:" and "2:" answers here
    // end it and are quoted whole in the message. The file is looked for only after both server
    // steps: "missing.rdl" logs those two calls but no Load.
    const std::vector<Case> cases{
        {{}, "report.rdl", "Reporting Services report successfully deployed.", all},
        {{{"InitFolderStruct", "1: 401 Unauthorized"}},
         "report.rdl",
         "System was not able to create folder structure due to the following condition:  "
         "1: 401 Unauthorized",
         {"InitFolderStruct"}},
        {{{"CreateSharedDataSource", "2: no data source"}},
         "report.rdl",
         "System was not able to create the data source due to the following condition:  "
         "2: no data source",
         {"InitFolderStruct", "CreateSharedDataSource"}},
        {{{"UploadRDL", "1: bad definition"}},
         "report.rdl",
         "The reportfile = report.rdl had an issue being deployed due to the following "
         "condition: 1: bad definition\r\nPlease check the report file or reporting service's "
         "report server",
         all},
        {{},
         "missing.rdl",
         "The reportfile = missing.rdl had an issue being deployed due to the following "
         "condition: The ReportFile = missing.rdl does not exist in the custom folder or the "
         "standard folder\r\nYou must redeploy a report from your custom or standard report "
         "folder\r\nCustom Folder location = " +
             (dir_.path() / "Custom").string() +
             "/\r\nStandard Folder location = " + (dir_.path() / "Standard").string() +
             "/\r\nPlease check the report file or reporting service's report server",
         {"InitFolderStruct", "CreateSharedDataSource"}},
    };
    for (const Case& c : cases) {
        // The defaults are restored for each case, since otherwise the failure set by one case
        // would stop the next one at the same step.
        answers_ = {{"InitFolderStruct", "4: folders made"},
                    {"CreateSharedDataSource", "4: source made"},
                    {"UploadRDL", "4: uploaded"}};
        for (const auto& [call, answer] : c.answers) answers_[call] = answer;
        calls_.clear();
        EXPECT_EQ(MReportEditor::Deploy(server_, c.file), c.message);
        EXPECT_EQ(calls_, c.calls) << c.message;
    }
}

TEST_F(ReportEditorDeployment, AnErrorOfTheUploadIsRaisedToTheEditor) {
    // Unlike a "1:" answer, which Deploy turns into a message, a raised error passes through the
    // server object and Deploy to the caller with its number and description intact.
    answers_["UploadRDL"] = "raise";
    try {
        MReportEditor::Deploy(server_, "report.rdl");
        // Without this line the test would pass if Deploy returned normally, as the checks in the
        // handler would never run.
        ADD_FAILURE() << "no error raised";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number, 5);
        EXPECT_EQ(e.Description, "Invalid procedure call or argument");
    }
}

}  // namespace
}  // namespace tavo
