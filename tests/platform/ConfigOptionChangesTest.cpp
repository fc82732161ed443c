// The option edit window's writes while another administrator, on a
// connection of his own, changes or removes the same option or its owner.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/CTableConfigOptions.h"
#include "testsupport/Database.h"

namespace tavo {
namespace {

using Info = CTableConfigOptions::OptionInformation;

// Plays two administrators on one database: "options" works on the fixture's own connection and
// "other" on a second one, each with its own settings object. A change made through one is
// therefore seen by the other only by way of the tables.
class ConfigOptionChanges : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // lines below would run without a usable connection.
        if (IsSkipped()) return;
        test::CreateConfigTables(*conn);
        conn->Execute("CREATE TABLE TAVOUser (UserID VARCHAR(8), UserFullName VARCHAR(255))");
        conn->Execute(
            "CREATE TABLE TAVOUserGroup (GroupID VARCHAR(8), GroupFullName "
            "VARCHAR(255))");
        // One user and one group exist from the start, because adding an option for an owner
        // requires that owner's row.
        conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('jdoe', 'John')");
        conn->Execute("INSERT INTO TAVOUserGroup (GroupID, GroupFullName) VALUES ('SALES', 'S')");
        settings.SetConnectionString(db->ConnectionString());
        options.SetAdoConnectionRef(conn);
        options.SetConfigSettingsRef(&settings);
        otherConn = db->Open();
        otherSettings.SetConnectionString(db->ConnectionString());
        other.SetAdoConnectionRef(otherConn);
        other.SetConfigSettingsRef(&otherSettings);
    }

    // Joins a row into one text, value|description|type|sequence, such as "7|Width of the
    // list|2|0", so one comparison covers all four columns. No matching row gives an empty text.
    // In SQL a NULL in any column makes the whole join NULL, so a blank value has to be stored as
    // an empty string to show up here.
    std::string Row(const std::string& table, const std::string& name) {
        return test::QueryText(*conn,
                               "SELECT PropertyValue || '|' || PropertyDescription || '|' "
                               "|| PropertyType || '|' || Sequence FROM " +
                                   table + " WHERE PropertyName='" + name + "'");
    }

    // Members are constructed in this order and destroyed in reverse, so the hives, host and
    // folder are set up before the settings and option objects and outlive them.
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    CConfigSettings settings, otherSettings;
    CTableConfigOptions options, other;
    std::shared_ptr<ado::Connection> otherConn;
};

// A changes the value, B the description: both stand; the same column
// changed by both keeps the later save.
TEST_P(ConfigOptionChanges, EachAdministratorKeepsTheColumnHeChanged) {
    // The row as both windows loaded it. Each save passes this state along with the edited one,
    // and the columns that differ between the two are the ones written.
    const Info read{vb::Variant(int32_t{5}), "Width", 0, ECONFIGOPTION_PROPTYPES_INT};
    ASSERT_TRUE(options.SetConfigOptionInformation("Width", read.Value, read.Description, 0,
                                                   ECONFIGOPTION_PROPTYPES_INT));
    Info b = read;
    b.Description = "Width of the list";
    ASSERT_TRUE(other.SetConfigOptionInformationChanges("Width", read, b))
        << other.LastErrorMessage();
    // This copy still holds the old description "Width". Writing the whole record would undo the
    // other administrator's change; comparing with "read" shows that only the value differs.
    Info a = read;
    a.Value = vb::Variant(int32_t{7});
    ASSERT_TRUE(options.SetConfigOptionInformationChanges("Width", read, a))
        << options.LastErrorMessage();
    EXPECT_EQ(Row("TAVOConfigOptions", "Width"), "7|Width of the list|2|0");

    // Both saves still compare with the value 5 from the first read, although the row now holds 7.
    // That is no conflict: 8 is written, then 9, and the later one stands.
    a.Value = vb::Variant(int32_t{8});
    b.Value = vb::Variant(int32_t{9});
    ASSERT_TRUE(options.SetConfigOptionInformationChanges("Width", read, a));
    ASSERT_TRUE(other.SetConfigOptionInformationChanges("Width", read, b));
    EXPECT_EQ(Row("TAVOConfigOptions", "Width"), "9|Width of the list|2|0");

    // A date option whose value is no date keeps its stored text while the
    // window leaves the value alone.
    conn->Execute(
        "INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, "
        "PropertyDescription, PropertyType, Sequence) VALUES ('Since', 'someday', "
        "'Since', 4, 0)");
    // The value equals the stored text and stays the same in the edited copy, so it is not written
    // and need not convert to a date; only the description changes.
    const Info since{vb::Variant(std::string("someday")), "Since", 0, ECONFIGOPTION_PROPTYPES_DATE};
    Info described = since;
    described.Description = "Since when";
    ASSERT_TRUE(options.SetConfigOptionInformationChanges("Since", since, described));
    EXPECT_EQ(Row("TAVOConfigOptions", "Since"), "someday|Since when|4|0");
}

