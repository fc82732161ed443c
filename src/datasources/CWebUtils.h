#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vb/Variant.h"

namespace tavo {

namespace ado {
class Connection;
}
class CConfigSettings;

/// Small independent helpers of the reporting web site's server pages: HTML
/// option lists of months, days and years, texts filled on the right to a
/// length, the first and last day of a month, the locale id of this process,
/// eight-digit dates, numbers with a "." decimal point and the connection
/// string of a named data source.
///
/// `LastErrorMessage` echoes the caller's input ("abc is not a valid date."):
/// a page that shows it must escape it as HTML. `BuildConnectionString`
/// returns the data source's password in clear text to its caller, whose job
/// is to open a connection with it: never log or show that result.
class CWebUtils {
  public:
    /// The text of the last failure of the option lists and
    /// FormatDateYYYYMMDD; "" on a new object.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// Kept for the caller; no member uses them.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    void SetConfigSettingsRef(CConfigSettings* Settings) { settings_ = Settings; }

    /// "<OPTION " [" SELECTED "] " value=" n ">" text for the months 1 to 12
    /// (their "mmmm" names), the month of `InDate` selected. Empty, with
    /// `InDate` + " is not a valid date." in LastErrorMessage, when `InDate`
    /// is no date; a run-time error gives Empty and its "Err#" text.
    vb::Variant GetMonthOptions(const vb::Variant& InDate);
    /// The days 1 to 31 in every month, the day of `InDate` selected.
    vb::Variant GetDayOptions(const vb::Variant& InDate);
    /// The years 1998 to next year; with `bFuture` true last year to five years
    /// ahead and then 2199. The year of `InDate` is selected when listed.
    /// A missing `bFuture` is Empty, which counts as false.
    vb::Variant GetYearOptions(const vb::Variant& InDate, const vb::Variant& bFuture = {});

    /// Appends "z" to `StrValue` up to `intLen` characters and returns it; a
    /// longer text stays as it is. The fill counts positions in 16 bits: a
    /// text of 32,767 characters or more raises overflow (6) unchanged.
    std::string AddHighValues(std::string& StrValue, int16_t& intLen);
    /// The same with blanks; the result is a Variant holding the text.
    vb::Variant AddLowValues(std::string& StrValue, int16_t& intLen);

    /// "YYYY-MM-01" and the month's last day "YYYY-MM-DD" of the month of
    /// `strDate`; always true. A value that is no date raises 13.
    bool GetMonthlyDateRange(const vb::Variant& strDate, vb::Variant& strFromDate,
                             vb::Variant& strToDate);

    /// The Windows locale id of this process's locale (LC_ALL, else
    /// LC_MESSAGES, else LANG): 1033 for en_US, 2057 en_GB, 1031 de_DE, ...;
    /// a bare language gives its main country's id; "C", "POSIX", an unset or
    /// an unknown locale give 1033.
    int32_t GetLCIDFromServer() const;

    /// "YYYYMMDD" of a date; "" with "Input date " + text + " is not a date."
    /// in LastErrorMessage for any other value (a success leaves the text).
    vb::Variant FormatDateYYYYMMDD(const vb::Variant& DateValue);

    /// The number's general text (15 significant digits) with "." as its
    /// decimal point; text is read with the regional separators. A value that
    /// is no number raises 13.
    vb::Variant GetAnsiStandardNumeric(const vb::Variant& NumberValue) const;

    /// The connection string of a stored data source (`DSNName` is its id),
    /// else of the ODBC data source named `DSNName` with the given login and
    /// parameters and no object prefix; an empty `DSNName` takes the web
    /// site's default data source, or the administrator's when the store is
    /// empty. A non-empty `DSNUID`, `DSNPWD` or `DSNParams` replaces the stored
    /// one. Failures of the store raise. Holds the password in clear text.
    vb::Variant BuildConnectionString(const std::string& DSNName, const std::string& DSNUID = "",
                                      const std::string& DSNPWD = "",
                                      const std::string& DSNParams = "") const;

  private:
    template <typename Build>
    vb::Variant OptionList(const vb::Variant& InDate, Build build);

    std::string lastErrorMessage_;
    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
};

}  // namespace tavo
