/*
 * Tests the option store on real databases and the reader of the default option file on small text
 * files. The database fixture creates the configuration tables and gives the option object a
 * connection and a settings object, both of which it needs before its methods work. Tests write
 * through the object and read the tables with plain SQL, or insert rows directly and read them
 * through the object, so each direction is checked by itself. Fixed properties live in columns of
 * one configuration row, all other options in rows of their own, for everyone, a user or a group.
 * The defaults decide which options count as added.
 */
#include "platform/CTableConfigOptions.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/CWebDSN.h"
#include "testsupport/Database.h"
#include "vb/Regional.h"

namespace tavo {
namespace {

using test::QueryCount;
using test::QueryText;

std::string ShippedDefaults() {
    return test::ReadFile(test::ShippedDefaultsFile());
}

/// The four configuration tables on a fresh database, a settings object on the
/// same database and an option object with both references.
class ConfigOptions : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this test the
        // lines below would go on without a usable connection.
        if (IsSkipped()) return;
        test::CreateConfigTables(*conn);
        // The settings object gets the connection text, whereas the options work on the fixture's
        // own connection.
        settings.SetConnectionString(db->ConnectionString());
        options.SetAdoConnectionRef(conn);
        options.SetConfigSettingsRef(&settings);
    }

    // The name goes into the SQL literal as it is, so callers double any quote: "Colour''s" reads
    // the option Colour's.
    std::string Option(const std::string& name, const std::string& column = "PropertyValue") {
        return QueryText(*conn, "SELECT " + column +
                                    " FROM TAVOConfigOptions WHERE PropertyName='" + name + "'");
    }

    // The scoped registry, host and folder come before the settings and options, so they exist
    // when those are built and outlast them.
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{ShippedDefaults()};
    CConfigSettings settings;
    CTableConfigOptions options;
};

TEST_P(ConfigOptions, NewOptionIsInsertedWithItsNameAsDescriptionThenOnlyItsValueChanges) {
    ASSERT_TRUE(options.SetConfigOptionValue("Colour's", vb::Variant("it's red")))
        << options.LastErrorMessage();
    EXPECT_EQ(Option("Colour''s"), "it's red");
    EXPECT_EQ(Option("Colour''s", "PropertyDescription"), "Colour's");
    // A new option written by value alone gets type 1 and sequence 0.
    EXPECT_EQ(Option("Colour''s", "PropertyType"), "1");
    EXPECT_EQ(Option("Colour''s", "Sequence"), "0");
    // Changes the other columns so that an unwanted overwrite by the next write would show.
    conn->Execute("UPDATE TAVOConfigOptions SET PropertyDescription='Kept', PropertyType=3");
    ASSERT_TRUE(options.SetConfigOptionValue("Colour's", vb::Variant("blue")));
    EXPECT_EQ(Option("Colour''s"), "blue");
    EXPECT_EQ(Option("Colour''s", "PropertyDescription"), "Kept");
    EXPECT_EQ(Option("Colour''s", "PropertyType"), "3");
}

TEST_P(ConfigOptions, KeepFirstValueStoresOnlyWhereNoWriterStoredBefore) {
    // Missing: the value is stored and comes back as it is.
    vb::Variant value("first");
    // The value goes in and out: it offers a value and afterwards holds the one that is stored, so
    // a caller can tell whether its own was kept.
    ASSERT_TRUE(options.KeepFirstConfigOptionValue("Stamp", value)) << options.LastErrorMessage();
    EXPECT_EQ(vb::CStr(value), "first");
    EXPECT_EQ(Option("Stamp"), "first");

    // Stored before: left as it is, and the stored value comes back.
    value = vb::Variant("second");
    ASSERT_TRUE(options.KeepFirstConfigOptionValue("Stamp", value)) << options.LastErrorMessage();
    EXPECT_EQ(vb::CStr(value), "first");
    EXPECT_EQ(Option("Stamp"), "first");

    // Fixed properties have a column, not a row: refused with a text.
    value = vb::Variant("x");
    EXPECT_FALSE(options.KeepFirstConfigOptionValue("OrgName", value));
    EXPECT_FALSE(options.LastErrorMessage().empty());
}

