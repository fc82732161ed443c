#include "host/Host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "host/Scripted.h"

namespace tavo::host {
namespace {

struct DefaultButtonCase {
    // Becomes the end of the test's name through the lambda of the instantiation, so it must be
    // unique in the list and hold letters, digits and underscores alone.
    const char* name;
    int style;
    MsgBoxResult expected;
};

class DefaultButton : public testing::TestWithParam<DefaultButtonCase> {};

TEST_P(DefaultButton, IsTheButtonTheStyleSelects) {
    EXPECT_EQ(DefaultButtonOf(GetParam().style), GetParam().expected);
}

// The default-button flag picks a position in the button set, counted from the left: vbYesNo |
// vbDefaultButton2 is the second of Yes and No, so vbNo. An icon flag such as vbQuestion does not
// shift the choice.
INSTANTIATE_TEST_SUITE_P(
    Styles, DefaultButton,
    testing::Values(
        DefaultButtonCase{"OkOnly", vbOKOnly | vbInformation, vbOK},
        DefaultButtonCase{"OkCancelFirst", vbOKCancel, vbOK},
        DefaultButtonCase{"OkCancelSecond", vbOKCancel | vbDefaultButton2, vbCancel},
        DefaultButtonCase{"YesNoSecond", vbYesNo | vbQuestion | vbDefaultButton2, vbNo},
        DefaultButtonCase{"YesNoCancelThird", vbYesNoCancel | vbDefaultButton3, vbCancel},
        DefaultButtonCase{"AbortRetryIgnoreSecond", vbAbortRetryIgnore | vbDefaultButton2, vbRetry},
        DefaultButtonCase{"RetryCancelFirst", vbRetryCancel | vbCritical, vbRetry},
        // A default button the set does not have falls back to the first.
        DefaultButtonCase{"YesNoThirdFallsBack", vbYesNo | vbDefaultButton3, vbYes},
        DefaultButtonCase{"OkOnlySecondFallsBack", vbOKOnly | vbDefaultButton2, vbOK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeadlessHost, MessageBoxTakesDefaultButtonAndLogsPrompt) {
    testing::internal::CaptureStderr();
    // Without a title argument the box takes the application's title, which is why the log is
    // searched for AppTitle below.
    MsgBoxResult answer = MsgBox("Delete the rate?", vbYesNo | vbDefaultButton2);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, vbNo);
    EXPECT_NE(log.find("Delete the rate?"), std::string::npos);
    EXPECT_NE(log.find(AppTitle), std::string::npos);
}

TEST(HeadlessHost, ShellAndHelpFailWithTheirCodes) {
    // Both calls write to stderr. It is captured and thrown away, so only the returned codes are
    // checked here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShellService().Open("https://example.org/"), ShellNoAssociation);
    EXPECT_EQ(HelpService().Show("Help/wwhelp.htm", "Admin", "Rates"), HelpUnavailable);
    testing::internal::GetCapturedStderr();
}

// The advice installed for failures follows the text of a box it is given
// for, after an empty line, once; without one nothing is added.
TEST(FailureAdvice, FollowsTheBoxItIsGivenFor) {
    class WayBack : public IFailureAdvice {
      public:
        // An empty answer means there is no advice, and the box then shows its prompt unchanged,
        // as "Saved." does.
        std::string AdviceFor(const std::string& prompt) override {
            return prompt.find("connection was lost") != std::string::npos ? "Connect anew." : "";
        }
    };
    ScopedScriptedHost host;
    SetFailureAdvice(std::make_shared<WayBack>());
    MsgBox("Unable to save: the connection was lost.", vbCritical);
    MsgBox("Saved.", vbInformation);
    // This prompt already ends with the advice, so it must come out as it went in and not with
    // "Connect anew." twice.
    MsgBox("Unable to save: the connection was lost.\n\nConnect anew.", vbCritical);
    // Taking the advice away before the last box shows that the lost-connection prompt then gets
    // nothing added.
    SetFailureAdvice(nullptr);
    MsgBox("Unable to save: the connection was lost.", vbCritical);
    EXPECT_EQ(host.msgBox->Prompts(),
              (std::vector<std::string>{"Unable to save: the connection was lost.\n\nConnect anew.",
                                        "Saved.",
                                        "Unable to save: the connection was lost.\n\nConnect anew.",
                                        "Unable to save: the connection was lost."}));
}

TEST(HeadlessHost, ClipboardKeepsTextInMemory) {
    ClipboardService().SetText("Rate 1\tRate 2");
    EXPECT_EQ(ClipboardService().GetText(), "Rate 1\tRate 2");
    ClipboardService().Clear();
    EXPECT_EQ(ClipboardService().GetText(), "");
}

TEST(HeadlessHost, LeftShiftDownOnlyWhenStartupSkipIsAsked) {
    unsetenv("TAVO_SKIP_STARTUP");
    EXPECT_FALSE(KeyboardService().LeftShiftDown());
    setenv("TAVO_SKIP_STARTUP", "0", 1);
    EXPECT_FALSE(KeyboardService().LeftShiftDown());
    // Of the three states tried, unset, "0" and "1", this is the one that counts as a held key.
    // The variable is removed afterwards, as later tests in the same process would see it too.
    setenv("TAVO_SKIP_STARTUP", "1", 1);
    EXPECT_TRUE(KeyboardService().LeftShiftDown());
    unsetenv("TAVO_SKIP_STARTUP");
}

TEST(HeadlessHost, NowIsTheLocalTimeAndTodayItsDate) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // std::tm counts years from 1900 and months from 0, hence the two offsets.
    vb::Date expected = vb::MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                     local.tm_hour, local.tm_min, local.tm_sec);
    // The serial counts days, so the tolerance of 1.0 / 1440.0 below is one minute.
    vb::Date now = Now();
    // Within a minute: the two readings are taken one after the other.
    EXPECT_NEAR(now.serial, expected.serial, 1.0 / 1440.0);
    EXPECT_EQ(Today().serial, vb::DateValueOf(Now()).serial);
    double a = Milliseconds();
    double b = Milliseconds();
    // Equal readings are allowed, since both calls may fall into the same tick of the clock.
    EXPECT_LE(a, b);
}

TEST(ScriptedHost, AnswersFromQueueThenDefaultAndRecords) {
    ScopedScriptedHost host;
    host.msgBox->Answer(vbYes);
    EXPECT_EQ(MsgBox("First?", vbYesNo | vbDefaultButton2, ""), vbYes);
    // The single queued answer was used up by the first box, so this one falls back to the default
    // button of its style, the second of Yes and No.
    EXPECT_EQ(MsgBox("Second?", vbYesNo | vbDefaultButton2, "Custom"), vbNo);
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "First?");
    EXPECT_EQ(host.msgBox->shown[0].title, AppTitle);  // empty title is the application's
    EXPECT_EQ(host.msgBox->shown[1].title, "Custom");
    EXPECT_EQ(host.msgBox->shown[1].answer, vbNo);
}

