/*
 * Checks how CTableIdent names and numbers identifiers and stores their values for loaded details.
 * An identifier is created either directly with AddIdent or in passing, when AddDetailIdent meets
 * a name it does not find. Much of the testing is about the number a new identifier receives after
 * removals, rollbacks and changes made over another connection. A bulk load is closed by a call
 * with load number -1 before its rows are checked or committed.
 */
#include "clients/CTableIdent.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "testsupport/SchemaTables.h"

namespace tavo {
namespace {

/// The identifier tables on a fresh database and an identifier object with
/// both references.
class Identifiers : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        // The options table is left out on purpose: numbering has to work without it, and the one
        // test that needs it creates it itself.
        test::CreateTables(
            conn, settings,
            {EAdminTable_Ident, EAdminTable_DetailIdent, EAdminTable_RateIdentifiers});
        Lend(idents);
    }
    // The settings are handed over as a plain pointer, so an object given to this method must not
    // be used after the fixture's settings are gone.
    void Lend(CTableIdent& object) {
        object.SetAdoConnectionRef(conn);
        object.SetConfigSettingsRef(settings.get());
    }
    std::vector<std::string> Query(const std::string& sql) { return test::Rows(conn, sql); }

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    // Declared after settings and so destroyed before them, which keeps the pointer it was lent
    // valid for its whole life.
    CTableIdent idents;
};

TEST_P(Identifiers, NamesAreFoundInAnyLetterCase) {
    int32_t number = 0;
    ASSERT_TRUE(idents.AddIdent("Work_Id", "typed in the window", number));
    EXPECT_EQ(number, 1);
    // A second object that took no part in AddIdent, so it has to find Work_Id in the table and
    // not in anything it remembers.
    CTableIdent load;
    Lend(load);
    // The same two names are loaded row by row and then in bulk. NEW_ONE is created in the first
    // round and must be found again in the second, so it has one identifier but two values.
    for (const bool bulk : {false, true}) {
        load.SetUseBulkLoad(bulk);
        ASSERT_TRUE(load.AddDetailIdent(5, 10, 1, "work_id", bulk ? "W-bulk" : "W1"))
            << load.LastErrorMessage();
        ASSERT_TRUE(load.AddDetailIdent(5, 10, 1, "NEW_ONE", "N1")) << load.LastErrorMessage();
    }
    // Load number -1 closes the bulk load. The values are counted only after this call.
    ASSERT_TRUE(load.AddDetailIdent(-1, 0, 0, "", ""));
    EXPECT_EQ(Query("SELECT IdentNumber, IdentName, IdentDescription FROM TAVOIdent"),
              (std::vector<std::string>{"1|Work_Id|typed in the window|", "2|NEW_ONE|NEW_ONE|"}));
    EXPECT_EQ(Query("SELECT IdentNumber, IdentValue FROM TAVODetailIdent"),
              (std::vector<std::string>{"1|W-bulk|", "1|W1|", "2|N1|", "2|N1|"}));
    EXPECT_EQ(idents.GetIdentNumberFromIdentName("WORK_ID"), 1);
    EXPECT_EQ(idents.GetIdentNumberFromIdentName("work_ID"), 1);
    EXPECT_EQ(idents.GetIdentNumberFromIdentName("none"), -1);
    // The last argument is the identifier's number: 2 is NEW_ONE. Where no value is stored, as for
    // item 2, the answer is an empty string.
    EXPECT_EQ(idents.GetDetailIdentValue(10, 1, 2), "N1");
    EXPECT_EQ(idents.GetDetailIdentValue(10, 2, 2), "");
}

TEST_P(Identifiers, ADuplicateNameKeepsTheLowestNumber) {
    // The higher number is inserted first, so picking the first row written would give 7. The
    // lowest number, 4, must win both in a load and in a look-up.
    conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName) VALUES (7, 'SYSTEM_ID')");
    conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName) VALUES (4, 'System_ID')");
    ASSERT_TRUE(idents.AddDetailIdent(1, 1, 1, "system_id", "S")) << idents.LastErrorMessage();
    EXPECT_EQ(Query("SELECT IdentNumber FROM TAVODetailIdent"), std::vector<std::string>{"4|"});
    EXPECT_EQ(idents.GetIdentNumberFromIdentName("SYSTEM_ID"), 4);
}