TEST_P(ConfigOptions, KeepFirstValueFillsARowStoredEmptyOnce) {
    // A row with an empty value is what this method still fills; it counts as not yet stored.
    conn->Execute("INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, "
                  "PropertyDescription, PropertyType, Sequence) VALUES ('Stamp', '', 'Kept', 1, 0)");
    vb::Variant value("first");
    ASSERT_TRUE(options.KeepFirstConfigOptionValue("Stamp", value)) << options.LastErrorMessage();
    EXPECT_EQ(vb::CStr(value), "first");
    EXPECT_EQ(Option("Stamp"), "first");
    // The row was updated in place, since a new row would have its name as description.
    EXPECT_EQ(Option("Stamp", "PropertyDescription"), "Kept");

    value = vb::Variant("second");
    ASSERT_TRUE(options.KeepFirstConfigOptionValue("Stamp", value)) << options.LastErrorMessage();
    EXPECT_EQ(vb::CStr(value), "first");
    EXPECT_EQ(Option("Stamp"), "first");

    // A row left empty is no value kept: never passed as one.
    value = vb::Variant(std::string());
    // Offering an empty text leaves nothing to keep, so the call reports failure instead of
    // handing back an empty value as the stored one.
    EXPECT_FALSE(options.KeepFirstConfigOptionValue("Blank", value));
    EXPECT_EQ(options.LastErrorMessage(), "The option 'Blank' holds no value.");
}

TEST_P(ConfigOptions, FixedNamesAreExactAndRouteToTheConfigurationRow) {
    ASSERT_TRUE(options.SetConfigOptionValue("OrgName", vb::Variant("O'Brien Ltd")));
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "O'Brien Ltd");
    // Writers compare fixed names exactly, so this lower-case name makes an ordinary option row
    // and leaves the OrgName column alone.
    ASSERT_TRUE(options.SetConfigOptionValue("orgname", vb::Variant("lower")));
    EXPECT_EQ(QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "O'Brien Ltd");
    EXPECT_EQ(Option("orgname"), "lower");
    EXPECT_FALSE(options.RemoveConfigOption("OrgName"));
    EXPECT_EQ(options.LastErrorMessage(), "The system property 'OrgName' cannot be removed.");
    EXPECT_TRUE(options.RemoveConfigOption("orgname"));
    // Removing an option that is already gone counts as success, so the call can be repeated.
    EXPECT_TRUE(options.RemoveConfigOption("orgname"));
    EXPECT_EQ(QueryCount(*conn, "SELECT COUNT(*) FROM TAVOConfigOptions"), 0);
}

TEST_P(ConfigOptions, NumberPropertiesTakeNumbersAndAreWrittenCanonically) {
    EXPECT_FALSE(options.SetConfigOptionValue("InvoiceNo", vb::Variant("abc")));
    EXPECT_EQ(options.LastErrorMessage(),
              "Property 'InvoiceNo' must be numeric; 'abc' is not recognized as a numeric.");
    // The hexadecimal text is read as a number, 1 * 16 + 15, and stored as plain "31".
    ASSERT_TRUE(options.SetConfigOptionValue("InvoiceNo", vb::Variant("&H1F")))
        << options.LastErrorMessage();
    EXPECT_EQ(QueryText(*conn, "SELECT InvoiceNo FROM TAVOConfig"), "31");
    // The thousands separator is understood on input and dropped on storage.
    ASSERT_TRUE(options.SetConfigOptionValue("InvoiceNo", vb::Variant("1,000")));
    EXPECT_EQ(QueryText(*conn, "SELECT InvoiceNo FROM TAVOConfig"), "1000");

    // Zero is numeric but refused for this property, and the column keeps 60. The error text is
    // empty here, so a caller has to go by the return value; 1 is accepted.
    EXPECT_FALSE(options.SetConfigOptionValue("SessionTimeoutMinutes", vb::Variant(int32_t{0})));
    EXPECT_EQ(options.LastErrorMessage(), "");
    EXPECT_EQ(QueryText(*conn, "SELECT SessionTimeoutMinutes FROM TAVOConfig"), "60");
    EXPECT_TRUE(options.SetConfigOptionValue("SessionTimeoutMinutes", vb::Variant(int32_t{1})));
    EXPECT_EQ(QueryText(*conn, "SELECT SessionTimeoutMinutes FROM TAVOConfig"), "1");
}

