/*
 * Clicks maintenance nodes of the main window's controller and judges each command by the message
 * box it leaves. The fixture lays out a temporary folder tree, connects through an in-memory
 * environment and then adds the openers under test. For the logo command, a shell script can stand
 * in as the reporting component; it has to be registered before the click.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "reports/MReportFormatter.h"
#include "shell/CMainController.h"
#include "testsupport/TempDir.h"
#include "win/Components.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

/// The main window's logo command through the report distribution openers,
/// from an administration folder beside the reporting web site, with a
/// classes hive of its own.
class ReportLogoFromTheMainWindow : public testing::Test {
  protected:
    void SetUp() override {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned; an
        // unset variable is kept as "".
        const char* old = std::getenv("TAVO_MACHINE_DIR");
        oldMachineDir_ = old ? old : "";
        setenv("TAVO_MACHINE_DIR", (dir_ / "machine").c_str(), 1);
        previous_ = fs::current_path();
        fs::create_directories(dir_ / "Admin");
        fs::create_directories(dir_ / "Server" / "Web" / "TAVOReporting");
        fs::create_directories(dir_ / "Server" / "Web" / "images");
        dir_.Write("Server/Web/images/ReportLogo.JPG", "jpg");
        // The working directory belongs to the whole process, so the old one is saved above and
        // put back in TearDown.
        fs::current_path(dir_ / "Admin");
        env_.Add("Main", {"good", "admin", "secret", "", ""});
        env_.defaultId = "Main";
        controller_.ConnectAndRefresh();
        AddReportDistributionWindows(controller_.RegisteredWindows());
        // Drops any boxes from connecting, so the tests count only those of their own click.
        host_.msgBox->shown.clear();
    }
    void TearDown() override {
        // Members outlive TearDown, so the process has left the temporary folder before dir_ is
        // destroyed.
        fs::current_path(previous_);
        setenv("TAVO_MACHINE_DIR", oldMachineDir_.c_str(), 1);
    }
    /// Registers a reporting component program that answers the image's
    /// upload with `answer`.
    void RegisterProgram(const std::string& answer) {
        win::Component c;
        c.progId = MReportFormatter::ProgID;
        c.classId = "{00000000-0000-0000-0000-000000000077}";
        c.kind = win::ComponentKind::Program;
        // The script answers each request line with one line: "ok", a tab and a value. The upload
        // call gets `answer`, as in "ok\t4: The image was uploaded."; other requests get an empty
        // value. `answer` sits inside single quotes in the script, so it must not contain one.
        c.file = dir_.Write("formatter.sh",
                            "#!/bin/sh\nwhile IFS= read -r line; do\n"
                            "  case \"$line\" in\n"
                            "    call*DeployReportImage*) printf 'ok\\t%s\\n' '" +
                                answer +
                                "' ;;\n"
                                "    *) printf 'ok\\t\\n' ;;\n"
                                "  esac\ndone\n");
        // Gives the owner the execute bit, which the script needs to be started as a program.
        fs::permissions(c.file, fs::perms::owner_all);
        ASSERT_EQ(win::Components::Register(c), 0);
    }
    // Clicks the logo command and returns its box's text. The count check is non-fatal, because
    // ASSERT needs a void function, so an empty list is handled before back() is called.
    std::string Shown() {
        controller_.NodeClick("KEY_MAINT_DEPLOYREPORTIMAGE");
        EXPECT_EQ(host_.msgBox->shown.size(), 1u);
        return host_.msgBox->shown.empty() ? std::string() : host_.msgBox->shown.back().prompt;
    }

    test::TempDir dir_;
    host::ScopedScriptedHost host_;
    test::MemoryMainView view_;
    test::MemoryEnvironment env_;
    // Declared after view_ and env_, which it is constructed from, and therefore destroyed before
    // them.
    CMainController controller_{view_, env_};

  private:
    fs::path previous_;
    std::string oldMachineDir_;
};

TEST_F(ReportLogoFromTheMainWindow, WithNothingRegisteredTheNoServerReasonIsShown) {
    EXPECT_EQ(Shown(),
              "Report image was NOT deployed due to the following condition: \r\n"
              "No report server is available for the deployment.");
}

TEST_F(ReportLogoFromTheMainWindow, AProgramAnsweringFourDeploysTheImage) {
    RegisterProgram("4: The image was uploaded.");
    EXPECT_EQ(Shown(), "Report image was successfully deployed");
}

// Here the answer starts with 1 and carries 404 in its text; the box then gives advice instead of
// the raw answer.
TEST_F(ReportLogoFromTheMainWindow, AProgramAnswering404GivesTheConnectionAdvice) {
    RegisterProgram("1: 404 Not Found");
    const std::string shown = Shown();
    EXPECT_EQ(shown.rfind("Report image was NOT deployed due to the following condition: \r\n"
                          "TAVO Server Administrator was not able to make a connection to "
                          "Reporting Services.",
                          0),
              0u)
        << shown;
    EXPECT_NE(shown.find("TAVOReporting.localhost.ReportingService key"), std::string::npos);
}

TEST_F(ReportLogoFromTheMainWindow, WebReportingHeadlinesOpensTheHeadlineList) {
    // The memory environment lends no configuration object: the list cannot
    // be read, says so, and is not shown.
    controller_.NodeClick("KEY_MAINT_HEADLINE");
    ASSERT_EQ(host_.msgBox->shown.size(), 1u);
    EXPECT_EQ(host_.msgBox->shown[0].prompt,
              "Unable to load headline list: The Config Settings reference has not been set.");
}

TEST_F(ReportLogoFromTheMainWindow, ReportDistributionOpensTheCycleList) {
    controller_.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
    ASSERT_EQ(host_.msgBox->shown.size(), 1u);
    // Only the start is compared, leaving the reason after the colon open.
    EXPECT_EQ(host_.msgBox->shown[0].prompt.rfind("Unable to load ReportCycle list: ", 0), 0u);
}

}  // namespace
}  // namespace tavo