// An option removed under the window is not written again, in any scope.
TEST_P(ConfigOptionChanges, AnOptionRemovedMeanwhileIsNeverWrittenAgain) {
    const Info read{vb::Variant(std::string("a")), "Mode", 0, ECONFIGOPTION_PROPTYPES_STRING};
    Info edited = read;
    edited.Value = vb::Variant(std::string("b"));
    ASSERT_TRUE(options.SetConfigOptionInformation("Mode", read.Value, "Mode", 0,
                                                   ECONFIGOPTION_PROPTYPES_STRING));
    ASSERT_TRUE(other.RemoveConfigOption("Mode"));
    // An update that inserts a missing row would bring the option back here, against the other
    // administrator's removal.
    EXPECT_FALSE(options.SetConfigOptionInformationChanges("Mode", read, edited));
    EXPECT_EQ(options.LastErrorMessage(), "The option 'Mode' no longer exists.");
    // Nothing was edited, yet the call still fails: the row's existence is checked even when there
    // is no column to write.
    EXPECT_FALSE(options.SetConfigOptionInformationChanges("Mode", read, read));
    EXPECT_EQ(Row("TAVOConfigOptions", "Mode"), "");

    // The same sequence for a user's and then a group's option; each message names the owner as
    // well as the option.
    ASSERT_TRUE(options.AddUserConfigOption("jdoe", "Mode"));
    ASSERT_TRUE(other.RemoveUserConfigOption("jdoe", "Mode"));
    EXPECT_FALSE(options.SetUserConfigOptionInformationChanges("jdoe", "Mode", read, edited));
    EXPECT_EQ(options.LastErrorMessage(), "The option 'Mode' of user 'jdoe' no longer exists.");
    ASSERT_TRUE(options.AddUserGroupConfigOption("SALES", "Mode"));
    ASSERT_TRUE(other.RemoveUserGroupConfigOption("SALES", "Mode"));
    EXPECT_FALSE(options.SetUserGroupConfigOptionInformationChanges("SALES", "Mode", read, edited));
    EXPECT_EQ(options.LastErrorMessage(), "The option 'Mode' of group 'SALES' no longer exists.");
    // Counts the whole table, so a row written back under any name or owner would be noticed.
    EXPECT_EQ(test::QueryCount(*conn, "SELECT COUNT(*) FROM TAVOUserConfigOptions"), 0);
    EXPECT_EQ(test::QueryCount(*conn, "SELECT COUNT(*) FROM TAVOUserGroupConfigOptions"), 0);
}

// An option added to a user or group another administrator removed is
// refused: a later user or group of that id would find it.
TEST_P(ConfigOptionChanges, NoOptionIsAddedToARemovedUserOrGroup) {
    ASSERT_TRUE(options.AddUserConfigOption("jdoe", "Width")) << options.LastErrorMessage();
    // A newly added option starts with an empty value, its own name as description, type 1 and
    // sequence 0.
    EXPECT_EQ(Row("TAVOUserConfigOptions", "Width"), "|Width|1|0");
    // The owners go through the second connection, after "options" has already added a row for
    // jdoe successfully. The next add must look the owner up again and not rely on that earlier
    // success.
    otherConn->Execute("DELETE FROM TAVOUser");
    otherConn->Execute("DELETE FROM TAVOUserGroup");
    EXPECT_FALSE(options.AddUserConfigOption("jdoe", "Height"));
    EXPECT_EQ(options.LastErrorMessage(), "User 'jdoe' does not exist.");
    EXPECT_FALSE(options.AddUserGroupConfigOption("SALES", "Height"));
    EXPECT_EQ(options.LastErrorMessage(), "Group 'SALES' does not exist.");
    // The one row left is Width, added while jdoe still existed; the plain DELETE removed the
    // user's row and not his options. Height was not written.
    EXPECT_EQ(test::QueryCount(*conn, "SELECT COUNT(*) FROM TAVOUserConfigOptions"), 1);
    EXPECT_EQ(test::QueryCount(*conn, "SELECT COUNT(*) FROM TAVOUserGroupConfigOptions"), 0);
}

// TEST_P bodies do not run until their suite is instantiated with parameters, so without this line
// none of the tests above would be run.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigOptionChanges);

}  // namespace
}  // namespace tavo