TEST_P(ConfigOptions, DatesAndNumbersAreWrittenTheSameUnderAnyLocale) {
    const vb::RegionalSettings old = vb::Regional();
    // Decimal comma, point for thousands and day before month: text that leaked from these
    // settings into storage would differ from the ISO forms expected below.
    vb::SetRegional({',', '.', "dd.MM.yyyy", "HH:mm:ss"});
    const vb::Date date = vb::MakeDate(2025, 3, 4, 5, 6, 7);
    // The results are collected first and asserted after the old settings are back. A failing
    // ASSERT returns at once and would leave the changed settings to later tests.
    const bool dateOk = options.SetConfigOptionValue("When", vb::Variant(date));
    const bool numberOk = options.SetConfigOptionValue("Rate", vb::Variant(2.5));
    // Day-first reading makes this 4 March; month-first would give 3 April.
    const bool fixedOk =
        options.SetConfigOptionValue("LastReportingDate", vb::Variant("04.03.2025"));
    // The comma is the decimal sign under these settings, so "1,5" is stored as 1.5.
    const bool floatOk = options.SetConfigOptionInformation("F", vb::Variant("1,5"), "d", 0,
                                                            ECONFIGOPTION_PROPTYPES_FLOAT);
    vb::SetRegional(old);
    ASSERT_TRUE(dateOk && numberOk && fixedOk && floatOk) << options.LastErrorMessage();
    EXPECT_EQ(Option("When"), "2025-03-04 05:06:07");
    EXPECT_EQ(Option("Rate"), "2.5");
    EXPECT_EQ(Option("F"), "1.5");
    // Comparing inside the database avoids depending on how the driver prints a date column.
    EXPECT_EQ(QueryText(*conn, "SELECT COUNT(*) FROM TAVOConfig WHERE LastReportingDate = "
                               "'2025-03-04 00:00:00'"),
              "1")
        << "a fixed date option is stored as the midnight of its day";

    // Text that looks like a date is stored as the text it is, since a free option has no date
    // type here.
    ASSERT_TRUE(options.SetConfigOptionValue("AsText", vb::Variant("2025-03-04 05:06:07")));
    EXPECT_EQ(Option("AsText"), "2025-03-04 05:06:07");
    // A fixed date property does check its value and names it in the message.
    EXPECT_FALSE(options.SetConfigOptionValue("LastReportingDate", vb::Variant("soon")));
    EXPECT_EQ(options.LastErrorMessage(),
              "Property 'LastReportingDate' must be a date; 'soon' is not recognized as a date.");
}

