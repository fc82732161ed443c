#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include "host/Host.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/MQtHost.h"
#include "vb/Format.h"
#include "vb/Information.h"
#include "vb/OleDate.h"
#include "vb/Regional.h"
#include "vb/Variant.h"

namespace tavo::test {
namespace {

struct BoxCase {
    const char* name;
    int style;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton defaultButton;
};

class QtMessageBoxLayout : public ::testing::TestWithParam<BoxCase> {};

TEST_P(QtMessageBoxLayout, HasTheButtonsIconAndDefaultOfTheStyle) {
    const BoxCase& c = GetParam();
    auto box = MQtHost::BuildMessageBox("Prompt text", c.style, "Caption");
    EXPECT_EQ(box->text(), "Prompt text");
    EXPECT_EQ(box->windowTitle(), "Caption");
    EXPECT_EQ(box->icon(), c.icon);
    QMessageBox::StandardButtons expected;
    for (auto b : c.buttons) expected |= b;
    EXPECT_EQ(box->standardButtons(), expected);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
}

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
    ModalAnswer answer([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(host::MsgBox("Remove it?", host::vbYesNo | host::vbQuestion, ""), host::vbNo);
    EXPECT_EQ(title, host::AppTitle);
}

TEST_F(QtHostTest, YieldRunsPendingEvents) {
    bool ran = false;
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
    const std::string base = "file://" + (dir / "Help" / "wwhelp.htm").string();
    EXPECT_EQ(host::HelpService().Show(base, "TAVO_Server_Administrator", "tavo_admin"), 2);
}

/// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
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
    int xdgOpenExit;        // -1: no xdg-open on the path
    const char* browser;    // "" for none; else a browser of the list
    int result;
    const char* ran;        // the program that got the address; "" for none
};

class QtHelpOpener : public QtHostTest, public ::testing::WithParamInterface<HelpOpenerCase> {};

TEST_P(QtHelpOpener, TriesXdgOpenThenABrowserOfTheListThenSaysNoneIsFound) {
    const HelpOpenerCase& c = GetParam();
    TempDir dir;
    dir.Write("Help/wwhelp.htm", "<html></html>");
    const auto program = [&](const std::string& name, int exitCode) {
        dir.Write("bin/" + name,
                  "#!/bin/sh\nprintf %s \"$1\" > \"$0.ran\"\nexit " + std::to_string(exitCode) + "\n");
        std::filesystem::permissions(dir / "bin" / name, std::filesystem::perms::owner_all);
    };
    dir.Write("bin/readme", "");
    if (c.xdgOpenExit >= 0) program("xdg-open", c.xdgOpenExit);
    if (*c.browser != '\0') program(c.browser, 0);
    const ScopedEnv path("PATH", (dir / "bin").c_str());
    const ScopedEnv browser("BROWSER", nullptr);
    const std::string base = "file://" + (dir / "Help" / "wwhelp.htm").string();
    EXPECT_EQ(host::HelpService().Show(base, "TAVO_Server_Administrator", "tavo_admin"), c.result);
    const std::string url = MQtHost::HelpUrl(base, "TAVO_Server_Administrator", "tavo_admin");
    for (const char* name : {"xdg-open", "x-www-browser", "lynx"}) {
        const std::filesystem::path ran = dir / "bin" / (std::string(name) + ".ran");
        const bool tried = std::string(name) == "xdg-open" && c.xdgOpenExit >= 0;
        if (std::string(name) == c.ran) {
            // A browser is started apart and not waited for.
            EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(ran); }, 10000))
                << name;
            EXPECT_TRUE(QTest::qWaitFor([&] { return test::ReadFile(ran) == url; }, 10000))
                << name << " got " << test::ReadFile(ran);
        } else if (!tried) {
            EXPECT_FALSE(std::filesystem::exists(ran)) << name << " was started";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QtHelpOpener,
    ::testing::Values(
        HelpOpenerCase{"XdgOpenShowsIt", 0, "lynx", 0, "xdg-open"},
        HelpOpenerCase{"XdgOpenFindsNoToolSoTheListsBrowser", 3, "x-www-browser", 0,
                       "x-www-browser"},
        HelpOpenerCase{"NoXdgOpenSoTheListsBrowser", -1, "lynx", 0, "lynx"},
        HelpOpenerCase{"XdgOpenFailsAndNoBrowser", 3, "", host::ShellNoAssociation, ""},
        HelpOpenerCase{"NothingAtAll", -1, "", host::ShellNoAssociation, ""}),
    [](const ::testing::TestParamInfo<HelpOpenerCase>& info) { return info.param.name; });

TEST(QtHelpBrowser, ABrowserIsFoundByNameOnThePath) {
    TempDir dir;
    dir.Write("empty/readme", "");
    dir.Write("one/x-www-browser", "");
    dir.Write("two/lynx", "");
    std::filesystem::permissions(dir / "one" / "x-www-browser", std::filesystem::perms::owner_all);
    std::filesystem::permissions(dir / "two" / "lynx", std::filesystem::perms::owner_all);
    const std::string empty = (dir / "empty").string();
    EXPECT_EQ(MQtHost::WebBrowserOnPath(empty.c_str()), "");
    EXPECT_EQ(MQtHost::WebBrowserOnPath(nullptr), "");
    EXPECT_EQ(MQtHost::WebBrowserOnPath((empty + ":" + (dir / "one").string()).c_str()),
              (dir / "one" / "x-www-browser").string());
    EXPECT_EQ(MQtHost::WebBrowserOnPath(("::" + (dir / "two").string()).c_str()),
              (dir / "two" / "lynx").string());
    // A file of a browser's name that cannot run is none.
    dir.Write("three/firefox", "");
    std::filesystem::permissions(dir / "three" / "firefox", std::filesystem::perms::owner_read);
    EXPECT_EQ(MQtHost::WebBrowserOnPath((dir / "three").c_str()), "");
}

TEST_F(QtHostTest, ShellRefusesWhatIsNeitherAFileNorAWebAddress) {
    EXPECT_EQ(host::ShellService().Open("ftp://example.com/x"), 31);
    EXPECT_EQ(host::ShellService().Open("/no/such/file.txt"), 2);
}

TEST_F(QtHostTest, SkipStartupCountsAsLeftShiftHeld) {
    setenv("TAVO_SKIP_STARTUP", "1", 1);
    EXPECT_TRUE(host::KeyboardService().LeftShiftDown());
    unsetenv("TAVO_SKIP_STARTUP");
    EXPECT_FALSE(host::KeyboardService().LeftShiftDown());  // no key is held here
}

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
    const vb::RegionalSettings saved = vb::Regional();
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
        if (general.empty() || !vb::ParseDateText(shortDate, back) || back.serial != day.serial)
            unread.push_back(locale.name().toStdString() + ": '" + shortDate + "', '" + general +
                             "'");
    }
    vb::SetRegional(saved);
    EXPECT_GT(locales.size(), 300);
    std::string list;
    for (const std::string& entry : unread) list += "\n" + entry;
    EXPECT_TRUE(unread.empty()) << unread.size() << " locales:" << list;
}

