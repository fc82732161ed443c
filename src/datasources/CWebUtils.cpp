/*
 * Collects helpers for web pages: option lists for dates, text padding, month ranges, a locale id
 * and connection strings. The three list methods pass a builder to OptionList, which checks and
 * converts the date and turns runtime errors into lastErrorMessage_. The other methods have no
 * such guard, so a failing conversion in them reaches the caller as an exception. The locale
 * lookup reads the process environment, while connection strings combine the caller's arguments
 * with settings from CWebDSN.
 */
#include "datasources/CWebUtils.h"

#include <cstdlib>
#include <limits>
#include <string_view>

#include "host/Host.h"
#include "platform/CWebDSN.h"
#include "platform/MAdoHelper.h"
#include "utilities/MMath.h"
#include "vb/Format.h"
#include "vb/Information.h"
#include "vb/OleDate.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

/// The years the year list starts at and ends with when it looks ahead.
constexpr int FirstListedYear = 1998;
constexpr int FarFutureYear = 2199;

/// One entry of an option list.
std::string Option(long value, const std::string& text, bool selected) {
    // The entry has no closing tag, which HTML allows for options, and the doubled blanks between
    // attributes do not matter there.
    std::string entry = "<OPTION ";
    if (selected) entry += " SELECTED ";
    entry += " value=" + std::to_string(value) + ">" + text;
    return entry;
}

/// The text of a value in an error message: Null as "", anything else as CStr
/// (an array or object raises 13 there).
std::string TextOf(const vb::Variant& value) {
    return value.IsNull() ? std::string() : vb::CStr(value);
}

/// Appends `fill` to `text` for each position from its length + 1 to
/// `length`, the position counted in 16 bits.
void FillTo(std::string& text, int16_t length, char fill) {
    // For "ab" and a length of 5 the start is 3, so 5 - 3 + 1 = 3 characters are appended.
    const long start = vb::Len(text) + 1;
    // This check comes before the length comparison, so a text of 32,767 characters or more raises
    // Overflow even when it needs no filling.
    if (start > std::numeric_limits<int16_t>::max())
        throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    // A text that is long enough, or a zero or negative length, changes nothing. The return also
    // keeps a negative count from becoming a huge unsigned one below.
    if (start > length) return;
    text.append(static_cast<std::size_t>(length - start + 1), fill);
}

struct LocaleId {
    std::string_view name;
    int32_t lcid;
};

/// Locale names and their Windows locale ids. The first row of a language is
/// its main country, which a bare language name ("de") takes.
constexpr LocaleId LocaleIds[] = {
    {"en_US", 1033}, {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105}, {"en_NZ", 5129},
    {"en_IE", 6153}, {"en_ZA", 7177},  {"en_IN", 16393}, {"de_DE", 1031}, {"de_CH", 2055},
    {"de_AT", 3079}, {"de_LU", 4103},  {"fr_FR", 1036},  {"fr_BE", 2060}, {"fr_CA", 3084},
    {"fr_CH", 4108}, {"fr_LU", 5132},  {"es_ES", 3082},  {"es_MX", 2058}, {"es_AR", 11274},
    {"es_CO", 9226}, {"es_CL", 13322}, {"it_IT", 1040},  {"it_CH", 2064}, {"ja_JP", 1041},
    {"ko_KR", 1042}, {"zh_CN", 2052},  {"zh_TW", 1028},  {"zh_HK", 3076}, {"zh_SG", 4100},
    {"nl_NL", 1043}, {"nl_BE", 2067},  {"pt_PT", 2070},  {"pt_BR", 1046}, {"sv_SE", 1053},
    {"sv_FI", 2077}, {"da_DK", 1030},  {"nb_NO", 1044},  {"nn_NO", 2068}, {"fi_FI", 1035},
    {"pl_PL", 1045}, {"cs_CZ", 1029},  {"sk_SK", 1051},  {"hu_HU", 1038}, {"ru_RU", 1049},
    {"uk_UA", 1058}, {"tr_TR", 1055},  {"el_GR", 1032},  {"he_IL", 1037}, {"ar_SA", 1025},
    {"th_TH", 1054}, {"ro_RO", 1048},  {"sl_SI", 1060},  {"hr_HR", 1050}, {"bg_BG", 1026},
    {"ca_ES", 1027}, {"is_IS", 1039},  {"id_ID", 1057},  {"vi_VN", 1066}, {"hi_IN", 1081},
    {"et_EE", 1061}, {"lv_LV", 1062},  {"lt_LT", 1063},
};

