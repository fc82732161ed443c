/*
 * Exercises CWebUtils with real Variant values: option lists for dates, filling strings to a
 * length, month ranges, date and number text, the locale id and connection strings. Failures reach
 * the caller in two ways, and the tests keep them apart: some methods return an empty value and
 * leave a text in LastErrorMessage, others throw vb::RuntimeError. Surroundings the results depend
 * on, such as today's date, the regional settings, the locale variables and the registry, are set
 * by scoped objects. The connection tests store entries through CWebDSN and compare the result
 * with MAdoHelper's string for the expected parts.
 */
#include "datasources/CWebUtils.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/ConfigTestSupport.h"
#include "host/Scripted.h"
#include "platform/CWebDSN.h"
#include "platform/MAdoHelper.h"
#include "vb/Regional.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

/// The option-list text of `values` with `selected` marked, as the pages get it.
std::string Options(int first, int last, int selected) {
    // A selected number outside first to last marks nothing, which callers use by passing 0. An
    // unselected entry has two spaces before value because the empty middle part leaves the blanks
    // of both its neighbours.
    std::string text;
    for (int n = first; n <= last; ++n)
        text += std::string("<OPTION ") + (n == selected ? " SELECTED " : "") +
                " value=" + std::to_string(n) + ">" + std::to_string(n);
    return text;
}

class CWebUtilsTest : public ::testing::Test {
  protected:
    host::ScopedScriptedHost host;  // today is 2026-01-15
    CWebUtils utils;
};

TEST_F(CWebUtilsTest, DayOptionsListEveryDayToThirtyOneWithTheDaySelected) {
    const vb::Variant list = utils.GetDayOptions(vb::Variant(vb::MakeDate(2005, 4, 30)));
    EXPECT_EQ(vb::CStr(list), Options(1, 31, 30));
    EXPECT_NE(vb::CStr(list).find("<OPTION  value=1>1<OPTION  value=2>2"), std::string::npos);
    EXPECT_NE(vb::CStr(list).find("<OPTION  SELECTED  value=30>30"), std::string::npos);
    EXPECT_EQ(utils.LastErrorMessage(), "");
}

TEST_F(CWebUtilsTest, MonthOptionsNameTheMonthsAndSelectOnlyTheDatesMonth) {
    // The text is read month first: 3/10/2006 selects March, whereas day first would select
    // October.
    const std::string list = vb::CStr(utils.GetMonthOptions(vb::Variant("3/10/2006")));
    const std::vector<std::string> names = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    std::string expected;
    for (int m = 1; m <= 12; ++m)
        expected += std::string("<OPTION ") + (m == 3 ? " SELECTED " : "") +
                    " value=" + std::to_string(m) + ">" + names[m - 1];
    EXPECT_EQ(list, expected);
}

TEST_F(CWebUtilsTest, YearOptionsRunFrom1998OrLookAheadTo2199) {
    // Without bFuture: 1998 to next year; a year before the list selects nothing.
    EXPECT_EQ(vb::CStr(utils.GetYearOptions(vb::Variant(vb::MakeDate(1997, 6, 1)))),
              Options(1998, 2027, 0));
    EXPECT_EQ(vb::CStr(utils.GetYearOptions(vb::Variant(vb::MakeDate(2000, 6, 1)), false)),
              Options(1998, 2027, 2000));
    // With bFuture: last year to five years ahead, then 2199.
    EXPECT_EQ(vb::CStr(utils.GetYearOptions(vb::Variant(vb::MakeDate(2199, 12, 31)), true)),
              Options(2025, 2031, 0) + "<OPTION  SELECTED  value=2199>2199");
    // The text "True" works as the flag just as the Boolean does.
    EXPECT_EQ(vb::CStr(utils.GetYearOptions(vb::Variant(vb::MakeDate(2026, 2, 1)), "True")),
              Options(2025, 2031, 2026) + "<OPTION  value=2199>2199");
}

