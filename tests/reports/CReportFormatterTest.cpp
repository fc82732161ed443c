/*
 * Checks the two report formatters that MReportFormatter::Create can hand out. One reads report
 * definitions itself and refuses the server operations; the other starts a program and exchanges
 * one tab-separated line per request and answer with it. The first is fed files written to a
 * temporary folder. The second talks to a shell script that logs the requests it gets, so the
 * tests compare both the exact text sent and the values or errors decoded from the answers. The
 * last test registers that script and checks which of the two the factory picks.
 */
#include "reports/CReportFormatterLocal.h"
#include "reports/CReportFormatterProgram.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "reports/MReportFormatter.h"
#include "testsupport/TempDir.h"
#include "vb/RuntimeError.h"
#include "win/Components.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Raised;

/// A report definition of the namespace `version` with three parameters:
/// one asked, one hidden, one without a prompt.
std::string Rdl(const std::string& version, const std::string& prefix = "") {
    // A prefix turns the default namespace into a named one: "rd" gives p = "rd:" and xmlns =
    // "xmlns:rd", so the root is written rd:Report. Without a prefix both forms fall back to plain
    // names.
    const std::string p = prefix.empty() ? "" : prefix + ":";
    const std::string xmlns = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + p + "Report " + xmlns +
           "=\"http://schemas.microsoft.com/sqlserver/reporting/" + version +
           "/reportdefinition\"><" + p +
           "ReportParameters>"
           "<" +
           p + "ReportParameter Name=\"YEAR\"><" + p + "DataType>Integer</" + p + "DataType><" + p +
           "Prompt>Year</" + p + "Prompt></" + p +
           "ReportParameter>"
           "<" +
           p + "ReportParameter Name=\"InvoiceLevel\"><" + p + "Hidden> True </" + p + "Hidden><" +
           p + "Prompt>Level</" + p + "Prompt></" + p +
           "ReportParameter>"
           "<" +
           p + "ReportParameter Name=\"Server\"><" + p + "Hidden>false</" + p + "Hidden></" + p +
           "ReportParameter>"
           "</" +
           p + "ReportParameters></" + p + "Report>";
}

// ConstantType is expected only for "Server", the parameter without a Prompt, even though its
// Hidden element says false. The hidden flag of "InvoiceLevel" is written " True " and must be
// read despite its blanks and capital letter.
TEST(CReportFormatterLocal, ReadsTheParametersOfDefinitionsOfEveryRdlVersion) {
    test::TempDir dir;
    for (const auto& [version, prefix] : std::vector<std::pair<std::string, std::string>>{
             {"2005/01", ""}, {"2016/01", ""}, {"2008/01", "rd"}}) {
        const auto file = dir.Write("r.rdl", Rdl(version, prefix));
        CReportFormatterLocal local;
        ASSERT_TRUE(local.Load(file.string())) << version;
        // An assertion that ends the test, because the reads by index below need all three
        // parameters.
        ASSERT_EQ(local.ParameterCount(), 3) << version;
        const auto year = local.GetParameterCOM(0);
        EXPECT_EQ(year.Name, "YEAR");
        EXPECT_FALSE(year.Hide);
        EXPECT_FALSE(year.ConstantType);
        const auto level = local.GetParameterCOM(1);
        EXPECT_EQ(level.Name, "InvoiceLevel");
        EXPECT_TRUE(level.Hide);
        EXPECT_FALSE(level.ConstantType);
        const auto server = local.GetParameterCOM(2);
        EXPECT_FALSE(server.Hide);
        EXPECT_TRUE(server.ConstantType);
        // Indexes start at 0, so with a count of 3 the index 3 is the first one outside and is
        // raised.
        EXPECT_THROW(local.GetParameterCOM(3), vb::RuntimeError);
    }
}