// The answer for every locale name that the table does not resolve.
constexpr int32_t UsEnglish = 1033;

/// The locale name the process runs with, as the C library chooses it.
std::string ProcessLocaleName() {
    // An empty variable counts as unset, so the search moves on to the next one.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "";
}

// Matching is case-sensitive. "C" or an empty name finds no row and gives 1033.
int32_t LcidOfLocaleName(std::string name) {
    name = name.substr(0, name.find_first_of(".@"));  // "de_DE.UTF-8@euro" -> "de_DE"
    if (name.find('_') == std::string::npos) {
        // Rows are tried in table order, so "de" stops at de_DE and gives 1031, not the 2055 of
        // de_CH. Keep a language's main country first when adding rows.
        for (const LocaleId& row : LocaleIds)
            if (row.name.substr(0, row.name.find('_')) == name) return row.lcid;
        return UsEnglish;
    }
    // With a country given, the whole name must match; a known language with an unlisted country
    // gets US English, not its language's first row.
    for (const LocaleId& row : LocaleIds)
        if (row.name == name) return row.lcid;
    return UsEnglish;
}

}  // namespace

// Runs `build` on the converted date and wraps its text in a Variant. Failure returns a default
// Variant with the reason in lastErrorMessage_, which is cleared first so that it describes this
// call only. The builder runs inside the try, so its own runtime errors are reported the same way,
// as is the error TextOf raises for an array. Other exception types pass through.
template <typename Build>
vb::Variant CWebUtils::OptionList(const vb::Variant& InDate, Build build) {
    lastErrorMessage_.clear();
    try {
        if (!vb::IsDate(InDate)) {
            lastErrorMessage_ = TextOf(InDate) + " is not a valid date.";
            return {};
        }
        return vb::Variant(build(vb::CDate(InDate)));
    } catch (const vb::RuntimeError& e) {
        lastErrorMessage_ = "Err#" + std::to_string(e.Number) + ": " + e.Description;
        return {};
    }
}

// The year 2001 only carries the dates whose month names are formatted. Starting on the 1st lets
// each added month land on the 1st again, with no shortening at month ends.
vb::Variant CWebUtils::GetMonthOptions(const vb::Variant& InDate) {
    return OptionList(InDate, [](vb::Date date) {
        const int selected = vb::Month(date);
        std::string list;
        vb::Date first = vb::DateSerial(2001, 1, 1);
        for (int month = 1; month <= 12; ++month) {
            list += Option(month, vb::Format(vb::Variant(first), "mmmm"), month == selected);
            first = vb::DateAdd("m", 1, first);
        }
        return list;
    });
}

// Lists 31 days whatever the month of the date, so the list need not change when another month is
// picked.
vb::Variant CWebUtils::GetDayOptions(const vb::Variant& InDate) {
    return OptionList(InDate, [](vb::Date date) {
        const int selected = vb::Day(date);
        std::string list;
        for (int day = 1; day <= 31; ++day)
            list += Option(day, std::to_string(day), day == selected);
        return list;
    });
}

vb::Variant CWebUtils::GetYearOptions(const vb::Variant& InDate, const vb::Variant& bFuture) {
    return OptionList(InDate, [&bFuture](vb::Date date) {
        const int selected = vb::Year(date);
        const int thisYear = vb::Year(host::Today());
        // Converted inside the builder so that a value CBool rejects ends up in lastErrorMessage_
        // instead of leaving the method.
        const bool future = vb::CBool(bFuture);
        // If this year is 2024, the plain list runs from 1998 to 2025 and the future list from
        // 2023 to 2029, followed by 2199. A selected year outside the list leaves no entry marked.
        const int first = future ? thisYear - 1 : FirstListedYear;
        const int last = future ? thisYear + 5 : thisYear + 1;
        std::string list;
        for (int year = first; year <= last; ++year)
            list += Option(year, std::to_string(year), year == selected);
        if (future)
            list += Option(FarFutureYear, std::to_string(FarFutureYear), selected == FarFutureYear);
        return list;
    });
}

