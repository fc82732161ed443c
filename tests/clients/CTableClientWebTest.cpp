/*
 * Checks the lists of clients that CTableClient offers for choosing: all of them, those a user may
 * see through the prefixes of its groups, and those found by walking down the levels of an account
 * structure. The fixture stores ten clients and two structures, and single tests add memberships,
 * prefixes or a further structure by SQL. Results arrive as arrays or recordsets and are turned
 * into sorted strings, so that the order given by the database does not matter.
 */
#include "clients/CTableClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"

namespace tavo {
namespace {

using Rows = std::vector<std::string>;

// A (field, row) array from 0 as "code=name" rows, codes right-trimmed.
Rows Pairs(const vb::Variant& rows) {
    // An empty Variant gets a row of its own, so that it cannot pass for an array whose rows are
    // merely missing.
    if (rows.IsEmpty()) return {"<Empty>"};
    const vb::VariantArray& a = rows.Array();
    Rows out;
    for (long r = a.LBound(2); r <= a.UBound(2); ++r)
        out.push_back(vb::RTrim(vb::CStr(a.At(0, r))) + "=" + vb::CStr(a.At(1, r)));
    // Sorted here: the databases' collations order "%" differently.
    std::sort(out.begin(), out.end());
    return out;
}

// Reads the recordset to its end, so a second call on the same one would find nothing. A null
// pointer gives an empty list, just like a recordset without rows.
Rows Codes(const std::shared_ptr<ado::Recordset>& rs) {
    Rows out;
    for (; rs && !rs->Eof(); rs->MoveNext())
        out.push_back(vb::RTrim(vb::CStr(rs->Fields("AccountCode").Value())));
    std::sort(out.begin(), out.end());
    return out;
}

/// Clients AB, ABC, ABX, A%C, ZZ, with codes of a structure of full lengths 2, 5, 8.
class WebLists : public test::ClientTest {
  protected:
    void SetUp() override {
        test::ClientTest::SetUp();
        if (IsSkipped()) return;
        // The structure calls choose codes by their length without trailing blanks. The codes here
        // have 2, 3, 5 or 8 characters; the three with 3 fit no level of ORG and are there for
        // ONE.
        for (const char* code : {"AB", "ABC", "ABX", "A%C", "ZZ", "ABCDE", "XYCDE", "ABCDEFGH",
                                 "QQCDEXYZ", "ABQQQ123"})
            ASSERT_TRUE(clients.AddClient(0, code, "STANDARD", std::string("Name ") + code));
        // The lengths count from the start of the code, not from the level above. Level 2 reaches
        // to character 5 and level 1 to character 2, so the segment belonging to level 2 is
        // characters 3 to 5: CDE in ABCDE.
        for (auto [level, length, text] :
             {std::tuple{1, 2, "Division"}, std::tuple{2, 5, "Department"},
              std::tuple{3, 8, "Section"}})
            conn->Execute("INSERT INTO TAVOConfigAccountLevel VALUES ('ORG', 1, " +
                          std::to_string(level) + ", " + std::to_string(length) + ", '" + text +
                          "')");
        // A structure with a single level of length 3 and no description, used to see how NULL
        // text comes through.
        conn->Execute("INSERT INTO TAVOConfigAccountLevel VALUES ('ONE', 1, 1, 3, NULL)");
        conn->Execute(
            "INSERT INTO TAVOUserGroup (GroupID, AccountStructureName) VALUES "
            "('G1', 'ORG')");
        conn->Execute(
            "INSERT INTO TAVOUserGroup (GroupID, AccountStructureName) VALUES "
            "('G2', 'ONE')");
    }
    void Member(const std::string& user, const std::string& group) {
        conn->Execute("INSERT INTO TAVOUserToUserGroup VALUES ('" + user + "', '" + group + "')");
    }
    void Prefix(const std::string& group, const std::string& code) {
        conn->Execute("INSERT INTO TAVOUserGroupAccountCode VALUES ('" + group + "', '" + code +
                      "')");
    }
};

TEST_P(WebLists, AllClientsAsAnArray) {
    const vb::Variant rows = clients.GetClientListArray();
    ASSERT_FALSE(rows.IsEmpty()) << clients.LastErrorMessage();
    EXPECT_EQ(rows.Array().LBound(1), 0);
    EXPECT_EQ(rows.Array().UBound(1), 1);
    // Rows count from 0, so ten clients end at 9.
    EXPECT_EQ(rows.Array().UBound(2), 9);
    conn->Execute("DELETE FROM TAVOClient");
    EXPECT_TRUE(clients.GetClientListArray().IsEmpty());
    EXPECT_EQ(clients.LastErrorMessage(), "") << "an empty table is no error";
}

TEST_P(WebLists, AUserSeesTheClientsOfItsGroupsPrefixesOnce) {
    Member("bob", "G1");
    Member("bob", "G3");
    // ABC begins with both A and AB, and so matches more than one prefix of the user. It must
    // still be listed once.
    Prefix("G1", "A");
    Prefix("G1", "AB");
    Prefix("G3", "AB  ");
    auto rs = clients.GetClientListForUser("BOB");
    ASSERT_TRUE(rs) << clients.LastErrorMessage();
    // PostgreSQL folds the names to lower case; fields are found in any case.
    EXPECT_EQ(vb::UCase(rs->Fields().Item(0L).Name()), "ACCOUNTCODE");
    EXPECT_EQ(vb::UCase(rs->Fields().Item(1L).Name()), "ACCOUNTNAME");
    EXPECT_EQ(Codes(rs), (Rows{"A%C", "AB", "ABC", "ABCDE", "ABCDEFGH", "ABQQQ123", "ABX"}))
        << "a membership stored as 'bob' is found for 'BOB'; each client once";
    // The length is an upper limit, not an exact match: AB with two characters is listed beside
    // the codes with three, while ABCDE drops out.
    EXPECT_EQ(Codes(clients.GetClientListForUserAndAccountLength("Bob", 3)),
              (Rows{"A%C", "AB", "ABC", "ABX"}));
    EXPECT_EQ(Codes(clients.GetClientListForUser("alice")), Rows{});
}

TEST_P(WebLists, APrefixIsComparedCharacterByCharacter) {
    Member("EVE", "G1");
    // Used as a LIKE pattern, A% would let in each code that starts with A. Compared literally it
    // fits A%C alone.
    Prefix("G1", "A%");
    EXPECT_EQ(Codes(clients.GetClientListForUser("eve")), Rows{"A%C"})
        << "a percent sign is no wildcard";
    Member("ANN", "G2");
    Prefix("G2", "");
    EXPECT_EQ(Codes(clients.GetClientListForUser("ANN")).size(), 10u)
        << "a blank prefix allows every client";
    Member("TOM", "G4");
    // In a LIKE pattern the underscore stands for any one character, so _B would fit AB. No stored
    // code begins with an underscore, so the list must be empty.
    Prefix("G4", "_B");
    EXPECT_EQ(Codes(clients.GetClientListForUser("TOM")), Rows{});
    Member("SAM", "G5");
    // AccountCode is left out and stays NULL. This has the opposite effect of the blank prefix
    // above, which opens the whole list.
    conn->Execute("INSERT INTO TAVOUserGroupAccountCode (GroupID) VALUES ('G5')");
    EXPECT_EQ(Codes(clients.GetClientListForUser("SAM")), Rows{}) << "a NULL prefix allows none";
}

TEST_P(WebLists, DrillDownListsTheNextLevel) {
    // The second argument is the level already picked and the third its segment. At level 0
    // nothing has been picked yet, so the code is ignored and the codes of length 2 are listed.
    EXPECT_EQ(Pairs(clients.GetClientByAccountStructureByAccountCode("G1", "0", "ignored")),
              (Rows{"AB=Name AB", "ZZ=Name ZZ"}));
    // With AB picked at level 1, the codes of length 5 whose first two characters are AB are
    // wanted. ABCDE fits and is shown by its own segment, CDE; XYCDE does not.
    EXPECT_EQ(Pairs(clients.GetClientByAccountStructureByAccountCode("G1", "1", "AB")),
              Rows{"CDE=Name ABCDE"});
    // Characters 3 to 5 of the codes of length 8 are compared with CDE. ABCDEFGH and QQCDEXYZ fit
    // although they begin differently; ABQQQ123 has QQQ there.
    EXPECT_EQ(Pairs(clients.GetClientByAccountStructureByAccountCode("G1", "2", "CDE")),
              (Rows{"FGH=Name ABCDEFGH", "XYZ=Name QQCDEXYZ"}))
        << "only the picked level's own segment is compared";
    // Level 3 exists but has nothing below it, while level 5 is not in the structure at all; the
    // two get different messages.
    EXPECT_TRUE(clients.GetClientByAccountStructureByAccountCode("G1", "3", "FGH").IsEmpty());
    EXPECT_EQ(clients.LastErrorMessage(),
              "Error: Already at lowest level in account code structure at level 3");
    EXPECT_TRUE(clients.GetClientByAccountStructureByAccountCode("G1", "5", "X").IsEmpty());
    EXPECT_EQ(clients.LastErrorMessage(), "Error: No account code structure at level 5");
    EXPECT_TRUE(clients.GetClientByAccountStructureByAccountCode("G1", "1", "NO").IsEmpty());
    // The message quotes the condition that found nothing. The names of the length and substring
    // functions are taken from the settings because they differ between databases.
    EXPECT_EQ(clients.LastErrorMessage(),
              "No Clients in Client table match Where of \r\n WHERE " +
                  settings->DBInfo()->FunctionLength() + "(RTrim(AccountCode)) = 5   AND " +
                  settings->DBInfo()->FunctionSubstr() + "(AccountCode,1,2) = 'NO'");
    EXPECT_TRUE(clients.GetClientByAccountStructureByAccountCode("G1", "x", "AB").IsEmpty());
    EXPECT_EQ(clients.LastErrorMessage().rfind("Err#", 0), 0u) << clients.LastErrorMessage();
}

TEST_P(WebLists, EveryLevelOfAStructureAtOnce) {
    // The result is an array of arrays: element 0 holds the rows of level 1, element 1 those of
    // level 2, and so on.
    const vb::Variant levels = clients.GetClientsByAccountStructure("ORG");
    ASSERT_FALSE(levels.IsEmpty()) << clients.LastErrorMessage();
    ASSERT_EQ(levels.Array().UBound(1), 2);
    EXPECT_EQ(Pairs(levels.Array().At(0)), (Rows{"AB=Name AB", "ZZ=Name ZZ"}));
    // No parent is picked here, so CDE stands twice, once for ABCDE and once for XYCDE.
    EXPECT_EQ(Pairs(levels.Array().At(1)), (Rows{"CDE=Name ABCDE", "CDE=Name XYCDE"}));
    EXPECT_EQ(Pairs(levels.Array().At(2)),
              (Rows{"123=Name ABQQQ123", "FGH=Name ABCDEFGH", "XYZ=Name QQCDEXYZ"}));
    // Describes the structure listed by the call before, so it has to be read before another
    // structure is asked for. Field 0 is the text and field 1 the length of the level's own
    // segment: 2 for the first level and 5 - 2 = 3 for the second.
    const vb::Variant descriptions = clients.AccountDescriptions();
    EXPECT_EQ(descriptions.Array().UBound(2), 2);
    EXPECT_EQ(vb::CStr(descriptions.Array().At(0, 1)), "Department");
    EXPECT_EQ(vb::CLng(descriptions.Array().At(1, 0)), 2);
    EXPECT_EQ(vb::CLng(descriptions.Array().At(1, 1)), 3);

    const vb::Variant one = clients.GetClientsByAccountStructure("ONE");
    ASSERT_FALSE(one.IsEmpty());
    EXPECT_EQ(Pairs(one.Array().At(0)), (Rows{"A%C=Name A%C", "ABC=Name ABC", "ABX=Name ABX"}));
    EXPECT_TRUE(clients.AccountDescriptions().Array().At(0, 0).IsNull());

    EXPECT_TRUE(clients.GetClientsByAccountStructure("NONE").IsEmpty());
    EXPECT_EQ(clients.LastErrorMessage().rfind("Err#", 0), 0u) << clients.LastErrorMessage();
}

TEST_P(WebLists, ANewStructureOfManyLevelsIsListed) {
    // Level n reaches to character n, so each segment is a single character. Element 7 is level 8
    // and shows the last character of the codes of length 8.
    for (int level = 1; level <= 40; ++level)
        conn->Execute("INSERT INTO TAVOConfigAccountLevel VALUES ('DEEP', 1, " +
                      std::to_string(level) + ", " + std::to_string(level) + ", 'L')");
    const vb::Variant levels = clients.GetClientsByAccountStructure("DEEP");
    ASSERT_FALSE(levels.IsEmpty()) << clients.LastErrorMessage();
    EXPECT_EQ(levels.Array().UBound(1), 39);
    EXPECT_EQ(Pairs(levels.Array().At(7)),
              (Rows{"3=Name ABQQQ123", "H=Name ABCDEFGH", "Z=Name QQCDEXYZ"}));
    // No code has 40 characters. The level keeps its place in the outer array, but its element is
    // empty.
    EXPECT_TRUE(levels.Array().At(39).IsEmpty());
}

TEST_P(WebLists, WithoutAConfigurationTheConnectionsOwnIsUsed) {
    // Has a connection but no settings. Both the list for a user and the list by structure must
    // manage with that; without a connection the result is a null pointer and a message.
    CTableClient bare;
    bare.SetAdoConnectionRef(conn);
    Member("BOB", "G1");
    Prefix("G1", "ZZ");
    EXPECT_EQ(Codes(bare.GetClientListForUser("bob")), Rows{"ZZ"}) << bare.LastErrorMessage();
    EXPECT_FALSE(bare.GetClientsByAccountStructure("ORG").IsEmpty());
    CTableClient none;
    EXPECT_EQ(none.GetClientListForUser("bob"), nullptr);
    EXPECT_EQ(none.LastErrorMessage(), "The ADO Connection reference has not been set.");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(WebLists);

}  // namespace
}  // namespace tavo