TEST_F(CWebUtilsTest, OptionListsRefuseWhatIsNoDate) {
    struct Case {
        vb::Variant input;
        std::string message;
    };
    // Null and Empty turn into an empty text before the message, while an array cannot become text
    // at all and gives error 13. The methods report that in LastErrorMessage too instead of
    // throwing.
    const std::vector<Case> cases = {
        {vb::Variant("abc"), "abc is not a valid date."},
        {vb::Variant::Null(), " is not a valid date."},
        {vb::Variant(), " is not a valid date."},
        {vb::Variant(vb::VariantArray({{0, 1}})), "Err#13: Type mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_TRUE(utils.GetMonthOptions(c.input).IsEmpty());
        EXPECT_EQ(utils.LastErrorMessage(), c.message);
        EXPECT_TRUE(utils.GetDayOptions(c.input).IsEmpty());
        EXPECT_EQ(utils.LastErrorMessage(), c.message);
        EXPECT_TRUE(utils.GetYearOptions(c.input, true).IsEmpty());
        EXPECT_EQ(utils.LastErrorMessage(), c.message);
    }
    // A good call clears the text.
    EXPECT_FALSE(utils.GetDayOptions(vb::Variant("2005-04-30")).IsEmpty());
    EXPECT_EQ(utils.LastErrorMessage(), "");
}

TEST_F(CWebUtilsTest, FillingToALengthAppendsInPlaceAndNeverCuts) {
    struct Case {
        std::string text;
        int16_t length;
        std::string low, high;
    };
    // A length at or below the current one, zero and negatives included, leaves the text alone.
    // The last text has 3 characters in 5 bytes; filling to 4 adds one character, where counting
    // bytes would add none.
    const std::vector<Case> cases = {
        {"ABC", 5, "ABC  ", "ABCzz"},
        {"ABCDEF", 3, "ABCDEF", "ABCDEF"},
        {"A", 3, "A  ", "Azz"},
        {"A", 0, "A", "A"},
        {"A", -4, "A", "A"},
        {"", 2, "  ", "zz"},
        {"\xc3\xa9t\xc3\xa9", 4, "\xc3\xa9t\xc3\xa9 ",
         "\xc3\xa9t\xc3\xa9z"},  // characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.length));
        // Each call changes its argument, so both fills need a copy of their own.
        std::string low = c.text, high = c.text;
        int16_t length = c.length;
        EXPECT_EQ(vb::CStr(utils.AddLowValues(low, length)), c.low);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(utils.AddHighValues(high, length), c.high);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(length, c.length);
    }
    // The transaction query's bound: 132 characters.
    std::string bound = "ACC-1";
    int16_t width = 132;
    EXPECT_EQ(vb::CStr(utils.AddLowValues(bound, width)), "ACC-1" + std::string(127, ' '));
}

TEST_F(CWebUtilsTest, FillingBeyondTheSixteenBitCounterRaisesOverflow) {
    int16_t max = 32767;
    std::string upToMax(32000, 'x');
    EXPECT_EQ(vb::Len(vb::CStr(utils.AddLowValues(upToMax, max))), 32767);

    // Text already at 32767 characters needs no filling, yet the call overflows; the first text,
    // filled from 32000 to 32767, does not. The text stays unchanged and the error arrives as an
    // exception, with LastErrorMessage left empty.
    std::string tooLong(32767, 'x');
    try {
        utils.AddHighValues(tooLong, max);
        FAIL() << "no overflow";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number, vb::ErrOverflow);
    }
    EXPECT_EQ(tooLong.size(), 32767u);
    EXPECT_EQ(utils.LastErrorMessage(), "");
}