TEST_P(Identifiers, NumbersAreNeverReused) {
    int32_t number = 0;
    ASSERT_TRUE(idents.AddIdent("A", "A", number));
    ASSERT_TRUE(idents.AddDetailIdent(1, 1, 1, "B", "b")) << idents.LastErrorMessage();
    // The link names identifier 9, which has no row in TAVOIdent. Numbers in use are therefore 1
    // for A, 2 for B and 9 for the link, and the next free one is 10.
    conn->Execute("INSERT INTO TAVORateIdentifiers (RateCode, IdentNumber) VALUES ('R', 9)");
    // Removes the identifier B but leaves its value in TAVODetailIdent, so number 2 remains taken.
    ASSERT_TRUE(idents.RemoveIdent(2));
    ASSERT_TRUE(idents.AddIdent("C", "C", number));
    EXPECT_EQ(number, 10) << "above the numbers still carried by values and rate links";
    conn->Execute("DELETE FROM TAVORateIdentifiers");
    ASSERT_TRUE(idents.RemoveIdent(10));
    // A fresh object, so that its first number has to be worked out from the tables as they now
    // stand.
    CTableIdent load;
    Lend(load);
    ASSERT_TRUE(load.AddDetailIdent(1, 1, 2, "D", "d"));
    EXPECT_EQ(load.GetIdentNumberFromIdentName("D"), 3)
        << "the removed identifier 2 still has a value; 3 is free";
}

// With the options table the numbers of removed identifiers stay taken too,
// also when another administrator removed them: the list or editor that
// still shows one never reaches an identifier made later, by a window or by
// a load.
TEST_P(Identifiers, ARemovedIdentifiersNumberNeverNamesANewOne) {
    test::CreateTables(conn, settings, {EAdminTable_ConfigOptions});
    // Declared before other, which is given its address, so that it outlives it.
    CConfigSettings otherSettings;
    otherSettings.SetConnectionString(db->ConnectionString());
    CTableIdent other;
    other.SetAdoConnectionRef(db->Open());
    other.SetConfigSettingsRef(&otherSettings);
    int32_t number = 0;
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(idents.AddIdent(name, name, number));
    // After this the highest stored number is 2, and the tables alone would offer 3 again. The 4
    // given to D shows that the removed number is remembered elsewhere.
    ASSERT_TRUE(other.RemoveIdent(3)) << other.LastErrorMessage();
    ASSERT_TRUE(other.AddIdent("D", "D", number)) << other.LastErrorMessage();
    EXPECT_EQ(number, 4);
    // The two lists are the identifier as it was shown and as it should become. Number 3 is gone,
    // and the call must neither recreate it nor touch D.
    EXPECT_FALSE(idents.UpdateIdentChanges(3, {"C", "C", "", ""}, {"C", "Changed", "", ""}));
    EXPECT_EQ(idents.LastErrorMessage(), "The identifier 3 no longer exists.");
    // No value or rate link exists yet, so A, B and D all count as unused and the table is
    // emptied. The next number is still 5.
    ASSERT_TRUE(other.RemoveUnusedIdentifiers()) << other.LastErrorMessage();
    CTableIdent load;
    Lend(load);
    ASSERT_TRUE(load.AddDetailIdent(1, 1, 1, "E", "e")) << load.LastErrorMessage();
    EXPECT_EQ(load.GetIdentNumberFromIdentName("E"), 5);
    // A bulk load inside its transaction takes its numbers the same way.
    conn->BeginTrans();
    {
        CTableIdent bulk;
        Lend(bulk);
        bulk.SetUseBulkLoad(true);
        ASSERT_TRUE(bulk.AddDetailIdent(2, 1, 1, "F", "f")) << bulk.LastErrorMessage();
        // Closed before CommitTrans, so that whatever this call writes is part of the same
        // transaction.
        ASSERT_TRUE(bulk.AddDetailIdent(-1, 0, 0, "", "")) << bulk.LastErrorMessage();
    }
    conn->CommitTrans();
    EXPECT_EQ(Query("SELECT IdentNumber, IdentName FROM TAVOIdent"),
              (std::vector<std::string>{"5|E|", "6|F|"}));
}