TEST(QtKeyboard, SkipStartupOverridesThenX11ThenModifier) {
    EXPECT_TRUE(MQtHost::LeftShiftDecision("1", false, false));
    EXPECT_FALSE(MQtHost::LeftShiftDecision("0", false, true));
    EXPECT_TRUE(MQtHost::LeftShiftDecision(nullptr, true, false));
    EXPECT_TRUE(MQtHost::LeftShiftDecision(nullptr, std::nullopt, true));
    EXPECT_FALSE(MQtHost::LeftShiftDecision(nullptr, std::nullopt, false));
}

TEST(QtHelpUrl, CarriesContextAndTopicEncoded) {
    EXPECT_EQ(
        MQtHost::HelpUrl("file:///opt/Admin/Help/wwhelp.htm", "TAVO_Server_Administrator", "a b&c"),
        "file:///opt/Admin/Help/wwhelp.htm#context=TAVO_Server_Administrator&topic=a%20b%26c");
}

/// An opener that records its arguments and exits with $OPENER_EXIT.
class OpenerTest : public ::testing::Test {
  protected:
    OpenerTest() {
        opener = dir.Write(
            "opener.sh",
            "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$OPENER_OUT\"\nexit $OPENER_EXIT\n");
        chmod(opener.c_str(), 0755);
        setenv("OPENER_OUT", (dir / "out.txt").c_str(), 1);
        setenv("OPENER_EXIT", "0", 1);
    }
    std::string Received() const {
        return std::filesystem::exists(dir / "out.txt") ? ReadFile(dir / "out.txt") : "<not run>";
    }
    TempDir dir;
    std::filesystem::path opener;
};

TEST_F(OpenerTest, TargetArrivesAsOneArgumentWithoutAShell) {
    const auto file = dir.Write("a b; $(touch x) `y`.txt", "x");
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), file.string()), 42);
    EXPECT_EQ(Received(), "1|" + file.string());
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST_F(OpenerTest, WebAddressesArePassedAsTheyAre) {
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), "https://example.com/?q=a%20b&x=$(id)"), 42);
    EXPECT_EQ(Received(), "1|https://example.com/?q=a%20b&x=$(id)");
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), "https://example.com/a b"), 31);
}

TEST_F(OpenerTest, RefusedTargetsNeverStartTheOpener) {
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), (dir / "missing.txt").string()), 2);
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), "ftp://example.com/file"), 31);
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), ""), 31);
    EXPECT_EQ(Received(), "<not run>");
}

struct ExitCase {
    const char* exitCode;
    int result;
};

class OpenerExit : public OpenerTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(OpenerExit, MapsTheOpenersExitOntoShellResults) {
    const auto file = dir.Write("doc.txt", "x");
    setenv("OPENER_EXIT", GetParam().exitCode, 1);
    EXPECT_EQ(MQtHost::OpenWithOpener(opener.string(), file.string()), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Codes, OpenerExit,
                         ::testing::Values(ExitCase{"0", 42}, ExitCase{"1", 27}, ExitCase{"2", 2},
                                           ExitCase{"3", 31}, ExitCase{"4", 31}),
                         [](const auto& info) {
                             return std::string("Exit") + info.param.exitCode;
                         });

TEST_F(OpenerTest, MissingOpenerMeansNoAssociation) {
    const auto file = dir.Write("doc.txt", "x");
    EXPECT_EQ(MQtHost::OpenWithOpener((dir / "no-such-opener").string(), file.string()), 31);
}

}  // namespace
}  // namespace tavo::test