TEST_P(ConfigOptions, TypedWritersFormTheValueByType) {
    struct Case {
        const char* name;
        vb::Variant value;
        ECONFIGOPTION_PROPTYPES type;
        const char* stored;
    };
    // Values that do not fit their type are replaced and not refused: "abc" becomes 0.00 as a
    // float, 0 as an integer and a fixed date as a date. A number with a fraction passes the
    // integer type unrounded as 2.5.
    const Case cases[] = {
        {"NoDate", vb::Variant("abc"), ECONFIGOPTION_PROPTYPES_DATE, "2026-01-15 10:30:00"},
        {"NoFloat", vb::Variant("abc"), ECONFIGOPTION_PROPTYPES_FLOAT, "0.00"},
        {"NoInt", vb::Variant("abc"), ECONFIGOPTION_PROPTYPES_INT, "0"},
        {"HalfInt", vb::Variant(2.5), ECONFIGOPTION_PROPTYPES_INT, "2.5"},
        {"Text", vb::Variant("x'y"), ECONFIGOPTION_PROPTYPES_STRING, "x'y"},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, since all cases share the same lines.
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(options.SetConfigOptionInformation(c.name, c.value, "about 'it'", 7, c.type))
            << options.LastErrorMessage();
        EXPECT_EQ(Option(c.name), c.stored);
        EXPECT_EQ(Option(c.name, "PropertyDescription"), "about 'it'");
        EXPECT_EQ(Option(c.name, "Sequence"), "7");
    }
    ASSERT_TRUE(options.SetUserConfigOptionInformation("u1", "Width", vb::Variant(int32_t{5}), "w",
                                                       2, ECONFIGOPTION_PROPTYPES_INT));
    // The same user and name again, so the row is updated: the value is 6 and the count stays 1.
    ASSERT_TRUE(options.SetUserConfigOptionInformation("u1", "Width", vb::Variant(int32_t{6}), "w2",
                                                       3, ECONFIGOPTION_PROPTYPES_INT));
    EXPECT_EQ(QueryText(*conn, "SELECT PropertyValue FROM TAVOUserConfigOptions"), "6");
    EXPECT_EQ(QueryCount(*conn, "SELECT COUNT(*) FROM TAVOUserConfigOptions"), 1);
}

TEST_P(ConfigOptions, ReferenceIdAndNameChecksComeInOrder) {
    // Starts without references, so each missing one can be reported in turn: first the
    // connection, then the settings.
    CTableConfigOptions bare;
    EXPECT_FALSE(bare.SetConfigOptionValue("X", vb::Variant("1")));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.RemoveUserConfigOption("u", "X"));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
    // Both arguments are blank, and the message names the user, so the id is checked before the
    // property name. Spaces alone count as blank.
    EXPECT_FALSE(options.SetUserConfigOptionValue("   ", " ", vb::Variant("1")));
    EXPECT_EQ(options.LastErrorMessage(), "UserID cannot be blank.");
    EXPECT_FALSE(options.UserGroupConfigOptionExists("", "X"));
    EXPECT_EQ(options.LastErrorMessage(), "GroupID cannot be blank.");
    EXPECT_FALSE(options.ConfigOptionExists("  "));
    EXPECT_EQ(options.LastErrorMessage(), "PropertyName cannot be blank.");
}

TEST_P(ConfigOptions, UserAndGroupScopesKeepTheirOwnRows) {
    ASSERT_TRUE(options.SetConfigOptionValue("Shared", vb::Variant("global")));
    // The quote in the user id checks that ids are escaped as well as values.
    ASSERT_TRUE(options.SetUserConfigOptionValue("u'1", "Shared", vb::Variant("mine")));
    ASSERT_TRUE(options.SetUserGroupConfigOptionValue("g1", "Shared", vb::Variant("ours")));
    ASSERT_TRUE(options.SetUserGroupConfigOptionValue("g1", "Shared", vb::Variant("ours2")));
    EXPECT_TRUE(options.UserConfigOptionExists("u'1", "Shared"));
    // The global option of the same name exists, but a user without an own row does not inherit it
    // here.
    EXPECT_FALSE(options.UserConfigOptionExists("u2", "Shared"));
    vb::Variant value;
    EXPECT_TRUE(options.GetUserConfigOptionValue("u'1", "Shared", value));
    EXPECT_EQ(vb::CStr(value), "mine");
    EXPECT_TRUE(options.GetUserGroupConfigOptionValue("g1", "Shared", value));
    EXPECT_EQ(vb::CStr(value), "ours2");
    EXPECT_FALSE(options.GetUserConfigOptionValue("u2", "Shared", value));
    EXPECT_EQ(options.LastErrorMessage(),
              "UserConfigOption property 'Shared' does not exist for user 'u2'");
    // A failed read empties the value, so "ours2" from the previous call cannot be taken for the
    // answer.
    EXPECT_TRUE(value.IsEmpty());

    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(options.GetUserGroupConfigOptionList("g1", list, count));
    ASSERT_EQ(count, 1);
    // The list is addressed by column and then row, both from 1; column 2 is the value and column
    // 6 the added flag.
    EXPECT_EQ(vb::CStr(list.Array().At(2, 1)), "ours2");
    EXPECT_TRUE(vb::CBool(list.Array().At(6, 1)));
    EXPECT_TRUE(options.RemoveUserGroupConfigOption("g1", "Shared"));
    EXPECT_FALSE(options.UserGroupConfigOptionExists("g1", "Shared"));
}