// Pads the caller's string in place and returns a copy of the result; intLen is only read.
std::string CWebUtils::AddHighValues(std::string& StrValue, int16_t& intLen) {
    FillTo(StrValue, intLen, 'z');
    return StrValue;
}

// Works like AddHighValues, in place as well, but fills with blanks and returns a Variant.
vb::Variant CWebUtils::AddLowValues(std::string& StrValue, int16_t& intLen) {
    FillTo(StrValue, intLen, ' ');
    return vb::Variant(StrValue);
}

// A value that CDate rejects raises before either output is assigned. Otherwise the result is
// true.
bool CWebUtils::GetMonthlyDateRange(const vb::Variant& strDate, vb::Variant& strFromDate,
                                    vb::Variant& strToDate) {
    const vb::Date date = vb::CDate(strDate);
    // Year and month are formatted separately, and both ends of the range share this prefix.
    const std::string yearMonth =
        vb::Format(vb::Variant(date), "yyyy") + "-" + vb::Format(vb::Variant(date), "mm") + "-";
    strFromDate = vb::Variant(yearMonth + "01");
    const vb::Date first = vb::DateSerial(vb::Year(date), vb::Month(date), 1);
    // The last day is found by stepping to the first of the next month and back one day, which
    // handles leap years: 2024-02-15 goes to 2024-03-01, then 2024-02-29.
    const vb::Date last = vb::DateAdd("d", -1, vb::DateAdd("m", 1, first));
    strToDate = vb::Variant(yearMonth + vb::Format(vb::Variant(last), "dd"));
    return true;
}

int32_t CWebUtils::GetLCIDFromServer() const {
    return LcidOfLocaleName(ProcessLocaleName());
}

// Failure gives an empty string here, not the default Variant of the option lists. The error text
// is written only on failure and a success leaves it as it was, so judge the outcome by the
// returned text. 5 March 2024 gives "20240305".
vb::Variant CWebUtils::FormatDateYYYYMMDD(const vb::Variant& DateValue) {
    if (!vb::IsDate(DateValue)) {
        lastErrorMessage_ = "Input date " + TextOf(DateValue) + " is not a date.";
        return vb::Variant(std::string());
    }
    return vb::Variant(vb::Format(vb::Variant(vb::CDate(DateValue)), "yyyymmdd"));
}

// The number passes through a double, so digits beyond its precision are lost, and a value CDbl
// cannot convert raises.
vb::Variant CWebUtils::GetAnsiStandardNumeric(const vb::Variant& NumberValue) const {
    return vb::Variant(MMath::NumberToInvariantText(vb::CDbl(NumberValue)));
}

vb::Variant CWebUtils::BuildConnectionString(const std::string& DSNName, const std::string& DSNUID,
                                             const std::string& DSNPWD,
                                             const std::string& DSNParams) const {
    CWebDSN store;
    std::string dsn, uid, pwd, params, prefix;
    // A name the store does not know is taken as the DSN itself, with the caller's credentials and
    // an empty prefix.
    if (!DSNName.empty() && !store.WebSiteUIDExists(DSNName)) {
        return vb::Variant(
            MAdoHelper::MakeConnectionString(DSNName, DSNUID, DSNPWD, DSNParams, ""));
    }
    // An empty name goes to GetDSNInfo only when the store has a default web site; without one the
    // configuration settings supply the values.
    if (!DSNName.empty() || !store.DefaultWebSiteUID().empty())
        store.GetDSNInfo(DSNName, dsn, uid, pwd, params, prefix);
    else
        store.GetConfigSettingsDSNInfo(dsn, uid, pwd, params, prefix);
    // Non-empty arguments override the stored values one by one, so an empty argument cannot blank
    // a stored one. The DSN and the prefix always come from the store on this path.
    if (!DSNUID.empty()) uid = DSNUID;
    if (!DSNPWD.empty()) pwd = DSNPWD;
    if (!DSNParams.empty()) params = DSNParams;
    return vb::Variant(MAdoHelper::MakeConnectionString(dsn, uid, pwd, params, prefix));
}

}  // namespace tavo