TEST(CReportFormatterLocal, OtherFilesAreNoDefinition) {
    test::TempDir dir;
    // The length is given because the first content holds zero bytes: 8 leading bytes, 2 zeros and
    // the 6 letters of "binary" make 16. Without it the string would end at the first zero.
    const std::vector<std::pair<std::string, std::string>> files{
        {"crystal.rpt", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0binary", 16)},
        {"sheet.xml",
         "<?xml version=\"1.0\"?><Workbook "
         "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet/></Workbook>"},
        {"other.rdl", "<Report xmlns=\"http://example.com/reportdefinition\"/>"},
        {"broken.rdl",
         "<Report xmlns=\"http://schemas.microsoft.com/sqlserver/reporting/"
         "2016/01/reportdefinition\">"}};
    // Each refusal has its own cause: no XML at all, another root and namespace, a Report root of
    // a foreign namespace, and the right namespace with a root that is never closed. Load answers
    // false for all of them instead of raising, and leaves no parameters behind.
    for (const auto& [name, bytes] : files) {
        CReportFormatterLocal local;
        EXPECT_FALSE(local.Load(dir.Write(name, bytes).string())) << name;
        EXPECT_EQ(local.ParameterCount(), 0) << name;
    }
    CReportFormatterLocal local;
    // A file that does not exist is also answered with false, not with an error.
    EXPECT_FALSE(local.Load((dir / "missing.rdl").string()));
}

TEST(CReportFormatterLocal, EveryServerOperationSaysThereIsNoServer) {
    CReportFormatterLocal local;
    // The address is set first to show that having one does not change the refusal.
    local.RSWebServiceURL("http://localhost/ReportServer/ReportService.asmx");
    const std::vector<std::function<void()>> operations{
        [&] { local.InitFolderStruct(); }, [&] { local.CreateSharedDataSource(); },
        [&] { local.DeployReportImage("/x.jpg"); }, [&] { local.UploadRDL("CUSTOM"); }};
    for (const auto& operation : operations) {
        try {
            operation();
            // Records the failure without leaving the loop, so the remaining operations are still
            // checked.
            ADD_FAILURE() << "no error";
        } catch (const vb::RuntimeError& e) {
            // The code is above the int32_t range as an unsigned literal; the cast gives the
            // negative number that the error carries.
            EXPECT_EQ(e.Number, static_cast<int32_t>(0x80042713u));
            EXPECT_EQ(e.Description, "No report server is available for the deployment.");
        }
    }
}

/// A reporting component program in /bin/sh. Its requests go to
/// requests.log beside it; calls are answered from the lets and arguments.
constexpr const char* FormatterProgram = R"(#!/bin/sh
log="$(dirname "$0")/requests.log"
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$log"
  rest=${line#*	}
  name=${rest%%	*}
  value=${rest#*	}
  case "$line" in
    let*) printf 'ok\t\n' ;;
    *Load*) case "$value" in *.rdl) printf 'ok\tTrue\n' ;; *) printf 'ok\tFalse\n' ;; esac ;;
    *UploadRDL*) printf 'ok\t4: uploaded %s\\twith a tab\n' "$value" ;;
    *InitFolderStruct*) printf 'error\t-2146233079\tThe request failed with HTTP status 404: Not Found.\n' ;;
    *CreateSharedDataSource*) exit 2 ;;
    *DeployReportImage*) exec sleep 30 ;;
    *Parameters.Count*) printf 'ok\t2\n' ;;
    *GetParameterCOM.Name*) printf 'ok\tP%s\n' "$value" ;;
    *GetParameterCOM.Hide*) if [ "$value" = 1 ]; then printf 'ok\tTrue\n'; else printf 'ok\tFalse\n'; fi ;;
    *GetParameterCOM.ConstantType*) if [ "$value" = 0 ]; then printf 'ok\tmaybe\n'; else printf 'ok\tTrue\n'; fi ;;
    *) printf 'error\t438\tObject does not support this property or method\n' ;;
  esac
done
)";

// Describes the script as a component of kind Program without registering it. Tests either hand
// component_ straight to CReportFormatterProgram or register it themselves.
class CReportFormatterProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        // The old value is copied into a string before setenv runs, since a later setenv may
        // invalidate the pointer from getenv.
        const char* old = std::getenv("TAVO_MACHINE_DIR");
        oldMachineDir_ = old ? old : "";
        setenv("TAVO_MACHINE_DIR", (dir_ / "machine").c_str(), 1);
        // A folder with blanks and quotes: no shell reads the path.
        fs::create_directories(dir_ / "report \"formatter\" $(x)");
        component_.progId = MReportFormatter::ProgID;
        component_.classId = "{00000000-0000-0000-0000-000000000042}";
        component_.kind = win::ComponentKind::Program;
        component_.file = dir_.Write("report \"formatter\" $(x)/it's.sh", FormatterProgram);
        // The script is started as a program of its own, so it needs the execute permission. The
        // factory test takes it away again to provoke a failed start.
        fs::permissions(component_.file, fs::perms::owner_all);
    }
    void TearDown() override { setenv("TAVO_MACHINE_DIR", oldMachineDir_.c_str(), 1); }
    std::string Requests() {
        return test::ReadFile(component_.file.parent_path() / "requests.log");
    }

    test::TempDir dir_;
    win::Component component_;

  private:
    std::string oldMachineDir_;
};