TEST(ScriptedHost, ManualClockMovesOnlyWhenTold) {
    ScopedScriptedHost host;
    double start = Milliseconds();
    vb::Date before = Now();
    EXPECT_EQ(Milliseconds(), start);
    // 90'000 milliseconds are one minute and 30 seconds, so the same step takes Milliseconds() up
    // by 90'000 and Now() from 10:30:00 to 10:31:30.
    host.clock->Advance(90'000);
    EXPECT_EQ(Milliseconds(), start + 90'000);
    EXPECT_EQ(vb::ToIsoDateTime(Now()), "2026-01-15 10:31:30");
    EXPECT_EQ(vb::ToIsoDateTime(before), "2026-01-15 10:30:00");
    EXPECT_EQ(vb::ToIsoDate(Today()), "2026-01-15");
}

TEST(ScriptedHost, TodayIsTheClocksDateUpToTheLastMomentOfTheDay) {
    ScopedScriptedHost host;
    // The three days end in the middle of a month, at the end of a month and at the end of a year,
    // so the step past midnight also has to carry into the month and the year.
    for (const vb::Date day : {vb::MakeDate(2026, 1, 15), vb::MakeDate(2026, 1, 31),
                               vb::MakeDate(2025, 12, 31)}) {
        SCOPED_TRACE(vb::ToIsoDate(day));
        // A day has 86'400'000 milliseconds, so this fraction lies one millisecond short of the
        // next day. A date that was rounded instead of cut would already be tomorrow's.
        host.clock->SetNow(vb::Date{day.serial + 86'399'999.0 / 86'400'000.0});  // 23:59:59.999
        EXPECT_EQ(Today(), day);
        host.clock->Advance(1);
        EXPECT_EQ(vb::DateDiff("d", day, Today()), 1);
    }
}

TEST(ScriptedHost, SeamsAreInstalledAndRestored) {
    {
        ScopedScriptedHost host;
        Yield();
        Yield();
        EXPECT_EQ(host.yield->count, 2);
        EXPECT_EQ(ShellService().Open("report.pdf"), 42);
        EXPECT_EQ(host.shell->opened, std::vector<std::string>{"report.pdf"});
        host.keyboard->shift = true;
        EXPECT_TRUE(KeyboardService().LeftShiftDown());
        HelpService().Close();
        EXPECT_EQ(host.help->closed, 1);
        // This locale is installed past the host object, yet the end of the block must bring back
        // the default regional settings as well.
        SetLocale(std::make_shared<FixedLocale>(
            vb::RegionalSettings{',', '.', "dd.MM.yyyy", "HH:nn:ss"}));
        EXPECT_EQ(vb::Regional().decimalSeparator, ',');
    }
    unsetenv("TAVO_SKIP_STARTUP");
    EXPECT_FALSE(KeyboardService().LeftShiftDown());
    EXPECT_EQ(vb::Regional().decimalSeparator, '.');
    EXPECT_EQ(vb::Regional().shortDateFormat, "M/d/yyyy");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShellService().Open("report.pdf"), ShellNoAssociation);
    testing::internal::GetCapturedStderr();
}

struct DisplayCase {
    const char* name;
    vb::RegionalSettings settings;
    const char* date;
    const char* dateTime;
};

class DisplayText : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayText, FollowsTheRegionalPatterns) {
    SetLocale(std::make_shared<FixedLocale>(GetParam().settings));
    // Month, day, minute and second have one digit and the hour is past noon, so padded and
    // unpadded fields and 12-hour and 24-hour patterns give different texts.
    vb::Date d = vb::MakeDate(2026, 1, 5, 14, 7, 9);
    EXPECT_EQ(FormatDateForDisplay(d), GetParam().date);
    EXPECT_EQ(FormatDateTimeForDisplay(d), GetParam().dateTime);
    SetLocale(nullptr);
}

// In a time pattern both "nn" and an "mm" behind the hour stand for minutes, while "MM" in a date
// is the month: "hh:mm AMPM" turns 14:07:09 into 02:07 PM. Parts the pattern lacks, here the
// seconds, are dropped.
INSTANTIATE_TEST_SUITE_P(
    Locales, DisplayText,
    testing::Values(
        DisplayCase{"UsDefault", vb::RegionalSettings{}, "1/5/2026", "1/5/2026 2:07:09 PM"},
        DisplayCase{
            "German", {',', '.', "dd.MM.yyyy", "HH:nn:ss"}, "05.01.2026", "05.01.2026 14:07:09"},
        DisplayCase{"IsoTwelveHour",
                    {'.', ',', "yyyy-MM-dd", "hh:mm AMPM"},
                    "2026-01-05",
                    "2026-01-05 02:07 PM"},
        DisplayCase{"TwoDigitYear", {'.', ',', "d/M/yy", "H:nn"}, "5/1/26", "5/1/26 14:07"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavo::host
