/*
 * Supplies the user windows with their list rows and shared message texts. AddUserRows turns the
 * store's user list into keyed rows; the other two only build text.
 */
#include "users/forms/MUserForms.h"

#include "users/CTableUserGroup.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo::MUserForms {

bool AddUserRows(CKeyedList::Fill& fill, CTableUserGroup& store, bool withSession) {
    vb::Variant rows;
    long count = 0;
    // The whole list is read before the first row is added, so a failed read adds none.
    if (!store.GetUserList(rows, count)) return false;
    const vb::VariantArray& a = rows.Array();
    for (long r = 1; r <= count; ++r) {
        // Indexes are column, then row, both from 1. Column 1 is the id for display and column 9
        // the id as stored, which makes the key.
        const std::string shown = vb::CStr(a.At(1, r));
        const std::string id = vb::CStr(a.At(9, r));
        const std::string name = vb::CStr(a.At(4, r));
        QStringList cells{Q(shown), Q(name)};
        if (withSession) cells << Q(vb::CStr(a.At(3, r)));
        fill.Add(Q("U#" + id), cells, {id, name, shown});
    }
    return true;
}

std::string GroupsUnreadText(const std::string& userId, const std::string& reason) {
    return "Unable to read the groups of user '" + vb::Trim(userId) + "': " + reason;
}

std::string UnexpectedErrorText(long number, const std::string& description) {
    return "Error#" + std::to_string(number) + ": " + description;
}

}  // namespace tavo::MUserForms