// A tab inside a value travels as a backslash and a t, and a backslash is doubled, so a request
// stays one line of three fields. Answers are decoded the same way: the script prints a backslash
// and a t after "CUSTOM", and UploadRDL returns a real tab there.
TEST_F(CReportFormatterProgramTest, SpeaksTheProtocolWithEscapedValues) {
    CReportFormatterProgram program(component_);
    program.RSWebServiceURL("http://rs/ReportServer/ReportService.asmx");
    EXPECT_TRUE(program.Load("/reports/Custom/a b\tc.rdl"));
    EXPECT_FALSE(program.Load("/reports/Custom/sheet.xml"));
    program.CustomReportPath("C:\\Reports\\Custom\\");
    EXPECT_EQ(program.UploadRDL("CUSTOM"), "4: uploaded CUSTOM\twith a tab");
    EXPECT_EQ(program.ParameterCount(), 2);
    // One parameter costs three requests, for its name, Hide and ConstantType, each with the index
    // as its value. For index 1 the script answers P1, True and True.
    const IReportFormatter::Parameter parameter = program.GetParameterCOM(1);
    EXPECT_EQ(parameter.Name, "P1");
    EXPECT_TRUE(parameter.Hide);
    EXPECT_TRUE(parameter.ConstantType);
    // The log shows the requests in call order. A request without an argument still ends in a tab,
    // which marks the empty third field.
    EXPECT_EQ(Requests(),
              "let\tRSWebServiceURL\thttp://rs/ReportServer/ReportService.asmx\n"
              "call\tLoad\t/reports/Custom/a b\\tc.rdl\n"
              "call\tLoad\t/reports/Custom/sheet.xml\n"
              "let\tCustomReportPath\tC:\\\\Reports\\\\Custom\\\\\n"
              "call\tUploadRDL\tCUSTOM\n"
              "call\tParameters.Count\t\n"
              "call\tGetParameterCOM.Name\t1\n"
              "call\tGetParameterCOM.Hide\t1\n"
              "call\tGetParameterCOM.ConstantType\t1\n");
}

TEST_F(CReportFormatterProgramTest, FailuresAreRaisedWithTheirNumbers) {
    CReportFormatterProgram program(component_);
    vb::RuntimeError e = Raised([&] { program.InitFolderStruct(); });
    // The script answers with -2146233079, which is 0x80131509 read as a signed 32-bit number.
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80131509u));
    EXPECT_EQ(e.Description, "The request failed with HTTP status 404: Not Found.");
    // For index 0 the name and Hide are answered properly, so the error comes from the third
    // request, whose "maybe" is neither True nor False.
    e = Raised([&] { program.GetParameterCOM(0); });
    EXPECT_EQ(e.Number, 13);
    EXPECT_EQ(e.Description, "The program '" + component_.file.string() +
                                 "' answered GetParameterCOM.ConstantType with 'maybe', which is "
                                 "not True or False.");
    // Only the request that is never answered meets the short bound: the
    // answers of the others come in time however busy the machine is.
    CReportFormatterProgram silent(component_, /*answerBoundMs=*/300);
    // The script replaces itself with a sleep of 30 seconds, so the program stays alive and prints
    // nothing; only the bound of 300 ms ends the wait.
    e = Raised([&] { silent.DeployReportImage("/logo.jpg"); });
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80131509u));
    EXPECT_EQ(e.Description, "The program '" + component_.file.string() +
                                 "' did not answer 'call DeployReportImage' within 300 ms.");

    CReportFormatterProgram ending(component_);
    // Here the script exits with 2 on reading the request. The ended program is reported with its
    // exit code, not as a missing answer in time.
    e = Raised([&] { ending.CreateSharedDataSource(); });
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80131509u));
    EXPECT_EQ(e.Description, "The program '" + component_.file.string() +
                                 "' ended with exit code 2 without answering 'call "
                                 "CreateSharedDataSource'.");
}

TEST_F(CReportFormatterProgramTest, CreateFindsTheRegisteredProgramOrTheBuiltInComponent) {
    // Nothing is registered yet, so the factory falls back to the built-in component.
    auto builtIn = MReportFormatter::Create();
    EXPECT_NE(dynamic_cast<CReportFormatterLocal*>(builtIn.get()), nullptr);
    ASSERT_EQ(win::Components::Register(component_), 0);
    auto registered = MReportFormatter::Create();
    EXPECT_NE(dynamic_cast<CReportFormatterProgram*>(registered.get()), nullptr);
    registered.reset();
    fs::permissions(component_.file, fs::perms::owner_read | fs::perms::owner_write);
    // A registered program that cannot be started is raised as error 429. The factory does not
    // fall back to the built-in component in that case.
    const vb::RuntimeError e = Raised([] { MReportFormatter::Create(); });
    EXPECT_EQ(e.Number, 429);
    EXPECT_EQ(e.Description, "The program '" + component_.file.string() +
                                 "' could not be started: Permission denied");
}

}  // namespace
}  // namespace tavo
