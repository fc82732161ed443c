/*
 * Exercises the Qt side of the host services: message boxes, event yielding, clipboard, help,
 * opening of files and web addresses, keyboard and regional settings. The program-starting tests
 * write small shell scripts into a temporary folder, have MQtHost run them, and judge by the files
 * the scripts leave and the prompts a scripted message box collects. Those results are complete
 * only after OpenedProgramsEnd has pumped events until the count of running programs is zero, so
 * the wait comes before the reading. PidIn and Runs serve the tests that look at a program while
 * it still lives. Host services, environment variables and regional settings belong to the whole
 * process, so what one test sets can reach the next unless it is put back or set anew.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/Host.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"
#include "utilities/forms/CTavoHelp.h"
#include "utilities/forms/MQtHost.h"
#include "vb/Format.h"
#include "vb/Information.h"
#include "vb/OleDate.h"
#include "vb/Regional.h"
#include "vb/Variant.h"

namespace tavo::test {
namespace {

// One row of the layout test: a VB style value and the box it must give. The buttons are compared
// as a set, so their order in the list does not matter.
struct BoxCase {
    const char* name;
    int style;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::Icon icon;
    // The button expected once the style's default number is resolved. A number past the last
    // button gives the first one: vbDefaultButton3 on Retry and Cancel yields Retry.
    QMessageBox::StandardButton defaultButton;
};

class QtMessageBoxLayout : public ::testing::TestWithParam<BoxCase> {};

// The box is built but not executed, so its properties can be read without an event loop or a
// click.
TEST_P(QtMessageBoxLayout, HasTheButtonsIconAndDefaultOfTheStyle) {
    const BoxCase& c = GetParam();
    auto box = MQtHost::BuildMessageBox("Prompt text", c.style, "Caption");
    EXPECT_EQ(box->text(), "Prompt text");
    EXPECT_EQ(box->windowTitle(), "Caption");
    EXPECT_EQ(box->icon(), c.icon);
    // Joins the listed buttons into one flag value, so the comparison fails for a button too many
    // as well as for one too few.
    QMessageBox::StandardButtons expected;
    for (auto b : c.buttons) expected |= b;
    EXPECT_EQ(box->standardButtons(), expected);
    // Stops here when there is no default button, so that case is reported as such and not as a
    // wrong button.
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
}

// The rows take the six button sets one by one and mix in icons and default numbers with a bitwise
// or. Where a style names no icon the box must show none, and where it names no default the first
// button is it.
INSTANTIATE_TEST_SUITE_P(
    Styles, QtMessageBoxLayout,
    ::testing::Values(
        BoxCase{"OkOnly", host::vbOKOnly, {QMessageBox::Ok}, QMessageBox::NoIcon, QMessageBox::Ok},
        BoxCase{"OkCancelCritical",
                host::vbOKCancel | host::vbCritical,
                {QMessageBox::Ok, QMessageBox::Cancel},
                QMessageBox::Critical,
                QMessageBox::Ok},
        BoxCase{"AbortRetryIgnoreThird",
                host::vbAbortRetryIgnore | host::vbDefaultButton3,
                {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
                QMessageBox::NoIcon,
                QMessageBox::Ignore},
        BoxCase{"YesNoCancelQuestionSecond",
                host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2,
                {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
                QMessageBox::Question,
                QMessageBox::No},
        BoxCase{"YesNoExclamation",
                host::vbYesNo | host::vbExclamation,
                {QMessageBox::Yes, QMessageBox::No},
                QMessageBox::Warning,
                QMessageBox::Yes},
        BoxCase{"RetryCancelInformationThirdFallsBack",
                host::vbRetryCancel | host::vbInformation | host::vbDefaultButton3,
                {QMessageBox::Retry, QMessageBox::Cancel},
                QMessageBox::Information,
                QMessageBox::Retry}),
    [](const auto& info) { return std::string(info.param.name); });

/// Waits until every program opened apart has ended and its end is told.
bool OpenedProgramsEnd() {
    // qWaitFor keeps processing events while it polls, which lets Qt deliver the end of a process.
    // It gives false after 30 seconds, so callers check the result before they rely on anything
    // the programs left.
    return QTest::qWaitFor([] { return MQtHost::OpenedProgramsRunning() == 0; }, 30000);
}

/// Whether a process runs (a process that has ended but is not yet collected
/// does not).
bool Runs(pid_t pid) {
    // On Linux this file reads like "123 (sleep) S 1 ...": the id, the program name in
    // parentheses, then a state letter. It is gone once the process has been collected, and the
    // failed read then means not running.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // Searches from the end because a program name may itself hold parentheses or spaces. In "123
    // (sleep) S" the last parenthesis is at index 10 and the state letter two further on, at 12; a
    // Z there marks a process that has ended but is not collected.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

/// The process id a program wrote to `file`, once it has; 0 when it never does.
pid_t PidIn(const std::filesystem::path& file) {
    // Waits for the newline and not just for the file: the shell creates the file before echo
    // fills it, and std::stol throws on an empty text.
    const auto written = [&] {
        return std::filesystem::exists(file) &&
               test::ReadFile(file).find('\n') != std::string::npos;
    };
    // Callers must rule out 0 before they signal the result, since kill with process id 0 goes to
    // the caller's whole process group.
    if (!QTest::qWaitFor(written, 20000)) return 0;
    return static_cast<pid_t>(std::stol(test::ReadFile(file)));
}

// Installs the Qt services before each test body and clears the seven setters afterwards. A test
// that wants a scripted message box sets it in its body, where it replaces the Qt one, and the
// destructor drops that as well.
class QtHostTest : public ::testing::Test {
  protected:
    QtHostTest() { MQtHost::InstallQtHost(); }
    ~QtHostTest() override {
        host::SetMessageBox(nullptr);
        host::SetYield(nullptr);
        host::SetClipboard(nullptr);
        host::SetShell(nullptr);
        host::SetHelp(nullptr);
        host::SetLocale(nullptr);
        host::SetKeyboard(nullptr);
    }
};

TEST_F(QtHostTest, MessageBoxReturnsTheButtonClickedAndTheAppTitleByDefault) {
    QString title;
    // The answer is prepared before MsgBox is called, because MsgBox returns only after the box
    // has been answered. The click on No from inside the callback is what ends it.
    ModalAnswer answer([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    // The empty caption is the point here: the title seen on the box must then be host::AppTitle.
    EXPECT_EQ(host::MsgBox("Remove it?", host::vbYesNo | host::vbQuestion, ""), host::vbNo);
    EXPECT_EQ(title, host::AppTitle);
}

TEST_F(QtHostTest, YieldRunsPendingEvents) {
    bool ran = false;
    // A zero timer does not fire at once but when events are next processed, so the flag can be
    // true below only if Yield processed them.
    QTimer::singleShot(0, [&] { ran = true; });
    host::Yield();
    EXPECT_TRUE(ran);
}

TEST_F(QtHostTest, ClipboardRoundTrip) {
    host::ClipboardService().SetText("SELECT 1");
    EXPECT_EQ(host::ClipboardService().GetText(), "SELECT 1");
    host::ClipboardService().Clear();
    EXPECT_EQ(host::ClipboardService().GetText(), "");
}

TEST_F(QtHostTest, HelpWithoutItsStartPageFailsWithoutStartingABrowser) {
    TempDir dir;
    // The temporary folder holds no Help/wwhelp.htm, so Show must answer 2, the code Open also
    // gives for a file that does not exist.
    const std::string base = "file://" + (dir / "Help" / "wwhelp.htm").string();
    EXPECT_EQ(host::HelpService().Show(base, "TAVO_Server_Administrator", "tavo_admin"), 2);
}

/// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
  public:
    // A null value unsets the variable for the scope. The name is kept as a pointer, so it must
    // outlive the object; the tests pass literals.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied into a string because the text getenv returns may change or go away with the
        // setenv below.
        if (had_) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that did not exist before is removed again, not left as an empty one, since code
    // that tests getenv for null tells the two apart.
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

/// F1 with BROWSER unset, on a path of made-up programs: each leaves a file
/// "<name>.ran" holding the address it was given.
struct HelpOpenerCase {
    const char* name;
    int xdgOpenExit;      // -1: no xdg-open on the path
    const char* browser;  // "" for none; else a browser of the list
    // What Show returns. It is settled when a program has been started, so an xdg-open that fails
    // later still gives 0, as in XdgOpenFailsAndNoBrowser.
    int result;
    const char* ran;     // the program that got the address; "" for none
    bool toldNoBrowser;  // a message says that no browser is installed
};

class QtHelpOpener : public QtHostTest, public ::testing::WithParamInterface<HelpOpenerCase> {};

// Runs Show against a folder holding just the programs of the case, waits for them to end, then
// checks which ones recorded the page and whether a message was shown.
TEST_P(QtHelpOpener, TriesXdgOpenThenABrowserOfTheListThenSaysNoneIsFound) {
    const HelpOpenerCase& c = GetParam();
    auto boxes = std::make_shared<host::ScriptedMessageBox>();
    host::SetMessageBox(boxes);
    TempDir dir;
    dir.Write("Help/wwhelp.htm", "<html></html>");
    // Writes a script that stores its first argument next to itself and ends with the given code.
    // It uses an absolute /bin/sh and printf, which the usual shells have built in, so it works
    // although PATH holds nothing but this folder.
    const auto program = [&](const std::string& name, int exitCode) {
        dir.Write("bin/" + name, "#!/bin/sh\nprintf %s \"$1\" > \"$0.ran\"\nexit " +
                                     std::to_string(exitCode) + "\n");
        std::filesystem::permissions(dir / "bin" / name, std::filesystem::perms::owner_all);
    };
    // Makes the bin folder exist even for a case that puts no program into it.
    dir.Write("bin/readme", "");
    if (c.xdgOpenExit >= 0) program("xdg-open", c.xdgOpenExit);
    if (*c.browser != '\0') program(c.browser, 0);
    // PATH is replaced, not extended, so a browser installed on the machine cannot be found and
    // change the outcome.
    const ScopedEnv path("PATH", (dir / "bin").c_str());
    const ScopedEnv browser("BROWSER", nullptr);
    const std::string base = "file://" + (dir / "Help" / "wwhelp.htm").string();
    EXPECT_EQ(host::HelpService().Show(base, "TAVO_Server_Administrator", "tavo_admin"), c.result);
    // A browser that takes over is started after xdg-open has failed, and the message comes later
    // still, so files and boxes are read only after this wait.
    ASSERT_TRUE(OpenedProgramsEnd());
    // Asking again with the same arguments gives the same page address, so it can be compared with
    // what the programs recorded.
    const std::string page = MQtHost::HelpStartPage(base, "TAVO_Server_Administrator", "tavo_admin",
                                                    MQtHost::HelpPagesFolder());
    for (const char* name : {"xdg-open", "x-www-browser", "lynx"}) {
        const std::filesystem::path ran = dir / "bin" / (std::string(name) + ".ran");
        // xdg-open gets the address whenever it exists, even if another program ends up showing
        // it. With exit code 3 and x-www-browser, both .ran files must hold the page.
        const bool tried = std::string(name) == "xdg-open" && c.xdgOpenExit >= 0;
        if (std::string(name) == c.ran || tried) {
            EXPECT_EQ(test::ReadFile(ran), page) << name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(ran)) << name << " was started";
        }
    }
    // A message is due only where xdg-open was started and failed with no browser to follow. With
    // nothing to start at all, Show reports it by its return value and no box appears.
    ASSERT_EQ(boxes->shown.size(), c.toldNoBrowser ? 1u : 0u);
    if (c.toldNoBrowser) {
        EXPECT_EQ(boxes->shown[0].prompt,
                  CTavoHelp::FailureText(host::ShellNoAssociation, base,
                                         "TAVO_Server_Administrator", "tavo_admin"));
    }
}

// Exit 0 from xdg-open must leave lynx untouched, exit 3 must pass the page on to the browser, and
// -1 must go straight to the browser. The last two rows differ in how the failure is told: 0 and a
// box, or ShellNoAssociation and no box.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtHelpOpener,
    ::testing::Values(HelpOpenerCase{"XdgOpenShowsIt", 0, "lynx", 0, "xdg-open", false},
                      HelpOpenerCase{"XdgOpenFindsNoToolSoTheListsBrowser", 3, "x-www-browser", 0,
                                     "x-www-browser", false},
                      HelpOpenerCase{"NoXdgOpenSoTheListsBrowser", -1, "lynx", 0, "lynx", false},
                      HelpOpenerCase{"XdgOpenFailsAndNoBrowser", 3, "", 0, "", true},
                      HelpOpenerCase{"NothingAtAll", -1, "", host::ShellNoAssociation, "", false}),
    [](const ::testing::TestParamInfo<HelpOpenerCase>& info) { return info.param.name; });

// Without a desktop session xdg-open runs the browser in the foreground until
// it is closed; the window must stay alive meanwhile.
TEST_F(QtHostTest, HelpReturnsWhileItsOpenerStillRunsAndTheWindowStaysAlive) {
    // Collects whatever message follows when the opener is ended by a signal below, so that no
    // real modal box can hold up the test.
    host::SetMessageBox(std::make_shared<host::ScriptedMessageBox>());
    TempDir dir;
    dir.Write("Help/wwhelp.htm", "<html></html>");
    // The exec keeps the process id that was just written, so the recorded id is that of the sleep
    // and a signal to it ends the opener itself. The path to sleep is absolute because PATH holds
    // only the test's folder.
    dir.Write("bin/xdg-open", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec /bin/sleep 20\n");
    std::filesystem::permissions(dir / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    const ScopedEnv path("PATH", (dir / "bin").c_str());
    bool eventsRan = false;
    // Queued before Show and checked after it: the timer fires only if this process still handles
    // events while the opener sleeps.
    QTimer::singleShot(0, [&] { eventsRan = true; });
    const std::string base = "file://" + (dir / "Help" / "wwhelp.htm").string();
    EXPECT_EQ(host::HelpService().Show(base, "TAVO_Server_Administrator", "tavo_admin"), 0);
    const pid_t opener = PidIn(dir / "bin" / "xdg-open.pid");
    ASSERT_GT(opener, 0);
    EXPECT_TRUE(Runs(opener)) << "Show waited for the opener to end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return eventsRan; }, 5000));
    // The opener has not ended, so it must still be counted; the count falls to 0 only after the
    // signal below and some event processing.
    EXPECT_EQ(MQtHost::OpenedProgramsRunning(), 1);
    ::kill(opener, SIGTERM);  // no browser is on the path to take over
    EXPECT_TRUE(OpenedProgramsEnd());
}

// xdg-open shows a file URL by its path and drops what follows "#" or "?".
TEST_F(QtHostTest, HelpTopicReachesThePageWhenTheOpenerDropsTheFragment) {
    TempDir dir;
    dir.Write("Help/wwhelp.htm", "<html>the start page</html>");
    dir.Write("bin/xdg-open",
              "#!/bin/sh\nfile=${1#file://}\nfile=${file%%#*}\nfile=${file%%\\?*}\n"
              "cat \"$file\" > \"$0.shown\"\n");
    std::filesystem::permissions(dir / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    // The test's folder comes first so that its xdg-open wins over an installed one; the system
    // folders follow because the script needs cat.
    const ScopedEnv path("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str());
    const std::string base = "file://" + (dir / "Help" / "wwhelp.htm").string();
    ASSERT_EQ(host::HelpService().Show(base, "TAVO_Server_Administrator", "client_add"), 0);
    ASSERT_TRUE(OpenedProgramsEnd());
    const std::string shown = test::ReadFile(dir / "bin" / "xdg-open.shown");
    EXPECT_NE(shown.find("Requested topic: <code>client_add</code> (TAVO_Server_Administrator)"),
              std::string::npos)
        << shown;
    // It leads on to the start page with the context and topic.
    std::string url = MQtHost::HelpUrl(base, "TAVO_Server_Administrator", "client_add");
    // Inside an HTML attribute the ampersand between context and topic is written as an entity, so
    // the expected address is changed the same way before the search.
    url.replace(url.find('&'), 1, "&amp;");
    EXPECT_NE(shown.find("<meta http-equiv=\"refresh\" content=\"0; url=" + url + "\">"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("href=\"" + url + "\""), std::string::npos) << shown;
}

// The topic ends up in three places with different quoting: a file name, HTML text and the
// fragment of an address. Each is checked with characters that have a meaning there.
TEST(QtHelpStartPage, NamesTheTopicWithItsMarkupQuotedAndStaysInAPrivateFolder) {
    TempDir dir;
    const std::filesystem::path folder = dir / "cache" / "help";
    const std::string base = "file:///opt/Admin/Help/wwhelp.htm";
    const std::string page = MQtHost::HelpStartPage(base, "C<1>", "a\"b&<script>", folder);
    // rfind with position 0 finds the text only at the very start, so this is a prefix test. In
    // the file name the quote, ampersand and angle brackets each become an underscore:
    // a"b&<script> gives a_b__script_.
    ASSERT_EQ(page.rfind("file://" + folder.string() + "/topic-a_b__script_-", 0), 0u) << page;
    const std::string text = test::ReadFile(page.substr(7));
    EXPECT_NE(text.find("<code>a&quot;b&amp;&lt;script&gt;</code> (C&lt;1&gt;)"), std::string::npos)
        << text;
    // In the link the values are percent-encoded first, so the topic's own ampersand is %26 and
    // only the separator before "topic=" appears as an HTML entity.
    EXPECT_NE(text.find("href=\"file:///opt/Admin/Help/wwhelp.htm#context=C%3C1%3E&amp;topic="
                        "a%22b%26%3Cscript%3E\""),
              std::string::npos)
        << text;
    // The folder did not exist before the call, so HelpStartPage made it, and the permission bits
    // must be exactly read, write and search for the owner with none for group or others.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Another topic has a page of its own; the same one the same page.
    EXPECT_NE(MQtHost::HelpStartPage(base, "C<1>", "other", folder), page);
    EXPECT_EQ(MQtHost::HelpStartPage(base, "C<1>", "a\"b&<script>", folder), page);
    // A start page on the web takes the address itself.
    EXPECT_EQ(MQtHost::HelpStartPage("https://help.example/wwhelp.htm", "C", "t", folder),
              "https://help.example/wwhelp.htm#context=C&topic=t");
}

// The search path is an argument, not read from PATH, so the folders can be tried without touching
// the environment.
TEST(QtHelpBrowser, ABrowserIsFoundByNameOnThePath) {
    TempDir dir;
    dir.Write("empty/readme", "");
    dir.Write("one/x-www-browser", "");
    dir.Write("two/lynx", "");
    std::filesystem::permissions(dir / "one" / "x-www-browser", std::filesystem::perms::owner_all);
    std::filesystem::permissions(dir / "two" / "lynx", std::filesystem::perms::owner_all);
    const std::string empty = (dir / "empty").string();
    EXPECT_EQ(MQtHost::WebBrowserOnPath(empty.c_str()), "");
    // Null is what getenv gives when PATH is not set, so it must count as a path without browsers.
    EXPECT_EQ(MQtHost::WebBrowserOnPath(nullptr), "");
    // A folder without a browser does not end the search; the next entry is tried, and the result
    // is the full path of the file found.
    EXPECT_EQ(MQtHost::WebBrowserOnPath((empty + ":" + (dir / "one").string()).c_str()),
              (dir / "one" / "x-www-browser").string());
    // The two colons make empty entries ahead of the folder; they must yield nothing and not stop
    // the search.
    EXPECT_EQ(MQtHost::WebBrowserOnPath(("::" + (dir / "two").string()).c_str()),
              (dir / "two" / "lynx").string());
    // A file of a browser's name that cannot run is none.
    dir.Write("three/firefox", "");
    std::filesystem::permissions(dir / "three" / "firefox", std::filesystem::perms::owner_read);
    EXPECT_EQ(MQtHost::WebBrowserOnPath((dir / "three").c_str()), "");
}

TEST_F(QtHostTest, ShellRefusesWhatIsNeitherAFileNorAWebAddress) {
    // A scheme other than a web address or file is refused with 31, while a plain path that does
    // not exist gives 2, so callers can tell the two apart.
    EXPECT_EQ(host::ShellService().Open("ftp://example.com/x"), 31);
    EXPECT_EQ(host::ShellService().Open("/no/such/file.txt"), 2);
}

TEST_F(QtHostTest, SkipStartupCountsAsLeftShiftHeld) {
    setenv("TAVO_SKIP_STARTUP", "1", 1);
    EXPECT_TRUE(host::KeyboardService().LeftShiftDown());
    // The answer changes without a new InstallQtHost, so the variable is read at the call and not
    // remembered from the start.
    unsetenv("TAVO_SKIP_STARTUP");
    EXPECT_FALSE(host::KeyboardService().LeftShiftDown());  // no key is held here
}

// VB patterns write minutes as "n", because "m" means months there, and the twelve-hour marker as
// AMPM. The two locales also swap the decimal and group separators, which shows up a mix-up
// between them.
TEST(QtLocale, RegionalSettingsInVbNotation) {
    const vb::RegionalSettings us =
        MQtHost::RegionalFrom(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator, '.');
    EXPECT_EQ(us.groupSeparator, ',');
    EXPECT_EQ(us.shortDateFormat, "M/d/yyyy");
    EXPECT_EQ(us.timeFormat, "h:nn:ss AMPM");
    const vb::RegionalSettings de =
        MQtHost::RegionalFrom(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.decimalSeparator, ',');
    EXPECT_EQ(de.groupSeparator, '.');
    EXPECT_EQ(de.shortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(de.timeFormat, "HH:nn:ss");
}

// Some locales put words into their patterns. VB needs them in double quotes, or their letters
// would be read as date fields: the "h" of "min" and "h" in fr_CA must stay text while HH and nn
// stay fields.
TEST(QtLocale, QuotedTextOfAPatternStaysText) {
    struct Case {
        const char* locale;
        const char* shortDate;
        const char* time;
    };
    const Case cases[] = {
        {"nds_DE", "d.MM.yyyy", "\"Klock\" H.nn:ss"},
        {"nds_NL", "d.MM.yyyy", "\"Klock\" H.nn:ss"},
        {"bg_BG", "d.MM.yyyy \"\u0433\".", "H:nn:ss \"\u0447\"."},
        {"fr_CA", "yyyy-MM-dd", "HH \"h\" nn \"min\" ss \"s\""},
        {"zh_TW", "yyyy/M/d", "\"B\"h:nn:ss"},
    };
    for (const Case& c : cases) {
        // Adds the locale's name to a failure, as the expectations in the loop are the same lines
        // for every row.
        SCOPED_TRACE(c.locale);
        const vb::RegionalSettings s = MQtHost::RegionalFrom(QLocale(c.locale));
        EXPECT_EQ(s.shortDateFormat, c.shortDate);
        EXPECT_EQ(s.timeFormat, c.time);
    }
}

// Every locale Qt knows: its patterns format a date-time, and the short date
// they show reads back as the same date (lists sort and look up dates by
// their shown text).
TEST(QtLocale, EveryLocaleFormatsADateTimeAndReadsItsShortDateBack) {
    // The regional settings are shared by the whole process, so they are kept here and put back
    // after the loop.
    const vb::RegionalSettings saved = vb::Regional();
    // Day 13 cannot be a month, so a short date read back with day and month swapped cannot pass
    // for the same date.
    const vb::Date when = vb::MakeDate(2026, 12, 13, 14, 5, 9);
    const vb::Date day = vb::MakeDate(2026, 12, 13);
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    std::vector<std::string> unread;
    for (const QLocale& locale : locales) {
        vb::SetRegional(MQtHost::RegionalFrom(locale));
        const std::string general = vb::CStr(vb::Variant(when));
        const std::string shortDate = vb::Format(vb::Variant(day), "Short Date");
        vb::Date back;
        // The order of the conditions matters: the serial in back is compared only after
        // ParseDateText has reported success. Failing locales are collected rather than reported
        // singly, so one run names them all.
        if (general.empty() || !vb::ParseDateText(shortDate, back) || back.serial != day.serial)
            unread.push_back(locale.name().toStdString() + ": '" + shortDate + "', '" + general +
                             "'");
    }
    vb::SetRegional(saved);
    // Guards against a list that is empty or cut short, with which the loop would pass without
    // having tested much.
    EXPECT_GT(locales.size(), 300);
    std::string list;
    for (const std::string& entry : unread) list += "\n" + entry;
    EXPECT_TRUE(unread.empty()) << unread.size() << " locales:" << list;
}

// The arguments are the variable's text, the X11 answer if there is one, and the modifier state. A
// set variable decides alone, even "0" against a held modifier; an X11 answer comes next;
// std::nullopt leaves the decision to the modifier.
TEST(QtKeyboard, SkipStartupOverridesThenX11ThenModifier) {
    EXPECT_TRUE(MQtHost::LeftShiftDecision("1", false, false));
    EXPECT_FALSE(MQtHost::LeftShiftDecision("0", false, true));
    EXPECT_TRUE(MQtHost::LeftShiftDecision(nullptr, true, false));
    EXPECT_TRUE(MQtHost::LeftShiftDecision(nullptr, std::nullopt, true));
    EXPECT_FALSE(MQtHost::LeftShiftDecision(nullptr, std::nullopt, false));
}

// The topic's space becomes %20 and its ampersand %26, so that ampersand cannot be taken for the
// one separating context and topic.
TEST(QtHelpUrl, CarriesContextAndTopicEncoded) {
    EXPECT_EQ(
        MQtHost::HelpUrl("file:///opt/Admin/Help/wwhelp.htm", "TAVO_Server_Administrator", "a b&c"),
        "file:///opt/Admin/Help/wwhelp.htm#context=TAVO_Server_Administrator&topic=a%20b%26c");
}

/// An opener that records its arguments and exits with $OPENER_EXIT; its ends
/// are told in scripted message boxes.
class OpenerTest : public ::testing::Test {
  protected:
    // The script records the number of its arguments and the first one, as in "1|/tmp/doc.txt", so
    // a target split into several words shows up in the count. It gets its output file and exit
    // code from the environment it inherits.
    OpenerTest() {
        opener = dir.Write(
            "opener.sh",
            "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$OPENER_OUT\"\nexit $OPENER_EXIT\n");
        chmod(opener.c_str(), 0755);
        setenv("OPENER_OUT", (dir / "out.txt").c_str(), 1);
        // Set again for each test, so an exit code chosen by an earlier test does not carry over.
        setenv("OPENER_EXIT", "0", 1);
        host::SetMessageBox(boxes);
    }
    ~OpenerTest() override { host::SetMessageBox(nullptr); }
    // Waits for the opener first, since OpenWithOpener returns before it has ended. Without an
    // output file it gives a fixed text, so a target that must not start anything is checked with
    // the same comparison.
    std::string Received() const {
        EXPECT_TRUE(OpenedProgramsEnd());
        return std::filesystem::exists(dir / "out.txt") ? ReadFile(dir / "out.txt") : "<not run>";
    }
    TempDir dir;
    std::filesystem::path opener;
    // Shared with the host, so the tests can read the prompts the host put up. The initializer
    // runs before the constructor body that hands it over.
    std::shared_ptr<host::ScriptedMessageBox> boxes = std::make_shared<host::ScriptedMessageBox>();
};

// The file name has spaces, a semicolon and two command substitutions. A shell would split or
// expand it, and the record would then differ from one argument with the exact path.
TEST_F(OpenerTest, TargetArrivesAsOneArgumentWithoutAShell) {
    const auto file = dir.Write("a b; $(touch x) `y`.txt", "x");
    // 42 is the result for an opener that was started, whatever exit code it ends with later.
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), file.string()), 42);
    EXPECT_EQ(Received(), "1|" + file.string());
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST_F(OpenerTest, WebAddressesArePassedAsTheyAre) {
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), "https://example.com/?q=a%20b&x=$(id)"), 42);
    EXPECT_EQ(Received(), "1|https://example.com/?q=a%20b&x=$(id)");
    // A web address with a bare space is refused; it is not encoded on the caller's behalf.
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), "https://example.com/a b"), 31);
}

// Targets are checked before anything is started: a file that does not exist gives 2, a foreign
// scheme or an empty target 31, and the opener leaves no record.
TEST_F(OpenerTest, RefusedTargetsNeverStartTheOpener) {
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), (dir / "missing.txt").string()), 2);
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), "ftp://example.com/file"), 31);
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), ""), 31);
    EXPECT_EQ(Received(), "<not run>");
}

struct ExitCase {
    // Kept as text because it goes into OPENER_EXIT unchanged and also forms the test's name.
    const char* exitCode;
    const char* told;  // the reason in the message box; "" for none
};

class OpenerExit : public OpenerTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(OpenerExit, TellsTheOpenersFailureWhenItEnds) {
    const auto file = dir.Write("doc.txt", "x");
    // Has to come before OpenWithOpener, because the opener takes over the environment as it is
    // when it starts.
    setenv("OPENER_EXIT", GetParam().exitCode, 1);
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), file.string()), 42);
    // Received waits until the opener has ended, so the boxes below are looked at after its
    // failure could be told.
    ASSERT_EQ(Received(), "1|" + file.string());
    if (*GetParam().told == '\0') {
        EXPECT_TRUE(boxes->shown.empty());
        return;
    }
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].prompt,
              "Unable to open '" + file.string() + "': " + GetParam().told + ".");
    // The mask keeps the bits that hold the icon in a VB style, so the buttons of the box do not
    // affect the comparison.
    EXPECT_EQ(boxes->shown[0].style & 0x70, host::vbExclamation);
}

// Exit 0 must stay silent. Codes 3 and 4 share one reason, while 1 and 2 have their own.
INSTANTIATE_TEST_SUITE_P(Codes, OpenerExit,
                         ::testing::Values(ExitCase{"0", ""},
                                           ExitCase{"1", "Incomplete or invalid file association"},
                                           ExitCase{"2", "File not found"},
                                           ExitCase{"3", "No association for file extension"},
                                           ExitCase{"4", "No association for file extension"}),
                         [](const auto& info) {
                             return std::string("Exit") + info.param.exitCode;
                         });

// An opener that cannot be started is known at once, so the answer is 31 and not 42, and it must
// not stay in the count of running programs.
TEST_F(OpenerTest, MissingOpenerMeansNoAssociation) {
    const auto file = dir.Write("doc.txt", "x");
    EXPECT_EQ(MQtHost::OpenWithOpener((dir / "no-such-opener").string(), file.string()), 31);
    EXPECT_EQ(MQtHost::OpenedProgramsRunning(), 0);
}

TEST_F(OpenerTest, ReturnsWhileTheOpenerStillRunsAndTheWindowStaysAlive) {
    const auto file = dir.Write("doc.txt", "x");
    // The shell writes its own id and then becomes the sleep, so the id stays valid for the check
    // and the signal below. PATH is unchanged in this test, so sleep needs no full path.
    const auto slow = dir.Write("slow.sh", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 20\n");
    chmod(slow.c_str(), 0755);
    bool eventsRan = false;
    QTimer::singleShot(0, [&] { eventsRan = true; });
    EXPECT_EQ(MQtHost::OpenWithOpener(slow.string(), file.string()), 42);
    const pid_t pid = PidIn(dir / "slow.sh.pid");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Runs(pid)) << "OpenWithOpener waited for the opener to end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return eventsRan; }, 5000));
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(OpenedProgramsEnd());
}

// What the opener leaves running is the user's: the window neither waits for
// it nor ends it, and the opener's failure is still told once the opener
// itself has ended.
TEST_F(OpenerTest, WhatTheOpenerLeavesRunningIsNeitherWaitedForNorEnded) {
    const auto file = dir.Write("doc.txt", "x");
    // Here $! is the id of the background sleep, not of the script. The script itself exits with 1
    // straight away, which is the failure that must be told.
    const auto leaver =
        dir.Write("leaver.sh", "#!/bin/sh\nsleep 60 &\necho $! > \"$0.left\"\nexit 1\n");
    chmod(leaver.c_str(), 0755);
    EXPECT_EQ(MQtHost::OpenWithOpener(leaver.string(), file.string()), 42);
    const pid_t left = PidIn(dir / "leaver.sh.left");
    ASSERT_GT(left, 0);
    // The wait gives up after 30 seconds and the sleep lasts 60, so this fails if the count also
    // covered what the opener left behind.
    EXPECT_TRUE(OpenedProgramsEnd()) << "the window waited for what the opener left";
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].prompt,
              "Unable to open '" + file.string() + "': Incomplete or invalid file association.");
    EXPECT_TRUE(Runs(left)) << "what the opener left running was ended";
    ::kill(left, SIGKILL);
}

// These variables carry the instructions from the test below to the process it starts. The first
// holds the opener's path and marks the process as started for this purpose; of the second only
// its presence counts.
constexpr const char* AdministratorOpener = "TAVO_TEST_ADMINISTRATOR_OPENER";
constexpr const char* AdministratorExits = "TAVO_TEST_ADMINISTRATOR_EXITS";

/// The administrator of the test below, a process of its own: opens a file
/// with the opener it is given; then, with AdministratorExits set, exits as
/// soon as the opener has said it runs (a plain Exit), else lives until it
/// is ended.
TEST(OpenerAdministrator, OpensAFileAndWaits) {
    const char* opener = std::getenv(AdministratorOpener);
    // In an ordinary run of the whole suite the variable is not set and the test has nothing to
    // do.
    if (opener == nullptr) GTEST_SKIP() << "started by other tests only";
    TempDir dir;
    const auto file = dir.Write("doc.txt", "x");
    EXPECT_EQ(MQtHost::OpenWithOpener(opener, file.string()), 42);
    if (std::getenv(AdministratorExits) != nullptr) {
        const std::filesystem::path pid = std::string(opener) + ".pid";
        // The script moves this file into place as its last step before the foreground sleep, so
        // once it exists the other two programs have been started and recorded.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(pid); }, 20000));
        return;
    }
    // Keeps handling events for two minutes, long enough for the parent test to end this process
    // by a signal.
    QTest::qWait(120000);
}

/// How the administrator ends: a plain exit (0) or a signal.
class OpenerOfAnEndedAdministrator : public ::testing::TestWithParam<int> {};

// The opener leaves a program running in the background, one in a session of
// its own, and runs one in the foreground; the administrator then ends. All
// three are the user's and live on; the old guard of opened programs killed
// them within its grace of 2 s, so they are looked at 4 s later.
TEST_P(OpenerOfAnEndedAdministrator, LeavesEverythingItStartedRunning) {
    TempDir dir;
    // The .pid file is written under another name and then moved, so it appears complete and after
    // the other two. A background job of a script does not lead a process group, so setsid runs
    // the sleep in the same process and $! is its id. The sleeps of about a minute outlast the
    // checks.
    const auto opener = dir.Write("opener.sh",
                                  "#!/bin/sh\nsleep 60 &\necho $! > \"$0.background\"\n"
                                  "setsid sleep 62 &\necho $! > \"$0.apart\"\n"
                                  "echo $$ > \"$0.pid.part\"\nmv \"$0.pid.part\" \"$0.pid\"\n"
                                  "exec sleep 61\n");
    chmod(opener.c_str(), 0755);
    std::vector<std::string> variables = {std::string(AdministratorOpener) + "=" + opener.string()};
    if (GetParam() == 0) variables.push_back(std::string(AdministratorExits) + "=1");
    // The administrator is a separate process, so it can be ended by a signal without ending this
    // test run.
    const pid_t administrator =
        test::StartTestChild("OpenerAdministrator.OpensAFileAndWaits", variables);
    ASSERT_GT(administrator, 0);
    // The ids are read before any signal is sent, so the administrator is not ended until the
    // opener has started its three programs.
    const pid_t foreground = PidIn(dir / "opener.sh.pid");
    const pid_t background = PidIn(dir / "opener.sh.background");
    const pid_t apart = PidIn(dir / "opener.sh.apart");
    const auto cleanUp = [&] {
        // Leaves out an id of 0, which stands for a program that did not report and would make
        // kill signal this process's own group.
        for (const pid_t pid : {foreground, background, apart})
            if (pid > 0) ::kill(pid, SIGKILL);
    };
    if (GetParam() != 0) ::kill(administrator, GetParam());
    int status = 0;
    // Collects the administrator, so what follows is looked at when it has really ended and not
    // merely been told to.
    ASSERT_EQ(::waitpid(administrator, &status, 0), administrator);
    if (GetParam() == 0) {
        // Test programs return a nonzero status when an expectation fails, so this also covers the
        // checks made inside the administrator.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Checked only now, so the administrator has been ended and collected even if one of the
    // programs did not report.
    ASSERT_GT(foreground, 0);
    ASSERT_GT(background, 0);
    ASSERT_GT(apart, 0);
    QTest::qWait(4000);
    EXPECT_TRUE(Runs(foreground)) << "the opener ended with the administrator";
    EXPECT_TRUE(Runs(background)) << "what the opener left running ended with the administrator";
    EXPECT_TRUE(Runs(apart)) << "what the opener left in a session of its own ended";
    cleanUp();
}

// The parameter is the signal to send; 0 means none is sent and the administrator exits by itself.
INSTANTIATE_TEST_SUITE_P(Endings, OpenerOfAnEndedAdministrator,
                         ::testing::Values(0, SIGTERM, SIGKILL), [](const auto& info) {
                             return std::string(info.param == 0         ? "Exit"
                                                : info.param == SIGKILL ? "Killed"
                                                                        : "Terminated");
                         });

/// F1 with BROWSER set, on a path of made-up programs: the browsers leave a
/// file "<name>.ran" holding the address they were given, and xdg-open does
/// what it does without a desktop (runs BROWSER's browser, and ends with 3
/// when that fails).
struct BrowserCase {
    const char* name;
    // May be a list separated by colons, and an entry may have options and a %s for the address.
    const char* browser;  // the value of BROWSER
    int result;           // of Show
    // Names in the fixed order of the loop that collects them, not in the order they ran:
    // failing-browser runs first in TheNextOneShowsIt but is listed second.
    const char* ran;      // the browsers that got the address, in "<name>.ran"
    const char* told;     // the reason in the box after "Unable to start help: "; "" none
};

class QtHelpBrowserVariable : public QtHostTest,
                              public ::testing::WithParamInterface<BrowserCase> {};

TEST_P(QtHelpBrowserVariable, RunsTheBrowserThatBrowserNamesAndNamesItWhenItFails) {
    const BrowserCase& c = GetParam();
    auto boxes = std::make_shared<host::ScriptedMessageBox>();
    host::SetMessageBox(boxes);
    TempDir dir;
    dir.Write("Help/wwhelp.htm", "<html></html>");
    const auto program = [&](const std::string& name, const std::string& body) {
        dir.Write("bin/" + name, "#!/bin/sh\n" + body);
        std::filesystem::permissions(dir / "bin" / name, std::filesystem::perms::owner_all);
    };
    // $BROWSER is not quoted, so the shell splits it at spaces into a command and its options. A
    // browser that fails or is not found makes the script end with 3.
    program("xdg-open", "$BROWSER \"$1\" && exit 0\nexit 3\n");
    // Records all arguments joined by spaces, because an entry with options gets more than the
    // address.
    program("good-browser", "printf %s \"$*\" > \"$0.ran\"\n");
    program("failing-browser", "printf %s \"$*\" > \"$0.ran\"\nexit 1\n");
    // A browser that could be found on the path without BROWSER. No case expects it to have run,
    // so a named browser that fails must not be replaced by it.
    program("x-www-browser", "printf %s \"$*\" > \"$0.ran\"\n");
    const ScopedEnv path("PATH", (dir / "bin").c_str());
    const ScopedEnv browser("BROWSER", c.browser);
    const std::string base = "file://" + (dir / "Help" / "wwhelp.htm").string();
    int result = 0;
    std::string error;
    // Show throws when no browser could be started. The text is kept for the comparison below, and
    // the result stays 0, which is what the row for a browser that is not installed expects.
    try {
        result = host::HelpService().Show(base, "TAVO_Server_Administrator", "tavo_admin");
    } catch (const std::exception& e) {
        error = e.what();
    }
    ASSERT_TRUE(OpenedProgramsEnd());
    const std::string page = MQtHost::HelpStartPage(base, "TAVO_Server_Administrator", "tavo_admin",
                                                    MQtHost::HelpPagesFolder());
    std::string ran;
    for (const char* name : {"good-browser", "failing-browser", "x-www-browser"}) {
        const std::filesystem::path file = dir / "bin" / (std::string(name) + ".ran");
        if (!std::filesystem::exists(file)) continue;
        ran += std::string(ran.empty() ? "" : " ") + name;
        // Looks for the page within the record and not for equality, since "--new-window" stands
        // before it in one case.
        EXPECT_NE(test::ReadFile(file).find(page), std::string::npos) << name;
    }
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(result, c.result);
    // A failure is told once: in the box of a browser that ended with it, or
    // by Show when no browser could be started at all.
    std::vector<std::string> told;
    // Prompts and the exception's text go into one list, so the size check below also catches a
    // failure told both ways.
    for (const auto& shown : boxes->shown) told.push_back(shown.prompt);
    if (!error.empty()) told.push_back(error);
    if (*c.told == '\0') {
        EXPECT_TRUE(told.empty()) << (told.empty() ? "" : told[0]);
        return;
    }
    ASSERT_EQ(told.size(), 1u);
    // The wording must be the same whether it came by box or by exception: the reason, then
    // address, context and topic on lines of their own.
    EXPECT_EQ(told[0], "Unable to start help: " + std::string(c.told) + " \r\nBase URL: '" + base +
                           "'\r\nContext: 'TAVO_Server_Administrator'\r\nTopic: 'tavo_admin'");
}

// In the third row failing-browser gets the page first and ends with 1, then good-browser shows
// it, so nothing is told. A message is due only when the list is used up, and it names the browser
// and how it failed.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtHelpBrowserVariable,
    ::testing::Values(
        BrowserCase{"ItShowsThePage", "good-browser", 0, "good-browser", ""},
        BrowserCase{"ItEndsWithAFailure", "failing-browser", 0, "failing-browser",
                    "the web browser 'failing-browser' that BROWSER names ended with exit "
                    "status 1."},
        BrowserCase{"TheNextOneShowsIt", "failing-browser:good-browser --new-window %s", 0,
                    "good-browser failing-browser", ""},
        BrowserCase{"ItIsNotInstalled", "no-such-browser", 0, "",
                    "the web browser 'no-such-browser' that BROWSER names could not be "
                    "started: No such file or directory."}),
    [](const ::testing::TestParamInfo<BrowserCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tavo::test