TEST_P(ConfigOptions, GlobalListHasTheFixedRowsThenTheOptionsWithTheirAddedFlag) {
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('WebPortNumber', '80', 'Port', 2, 1)");
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('Mine', 'x', 'Mine', 1, 0)");
    // The defaults always hold the key xyz and ignore letter case, so this row counts as known and
    // not as added.
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('XYZ', '', 'xyz', 1, 0)");
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(options.GetConfigOptionList(list, count)) << options.LastErrorMessage();
    // 22 fixed properties come first and the three rows inserted above follow, as rows 23 to 25.
    ASSERT_EQ(count, 25);
    const vb::VariantArray& rows = list.Array();
    EXPECT_EQ(vb::CStr(rows.At(1, 1)), "OrgName");
    EXPECT_EQ(vb::CStr(rows.At(3, 19)), "Config table property 'AccountParameterSelectionLevel'");
    // The first ten characters are the date; cutting there leaves any time part out of the
    // comparison.
    EXPECT_EQ(vb::CStr(rows.At(2, 22)).substr(0, 10), "2199-12-31");
    EXPECT_EQ(vb::CLng(rows.At(4, 22)), 4);
    // Compares by name, so the order of the three option rows does not matter. WebPortNumber is in
    // the shipped defaults, which leaves "Mine" as the one added option.
    for (long row = 23; row <= 25; ++row) {
        const std::string name = vb::CStr(rows.At(1, row));
        EXPECT_EQ(vb::CBool(rows.At(6, row)), name == "Mine") << name;
    }
}

TEST_P(ConfigOptions, EmptyConfigurationTableFailsTheList) {
    conn->Execute("DELETE FROM TAVOConfig");
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('Mine', 'x', 'Mine', 1, 0)");
    vb::Variant list;
    // Starts at 5 to show that a failing call sets the count back to 0, although an option row
    // exists.
    long count = 5;
    EXPECT_FALSE(options.GetConfigOptionList(list, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(options.LastErrorMessage(), "Unable to read TAVOConfig table.");
}

TEST_P(ConfigOptions, LookupsConvertByType) {
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('I', 'abc', 'i', 2, 3)");
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('I2', '42', 'i', 2, 3)");
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('F', '2.25', 'f', 3, 0)");
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('D', 'abc', 'd', 4, 0)");
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('D2', '2024-02-29 13:14:15', 'd', 4, 0)");
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('T', '12', 't', 0, 0)");
    vb::Variant v;
    std::string description;
    // Starts at a value no row has, so the 3 read below has to come from the row.
    long sequence = 99;
    ECONFIGOPTION_PROPTYPES type;
    // The row is called "I", so lookups ignore letter case. Its text "abc" is no integer and is
    // read as 0 with the type Long.
    ASSERT_TRUE(options.GetConfigOptionInformation("i", v, description, sequence, type));
    EXPECT_EQ(v.Type(), vb::VarType::Long);
    EXPECT_EQ(vb::CLng(v), 0);
    EXPECT_EQ(sequence, 3);
    EXPECT_EQ(type, ECONFIGOPTION_PROPTYPES_INT);
    ASSERT_TRUE(options.GetConfigOptionValue("I2", v));
    EXPECT_EQ(vb::CLng(v), 42);
    ASSERT_TRUE(options.GetConfigOptionValue("F", v));
    EXPECT_EQ(vb::CDbl(v), 2.25);
    ASSERT_TRUE(options.GetConfigOptionValue("D", v));
    EXPECT_TRUE(v.IsEmpty());  // never today's date
    ASSERT_TRUE(options.GetConfigOptionValue("D2", v));
    EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(v)), "2024-02-29 13:14:15");
    // The text is numeric, but type 0 asks for no conversion, so it stays a string.
    ASSERT_TRUE(options.GetConfigOptionValue("T", v));
    EXPECT_EQ(v.Type(), vb::VarType::String);

    // This property is a column of the configuration row, so its description is made from its name
    // and its sequence is 0, replacing the 3 of the earlier lookup.
    ASSERT_TRUE(options.GetConfigOptionInformation("AccountParameterSelectionLevel", v, description,
                                                   sequence, type));
    EXPECT_EQ(v.Type(), vb::VarType::Long);
    EXPECT_EQ(vb::CLng(v), 1);
    EXPECT_EQ(description, "Config table property 'AccountParameterSelectionLevel'");
    EXPECT_EQ(sequence, 0);
    // A lookup finds the fixed property in any letter case, whereas a writer given this spelling
    // would create an option row.
    ASSERT_TRUE(options.GetConfigOptionInformation("orgname", v, description, sequence, type));
    EXPECT_EQ(vb::CStr(v), "Vid Avu Vive Didiriv");
    EXPECT_EQ(type, ECONFIGOPTION_PROPTYPES_STRING);

    // The outputs still hold the previous answer at this point; a failed lookup clears them.
    EXPECT_FALSE(options.GetConfigOptionInformation("Nope", v, description, sequence, type));
    EXPECT_EQ(options.LastErrorMessage(), "ConfigOption property 'Nope' does not exist.");
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(description, "");
    EXPECT_EQ(type, ECONFIGOPTION_PROPTYPES_UNKNOWN);
}

