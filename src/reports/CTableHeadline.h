#pragma once

#include <cstdint>
#include <string>

#include "platform/CTableStore.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo {

/// The dated headlines of the web reporting site, each with a link text, in
/// `TAVOHeadline` (the configured object prefix in front, once).
///
/// Every member needs the connection ("The ADO Connection reference has not
/// been set.") and the configuration object ("The Config Settings reference
/// has not been set."), empties `LastErrorMessage` and answers False with the
/// library's "Err#" text for a run-time error. Dates are written as the
/// dialect's date literal (no time of day), texts quote-doubled (a NUL is
/// refused). A write counts as done when the connection reports no error by
/// the dialect's rules after it.
class CTableHeadline : public CTableStore {
  public:
    CTableHeadline();
    CTableHeadline(const CTableHeadline&) = delete;
    CTableHeadline& operator=(const CTableHeadline&) = delete;

    void SetConfigSettingsRef(CConfigSettings* Settings);

    /// Adds a headline with a new key, given back in `HeadlineUID`: one more
    /// than the largest key and than every key handed out or removed before
    /// (1 in a new table), so a removed headline's key never names another.
    bool AddHeadline(int32_t& HeadlineUID, vb::Date HeadlineDate, const std::string& HeadlineText,
                     const std::string& HeadlineLink);
    /// Reads one headline, untrimmed; the outputs change only when it is
    /// found ("Headline ID#<key> could not be found." otherwise).
    bool GetHeadline(int32_t HeadlineUID, vb::Date& HeadlineDate, std::string& HeadlineText,
                     std::string& HeadlineLink);
    /// Whether the last GetHeadline read the table and found no such row.
    bool HeadlineNotFound() const { return notFound_; }
    /// All headlines, newest first: (column, row) texts of the key, the date
    /// in the user's short date form (with the time only when it is not
    /// midnight), the headline and the link, trimmed.
    bool GetHeadLineList(vb::Variant& ListRet, long& ListCntRet);
    /// Removes a headline; its key never comes again.
    bool RemoveHeadline(int32_t HeadlineUID);
    bool UpdateHeadline(int32_t HeadlineUID, vb::Date HeadlineDate, const std::string& HeadlineText,
                        const std::string& HeadlineLink);
    /// A headline as its editor shows and saves it.
    struct HeadlineValues {
        vb::Date Date;
        std::string Text;
        std::string Link;
    };
    /// The editor's write: only the columns whose value in `Values` differs
    /// from `Read` (the headline as the editor read it), so what another
    /// administrator changed meanwhile stays. "Headline ID#<n> no longer
    /// exists." when the row is gone.
    bool UpdateHeadlineChanges(int32_t HeadlineUID, const HeadlineValues& Read,
                               const HeadlineValues& Values);

  private:
    std::string DateLiteral(vb::Date date) const;
    bool ExecuteTested(const std::string& sql);

    std::string table_;
    bool notFound_ = false;
};

}  // namespace tavo
