/*
 * Checks how user accounts are stored and found: adding, reading, changing and removing them,
 * checking and renewing passwords, and reporting failures. The cases drive the store of the
 * fixture, then read the tables back with plain SQL, so a wrong write is not hidden by a matching
 * wrong read. Rows the store itself would not write, such as ids with blanks or passwords in the
 * legacy form, are inserted directly through the connection. A refused call is judged by its false
 * result together with LastErrorMessage, and often by the rows that must still be there. The
 * bodies are parameterized by database kind, and GetParam selects the few expectations and
 * statements that differ between kinds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UserGroupFixture.h"
#include "platform/MSqlText.h"
#include "users/CAuthenticate.h"
#include "users/CHash.h"
#include "vb/Strings.h"
#include "win/Registry.h"

namespace tavo {
namespace {

using test::ListRows;

// Adds a short way to create users to the shared fixture. The store, its connection, the settings
// and the host with its message box are used by the cases without being set up here.
class UserStore : public test::UserGroupTest {
  protected:
    bool Add(const std::string& id, const std::string& password = "pw") {
        return store.AddUser(id, password, "Full " + id, false, false, 0, id + "@example.com");
    }
};

// Follows one user through a whole life: added as BOB, then read, changed and removed as bob or
// Bob, so each step also shows that lookups ignore letter case.
TEST_P(UserStore, AddsReadsListsUpdatesAndRemovesUsers) {
    ASSERT_TRUE(store.AddUser("BOB", "s3cret", "  Bob Smith ", true, false, 3, "bob@x.org"))
        << store.LastErrorMessage();
    // The output variables start with values that differ from the expected ones, so a field that
    // GetUser leaves untouched is noticed: session 7 must become 0, domain "keep" must become
    // empty, and saved must turn false.
    int32_t session = 7;
    std::string hash, name, domain = "keep", email;
    bool favorites = false, saved = true;
    int16_t viewer = 0;
    ASSERT_TRUE(store.GetUser("bob", hash, session, name, favorites, saved, viewer, domain, email))
        << store.LastErrorMessage();
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
    // has this prefix. The salt makes the rest unpredictable, which is why the password is
    // verified instead of compared with a fixed text.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_TRUE(CHash::VerifyPassword("s3cret", hash));
    EXPECT_EQ(session, 0);
    EXPECT_EQ(name, "  Bob Smith ");  // untrimmed
    EXPECT_TRUE(favorites);
    EXPECT_FALSE(saved);
    EXPECT_EQ(viewer, 3);
    EXPECT_EQ(domain, "");
    EXPECT_EQ(email, "bob@x.org");

    // The apostrophe must be escaped in each statement the store builds. The session call uses
    // another letter case as well, so both rules are needed to find the row.
    ASSERT_TRUE(Add("O'Neil")) << store.LastErrorMessage();
    ASSERT_TRUE(store.RemoveUserSession("o'neil")) << store.LastErrorMessage();
    vb::Variant list;
    long count = -1;
    ASSERT_TRUE(store.GetUserList(list, count)) << store.LastErrorMessage();
    ASSERT_EQ(count, 2);
    const std::vector<std::string> bob = Query("SELECT Password FROM TAVOUser WHERE UserID='BOB'");
    const std::vector<std::string> oneil =
        Query("SELECT Password FROM TAVOUser WHERE UserID='O''Neil'");
    // Both rows must have been read before the first elements are taken below; ASSERT ends the
    // test here instead of indexing an empty vector.
    ASSERT_EQ(bob.size() + oneil.size(), 2u);
    // Query closes each column with "|", so bob[0] already ends in one and the expected text goes
    // straight on with "0|". The ninth column repeats the id in its stored form, the key used for
    // later edits.
    EXPECT_EQ("BOB|" + bob[0] + "0|  Bob Smith |Y|N||bob@x.org|BOB|", ListRows(list, count)[0]);
    EXPECT_EQ("O'Neil|" + oneil[0] + "0|Full O'Neil|N|N||O'Neil@example.com|O'Neil|",
              ListRows(list, count)[1]);

    // Every field passed here differs from what AddUser stored, so a column left out of the update
    // would show. The flags false and true must come back as N and Y, the reverse of before.
    ASSERT_TRUE(store.UpdateUser("bob", "Robert", false, true, 4, "DOM\\bob", "r@x.org"))
        << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT UserFullName, UserFlag1, UserFlag2, CrystalViewer, DomainUserName, "
                    "EmailToAddress FROM TAVOUser WHERE UserID='BOB'"),
              std::vector<std::string>{"Robert|N|Y|4|DOM\\bob|r@x.org|"});
    EXPECT_FALSE(store.UpdateUser("nobody", "x", false, false, 0, "", ""));
    EXPECT_EQ(store.LastErrorMessage(), "User 'nobody' does not exist.");

    // Gives the user an option row and a group membership. Without them the checks for empty
    // tables after RemoveUser would hold even if it deleted nothing but the user row.
    conn->Execute(
        "INSERT INTO TAVOUserConfigOptions (UserID, PropertyName, PropertyValue) VALUES "
        "('BOB', 'P', 'V')");
    ASSERT_TRUE(store.AddGroup("G1", "G1 Group", EGroupType_Normal, "0", "0", "0", ""));
    ASSERT_TRUE(store.AddUserToGroup("bob", "G1")) << store.LastErrorMessage();
    ASSERT_TRUE(store.RemoveUser("Bob")) << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT UserID FROM TAVOUser"), std::vector<std::string>{"O'Neil|"});
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserConfigOptions").empty());
    EXPECT_TRUE(Query("SELECT * FROM TAVOUserToUserGroup").empty());
    EXPECT_FALSE(store.RemoveUser("nobody"));
    EXPECT_EQ(store.LastErrorMessage(), "User 'nobody' does not exist.");

    // Reading an unknown user returns false with an empty error text, whereas changing or removing
    // one sets a text. Callers must therefore not take an empty text as a sign that the user was
    // found.
    EXPECT_FALSE(
        store.GetUser("bob", hash, session, name, favorites, saved, viewer, domain, email));
    EXPECT_EQ(store.LastErrorMessage(), "");
    std::string id = "bob";
    EXPECT_EQ(store.GetUserVariant(id).Array().Dimensions(), 1);
    // An upper bound of -1 marks an array without elements; a user who exists gives the bounds 0
    // to 7.
    EXPECT_EQ(store.GetUserVariant(id).Array().UBound(1), -1);
}

TEST_P(UserStore, RefusesAnIdTakenInAnyLetterCase) {
    ASSERT_TRUE(Add("BOB"));
    EXPECT_FALSE(Add("bob"));
    // The text names the id as the caller wrote it, 'bob', and not the stored 'BOB'.
    EXPECT_EQ(store.LastErrorMessage(), "User ID 'bob' already exists.");
    EXPECT_EQ(Query("SELECT UserID FROM TAVOUser"), std::vector<std::string>{"BOB|"});
    // An id made of blanks counts as blank, because ids are trimmed before they are used.
    EXPECT_FALSE(store.AddUser("  ", "pw", "", false, false, 0, ""));
    EXPECT_EQ(store.LastErrorMessage(), "UserID cannot be blank.");
}

// Adding a user without a password is allowed and stores the mark -1, while changing a password to
// a blank one is refused. The mark must never let anyone in.
TEST_P(UserStore, AnEmptyPasswordIsStoredAsNoPasswordSet) {
    ASSERT_TRUE(store.AddUser("NEW", "", "", false, false, 0, "")) << store.LastErrorMessage();
    ASSERT_TRUE(store.AddUser("NEW2", "   ", "", false, false, 0, "")) << store.LastErrorMessage();
    // Both rows hold the same text, so the order in which the database returns them does not
    // matter.
    EXPECT_EQ(Query("SELECT Password FROM TAVOUser"), (std::vector<std::string>{"-1|", "-1|"}));
    // No input hashes to -1: the hash is never negative.
    EXPECT_GE(CHash::HashPJW(""), 0);
    EXPECT_NE(CHash::HashPJW(""), CTableUserGroup::NoPasswordHash);

    EXPECT_FALSE(store.UpdateUserPassword("new", "  "));
    EXPECT_EQ(store.LastErrorMessage(), "The password cannot be blank.");
    EXPECT_FALSE(store.UpdateUserPassword("new", ""));
    // Neither refused change may touch the row: the mark from the add is still there.
    EXPECT_EQ(Query("SELECT Password FROM TAVOUser WHERE UserID='NEW'"),
              std::vector<std::string>{"-1|"});
    ASSERT_TRUE(store.UpdateUserPassword("new", "abc")) << store.LastErrorMessage();
    // A user without a password is matched by no input, neither by the empty text he was
    // effectively added with nor by the text of the mark itself.
    EXPECT_FALSE(store.CheckUserPassword("new2", ""));
    EXPECT_FALSE(store.CheckUserPassword("new2", "-1"));
    EXPECT_TRUE(store.CheckUserPassword("new", "abc"));
}

// Exactly one Argon2id computation is expected per check, whether the id exists or not, so the
// costly step does not depend on the id. Returning early for an unknown id would make the
// difference 0 and fail here.
TEST_P(UserStore, AnUnknownIdCostsTheFullPasswordCheckOfAKnownOne) {
    ASSERT_TRUE(Add("BOB", "s3cret")) << store.LastErrorMessage();
    struct Case {
        const char* id;
        const char* password;
        bool matches;
    };
    // "nobody" is tried with BOB's own password, and "BOBBY" merely begins like the known id, so
    // neither the password alone nor a partial id may lead to a match.
    const Case cases[] = {
        {"bob", "s3cret", true}, {"BOB", "wrong", false},    {"nobody", "s3cret", false},
        {"nobody", "", false},   {"BOBBY", "s3cret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.password);
        // The counter keeps running across calls, so only its growth during this one check is
        // compared.
        const uint64_t before = CHash::Argon2idChecks();
        EXPECT_EQ(store.CheckUserPassword(c.id, c.password), c.matches);
        // A wrong password or an unknown id is an ordinary negative answer and leaves no error
        // text.
        EXPECT_EQ(store.LastErrorMessage(), "");
        EXPECT_EQ(CHash::Argon2idChecks() - before, 1u);
    }
}

// Ids with letters outside ASCII: every call finds the row it names, on
// every database, however that database folds such letters.
TEST_P(UserStore, EveryCallFindsAnIdWithNonAsciiLetters) {
    ASSERT_TRUE(store.AddGroup("G1", "G1 Group", EGroupType_Normal, "0", "0", "0", ""));
    for (const std::string id : {"j\u00fcrgen", "\u00c9LODIE", "\u00f8ystein"}) {
        SCOPED_TRACE(id);
        // Starts each id with an empty user table, so the last check of the round, that no user is
        // left, speaks about this id alone.
        conn->Execute("DELETE FROM TAVOUser");
        ASSERT_TRUE(Add(id, "old")) << store.LastErrorMessage();
        // Compares with the id exactly as it was added. The check thus reads the right row without
        // depending on the way the store itself matches ids.
        const std::string where = " FROM TAVOUser WHERE UserID=" + MSqlText::Literal(id);
        ASSERT_TRUE(store.UpdateUserPassword(id, "new")) << store.LastErrorMessage();
        EXPECT_TRUE(store.CheckUserPassword(id, "new")) << store.LastErrorMessage();
        EXPECT_FALSE(store.CheckUserPassword(id, "old"));
        ASSERT_TRUE(store.UpdateUser(id, "Changed", false, false, 0, "", ""))
            << store.LastErrorMessage();
        EXPECT_EQ(Query("SELECT UserFullName" + where), std::vector<std::string>{"Changed|"});
        int32_t session = 0;
        std::string hash, name, domain, email;
        bool favorites = false, saved = false;
        int16_t viewer = 0;
        EXPECT_TRUE(
            store.GetUser(id, hash, session, name, favorites, saved, viewer, domain, email));
        // The hash from GetUser must equal the stored text, which shows that the call read this
        // row after the password change.
        EXPECT_EQ(Query("SELECT Password" + where), std::vector<std::string>{hash + "|"});
        ASSERT_TRUE(store.AddUserToGroup(id, "G1")) << store.LastErrorMessage();
        EXPECT_TRUE(store.RemoveUserFromGroup(id, "G1")) << store.LastErrorMessage();
        EXPECT_TRUE(store.RemoveUserSession(id)) << store.LastErrorMessage();
        ASSERT_TRUE(store.RemoveUser(id)) << store.LastErrorMessage();
        EXPECT_TRUE(Query("SELECT UserID FROM TAVOUser").empty());
    }
    // Ids that differ in the letter case of ASCII letters only are one user.
    ASSERT_TRUE(Add("j\u00fcrgen"));
    // Here the umlaut keeps its case and only the ASCII letters change, from "jürgen" to "JüRGEN".
    EXPECT_FALSE(Add("J\u00fcRGEN"));
    EXPECT_EQ(store.LastErrorMessage(), "User ID 'J\u00fcRGEN' already exists.");
}

// Whether a new id is taken is decided the same way on every database: blanks
// around an id and the letter case of every letter, ASCII or not, make no
// other user.
struct IdCase {
    // Labels a failing row through SCOPED_TRACE. The id in existing is stored first, then added is
    // tried; accepted tells whether that may create a second user.
    const char* name;
    const char* existing;
    const char* added;
    bool accepted;
};

TEST_P(UserStore, NewIdsAreTrimmedAndComparedWithoutLetterCase) {
    // The last two rows are the counterpart: ignoring letter case must not drop accents, so
    // "jurgen" is another user than "jürgen", and a longer id such as "carol2" is not mistaken for
    // "carol".
    const IdCase cases[] = {
        {"trailing blank", "carol", "carol ", false},
        {"leading blank", "bob", " bob", false},
        {"ASCII case", "bob", "BOB", false},
        {"umlaut", "j\u00fcrgen", "J\u00dcRGEN", false},
        {"acute and umlaut", "j\u00f6rg\u00e9", "J\u00d6RG\u00c9", false},
        {"slashed o", "\u00f8ystein", "\u00d8YSTEIN", false},
        {"Greek", "\u03b1\u03bb\u03c6\u03b1", "\u0391\u039b\u03a6\u0391", false},
        {"Cyrillic", "\u0438\u0432\u0430\u043d", "\u0418\u0412\u0410\u041d", false},
        {"another letter", "j\u00fcrgen", "jurgen", true},
        {"another id", "carol", "carol2", true},
    };
    for (const IdCase& row : cases) {
        SCOPED_TRACE(row.name);
        conn->Execute("DELETE FROM TAVOUser");
        ASSERT_TRUE(Add(row.existing)) << store.LastErrorMessage();
        EXPECT_EQ(Add(row.added), row.accepted) << store.LastErrorMessage();
        if (!row.accepted) {
            // The refusal names the trimmed id: for "carol " the text says 'carol'.
            EXPECT_EQ(store.LastErrorMessage(),
                      "User ID '" + vb::Trim(row.added) + "' already exists.");
        }
        // The count confirms the answer in the table: a refused add leaves one user, an accepted
        // one makes two.
        EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUser"),
                  std::vector<std::string>{row.accepted ? "2|" : "1|"});
        // The other form finds the existing user.
        ASSERT_TRUE(store.UpdateUser(row.accepted ? row.existing : row.added, "Found", false,
                                     false, 0, "", ""))
            << store.LastErrorMessage();
        // Reads the row by the id that was stored first. For a refused id the update was addressed
        // with the other form, so "Found" proves that both forms lead to the same row.
        EXPECT_EQ(Query("SELECT UserFullName FROM TAVOUser WHERE UserID=" +
                        MSqlText::Literal(row.existing)),
                  std::vector<std::string>{"Found|"});
    }
    conn->Execute("DELETE FROM TAVOUser");
    // The blanks are removed before storing, so the row is found under plain 'dave'.
    ASSERT_TRUE(Add("  dave ")) << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT UserID FROM TAVOUser WHERE UserID='dave'"),
              std::vector<std::string>{"dave|"});
    ASSERT_TRUE(store.AddGroup("G1", "G1 Group", EGroupType_Normal, "0", "0", "0", ""));
    // The membership must carry the id as stored in the user row: " DAVE" is given, "dave" is
    // written. Otherwise the two tables would not join by equal ids.
    ASSERT_TRUE(store.AddUserToGroup(" DAVE", "G1")) << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT UserID, GroupID FROM TAVOUserToUserGroup"),
              std::vector<std::string>{"dave|G1|"});
}

// Ids stored with blanks before ids were trimmed: the list keys each row by
// its stored form, and editing or removing by that key acts on that user only.
TEST_P(UserStore, IdsStoredWithBlanksAreEditedAndRemovedByTheirListKey) {
    ASSERT_TRUE(Add("carol"));
    ASSERT_TRUE(store.AddGroup("G1", "G1 Group", EGroupType_Normal, "0", "0", "0", ""));
    ASSERT_TRUE(store.AddUserToGroup("carol", "G1"));
    const bool sqlite = GetParam() == test::DbKind::SQLite;
    // Inserted directly because Add would trim the id. The memberships in G1, G2 and G3 tell the
    // similar users apart when rows are checked after a removal.
    conn->Execute("INSERT INTO TAVOUser (UserID, Password, UserFullName) VALUES (' bob', '-1', "
                  "'Bob')");
    conn->Execute("INSERT INTO TAVOUserToUserGroup (UserID, GroupID) VALUES (' bob', 'G2')");
    // Only SQLite keeps a trailing blank apart: the others pad CHAR columns.
    if (sqlite) {
        conn->Execute("INSERT INTO TAVOUser (UserID, Password, UserFullName) VALUES ('carol ', "
                      "'-1', 'Second')");
        conn->Execute("INSERT INTO TAVOUserToUserGroup (UserID, GroupID) VALUES ('carol ', 'G3')");
    }
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(store.GetUserList(list, count)) << store.LastErrorMessage();
    std::vector<std::string> keys;
    // The list has columns in the first dimension and rows in the second, both counted from 1.
    // Column 1 holds the trimmed id for display and column 9 the stored one, so the user ' bob'
    // gives "bob= bob".
    for (long r = 1; r <= count; ++r)
        keys.push_back(vb::CStr(list.Array().At(1, r)) + "=" + vb::CStr(list.Array().At(9, r)));
    EXPECT_EQ(keys, sqlite ? (std::vector<std::string>{"bob= bob", "carol=carol", "carol=carol "})
                           : (std::vector<std::string>{"bob= bob", "carol=carol"}));

    // The key is passed with its blank, as the list supplied it. A key that equals a stored id
    // must select that row before any trimming comes into play.
    ASSERT_TRUE(store.UpdateUser(" bob", "Bobby", false, false, 0, "", "b@x.org"))
        << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT UserFullName FROM TAVOUser WHERE UserID=' bob'"),
              std::vector<std::string>{"Bobby|"});
    if (sqlite) {
        // "carol " and "carol" look alike once trimmed, so the key must be matched exactly here.
        // The user with the name "Full carol" and his membership in G1 have to survive.
        ASSERT_TRUE(store.RemoveUser("carol ")) << store.LastErrorMessage();
        EXPECT_EQ(Query("SELECT UserID, UserFullName FROM TAVOUser WHERE UserID LIKE 'carol%'"),
                  std::vector<std::string>{"carol|Full carol|"});
        EXPECT_EQ(Query("SELECT UserID, GroupID FROM TAVOUserToUserGroup"),
                  (std::vector<std::string>{" bob|G2|", "carol|G1|"}));
    }
    ASSERT_TRUE(store.RemoveUser(" bob")) << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT UserID FROM TAVOUser"), std::vector<std::string>{"carol|"});
    // The G2 membership of ' bob' went with him, while carol still has hers.
    EXPECT_EQ(Query("SELECT UserID, GroupID FROM TAVOUserToUserGroup"),
              std::vector<std::string>{"carol|G1|"});
}

// A removed user is sent no more reports: his requests and their parameters
// go with him, and a later user of the same id starts without any.
TEST_P(UserStore, RemovingAUserRemovesHisDistributionRequests) {
    // Both tables must exist before the inserts below write to them.
    test::CreateTables(conn, settings,
                       {EAdminTable_ReportDistribution, EAdminTable_ReportDistributionParm});
    ASSERT_TRUE(Add("amy"));
    ASSERT_TRUE(Add("bob"));
    // Writes a request for report 5 and one parameter under the same three-part key. An empty user
    // or group becomes NULL, so request(1, 3, "", "G1") is addressed to a group alone. The ids go
    // between quotes as they are and must not contain a quote themselves.
    const auto request = [&](int cycle, int id, const std::string& user,
                             const std::string& group) {
        const std::string key = std::to_string(cycle) + ", " + std::to_string(id) + ", 5";
        conn->Execute("INSERT INTO TAVOReportDistribution (ReportCycleID, RequestID, ReportID, "
                      "UserID, GroupID) VALUES (" + key + ", " +
                      (user.empty() ? "NULL" : "'" + user + "'") + ", " +
                      (group.empty() ? "NULL" : "'" + group + "'") + ")");
        conn->Execute("INSERT INTO TAVOReportDistributionParm (ReportCycleID, RequestID, "
                      "ReportID, ParmName, ParmValue) VALUES (" + key + ", 'P', 'V')");
    };
    // Two requests belong to amy, one of them in capitals; the other two, bob's and the group's,
    // must outlive her removal.
    request(1, 1, "amy", "");
    request(2, 1, "AMY", "");
    request(1, 2, "bob", "");
    request(1, 3, "", "G1");

    long count = -1;
    ASSERT_TRUE(store.GetDistributionRequestCount("Amy", count)) << store.LastErrorMessage();
    // Both letter cases are counted: the requests stored for 'amy' and for 'AMY' make 2.
    EXPECT_EQ(count, 2);

    // A failing last delete keeps every request.
    test::RefuseStatements(GetParam(), *conn, "TAVOUser", "DELETE");
    // The trigger refuses the delete of the user row. All four parameter rows must still be there,
    // so whatever the call deleted before that point has to be rolled back.
    EXPECT_FALSE(store.RemoveUser("amy"));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportDistributionParm"),
              std::vector<std::string>{"4|"});
    // The trigger has to go before the next RemoveUser, which would fail again otherwise. SQLite
    // drops a trigger by its name alone, the other syntax also names the table.
    conn->Execute(GetParam() == test::DbKind::SQLite
                      ? "DROP TRIGGER refuse_TAVOUser_DELETE"
                      : "DROP TRIGGER refuse_TAVOUser_DELETE ON TAVOUser");

    ASSERT_TRUE(store.RemoveUser("amy")) << store.LastErrorMessage();
    const std::string keys = "SELECT ReportCycleID, RequestID FROM ";
    // What remains is bob's request 2 and the group's request 3 of cycle 1; amy's are gone in both
    // spellings.
    EXPECT_EQ(Query(keys + "TAVOReportDistribution ORDER BY ReportCycleID, RequestID"),
              (std::vector<std::string>{"1|2|", "1|3|"}));
    EXPECT_EQ(Query(keys + "TAVOReportDistributionParm ORDER BY ReportCycleID, RequestID"),
              (std::vector<std::string>{"1|2|", "1|3|"}));
    ASSERT_TRUE(Add("amy"));
    ASSERT_TRUE(store.GetDistributionRequestCount("amy", count));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(store.GetDistributionRequestCount("bob", count));
    EXPECT_EQ(count, 1);
}

// A removed user's favourites go with him, in the same transaction, so a
// later user of the same id does not find them; another user's stay.
TEST_P(UserStore, RemovingAUserRemovesHisFavourites) {
    test::CreateTables(conn, settings, {EAdminTable_UserFavorites});
    ASSERT_TRUE(Add("amy"));
    ASSERT_TRUE(Add("bob"));
    // This user is told apart from 'bob' by the leading blank alone, and both have a favourite, so
    // a removal that trims ids would delete too much.
    conn->Execute(
        "INSERT INTO TAVOUser (UserID, Password, UserFullName) VALUES (' bob', '-1', "
        "'Bob Blank')");
    for (const char* row : {"'amy', 1, 5", "'AMY', 2, 6", "'bob', 1, 5", "' bob', 1, 7"})
        conn->Execute("INSERT INTO TAVOUserFavorites (UserID, FavoriteID, ReportID) VALUES (" +
                      std::string(row) + ")");
    const std::string favourites = "SELECT UserID, FavoriteID, ReportID FROM TAVOUserFavorites";

    // A failing last delete keeps every favourite.
    test::RefuseStatements(GetParam(), *conn, "TAVOUser", "DELETE");
    EXPECT_FALSE(store.RemoveUser("amy"));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUserFavorites"), std::vector<std::string>{"4|"});
    conn->Execute(GetParam() == test::DbKind::SQLite
                      ? "DROP TRIGGER refuse_TAVOUser_DELETE"
                      : "DROP TRIGGER refuse_TAVOUser_DELETE ON TAVOUser");

    ASSERT_TRUE(store.RemoveUser("Amy")) << store.LastErrorMessage();
    // Both of amy's rows are gone although one was stored as 'AMY', and neither form of bob lost
    // anything.
    EXPECT_EQ(Query(favourites), (std::vector<std::string>{" bob|1|7|", "bob|1|5|"}));
    ASSERT_TRUE(Add("amy"));
    // UPPER makes the check cover either spelling, so a leftover 'AMY' row would be counted too.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUserFavorites WHERE UPPER(UserID) = 'AMY'"),
              std::vector<std::string>{"0|"});

    // The id stored with a blank is a user of his own: his favourites go
    // with him alone.
    ASSERT_TRUE(store.RemoveUser(" bob")) << store.LastErrorMessage();
    EXPECT_EQ(Query(favourites), std::vector<std::string>{"bob|1|5|"});

    // One favourite is still stored at this point, so the empty table afterwards shows that
    // removing all users clears favourites as well.
    ASSERT_TRUE(store.RemoveAllUsers()) << store.LastErrorMessage();
    EXPECT_TRUE(Query(favourites).empty());
}

// A change of a row that is not there fails with its text and changes nothing.
TEST_P(UserStore, ChangesOfMissingRowsFail) {
    ASSERT_TRUE(Add("U1"));
    ASSERT_TRUE(store.AddGroup("G", "Group", EGroupType_Normal, "0", "0", "0", ""));
    // A membership row of a user without a user row stays when that user's
    // removal fails.
    conn->Execute("INSERT INTO TAVOUserToUserGroup (UserID, GroupID) VALUES ('NOBODY', 'G')");
    // Collects the rows of seven tables, each with its table name in front, so that one comparison
    // reveals a change in any of them, including a partly done removal.
    const auto snapshot = [this] {
        std::vector<std::string> rows;
        for (const char* table : {"TAVOUser", "TAVOUserGroup", "TAVOUserToUserGroup",
                                  "TAVOUserGroupAccountCode", "TAVOUserGroupReport",
                                  "TAVOUserGroupConfigOptions", "TAVOUserGroupAccountStructure"})
            for (const std::string& row : Query(std::string("SELECT * FROM ") + table))
                rows.push_back(std::string(table) + ": " + row);
        return rows;
    };
    const std::vector<std::string> before = snapshot();
    // Each row pairs a call with the error text it must leave. The lambdas run later, in the loop,
    // and call only labels a failure. An empty account code stands for all clients, which gives
    // that case a text of its own.
    const struct {
        const char* call;
        std::function<bool()> run;
        std::string text;
    } rows[] = {
        {"UpdateUser", [&] { return store.UpdateUser("nobody", "x", false, false, 0, "", ""); },
         "User 'nobody' does not exist."},
        {"UpdateUserPassword", [&] { return store.UpdateUserPassword("nobody", "pw"); },
         "User 'nobody' does not exist."},
        {"RemoveUser", [&] { return store.RemoveUser("nobody"); },
         "User 'nobody' does not exist."},
        {"RemoveUserSession", [&] { return store.RemoveUserSession("nobody"); },
         "User 'nobody' does not exist."},
        {"RemoveUserFromGroup", [&] { return store.RemoveUserFromGroup("U1", "G"); },
         "User 'U1' is not a member of group 'G'."},
        {"RemoveClientFromGroup", [&] { return store.RemoveClientFromGroup("A1", "G"); },
         "Group 'G' does not allow account code 'A1'."},
        {"RemoveAllClientsFromGroup", [&] { return store.RemoveClientFromGroup("", "G"); },
         "Group 'G' does not allow all clients."},
        {"RemoveReportFromGroup", [&] { return store.RemoveReportFromGroup(4, "G"); },
         "Group 'G' does not allow report 4."},
        {"RemoveGroup", [&] { return store.RemoveGroup("NOPE"); },
         "Group 'NOPE' does not exist."},
        {"UpdateGroup",
         [&] {
             return store.UpdateGroup("NOPE", "x", EGroupType_Normal, "0", "0", "0", "", "N", 2);
         },
         "Group 'NOPE' does not exist."},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(row.run()) << row.call;
        EXPECT_EQ(store.LastErrorMessage(), row.text) << row.call;
        // The snapshot was taken once before the loop, so each call is also measured against the
        // effects of those before it.
        EXPECT_EQ(snapshot(), before) << row.call;
    }
    // These failures are reported through the result and the error text, not through a message
    // box.
    EXPECT_TRUE(host.msgBox->shown.empty());
    // Where no row is expected, none is a success.
    EXPECT_TRUE(store.RemoveAllReportsFromGroup("G")) << store.LastErrorMessage();
    // Empties both tables first, so RemoveAllUsers has nothing to delete and must still succeed.
    conn->Execute("DELETE FROM TAVOUserToUserGroup");
    conn->Execute("DELETE FROM TAVOUser");
    EXPECT_TRUE(store.RemoveAllUsers()) << store.LastErrorMessage();
}

// One password of two users, added and changed: four different stored texts,
// each of which the password matches and another password does not.
TEST_P(UserStore, EachStoredPasswordHasASaltOfItsOwn) {
    ASSERT_TRUE(Add("A", "same")) << store.LastErrorMessage();
    ASSERT_TRUE(Add("B", "same")) << store.LastErrorMessage();
    std::vector<std::string> stored = Query("SELECT Password FROM TAVOUser ORDER BY UserID");
    ASSERT_TRUE(store.UpdateUserPassword("A", "same")) << store.LastErrorMessage();
    ASSERT_TRUE(store.UpdateUserPassword("B", "same")) << store.LastErrorMessage();
    // Adds the two texts written by the password changes to the two from the adds, which makes
    // four.
    for (const std::string& row : Query("SELECT Password FROM TAVOUser ORDER BY UserID"))
        stored.push_back(row);
    ASSERT_EQ(stored.size(), 4u);
    for (std::string& text : stored) {
        text.pop_back();  // the row's closing "|"
        EXPECT_TRUE(CHash::VerifyPassword("same", text)) << text;
        EXPECT_FALSE(CHash::VerifyPassword("Same", text)) << text;
    }
    // std::unique drops only neighbouring duplicates, so the texts are sorted first. If it returns
    // the old end, nothing was dropped and all four differ.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(std::unique(stored.begin(), stored.end()), stored.end());
    for (const char* id : {"A", "B"}) {
        EXPECT_TRUE(store.CheckUserPassword(id, "same")) << id;
        EXPECT_FALSE(store.CheckUserPassword(id, "other")) << id;
    }
}

// The legacy form is the PJW hash as decimal text. For "abc" it runs 97, then 97 * 16 + 98 = 1650,
// then 1650 * 16 + 99 = 26499; "abd" ends at 26500 and does not match.
TEST_P(UserStore, AuthenticateChecksBothFormsAndRenewsAMatchingLegacyOne) {
    conn->Execute("INSERT INTO TAVOUser (UserID, Password, SessionID) VALUES ('OLD', '26499', 0)");
    CAuthenticate bag;
    bag.SetAdoConnectionRef(conn);
    bag.SetConfigSettingsRef(settings.get());
    bag.SetUserId("old");
    bag.SetUserPassword("abd");
    EXPECT_FALSE(bag.Authenticate());
    EXPECT_EQ(bag.LastErrorMessage(), "");
    // A failed check must leave the legacy text alone, as only a matching password may be used to
    // write the new form.
    EXPECT_EQ(Query("SELECT Password FROM TAVOUser"), std::vector<std::string>{"26499|"});

    bag.SetUserPassword("abc");
    // Matching the legacy text also rewrites the row: the clear password is at hand at this
    // moment, which the salted hash needs.
    ASSERT_TRUE(bag.Authenticate()) << bag.LastErrorMessage();
    EXPECT_EQ(bag.LastErrorMessage(), "");
    std::string renewed = Query("SELECT Password FROM TAVOUser").at(0);
    renewed.pop_back();
    EXPECT_EQ(renewed.rfind("$argon2id$", 0), 0u) << renewed;
    EXPECT_TRUE(CHash::VerifyPassword("abc", renewed));
    // The salted form is checked as it is and stays.
    EXPECT_TRUE(bag.Authenticate());
    bag.SetUserPassword("abd");
    EXPECT_FALSE(bag.Authenticate());
    // Neither a matching nor a failing check rewrites the salted form. Hashing again would draw a
    // new salt and so change the text.
    EXPECT_EQ(Query("SELECT Password FROM TAVOUser"), std::vector<std::string>{renewed + "|"});

    bag.SetUserId("nobody");
    EXPECT_FALSE(bag.Authenticate());
    EXPECT_EQ(bag.LastErrorMessage(), "");
    bag.SetUserId(" ");
    EXPECT_FALSE(bag.Authenticate());
    EXPECT_EQ(bag.LastErrorMessage(), "UserID cannot be blank.");
    // This object has neither connection nor settings; the error names the connection, so that is
    // checked first.
    CAuthenticate unconnected;
    unconnected.SetUserId("OLD");
    unconnected.SetUserPassword("abc");
    EXPECT_FALSE(unconnected.Authenticate());
    EXPECT_EQ(unconnected.LastErrorMessage(), "The ADO Connection reference has not been set.");
}

// With the value LegacyPasswordHash set to 1, adding and changing write the PJW form, and a
// matching check does not renew it.
TEST_P(UserStore, TheMachineSettingKeepsWritingTheLegacyForm) {
    const char* key = "SOFTWARE\\TAVO\\Admin";
    win::Registry::SetValue(win::Hive::LocalMachine, key,
                            win::RegData::DWord("LegacyPasswordHash", 1));
    // The results are gathered first and judged after the registry value is deleted. An assertion
    // that ended the test earlier would leave the setting in place for later tests.
    const bool added = Add("L", "abc");
    const bool changed = store.UpdateUserPassword("L", "xyz");
    const std::vector<std::string> written = Query("SELECT Password FROM TAVOUser");
    const bool checked = store.CheckUserPassword("L", "xyz");
    const std::vector<std::string> afterCheck = Query("SELECT Password FROM TAVOUser");
    win::Registry::DeleteValue(win::Hive::LocalMachine, key, "LegacyPasswordHash");
    EXPECT_TRUE(added && changed && checked) << store.LastErrorMessage();
    EXPECT_EQ(written, std::vector<std::string>{std::to_string(CHash::HashPJW("xyz")) + "|"});
    EXPECT_EQ(afterCheck, written) << "a legacy form stays while the setting asks for it";
}

TEST_P(UserStore, RefusesPasswordsWithCharactersWithoutACode) {
    // "€" has a Windows-1252 code; "中" and "Ω" have none.
    const std::string password = "a\xE2\x82\xAC\xE4\xB8\xAD-\xCE\xA9\xE4\xB8\xAD";
    // The error lists the characters without a code once each, in order of appearance: "中" occurs
    // twice in the password but is named once, before "Ω", and "€" is not named.
    EXPECT_FALSE(store.AddUser("U1", password, "", false, false, 0, ""));
    EXPECT_EQ(store.LastErrorMessage(),
              "The password holds characters that cannot be stored: \xE4\xB8\xAD\xCE\xA9");
    EXPECT_TRUE(Query("SELECT * FROM TAVOUser").empty());
    ASSERT_TRUE(store.AddUser("U1", "a\xE2\x82\xAC", "", false, false, 0, ""));
    // The refused change must keep the old password, which the last check of this test confirms.
    EXPECT_FALSE(store.UpdateUserPassword("U1", password));
    EXPECT_EQ(store.LastErrorMessage(),
              "The password holds characters that cannot be stored: \xE4\xB8\xAD\xCE\xA9");
    EXPECT_TRUE(store.CheckUserPassword("U1", "a\xE2\x82\xAC"));
}

TEST_P(UserStore, DomainAccountsOfOtherUsers) {
    ASSERT_TRUE(Add("U1"));
    ASSERT_TRUE(Add("U2"));
    ASSERT_TRUE(store.UpdateUser("U2", "", false, false, 0, "dom\\X", ""));
    // Starts with a text so that both outcomes are seen to overwrite it: the other user's id when
    // there is one, an empty text otherwise.
    vb::Variant returned = std::string("old");
    // The user asking is U1 and the account belongs to U2, stored as dom\X; the comparison ignores
    // letter case. When U2 asks, his own account does not count as taken.
    EXPECT_TRUE(store.DomainUserNameExists("u1", "DOM\\x", returned));
    EXPECT_EQ(vb::CStr(returned), "U2");
    EXPECT_FALSE(store.DomainUserNameExists("u2", "DOM\\x", returned));
    EXPECT_EQ(vb::CStr(returned), "");
    // A blank account name belongs to nobody and is not an error.
    EXPECT_FALSE(store.DomainUserNameExists("u1", "  ", returned));
    EXPECT_EQ(store.LastErrorMessage(), "");
}

TEST_P(UserStore, ViewerOfAUser) {
    // Stored values 2 and 3 are returned as they are, 1 and 0 give way to the default from the
    // settings, and NULL gives 0. The texts are put into the statement unquoted, so "NULL" becomes
    // a real NULL.
    const struct {
        const char* stored;
        int16_t expected;
    } rows[] = {{"3", 3},
                {"2", 2},
                {"1", settings->DefaultCrystalViewer()},
                {"0", settings->DefaultCrystalViewer()},
                {"NULL", 0}};
    for (const auto& row : rows) {
        conn->Execute("DELETE FROM TAVOUser");
        conn->Execute(std::string("INSERT INTO TAVOUser (UserID, Password, CrystalViewer) VALUES "
                                  "('V', 0, ") +
                      row.stored + ")");
        EXPECT_EQ(store.GetViewerForUser("v"), row.expected) << row.stored;
    }
    // An unknown user gives 0 just as a NULL column does, so the number alone does not tell the
    // two apart; here an error text is set as well.
    EXPECT_EQ(store.GetViewerForUser("nobody"), 0);
    EXPECT_NE(store.LastErrorMessage(), "");
}

TEST_P(UserStore, WebShapes) {
    ASSERT_TRUE(store.AddUser("W", "pw", "Web", true, false, 2, "w@x")) << store.LastErrorMessage();
    std::string id = "w";
    const vb::Variant values = store.GetUserVariant(id);
    ASSERT_EQ(values.Array().LBound(1), 0);
    // The array counts from 0 and holds eight values, among them the stored password at 0, the two
    // flags as Y or N at 3 and 4, and the viewer at 5.
    ASSERT_EQ(values.Array().UBound(1), 7);
    EXPECT_EQ(Query("SELECT Password FROM TAVOUser"),
              std::vector<std::string>{vb::CStr(values.Array().At(0)) + "|"});
    EXPECT_TRUE(CHash::VerifyPassword("pw", vb::CStr(values.Array().At(0))));
    EXPECT_EQ(vb::CStr(values.Array().At(3)), "Y");
    EXPECT_EQ(vb::CStr(values.Array().At(4)), "N");
    EXPECT_EQ(vb::CStr(values.Array().At(5)), "2");

    // The arguments arrive as Variants. Only a capital "Y" switches a flag on, so "y" is stored as
    // N, and the viewer given as the text "4" is stored as the number 4.
    const vb::Variant result = store.UpdateUserFromWeb(
        std::string("w"), std::string("New"), std::string("Y"), std::string("y"), std::string("4"),
        std::string(""), std::string("n@x"));
    EXPECT_TRUE(result.IsString());
    // Success is an empty string and a failure is the error text itself, so callers test the
    // returned text and not a boolean.
    EXPECT_EQ(vb::CStr(result), "");
    EXPECT_EQ(Query("SELECT UserFlag1, UserFlag2, CrystalViewer FROM TAVOUser"),
              std::vector<std::string>{"Y|N|4|"});
    // A Null id raises a runtime error, whereas a blank id is answered with a text.
    EXPECT_THROW(store.UpdateUserFromWeb(vb::Variant::Null(), "", "", "", 1, "", ""),
                 vb::RuntimeError);
    EXPECT_EQ(vb::CStr(store.UpdateUserFromWeb(std::string(" "), "", "", "", 1, "", "")),
              "UserID cannot be blank.");

    ASSERT_TRUE(store.AddUser("W2", "pw", "", false, false, 0, ""));
    ASSERT_TRUE(store.RemoveAllUsers()) << store.LastErrorMessage();
    EXPECT_TRUE(Query("SELECT * FROM TAVOUser").empty());
}

// The references are checked in a fixed order: without any, the connection is named; once that is
// set, the settings are. Calls without a boolean result answer with an empty text or a null
// pointer.
TEST_P(UserStore, NeedsItsReferences) {
    CTableUserGroup bare;
    EXPECT_FALSE(bare.AddUser("A", "", "", false, false, 0, ""));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    EXPECT_EQ(bare.GetAccessForUser("A", 1), "");
    EXPECT_EQ(bare.GetAcctStructureForUser("S", "A"), nullptr);
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.RemoveAllUsers());
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
    EXPECT_FALSE(bare.AddClientToGroup("", "G"));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
    EXPECT_FALSE(bare.UpdateUser("A", "", false, false, 0, "", ""));
    EXPECT_NE(bare.LastErrorMessage(), "");
}

TEST_P(UserStore, NoPasswordReachesAnErrorText) {
    ASSERT_TRUE(Add("P"));
    // Makes the database itself reject the update, so the error comes from a failing password
    // statement and not from a check made beforehand.
    test::RefuseStatements(GetParam(), *conn, "TAVOUser", "UPDATE");
    EXPECT_FALSE(store.UpdateUserPassword("P", "Sup3rSecret"));
    // There must be a text at all, since an empty one would pass the search below without proving
    // anything.
    EXPECT_NE(store.LastErrorMessage(), "");
    EXPECT_EQ(store.LastErrorMessage().find("Sup3rSecret"), std::string::npos);
    // The same rule holds for the prompts of message boxes, the other way an error can reach the
    // user.
    for (const auto& shown : host.msgBox->shown)
        EXPECT_EQ(shown.prompt.find("Sup3rSecret"), std::string::npos);
}

// The TEST_P bodies above run only for the database kinds that are instantiated here.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UserStore);

}  // namespace
}  // namespace tavo