TEST_P(ConfigOptions, GlobalLookupsShareOneReadingWithin100Milliseconds) {
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('A', 'one', 'a', 1, 0)");
    // A second connection changes the table without the option object noticing, so an old value
    // proves that the earlier reading was reused.
    auto other = db->Open();
    vb::Variant v;
    ASSERT_TRUE(options.GetConfigOptionValue("A", v));
    other->Execute("UPDATE TAVOConfigOptions SET PropertyValue='two'");
    host.clock->Advance(50);
    ASSERT_TRUE(options.GetConfigOptionValue("A", v));
    EXPECT_EQ(vb::CStr(v), "one");
    // Now 100 ms after the first lookup but 50 ms after the last one, so the reading is still
    // shared.
    host.clock->Advance(50);
    ASSERT_TRUE(options.GetConfigOptionValue("A", v));
    EXPECT_EQ(vb::CStr(v), "one") << "each lookup restarts the 100 ms";
    // 150 ms without a lookup passes the limit, and the next one reads the table again.
    host.clock->Advance(150);
    ASSERT_TRUE(options.GetConfigOptionValue("A", v));
    EXPECT_EQ(vb::CStr(v), "two");
    other->Execute("UPDATE TAVOConfigOptions SET PropertyValue='three'");
    // Writes another option, B, with no time passing; that alone discards the shared reading, so A
    // comes back with its new value.
    ASSERT_TRUE(options.SetConfigOptionValue("B", vb::Variant("b")));
    ASSERT_TRUE(options.GetConfigOptionValue("A", v));
    EXPECT_EQ(vb::CStr(v), "three") << "a global write through the instance makes it read again";
}

TEST_P(ConfigOptions, FailingExistenceTestFailsTheWriter) {
    // The writer first asks whether the row exists. When that question fails it stops with the
    // database error and does not treat the row as missing.
    conn->Execute("DROP TABLE TAVOUserConfigOptions");
    EXPECT_FALSE(options.SetUserConfigOptionValue("u1", "X", vb::Variant("1")));
    EXPECT_NE(options.LastErrorMessage().find("Err#"), std::string::npos)
        << options.LastErrorMessage();
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigOptions);

