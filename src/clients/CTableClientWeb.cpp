/*
 * Reads clients for lists: all of them, those a user's groups allow, and those at the levels of an
 * account structure. The work starts with CheckConnection, which clears the last error text, and
 * goes on inside Guarded, so a database error gives an empty result and a text in LastErrorMessage
 * instead of an exception. Where dialect functions are needed, EnsureConfiguration comes first,
 * because it may also put the object prefix on the names that Table returns.
 * GetClientsByAccountStructure returns its rows and leaves the matching level descriptions in
 * accountDescriptions_.
 */
#include "clients/CTableClient.h"

#include <string>
#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// The rows of a result as GetRows gives them; Empty when it has none.
vb::Variant RowsOrEmpty(const std::shared_ptr<ado::Recordset>& rs) {
    // The order matters: in ADO, Eof on a closed recordset and GetRows without a current row are
    // both errors.
    if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) return vb::Variant();
    return rs->GetRows();
}

}  // namespace

// Empty stands for no clients as well as for a failure; LastErrorMessage is "" in the first case
// only.
vb::Variant CTableClient::GetClientListArray() {
    if (!CheckConnection()) return vb::Variant();
    vb::Variant rows;
    Guarded([&] {
        rows = RowsOrEmpty(Query("SELECT AccountCode, AccountName FROM " + Table(ClientTable)));
        return true;
    });
    return rows;
}

// The 0 means no limit on the code length.
std::shared_ptr<ado::Recordset> CTableClient::GetClientListForUser(const std::string& UserId) {
    return QueryClientsForUser(UserId, 0);
}

std::shared_ptr<ado::Recordset> CTableClient::GetClientListForUserAndAccountLength(
    const std::string& UserId, int AccountLength) {
    return QueryClientsForUser(UserId, AccountLength);
}

// Joins clients to the code prefixes of the groups the user belongs to. Returns null when the
// connection is missing or the query raises, and a recordset without rows when nothing is allowed.
std::shared_ptr<ado::Recordset> CTableClient::QueryClientsForUser(const std::string& UserId,
                                                                  int AccountLength) {
    if (!CheckConnection()) return nullptr;
    std::shared_ptr<ado::Recordset> result;
    Guarded([&] {
        // Must run before the first Table call below: without a lent configuration the names would
        // still lack their prefix and Dialect would raise.
        EnsureConfiguration();
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        const std::string len = dialect->FunctionLength();
        const std::string substr = dialect->FunctionSubstr();
        // A prefix allows the codes that begin with it, compared character by
        // character (no pattern); a blank prefix allows every code (also where
        // the database reads a trimmed blank as NULL), a NULL one none.
        const std::string prefix = "RTRIM(g.AccountCode)";
        // A group prefix "12" allows client "1200", because its first 2 characters equal the
        // prefix. COALESCE turns the NULL length of a trimmed blank into 0, so the separate IS NOT
        // NULL test on the raw column is what keeps a NULL prefix from passing as a blank one.
        // DISTINCT is needed because several groups or prefixes may allow the same client.
        std::string sql =
            "SELECT DISTINCT c.AccountCode, c.AccountName FROM " + Table(ClientTable) +
            " c INNER JOIN " + Table(GroupCodeTable) + " g ON g.AccountCode IS NOT NULL AND (" +
            "COALESCE(" + len + "(" + prefix + "), 0) = 0 OR " + substr + "(c.AccountCode, 1, " +
            len + "(" + prefix + ")) = " + prefix + ") INNER JOIN " + Table(MembershipTable) +
            " m ON m.GroupID = g.GroupID WHERE UPPER(m.UserID) = UPPER(" + Literal(UserId) + ")";
        // Limits the trimmed length, so 6 keeps codes of up to 6 characters. A negative limit
        // matches no code.
        if (AccountLength != 0)
            sql += " AND " + len + "(RTRIM(c.AccountCode)) <= " + std::to_string(AccountLength);
        result = Query(sql + " ORDER BY c.AccountCode");
        return true;
    });
    return result;
}

