/*
 * Covers starting the help viewer, the F1 key and opening documents through the shell, with a
 * scripted host that records calls and returns chosen result codes. A help object builds its
 * address from the current folder, passes it on with context and topic, and keeps an error text
 * that is empty after success. The F1 handler works on one shared help object and shows that text
 * in a message box. The shell functions return their error text directly, with an empty string
 * meaning success.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "host/Scripted.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CTavoHelp.h"
#include "utilities/forms/MShellExecute.h"
#include "utilities/forms/MTavoHelp.h"

namespace tavo::test {
namespace {

// Stands for a viewer that fails by throwing instead of returning a code.
class ThrowingHelp : public host::IHelp {
  public:
    int Show(const std::string&, const std::string&, const std::string&) override {
        throw std::runtime_error("The help viewer could not be started");
    }
    void Close() override {}
};

// Expects the defaults of a new object. The address uses forward slashes, which generic_string
// gives on every platform.
TEST(TavoHelp, StartsOnTheHelpPageOfTheCurrentFolder) {
    host::ScopedScriptedHost host;
    CTavoHelp help;
    const std::string expected =
        "file://" + (std::filesystem::current_path() / "Help" / "wwhelp.htm").generic_string();
    EXPECT_EQ(help.BaseUrl(), expected);
    EXPECT_EQ(help.HelpContext(), "TAVO_Server_Administrator");
    EXPECT_EQ(help.HelpTopic(), "tavo_admin");
    EXPECT_TRUE(help.ShowHelp());
    ASSERT_EQ(host.help->calls.size(), 1u);
    EXPECT_EQ(host.help->calls[0].baseUrl, expected);
    EXPECT_EQ(help.LastErrorMessage(), "");
}

TEST(TavoHelp, ViewerFailureGivesTheFourLineText) {
    host::ScopedScriptedHost host;
    // Any result other than 0 counts as a failure; this one has no special meaning to the help
    // object, so the general text is expected.
    host.help->result = 3;
    CTavoHelp help;
    // With an argument HelpTopic sets the topic, without one it reads it.
    help.HelpTopic("budgets");
    EXPECT_FALSE(help.ShowHelp());
    EXPECT_EQ(help.LastErrorMessage(),
              "Unable to start help: \r\nBase URL: '" + help.BaseUrl() +
                  "'\r\nContext: 'TAVO_Server_Administrator'\r\nTopic: 'budgets'");
    host.help->result = 0;
    EXPECT_TRUE(help.ShowHelp());
    // A successful call clears the text left by the failed one, so the message always belongs to
    // the last ShowHelp.
    EXPECT_EQ(help.LastErrorMessage(), "");
}

TEST(TavoHelp, NoWebBrowserIsSaidInTheText) {
    host::ScopedScriptedHost host;
    // This one code adds a hint about the missing browser to the first line; the other three lines
    // stay the same.
    host.help->result = host::ShellNoAssociation;
    CTavoHelp help;
    help.HelpTopic("budgets");
    EXPECT_FALSE(help.ShowHelp());
    EXPECT_EQ(help.LastErrorMessage(),
              "Unable to start help: no web browser is installed to show the help pages "
              "(install one, or name it in BROWSER). \r\nBase URL: '" +
                  help.BaseUrl() + "'\r\nContext: 'TAVO_Server_Administrator'\r\nTopic: 'budgets'");
}

TEST(TavoHelp, ViewerThatCannotStartGivesItsDescription) {
    host::ScopedScriptedHost host;
    // Has to follow the scripted host, whose own recording viewer it replaces.
    host::SetHelp(std::make_shared<ThrowingHelp>());
    CTavoHelp help;
    EXPECT_FALSE(help.ShowHelp());
    // The exception does not leave ShowHelp. Its what() text becomes the message, without the
    // address, context and topic lines.
    EXPECT_EQ(help.LastErrorMessage(), "The help viewer could not be started");
}

TEST(TavoHelp, ReleaseClosesTheViewer) {
    host::ScopedScriptedHost host;
    { CTavoHelp help; }
    // The object's destructor closes the viewer, even though ShowHelp was never called here.
    EXPECT_EQ(host.help->closed, 1);
}

TEST(TavoHelpKey, F1ShowsTheTopicAndReportsFailuresInAnErrorBox) {
    host::ScopedScriptedHost host;
    // Another key is reported as not handled, so the caller can go on processing it.
    EXPECT_FALSE(MTavoHelp::HandleHelpKey(113, 0, "budgets"));
    EXPECT_TRUE(host.help->calls.empty());

    // F1 counts as handled with the shift argument set as well.
    EXPECT_TRUE(MTavoHelp::HandleHelpKey(MTavoHelp::KeyF1, /*shift=*/1, "budgets"));
    ASSERT_EQ(host.help->calls.size(), 1u);
    EXPECT_EQ(host.help->calls[0].topic, "budgets");
    EXPECT_TRUE(host.msgBox->shown.empty());

    host.help->result = 1;
    // Still true although the viewer failed: the result says that the key was used, and the
    // failure is told only in the message box.
    EXPECT_TRUE(MTavoHelp::HandleHelpKey(MTavoHelp::KeyF1, 0, "loading_unloading"));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
    EXPECT_EQ(host.msgBox->shown[0].title, host::AppTitle);
    EXPECT_EQ(host.msgBox->shown[0].prompt, MTavoHelp::GetHelpInstance().LastErrorMessage());
    // The shared object outlives the call, so its topic and error text can still be read
    // afterwards.
    EXPECT_EQ(MTavoHelp::GetHelpInstance().HelpTopic(),
              "loading_unloading");  // the last topic stays
}