TEST(CTableConfigOptionsNames, PrefixIsPutBeforeTheNamesOnce) {
    test::ScopedHives hives;
    CWebDSN store;
    // The last argument is the object prefix, given without a point; the table names below show it
    // added.
    ASSERT_TRUE(store.UpdateDataSource("Admin", "NoSuchDsn", "", "", "", "dbo"));
    store.SetDefaultAdminWebSiteUID("Admin");
    CConfigSettings settings;
    CTableConfigOptions options;
    EXPECT_EQ(options.TableNames()[0], "TAVOConfig");
    options.SetConfigSettingsRef(&settings);
    // Set a second time on purpose: the names must not grow to "dbo.dbo.TAVOConfig".
    options.SetConfigSettingsRef(&settings);
    EXPECT_EQ(options.TableNames()[0], "dbo.TAVOConfig");
    EXPECT_EQ(options.TableNames()[1], "dbo.TAVOConfigOptions");
    EXPECT_EQ(options.TableNames()[2], "dbo.TAVOUserConfigOptions");
    EXPECT_EQ(options.TableNames()[3], "dbo.TAVOUserGroupConfigOptions");
}

class DefaultsFile : public ::testing::Test {
  protected:
    // Writes the text as the defaults file of a temporary administration folder, which exists just
    // for this call, and returns what was read.
    vb::Collection Read(const std::string& text, std::string* error = nullptr) {
        test::AdminFolder admin(text);
        CTableConfigOptions options;
        vb::Collection col;
        // An entry from before the call, so tests can see that reading empties the collection
        // first.
        col.Add(vb::Variant("stale"), "Old");
        options.GetDefaultOptionValues(col);
        // The option object ends with this function, so the error text is copied out for callers
        // that ask for it.
        if (error) *error = options.LastErrorMessage();
        return col;
    }
};

TEST_F(DefaultsFile, HeaderThenLinesOfAtLeastThreeFields) {
    // Counted are A, C, D and the built-in xyz, which makes four. B has two fields and is skipped,
    // as is the blank line.
    vb::Collection col =
        Read("Name,Value,Description\r\nA,1,one\r\nB,2\r\nC,\"x,y\",z\r\n\r\nD,4,\"four, more\"");
    EXPECT_EQ(col.Count(), 4);
    EXPECT_EQ(vb::CStr(col.Item("xyz")), "");
    EXPECT_EQ(vb::CStr(col.Item("a")), "1");
    // Quotes have no meaning to the reader: the line splits at every comma, so the value of C ends
    // after the opening quote and x.
    EXPECT_EQ(vb::CStr(col.Item("C")), "\"x");
    EXPECT_EQ(vb::CStr(col.Item("D")), "4");
    // Lookups of missing keys are tested with Exists, and "Old" below shows the collection was
    // emptied.
    EXPECT_FALSE(col.Exists("B"));
    EXPECT_FALSE(col.Exists("Old"));
}

TEST_F(DefaultsFile, UsesUtf8BehindTheMarkAndWindows1252Otherwise) {
    // The first three bytes are the UTF-8 mark; the text after it is passed on unchanged.
    const std::string utf8 =
        "\xEF\xBB\xBFName,Value,Description\r\nA,Caf\xC3\xA9 \xE6\x97\xA5,x\r\n";
    EXPECT_EQ(vb::CStr(Read(utf8).Item("A")), "Caf\xC3\xA9 \xE6\x97\xA5");
    // Without the mark the byte E9 is read as Windows-1252, where it is é, and comes back as the
    // UTF-8 bytes C3 A9.
    const std::string cp1252 = "Name,Value,Description\r\nA,Caf\xE9,x\r\n";
    EXPECT_EQ(vb::CStr(Read(cp1252).Item("A")), "Caf\xC3\xA9");
}