TEST_P(Identifiers, UnusedCountsRateLinksAsUse) {
    int32_t number = 0;
    for (const char* name : {"A", "B", "C", "D"}) ASSERT_TRUE(idents.AddIdent(name, name, number));
    // A is used by a value and B by a rate link. C and D have neither, which makes two unused
    // identifiers.
    conn->Execute("INSERT INTO TAVODetailIdent VALUES (1, 1, 1, 1, 'x')");
    conn->Execute("INSERT INTO TAVORateIdentifiers (RateCode, IdentNumber) VALUES ('R', 2)");
    EXPECT_EQ(idents.GetUnusedIdentifiersCount(), 2);
    ASSERT_TRUE(idents.RemoveUnusedIdentifiers()) << idents.LastErrorMessage();
    EXPECT_EQ(Query("SELECT IdentNumber FROM TAVOIdent"), (std::vector<std::string>{"1|", "2|"}));
}

TEST_P(Identifiers, AFailedIdentLoadLeavesNoNewIdentifier) {
    for (const bool bulk : {false, true}) {
        conn->BeginTrans();
        {
            // Lives inside the block and is gone before the rollback, so nothing it remembers
            // about ROLLED can reach the next round.
            CTableIdent load;
            Lend(load);
            load.SetUseBulkLoad(bulk);
            ASSERT_TRUE(load.AddDetailIdent(3, 1, 1, "ROLLED", "r")) << load.LastErrorMessage();
            // Only the bulk round has something to close; row by row, the value is written without
            // it.
            if (bulk) {
                ASSERT_TRUE(load.AddDetailIdent(-1, 0, 0, "", ""));
            }
        }
        conn->RollbackTrans();
        EXPECT_EQ(Query("SELECT * FROM TAVOIdent").size(), 0u);
        EXPECT_EQ(Query("SELECT * FROM TAVODetailIdent").size(), 0u);
    }
    // The next load, with a fresh object, creates the identifier anew.
    CTableIdent again;
    // The rollback took the identifier along with its value, so a new object finds no ROLLED and
    // creates it as number 1. No gap is left by the failed loads.
    Lend(again);
    ASSERT_TRUE(again.AddDetailIdent(4, 1, 1, "ROLLED", "r"));
    EXPECT_EQ(Query("SELECT IdentNumber, IdentName FROM TAVOIdent"),
              std::vector<std::string>{"1|ROLLED|"});
}

TEST_P(Identifiers, ReadsListsAndUpdates) {
    int32_t number = 0;
    // Zeta is added first and gets number 1, Alpha gets 2. The list below is ordered by name, so
    // Alpha stands in row 1 and Zeta, with number 1, in row 2.
    ASSERT_TRUE(idents.AddIdent("Zeta", "last one", number, "I", vb::Variant("R")));
    ASSERT_TRUE(idents.AddIdent("Alpha", "it's first", number));
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(idents.GetIdentList(list, count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(vb::CStr(list.Array().At(2, 1)), "Alpha");
    EXPECT_EQ(vb::CStr(list.Array().At(1, 2)), "1");
    std::string name, description, active, report;
    ASSERT_TRUE(idents.GetIdent(1, name, description, active, report));
    EXPECT_EQ(name + "|" + description + "|" + active + "|" + report, "Zeta|last one|I|R");
    // A number that does not exist gives false with an empty message, which sets it apart from a
    // failed read.
    EXPECT_FALSE(idents.GetIdent(9, name, description, active, report));
    EXPECT_EQ(idents.LastErrorMessage(), "");
    ASSERT_TRUE(idents.UpdateIdent(2, "Alpha2", "d", "", "X"));
    ASSERT_TRUE(idents.GetIdent(2, name, description, active, report));
    EXPECT_EQ(name + "|" + report, "Alpha2|X");
    auto all = idents.GetIdentifiersAll();
    ASSERT_NE(all, nullptr);
    conn->Execute("INSERT INTO TAVODetailIdent VALUES (8, 1, 1, 1, 'x')");
    // Removes values by load number, the first field of the row planted above.
    ASSERT_TRUE(idents.RemoveDetailLoad(8));
    EXPECT_EQ(Query("SELECT * FROM TAVODetailIdent").size(), 0u);
    // The result -1 stands for an unknown name as well as for a missing reference, so the message
    // is what tells them apart. The connection is asked for before the settings.
    CTableIdent bare;
    EXPECT_EQ(bare.GetIdentNumberFromIdentName("A"), -1);
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    bare.SetAdoConnectionRef(conn);
    EXPECT_EQ(bare.GetIdentNumberFromIdentName("A"), -1);
    EXPECT_EQ(bare.LastErrorMessage(), "The ConfigSettings reference has not been set.");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(Identifiers);

}  // namespace
}  // namespace tavo