TEST_F(CWebUtilsTest, MonthlyDateRangeGivesTheFirstAndLastDay) {
    struct Case {
        vb::Variant date;
        std::string from, to;
    };
    // 2004 is a leap year and 1900 is not, so February ends on the 29th and the 28th. A time of
    // day is dropped from both ends, and December must not run over into the next year.
    const std::vector<Case> cases = {
        {vb::Variant(vb::MakeDate(2004, 2, 1)), "2004-02-01", "2004-02-29"},
        {vb::Variant(vb::MakeDate(2004, 2, 29, 23, 59, 0)), "2004-02-01", "2004-02-29"},
        {vb::Variant("2005-04-17"), "2005-04-01", "2005-04-30"},
        {vb::Variant(vb::MakeDate(1900, 2, 10)), "1900-02-01", "1900-02-28"},
        {vb::Variant(vb::MakeDate(2099, 12, 31)), "2099-12-01", "2099-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        vb::Variant from, to;
        EXPECT_TRUE(utils.GetMonthlyDateRange(c.date, from, to));
        EXPECT_EQ(vb::CStr(from), c.from);
        EXPECT_EQ(vb::CStr(to), c.to);
    }
    vb::Variant from, to;
    // Unlike the option lists, a text that is no date throws here.
    EXPECT_THROW(utils.GetMonthlyDateRange(vb::Variant("xyz"), from, to), vb::RuntimeError);
}

TEST_F(CWebUtilsTest, EightDigitDatesAndTheirRefusalThatStays) {
    EXPECT_EQ(vb::CStr(utils.FormatDateYYYYMMDD(vb::Variant(vb::MakeDate(2005, 9, 5)))),
              "20050905");
    EXPECT_EQ(vb::CStr(utils.FormatDateYYYYMMDD(vb::Variant("2005-09-05 13:10"))), "20050905");
    EXPECT_EQ(vb::CStr(utils.FormatDateYYYYMMDD(vb::Variant("xyz"))), "");
    EXPECT_EQ(utils.LastErrorMessage(), "Input date xyz is not a date.");
    EXPECT_EQ(vb::CStr(utils.FormatDateYYYYMMDD(vb::Variant(vb::MakeDate(1999, 12, 31)))),
              "19991231");
    // A later success does not clear the text here, so a caller must judge by the returned value:
    // empty means refused.
    EXPECT_EQ(utils.LastErrorMessage(), "Input date xyz is not a date.");
}

// Changes the regional settings for one scope. before_ is initialised before the constructor body
// replaces the settings, and the destructor puts them back even when a test leaves early.
class RegionalGuard {
  public:
    explicit RegionalGuard(const vb::RegionalSettings& settings) : before_(vb::Regional()) {
        vb::SetRegional(settings);
    }
    ~RegionalGuard() { vb::SetRegional(before_); }

  private:
    vb::RegionalSettings before_;
};

TEST_F(CWebUtilsTest, NumbersComeBackWithAPointWhateverTheRegion) {
    EXPECT_EQ(vb::CStr(utils.GetAnsiStandardNumeric(vb::Variant(2.5))), "2.5");
    EXPECT_EQ(vb::CStr(utils.GetAnsiStandardNumeric(vb::Variant("1234.125"))), "1234.125");
    EXPECT_EQ(vb::CStr(utils.GetAnsiStandardNumeric(vb::Variant(int32_t{-7}))), "-7");
    EXPECT_EQ(vb::CStr(utils.GetAnsiStandardNumeric(vb::Variant(1.0 / 3))), "0.333333333333333");
    EXPECT_THROW(utils.GetAnsiStandardNumeric(vb::Variant("abc")), vb::RuntimeError);
    EXPECT_THROW(utils.GetAnsiStandardNumeric(vb::Variant::Null()), vb::RuntimeError);

    vb::RegionalSettings german;
    german.decimalSeparator = ',';
    german.groupSeparator = '.';
    german.shortDateFormat = "dd.MM.yyyy";
    RegionalGuard guard(german);
    // Text is read by the region in force: the point groups and the comma is the decimal sign, so
    // 1.234,5 means 1234.5. The answer still has a point.
    EXPECT_EQ(vb::CStr(utils.GetAnsiStandardNumeric(vb::Variant("1.234,5"))), "1234.5");
    EXPECT_EQ(vb::CStr(utils.GetAnsiStandardNumeric(vb::Variant(-0.25))), "-0.25");
}

/// Sets the three locale variables for one test and restores them.
class LocaleEnvironment {
  public:
    LocaleEnvironment() {
        for (const char* name : Names) {
            // The pointer from getenv may become invalid once setenv runs, so the value is copied.
            // An unset variable is kept as nullopt, apart from one set to an empty text.
            const char* value = std::getenv(name);
            before_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~LocaleEnvironment() {
        for (std::size_t i = 0; i < Names.size(); ++i) {
            if (before_[i])
                setenv(Names[i], before_[i]->c_str(), 1);
            else
                unsetenv(Names[i]);
        }
    }
    // A null pointer unsets the variable and "" sets it to empty; the order of the values must
    // match Names.
    void Set(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (std::size_t i = 0; i < Names.size(); ++i) {
            if (values[i])
                setenv(Names[i], values[i], 1);
            else
                unsetenv(Names[i]);
        }
    }

  private:
    static constexpr std::array<const char*, 3> Names = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> before_;
};

TEST_F(CWebUtilsTest, LocaleIdComesFromTheProcessLocale) {
    struct Case {
        const char *all, *messages, *lang;
        int32_t lcid;
    };
    // An empty variable is passed over like an unset one. Encoding and modifier after the name
    // play no part, a language alone gets a default country (pt gives 2070), and C, POSIX, unknown
    // or missing names give 1033.
    const std::vector<Case> cases = {
        {nullptr, nullptr, "en_US.UTF-8", 1033},
        {nullptr, nullptr, "en_GB.UTF-8", 2057},
        {"de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", 1031},  // LC_ALL wins
        {"", "fr_FR.UTF-8", "it_IT.UTF-8", 1036},             // then LC_MESSAGES
        {nullptr, nullptr, "es_ES@euro", 3082},
        {nullptr, nullptr, "it_IT", 1040},
        {nullptr, nullptr, "ja_JP.eucJP", 1041},
        {nullptr, nullptr, "de", 1031},
        {nullptr, nullptr, "pt", 2070},
        {nullptr, nullptr, "C", 1033},
        {nullptr, nullptr, "POSIX", 1033},
        {nullptr, nullptr, "C.UTF-8", 1033},
        {nullptr, nullptr, "xx_YY.UTF-8", 1033},
        {nullptr, nullptr, nullptr, 1033},
    };
    LocaleEnvironment env;
    for (const Case& c : cases) {
        // A null const char* must not reach std::string, so it is shown as "-".
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + "/" + (c.messages ? c.messages : "-") +
                     "/" + (c.lang ? c.lang : "-"));
        env.Set(c.all, c.messages, c.lang);
        EXPECT_EQ(utils.GetLCIDFromServer(), c.lcid);
    }
}

// The tests never hand store to utils; entries written through store reach utils by way of the
// stored settings. hives is declared before store, so it is set up first and outlives it.
class CWebUtilsConnectionTest : public CWebUtilsTest {
  protected:
    test::ScopedHives hives;
    CWebDSN store;

    // Leaves the wording to the helper, so the tests check which parts are chosen, not how the
    // string is spelled.
    static std::string Expected(const std::string& dsn, const std::string& uid,
                                const std::string& pwd, const std::string& params,
                                const std::string& prefix) {
        return MAdoHelper::MakeConnectionString(dsn, uid, pwd, params, prefix);
    }
    std::string Built(const std::string& name, const std::string& uid = "",
                      const std::string& pwd = "", const std::string& params = "") {
        return vb::CStr(utils.BuildConnectionString(name, uid, pwd, params));
    }
};

TEST_F(CWebUtilsConnectionTest, AStoredIdGivesItsValuesAndTheCallersLoginReplacesThem) {
    ASSERT_TRUE(store.UpdateDataSource("Web", "WebDSN", "webuser", "s3cret", "ODBC", "tavo"));
    // The id is found without regard to case; each login part given replaces the stored one and an
    // empty part keeps it. The prefix tavo gains its point.
    EXPECT_EQ(Built("Web"), Expected("WebDSN", "webuser", "s3cret", "ODBC", "tavo."));
    EXPECT_EQ(Built("web", "other"), Expected("WebDSN", "other", "s3cret", "ODBC", "tavo."));
    EXPECT_EQ(Built("Web", "", "pw2", "NOOLEDB"),
              Expected("WebDSN", "webuser", "pw2", "NOOLEDB", "tavo."));
}

TEST_F(CWebUtilsConnectionTest, AnUnknownNameIsAnOdbcDataSourceWithoutPrefix) {
    ASSERT_TRUE(store.UpdateDataSource("Web", "WebDSN", "webuser", "s3cret", "", "tavo"));
    // The stored entry must not leak into this result: login and parameters are the caller's
    // alone.
    EXPECT_EQ(Built("Billing", "u", "p", "x=1"), Expected("Billing", "u", "p", "x=1", ""));
    EXPECT_EQ(Built("Billing"), Expected("Billing", "", "", "", ""));
}

TEST_F(CWebUtilsConnectionTest, AnEmptyNameTakesTheDefaultChainThenTheEmptyAdministrator) {
    // Nothing stored: the administrator's values, all empty, with the caller's login.
    EXPECT_EQ(Built(""), Expected("", "", "", "", ""));
    EXPECT_EQ(Built("", "u", "p"), Expected("", "u", "p", "", ""));

    ASSERT_TRUE(store.UpdateDataSource("First", "FirstDSN", "f", "pf", "", ""));
    ASSERT_TRUE(store.UpdateDataSource("Second", "SecondDSN", "s", "ps", "", "web"));
    EXPECT_EQ(Built(""), Expected("FirstDSN", "f", "pf", "", ""));  // first entry
    // The administrator's default beats the first entry, and the web default beats both: Second is
    // still the administrator's default when First is returned at the end.
    store.SetDefaultAdminWebSiteUID("Second");
    EXPECT_EQ(Built(""), Expected("SecondDSN", "s", "ps", "", "web."));  // administrator's
    store.SetDefaultWebSiteUID("First");
    EXPECT_EQ(Built("", "", "", "P=1"), Expected("FirstDSN", "f", "pf", "P=1", ""));  // web default
}

}  // namespace
}  // namespace tavo
