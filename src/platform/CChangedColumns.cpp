/*
 * Builds the SET list of an UPDATE as text, one differing column at a time, then splices it
 * unescaped into a single statement; Write leaves the list in place.
 */
#include "platform/CChangedColumns.h"

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "vb/Variant.h"

namespace tavo {

void CChangedColumns::Compare(const std::string& Column, const std::string& Before,
                              const std::string& After) {
    if (Before == After) return;
    if (!set_.empty()) set_ += ", ";
    set_ += Column + "=" + After;
}

long CChangedColumns::Write(ado::Connection& Conn, const std::string& Table,
                            const std::string& Where) const {
    // An empty list would give "SET  WHERE", which is not valid SQL, so a count answers instead.
    if (set_.empty()) {
        auto rs = Conn.Execute("SELECT COUNT(*) AS Matched FROM " + Table + " WHERE " + Where,
                               nullptr, ado::adCmdText);
        return rs && !rs->Eof() ? vb::CLng(rs->Fields("Matched").Value()) : 0;
    }
    // Stays -1 if Execute reports no count, which keeps that apart from 0 rows matched.
    long matched = -1;
    Conn.Execute("UPDATE " + Table + " SET " + set_ + " WHERE " + Where, &matched,
                 ado::adCmdText | ado::adExecuteNoRecords);
    return matched;
}

}  // namespace tavo