struct ErrorTextCase {
    long code;
    const char* text;
};

class ShellErrorText : public ::testing::TestWithParam<ErrorTextCase> {};

// Results above 32 mean success and give an empty text, as 33 and 42 show. A failure code without
// a text of its own is named by its number, so 4 gives "Unable to open the document (error 4)".
TEST_P(ShellErrorText, MapsEveryResultOf32OrLessToAFailure) {
    EXPECT_EQ(MShellExecute::ShellExecuteErrorText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ShellErrorText,
    ::testing::Values(ErrorTextCase{2, "File not found"}, ErrorTextCase{3, "Path not found"},
                      ErrorTextCase{5, "Access denied"}, ErrorTextCase{8, "Out of memory"},
                      ErrorTextCase{11, "Invalid EXE file or error in EXE image"},
                      ErrorTextCase{26, "A sharing violation occurred"},
                      ErrorTextCase{27, "Incomplete or invalid file association"},
                      ErrorTextCase{28, "DDE Time out"},
                      ErrorTextCase{29, "DDE transaction failed"}, ErrorTextCase{30, "DDE busy"},
                      ErrorTextCase{31, "No association for file extension"},
                      ErrorTextCase{32, "DLL not found"},
                      ErrorTextCase{0, "Unable to open the document (error 0)"},
                      ErrorTextCase{4, "Unable to open the document (error 4)"},
                      ErrorTextCase{33, ""}, ErrorTextCase{42, ""}),
    [](const auto& info) { return "Code" + std::to_string(info.param.code); });

// Refused targets must not reach the shell at all: of the calls below only the first two are
// recorded, in that order.
TEST(ShellOpen, OpensExistingFilesAndWebAddressesOnly) {
    host::ScopedScriptedHost host;
    TempDir dir;
    const auto file = dir.Write("report one.txt", "x");
    EXPECT_EQ(MShellExecute::ShellOpen(file.string()), "");
    EXPECT_EQ(MShellExecute::ShellOpen("https://example.com/help?a=1"), "");
    EXPECT_EQ(MShellExecute::ShellOpen((dir / "missing.txt").string()), "File not found");
    EXPECT_EQ(MShellExecute::ShellOpen(dir.path().string()),
              "File not found");  // a folder is no file
    EXPECT_NE(MShellExecute::ShellOpen("ftp://example.com/x"), "");
    EXPECT_NE(MShellExecute::ShellOpen("javascript:alert(1)"), "");
    // The verb "print" is refused even for a file that exists.
    EXPECT_NE(MShellExecute::ShellExecuteDocument("print", file.string()), "");
    ASSERT_EQ(host.shell->opened.size(), 2u);
    EXPECT_EQ(host.shell->opened[0], file.string());
    EXPECT_EQ(host.shell->opened[1], "https://example.com/help?a=1");
}

// The name starts with a dash, which a launched program could take for an option. The full path
// starts with the folder instead.
TEST(ShellOpen, RelativePathsAreOpenedAbsolute) {
    host::ScopedScriptedHost host;
    TempDir dir;
    dir.Write("-x.txt", "x");
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::string result = MShellExecute::ShellOpen("-x.txt");
    // The current folder belongs to the whole process, so it is put back before any check can end
    // the test early.
    std::filesystem::current_path(old);
    EXPECT_EQ(result, "");
    ASSERT_EQ(host.shell->opened.size(), 1u);
    EXPECT_EQ(host.shell->opened[0], (dir / "-x.txt").string());
}

TEST(ShellOpen, FailureCodeOfTheShellBecomesItsText) {
    host::ScopedScriptedHost host;
    TempDir dir;
    const auto file = dir.Write("data.xyz", "x");
    // The file exists, so the text can only come from the shell's result, not from the check for a
    // missing file.
    host.shell->result = 31;
    EXPECT_EQ(MShellExecute::ShellOpen(file.string()), "No association for file extension");
}

}  // namespace
}  // namespace tavo::test
