/*
 * Tests how headlines are stored, keyed, listed and refused, in two ways. The database-backed
 * cases run the store against real tables and read back what it wrote. The dialect case runs the
 * same calls against a fake provider and compares the SQL text that reached it, so no server of
 * those products is needed. In both, a store works only after it has been given a connection and a
 * configuration, and the two must point at the same database.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>

#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "platform/IDBInfo.h"
#include "reports/CTableHeadline.h"
#include "testsupport/SchemaTables.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using test::ListRows;

vb::Date Day(int year, int month, int day) {
    return vb::MakeDate(year, month, day);
}

// Gives each case a fresh headline table and a store wired to it. The options table is left out on
// purpose: a case that wants the persistent key counter creates that table itself, so the default
// state is the one without a counter.
class HeadlineStore : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base set-up only returns from the base function, so without this check the
        // lines below would go on to use a database that was not set up.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings, {EAdminTable_Headline});
        store.SetAdoConnectionRef(conn);
        // The store gets a plain pointer here, so the configuration must outlive it; as a member
        // declared before the store, it is destroyed after it.
        store.SetConfigSettingsRef(settings.get());
    }
    int32_t Add(vb::Date date, const std::string& text, const std::string& link) {
        int32_t id = -1;
        // Has to be EXPECT: an ASSERT cannot be used in a function that returns a value. A failed
        // add is therefore reported and the case runs on.
        EXPECT_TRUE(store.AddHeadline(id, date, text, link)) << store.LastErrorMessage();
        return id;
    }

    std::shared_ptr<CConfigSettings> settings;
    CTableHeadline store;
};

// A removed headline's key never comes again, also when another
// administrator removed it: the list or editor that still shows it never
// reaches a headline made later. Keys another program stored are passed.
TEST_P(HeadlineStore, KeysAreNewAndARemovedKeyNeverComesAgain) {
    test::CreateTables(conn, settings, {EAdminTable_ConfigOptions});
    CConfigSettings otherSettings;
    otherSettings.SetConnectionString(db->ConnectionString());
    CTableHeadline other;
    // A second connection and configuration play the other administrator, so whatever both stores
    // agree on must come from the database and not from one object's memory.
    other.SetAdoConnectionRef(db->Open());
    other.SetConfigSettingsRef(&otherSettings);
    EXPECT_EQ(Add(Day(2026, 1, 5), "", ""), 1);
    EXPECT_EQ(Add(Day(2026, 1, 6), "", ""), 2);
    EXPECT_EQ(Add(Day(2026, 1, 7), "", ""), 3);
    ASSERT_TRUE(other.RemoveHeadline(3)) << other.LastErrorMessage();
    // With 3 removed the largest stored key is 2, so largest plus one would give 3 again; 4 shows
    // that the counter decides.
    EXPECT_EQ(Add(Day(2026, 1, 8), "", ""), 4);
    ASSERT_TRUE(store.RemoveHeadline(4));
    int32_t id = 0;
    ASSERT_TRUE(other.AddHeadline(id, Day(2026, 1, 9), "", "")) << other.LastErrorMessage();
    EXPECT_EQ(id, 5);
    // Written past the store, so the counter still stands at 5 while key 8 is taken. The next key
    // must be 9, not 6.
    conn->Execute("INSERT INTO TAVOHeadline (HeadlineUID, HeadlineDate) VALUES (8, " +
                  settings->DBInfo()->FormatDateUS(Day(2026, 1, 10)) + ")");
    EXPECT_EQ(Add(Day(2026, 1, 11), "", ""), 9);
    vb::Date date;
    std::string text, link;
    EXPECT_FALSE(store.GetHeadline(3, date, text, link));
    EXPECT_EQ(store.LastErrorMessage(), "Headline ID#3 could not be found.");
}

// A database without the options table keeps no counter: keys are the
// largest plus one, and a removed largest key comes again.
TEST_P(HeadlineStore, WithoutTheOptionsTableKeysAreTheLargestPlusOne) {
    EXPECT_EQ(Add(Day(2026, 1, 5), "", ""), 1);
    EXPECT_EQ(Add(Day(2026, 1, 6), "", ""), 2);
    ASSERT_TRUE(store.RemoveHeadline(2)) << store.LastErrorMessage();
    EXPECT_EQ(Add(Day(2026, 1, 7), "", ""), 2);
}

TEST_P(HeadlineStore, TextsRoundTripAndTheListIsNewestFirst) {
    const int32_t older = Add(Day(2025, 12, 24), "  It's 'quoted' ; DROP TABLE x --  ", " l'ink ");
    const int32_t newer = Add(Day(2026, 3, 1), "Spring", "http://x/?a='1'");
    vb::Date date;
    std::string text, link;
    ASSERT_TRUE(store.GetHeadline(older, date, text, link)) << store.LastErrorMessage();
    EXPECT_EQ(date, Day(2025, 12, 24));
    EXPECT_EQ(text, "  It's 'quoted' ; DROP TABLE x --  ");
    EXPECT_EQ(link, " l'ink ");

    // Moves the later headline behind the older one, so the list below must order by the current
    // date: descending keys, or descending dates compared as text, would put "2/29/2024" first.
    ASSERT_TRUE(store.UpdateHeadline(newer, Day(2024, 2, 29), "Leap", "L"));
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(store.GetHeadLineList(list, count)) << store.LastErrorMessage();
    // The list shows text and link without their outer spaces, while GetHeadline above returned
    // them as stored.
    EXPECT_EQ(ListRows(list, count),
              (std::vector<std::string>{"1|12/24/2025|It's 'quoted' ; DROP TABLE x --|l'ink|",
                                        "2|2/29/2024|Leap|L|"}));

    // A key without a row: False with its text, outputs unchanged; its update
    // and removal change nothing.
    EXPECT_FALSE(store.GetHeadline(77, date, text, link));
    EXPECT_EQ(store.LastErrorMessage(), "Headline ID#77 could not be found.");
    EXPECT_TRUE(store.UpdateHeadline(77, Day(2026, 1, 1), "x", "y"));
    EXPECT_TRUE(store.RemoveHeadline(77));
    EXPECT_EQ(link, " l'ink ");
    // The explicit length 3 keeps the zero byte inside the string; a plain literal would end at
    // "a" and be accepted.
    EXPECT_FALSE(store.UpdateHeadline(older, Day(2026, 1, 1), std::string("a\0b", 3), ""));
    EXPECT_NE(store.LastErrorMessage().find("NUL"), std::string::npos);
}

TEST_P(HeadlineStore, ReferencesAreRequired) {
    CTableHeadline bare;
    int32_t id = 0;
    EXPECT_FALSE(bare.AddHeadline(id, Day(2026, 1, 1), "", ""));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    // With both references missing the connection is named first; setting only that one brings out
    // the message about the configuration.
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.RemoveHeadline(1));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(HeadlineStore);

class HeadlineDialects : public testing::TestWithParam<const char*> {
  protected:
    // Providers are registered by name for the whole process, so the name must be freed before the
    // next product registers its own fake.
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
};

TEST_P(HeadlineDialects, DatesAreTheProductsDateLiteral) {
    auto fake = std::make_shared<ado::FakeProvider>(GetParam());
    ado::FakeProvider::Register("HeadlineFake", fake);
    // The key counter is made on the configuration's own connection.
    fake->Script("INSERT INTO TAVOConfigOptions", ado::FakeResult::Affected(1));
    auto conn = std::make_shared<ado::Connection>();
    conn->Open("DSN=HeadlineFake");
    CConfigSettings settings;
    settings.SetConnectionString("DSN=HeadlineFake");
    CTableHeadline store;
    store.SetAdoConnectionRef(conn);
    store.SetConfigSettingsRef(&settings);
    int32_t id = 0;
    ASSERT_TRUE(store.AddHeadline(id, Day(2026, 5, 4), "It's", "")) << store.LastErrorMessage();
    ASSERT_TRUE(store.UpdateHeadline(id, Day(2026, 5, 4), "x", "y"));
    // The expected literal comes from the configuration's own formatter, which makes the
    // comparisons below hold for each product; the check after it separately makes sure that no
    // midnight time is attached.
    const std::string literal = settings.DBInfo()->FormatDateUS(Day(2026, 5, 4));
    EXPECT_EQ(literal.find("00:00:00"), std::string::npos) << literal;
    const auto statements = fake->Statements();
    // Whole statements are compared, so a change in column order or spacing fails here too. Key 1
    // is the first one handed out, and the quote in "It's" must arrive doubled.
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "INSERT INTO TAVOHeadline (HeadlineUID, HeadlineDate, Headline, "
                        "HeadlineLink) VALUES (1, " +
                            literal + ", 'It''s', '')"),
              statements.end());
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "UPDATE TAVOHeadline SET HeadlineDate=" + literal +
                            ",Headline='x',HeadlineLink='y' WHERE HeadlineUID=1"),
              statements.end());
}

INSTANTIATE_TEST_SUITE_P(Products, HeadlineDialects,
                         testing::Values("Microsoft SQL Server", "Oracle", "DB2/LINUXX8664"));

}  // namespace
}  // namespace tavo