// The defaults come from the administration folder in use, whatever it is
// called, never from an "Admin" folder beside it.
TEST(DefaultsFileFolder, TheAdministrationFolderInUseWhateverItsName) {
    for (const std::string name : {"Admin", "tavo-admin-4.1", "admin"}) {
        SCOPED_TRACE(name);
        test::AdminFolder admin("Name,Value,Description\r\nPicked,in use,x\r\n", name);
        if (name != "Admin") {
            // Puts a second defaults file into a neighbouring "Admin" folder with another value
            // for the same key, so reading the wrong folder gives "beside".
            const auto beside = admin.Path().parent_path() / "Admin" / "Defaults";
            std::filesystem::create_directories(beside);
            std::ofstream(beside / "TAVOConfigOptions.txt")
                << "Name,Value,Description\r\nPicked,beside,x\r\n";
        }
        EXPECT_EQ(CTableConfigOptions::DefaultsFolder(), admin.Path() / "Defaults");
        EXPECT_EQ(CTableConfigOptions::DefaultsFilePath(),
                  (admin.Path() / "Defaults" / "TAVOConfigOptions.txt").string());
        CTableConfigOptions options;
        vb::Collection col;
        options.GetDefaultOptionValues(col);
        ASSERT_TRUE(col.Exists("Picked"));
        EXPECT_EQ(vb::CStr(col.Item("Picked")), "in use");
    }
}

TEST_F(DefaultsFile, MissingFileOrHeaderOnlyGivesXyzAlone) {
    // The count of 1 also shows that the old entry is gone: only xyz is left in both cases.
    EXPECT_EQ(Read("").Count(), 1);
    EXPECT_EQ(Read("Name,Value,Description\r\n").Count(), 1);
}

TEST_F(DefaultsFile, RepeatedKeySkipsItsLineAndGoesOn) {
    std::string error;
    // Keys ignore letter case, so "a" repeats "A", and the line "xyz" repeats the built-in key.
    // Both lines are dropped, the first value stays, and B after them is still read, which leaves
    // three entries.
    vb::Collection col = Read("h\r\nA,1,x\r\na,2,x\r\nxyz,3,x\r\nB,4,x\r\n", &error);
    EXPECT_EQ(col.Count(), 3);
    EXPECT_EQ(vb::CStr(col.Item("A")), "1");
    EXPECT_EQ(vb::CStr(col.Item("xyz")), "");
    EXPECT_EQ(vb::CStr(col.Item("B")), "4");
    // The message has to name xyz, the later of the two repeated keys.
    EXPECT_NE(error.find("xyz"), std::string::npos) << error;
}

TEST_F(DefaultsFile, ShippedFileGivesEveryKeyTheSettingsAskFor) {
    vb::Collection col = Read(ShippedDefaults());
    // Has to match the shipped file in both directions, so a key added to or removed from that
    // file needs the same change here.
    const char* keys[] = {"ArchiveCompressionLevel",
                          "ArchiveCompressionType",
                          "AuditClient",
                          "AuditClientContact",
                          "AuditClientContactNumber",
                          "AuditRate",
                          "AuditTransaction",
                          "ClientDropdownExactLen",
                          "CurrencyDescription",
                          "CurrencySymbol",
                          "CurrentCloseDate",
                          "IntranetAutoLogin",
                          "InvoiceNumber",
                          "InvoiceNumberAutomation",
                          "LastLoadGroupUID",
                          "NextLoadTrackingUID",
                          "ProcessPriorityClassLoad",
                          "WebAccountCodeListNoName",
                          "WebAllowPasswordChange",
                          "WebBGColor",
                          "CrystalRelease",
                          "WebCSSLocation",
                          "WebCustomSite",
                          "WebDrillDownReport",
                          "WebDrilldownRateGroupReport",
                          "WebImageLocation",
                          "WebLogFileLocation",
                          "WebLogIPAddressToSkip",
                          "WebMenuVertStartPos",
                          "WebMinimumLicenseUsage",
                          "WebPortNumber",
                          "WebReportScriptTimeout",
                          "WebSecureLogin",
                          "WebSecurePort",
                          "WebLCID",
                          "WebTrackCompanyName"};
    for (const char* key : keys) EXPECT_TRUE(col.Exists(key)) << key;
    // The extra one is the built-in xyz. The exact count catches keys in the file that this list
    // lacks, which the loop above cannot see.
    EXPECT_EQ(col.Count(), static_cast<long>(std::size(keys)) + 1);
}

}  // namespace
}  // namespace tavo
