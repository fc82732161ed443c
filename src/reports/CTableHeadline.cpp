/*
 * Adds, reads, lists, changes and removes headline rows by building SQL text for the lent
 * connection. Each public operation first calls CheckReferences and then does its work through
 * Guarded or FillList. Writes end in Tested, which decides whether they count as done. The
 * connection, the settings and lastErrorMessage_ are shared with the base class, while table_
 * names the table in every statement. The settings must be given first, because date literals are
 * made by their database dialect.
 */
#include "reports/CTableHeadline.h"

#include <limits>
#include <span>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/CChangedColumns.h"
#include "platform/CConfigSettings.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "platform/MSqlText.h"
#include "schema/CTableManager.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using MSqlText::Literal;
using Row = std::vector<vb::Variant>;

/// True when a statement gave back an open recordset holding a row.
bool HasRow(const std::shared_ptr<ado::Recordset>& rs) {
    // The order matters: a missing recordset is not dereferenced, and a closed one is not asked
    // for its position.
    return rs && rs->State() == ado::adStateOpen && !rs->Eof();
}

vb::Variant Value(ado::Recordset& rs, const char* name) {
    return MAdoHelper::GetFieldValue(rs.Fields(name));
}

/// A stored date; the empty date for NULL.
vb::Date DateOf(const vb::Variant& value) {
    if (value.IsNull() || value.IsEmpty()) return vb::Date::NoDate();
    return vb::CDate(value);
}

}  // namespace

CTableHeadline::CTableHeadline() : table_(CTableManager().GetTableName(EAdminTable_Headline)) {}

// The span of one covers table_ itself, so KeepSettings can rewrite the name in place.
void CTableHeadline::SetConfigSettingsRef(CConfigSettings* Settings) {
    KeepSettings(Settings, std::span<std::string>(&table_, 1));
}

// Uses settings_ unchecked, so callers must have passed CheckReferences.
std::string CTableHeadline::DateLiteral(vb::Date date) const {
    return settings_->DBInfo()->FormatDateUS(date);
}

bool CTableHeadline::ExecuteTested(const std::string& sql) {
    Execute(sql);
    return Tested();
}

bool CTableHeadline::AddHeadline(int32_t& HeadlineUID, vb::Date HeadlineDate,
                                 const std::string& HeadlineText, const std::string& HeadlineLink) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // The literals are built before a key is taken, so a text that is refused uses up no key.
        const std::string text = Literal(HeadlineText);
        const std::string link = Literal(HeadlineLink);
        const std::string date = DateLiteral(HeadlineDate);
        if (!TakeNextId(MIdCounters::Headline, "SELECT MAX(HeadlineUID) AS MaxUID FROM " + table_,
                        HeadlineUID))
            return false;
        return ExecuteTested("INSERT INTO " + table_ +
                             " (HeadlineUID, HeadlineDate, Headline, HeadlineLink) VALUES (" +
                             std::to_string(HeadlineUID) + ", " + date + ", " + text + ", " + link +
                             ")");
    });
}

bool CTableHeadline::GetHeadline(int32_t HeadlineUID, vb::Date& HeadlineDate,
                                 std::string& HeadlineText, std::string& HeadlineLink) {
    // Reset before the reference check, so a call that fails there is not mistaken for a missing
    // row.
    notFound_ = false;
    if (!CheckReferences()) return false;
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + table_ +
                                 " WHERE HeadlineUID=" + std::to_string(HeadlineUID));
        if (!HasRow(rs)) {
            notFound_ = true;
            lastErrorMessage_ =
                "Headline ID#" + std::to_string(HeadlineUID) + " could not be found.";
            return false;
        }
        // The conversions that may raise come before the first output is assigned. The link is
        // converted last and can go straight to its output, so a failure leaves all three outputs
        // unchanged.
        const vb::Date date = DateOf(Value(*rs, "HeadlineDate"));
        std::string text = vb::CStr(Value(*rs, "Headline"));
        HeadlineLink = vb::CStr(Value(*rs, "HeadlineLink"));
        HeadlineDate = date;
        HeadlineText = std::move(text);
        return true;
    });
}

bool CTableHeadline::GetHeadLineList(vb::Variant& ListRet, long& ListCntRet) {
    if (!CheckReferences()) {
        ListRet = vb::Variant();
        ListCntRet = 0;
        return false;
    }
    // The 4 is the number of columns and must match the texts in each Row, whose order is the
    // column order of the list.
    return FillList(
        "SELECT * FROM " + table_ + " ORDER BY HeadlineDate DESC", 4,
        [](ado::Recordset& rs) {
            return Row{vb::Trim(vb::CStr(Value(rs, "HeadlineUID"))),
                       vb::CStr(vb::Variant(DateOf(Value(rs, "HeadlineDate")))),
                       vb::Trim(vb::CStr(Value(rs, "Headline"))),
                       vb::Trim(vb::CStr(Value(rs, "HeadlineLink")))};
        },
        ListRet, ListCntRet);
}

bool CTableHeadline::RemoveHeadline(int32_t HeadlineUID) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // The id is kept taken first, so that no later headline gets it.
        if (!KeepIdTaken(MIdCounters::Headline, HeadlineUID)) return false;
        return ExecuteTested("DELETE FROM " + table_ +
                             " WHERE HeadlineUID=" + std::to_string(HeadlineUID));
    });
}

// Writes all three columns and does not look at how many rows were hit, so a key without a row is
// not reported here as it is in UpdateHeadlineChanges.
bool CTableHeadline::UpdateHeadline(int32_t HeadlineUID, vb::Date HeadlineDate,
                                    const std::string& HeadlineText,
                                    const std::string& HeadlineLink) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        return ExecuteTested("UPDATE " + table_ + " SET HeadlineDate=" + DateLiteral(HeadlineDate) +
                             ",Headline=" + Literal(HeadlineText) +
                             ",HeadlineLink=" + Literal(HeadlineLink) +
                             " WHERE HeadlineUID=" + std::to_string(HeadlineUID));
    });
}

bool CTableHeadline::UpdateHeadlineChanges(int32_t HeadlineUID, const HeadlineValues& Read,
                                           const HeadlineValues& Values) {
    if (!CheckReferences()) return false;
    // Carries the missing row out of the lambda, as Guarded hands back just a Boolean. It stays
    // False when the write raises, so that error's own text is kept.
    bool gone = false;
    const bool done = Guarded([&] {
        CChangedColumns changes;
        // The literals are compared, not the values, so a difference that would not be stored is
        // no change. Dates of the same day at 08:00 and 17:00 give the same literal, because it
        // has no time of day.
        changes.Compare("HeadlineDate", DateLiteral(Read.Date), DateLiteral(Values.Date));
        changes.Compare("Headline", Literal(Read.Text), Literal(Values.Text));
        changes.Compare("HeadlineLink", Literal(Read.Link), Literal(Values.Link));
        // Write's result is taken as the number of rows reached; 0 means that the headline is
        // gone.
        gone = changes.Write(*conn_, table_, "HeadlineUID=" + std::to_string(HeadlineUID)) == 0;
        return !gone && Tested();
    });
    if (gone) {
        lastErrorMessage_ = "Headline ID#" + std::to_string(HeadlineUID) + " no longer exists.";
        return false;
    }
    return done;
}

}  // namespace tavo