// Lists the code segments one level below a picked code, or those of the first level when the
// level is 0. A Refuse inside the lambda ends it early and leaves rows Empty, with the reason in
// LastErrorMessage.
vb::Variant CTableClient::GetClientByAccountStructureByAccountCode(
    const std::string& GroupID, const std::string& SelectAccountLevel,
    const std::string& SelectAccountCode) {
    if (!CheckConnection()) return vb::Variant();
    vb::Variant rows;
    Guarded([&] {
        EnsureConfiguration();
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        const std::string len = dialect->FunctionLength();
        const std::string substr = dialect->FunctionSubstr();
        // The level goes into the SQL as a converted number, not as the caller's text. A
        // conversion error is raised inside Guarded and so ends as an error text.
        const long level = vb::CLng(vb::Variant(SelectAccountLevel));
        std::vector<long> lengths;
        // Fetches the picked level with its neighbours above and below, in order of position. The
        // lengths count from the start of the code, so the difference of two neighbours is the
        // width of one segment.
        auto rs = Query("SELECT l.AccountLength FROM " + Table(GroupTable) + " g INNER JOIN " +
                        Table(LevelTable) +
                        " l ON g.AccountStructureName = l.AccountStructureName WHERE g.GroupID = " +
                        Literal(GroupID) + " AND (l.AccountLevel = " + std::to_string(level) +
                        " OR l.AccountLevel = " + std::to_string(level + 1) +
                        " OR l.AccountLevel = " + std::to_string(level - 1) +
                        ") ORDER BY l.StartPosition, l.AccountLevel");
        for (; rs && !rs->Eof(); rs->MoveNext())
            lengths.push_back(vb::CLng(MAdoHelper::GetFieldValue(rs->Fields("AccountLength"))));
        if (lengths.empty())
            return Refuse("Error: No account code structure at level " + SelectAccountLevel);
        // The listed segment (start1, count1), the full code length of the
        // listed level, and the picked level's own segment (start2, count2).
        long start1 = 0, count1 = 0, full = 0, start2 = 0, count2 = 0;
        // Has no range check of its own: index 0 is covered by the refusal of an empty list, the
        // higher ones by the size tests before their use.
        const auto at = [&](std::size_t i) { return lengths[i]; };
        // With levels 1, 2 and 3 of lengths 3, 6 and 9, level 0 lists characters 1 to 3 of the
        // codes 3 long.
        if (level == 0) {
            start1 = 1;
            count1 = full = at(0);
        } else if (level == 1) {
            // With the same lengths, level 1 compares characters 1 to 3 with the picked code and
            // lists characters 4 to 6 of the codes 6 long.
            start2 = 1;
            count2 = at(0);
            start1 = at(0) + 1;
            if (lengths.size() > 1) {
                count1 = at(1) - at(0);
                full = at(1);
            }
        } else {
            // From level 2 on, the first length belongs to the level above. With 3, 6 and 9, the
            // picked segment is characters 4 to 6, the listed one characters 7 to 9, and the codes
            // are 9 long.
            start2 = at(0) + 1;
            if (lengths.size() > 1) {
                count2 = at(1) - at(0);
                start1 = at(1) + 1;
                // Two lengths are the level above and the picked one, so there is no deeper
                // segment to list.
                if (lengths.size() < 3)
                    return Refuse(
                        "Error: Already at lowest level in account code structure at level " +
                        SelectAccountLevel);
                count1 = at(2) - at(1);
                full = at(2);
            }
        }
        // Only codes that end exactly at the listed level count; shorter and longer ones belong to
        // other levels.
        const std::string lengthWhere =
            " WHERE " + len + "(RTrim(AccountCode)) = " + std::to_string(full);
        const std::string pickedWhere = "   AND " + substr + "(AccountCode," +
                                        std::to_string(start2) + "," + std::to_string(count2) +
                                        ") = " + Literal(SelectAccountCode);
        // DISTINCT works on the pair of segment and name, so one segment appears once for each
        // different name.
        rows = RowsOrEmpty(Query(
            "SELECT DISTINCT " + substr + "(AccountCode, " + std::to_string(start1) + "," +
            std::to_string(count1) + ") AS AccountCode,  AccountName  FROM " + Table(ClientTable) +
            lengthWhere + (level == 0 ? "" : pickedWhere) + " ORDER BY AccountCode"));
        // Unlike in GetClientListArray, finding no client is a refusal here, so the caller gets a
        // text to show.
        if (rows.IsEmpty())
            return Refuse("No Clients in Client table match Where of \r\n" + lengthWhere +
                          pickedWhere);
        return true;
    });
    return rows;
}

// Returns one element for each level of the structure, in order of position: the rows of that
// level, or Empty when it has no clients.
vb::Variant CTableClient::GetClientsByAccountStructure(const std::string& GroupStruct) {
    // Reset before the connection check, so a failed call does not leave the descriptions of an
    // earlier structure behind.
    accountDescriptions_ = vb::Variant(vb::VariantArray({{0, 1}, {0, -1}}));
    if (!CheckConnection()) return vb::Variant();
    vb::Variant result;
    Guarded([&] {
        EnsureConfiguration();
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        const std::string len = dialect->FunctionLength();
        const std::string substr = dialect->FunctionSubstr();
        struct Level {
            // Length of the code up to the end of this level, not the width of its own segment.
            long length;
            vb::Variant description;
        };
        std::vector<Level> levels;
        auto rs = Query(
            "SELECT StartPosition, AccountLevel, AccountLength, AccountDescription "
            "FROM " +
            Table(LevelTable) + " WHERE AccountStructureName = " + Literal(GroupStruct) +
            " ORDER BY StartPosition, AccountLevel");
        // A structure without levels fails as reading its first row does.
        if (rs->Eof()) rs->Fields("AccountLength").Value();
        for (; !rs->Eof(); rs->MoveNext())
            levels.push_back({vb::CLng(MAdoHelper::GetFieldValue(rs->Fields("AccountLength"))),
                              rs->Fields("AccountDescription").Value()});
        const long n = static_cast<long>(levels.size());
        // Row 0 takes the description of a level, row 1 the width of its segment.
        vb::VariantArray descriptions({{0, 1}, {0, n - 1}});
        vb::VariantArray perLevel({{0, n - 1}});
        // Length at the end of the level before. With lengths 3 and 6, the first pass reads
        // characters 1 to 3 of codes 3 long, the second characters 4 to 6 of codes 6 long.
        long previous = 0;
        for (long i = 0; i < n; ++i) {
            const Level& level = levels[static_cast<std::size_t>(i)];
            descriptions.At(0, i) = level.description;
            descriptions.At(1, i) = vb::Variant(static_cast<int32_t>(level.length - previous));
            perLevel.At(i) = RowsOrEmpty(
                Query("SELECT DISTINCT " + substr + "(AccountCode, " +
                      std::to_string(previous + 1) + "," + std::to_string(level.length - previous) +
                      ") AS AccountCode,  AccountName  FROM " + Table(ClientTable) + " WHERE " +
                      len + "(RTrim(AccountCode)) = " + std::to_string(level.length) +
                      " ORDER BY AccountCode"));
            previous = level.length;
        }
        // Both results are handed over only after the last query, so an error at a deeper level
        // leaves no partial list.
        accountDescriptions_ = vb::Variant(std::move(descriptions));
        result = vb::Variant(std::move(perLevel));
        return true;
    });
    return result;
}

}  // namespace tavo
