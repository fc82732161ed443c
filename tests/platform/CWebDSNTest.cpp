/*
 * Checks how CWebDSN keeps named data sources as registry keys in the local-machine hive, one
 * subkey per id below its store key. The tests write entries through the store and then look from
 * two sides: through its own read methods and at the raw registry values, so that differences
 * between the stored and the returned form show up. Two default ids, one for web sites and one for
 * administrators, lie as values on the store key itself and steer lookups that find no entry.
 * Refused or failed calls are judged by their result, the message they leave and the registry
 * state after them.
 */
#include "platform/CWebDSN.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "OdbcIni.h"
#include "host/Scripted.h"
#include "utilities/CEncrypt.h"
#include "win/Registry.h"

namespace tavo {
namespace {

// Entries are the subkeys Store\<id>; the two default ids are values directly on this key.
const std::string Store = CWebDSN::StoreKey;

// Reads one raw string value past the store. A failed read gives "<missing>", so a value that is
// absent cannot pass for one stored as an empty string. An absent key and an absent value look the
// same here.
std::string Stored(const std::string& key, const std::string& name) {
    win::RegData d;
    if (win::Registry::QueryValue(win::Hive::LocalMachine, key, name, d) != 0) return "<missing>";
    return d.text;
}

class CWebDSNTest : public ::testing::Test {
  protected:
    // Declared before the store, so the hives are in place when it is constructed and outlive it.
    test::ScopedHives hives;
    CWebDSN store;

    // User id and password are built from the entry's id, so a later check can tell which entry a
    // result came from: Add("Prod", ...) stores "user_Prod" and "pw;Prod". The semicolon has to
    // survive the round trip too. A failing ASSERT here ends only this helper; the calling test
    // runs on.
    void Add(const std::string& id, const std::string& dsn, const std::string& prefix = "") {
        ASSERT_TRUE(store.UpdateDataSource(id, dsn, "user_" + id, "pw;" + id, "ODBC", prefix));
    }
};

TEST_F(CWebDSNTest, DefaultWebSiteFallsBackToAdministratorThenFirstEntry) {
    EXPECT_EQ(store.DefaultWebSiteUID(), "");
    Add("Beta", "B");
    Add("Alpha", "A");
    // Beta was added first, yet Alpha is returned: with no default set, the first entry by name is
    // taken, not the oldest.
    EXPECT_EQ(store.DefaultWebSiteUID(), "Alpha");
    store.SetDefaultAdminWebSiteUID("Beta");
    EXPECT_EQ(store.DefaultWebSiteUID(), "Beta");
    store.SetDefaultWebSiteUID("Alpha");
    EXPECT_EQ(store.DefaultWebSiteUID(), "Alpha");
    EXPECT_EQ(store.DefaultAdminWebSiteUID(), "Beta");
    // Setting an empty id deletes the value instead of storing an empty string; the check reads
    // the registry directly because DefaultWebSiteUID would hide the difference behind its
    // fallback.
    store.SetDefaultWebSiteUID("");
    EXPECT_EQ(Stored(Store, "DefaultWebSiteUID"), "<missing>");
}

TEST_F(CWebDSNTest, UpdateStoresCipherAndPrefixAsEnteredAndReadsBackWithDot) {
    Add("Prod", "ProdDSN", "dbo");
    const std::string key = Store + "\\Prod";
    // The prefix is stored as typed, "dbo"; the dot that joins it to an object name is added on
    // reading, which gives "dbo." below.
    EXPECT_EQ(Stored(key, "DBObjectPrefix"), "dbo");
    EXPECT_EQ(Stored(key, "DSNPWD"), CEncrypt().EncryptXOR("pw;Prod", CEncrypt::CipherKey()));
    // Guards the check above, which would also pass if the cipher handed its input back unchanged.
    EXPECT_NE(Stored(key, "DSNPWD"), "pw;Prod");
    std::string name, uid, pwd, params, prefix;
    // The entry was added as "Prod" and is asked for as "prod": ids are found whatever their case.
    EXPECT_TRUE(store.GetDSNInfo("prod", name, uid, pwd, params, prefix));
    EXPECT_EQ(name, "ProdDSN");
    EXPECT_EQ(uid, "user_Prod");
    EXPECT_EQ(pwd, "pw;Prod");
    EXPECT_EQ(params, "ODBC");
    EXPECT_EQ(prefix, "dbo.");

    // An empty prefix must stay empty, since a lone dot would spoil the object names built from
    // it.
    Add("Plain", "PlainDSN", "");
    EXPECT_TRUE(store.GetDSNInfo("Plain", name, uid, pwd, params, prefix));
    EXPECT_EQ(prefix, "");
}

TEST_F(CWebDSNTest, AnEntryReadsAsItselfWithoutTheAdministratorsFallback) {
    Add("Admin", "AdminDSN", "dbo");
    store.SetDefaultAdminWebSiteUID("Admin");
    // Every field but the prefix is blank, so any text from Admin in the result would come from
    // the fallback.
    ASSERT_TRUE(store.UpdateDataSource("Blank", "", "", "", "", "web"));
    // The outputs start as "x" to show that blank fields are really written and not just left
    // untouched.
    std::string name = "x", uid = "x", pwd = "x", params = "x", prefix = "x";
    EXPECT_TRUE(store.GetDSNEntry("blank", name, uid, pwd, params, prefix));
    EXPECT_EQ(name + uid + pwd + params, "");
    EXPECT_EQ(prefix, "web.");
    EXPECT_TRUE(store.GetDSNEntry("Admin", name, uid, pwd, params, prefix));
    EXPECT_EQ(name + "|" + uid + "|" + pwd + "|" + prefix, "AdminDSN|user_Admin|pw;Admin|dbo.");
    // The outputs still hold Admin's values from the call before; a failed lookup has to clear
    // them as well as return false.
    EXPECT_FALSE(store.GetDSNEntry("Missing", name, uid, pwd, params, prefix));
    EXPECT_EQ(name + uid + pwd + params + prefix, "");
    EXPECT_FALSE(store.GetDSNEntry("", name, uid, pwd, params, prefix));
    // The fallback stays where it belongs.
    EXPECT_TRUE(store.GetDSNInfo("Blank", name, uid, pwd, params, prefix));
    // Blank has no DSN name of its own, so GetDSNInfo goes on to the administrator's entry, where
    // GetDSNEntry returned the blank.
    EXPECT_EQ(name, "AdminDSN");
}

TEST_F(CWebDSNTest, UnknownOrEmptyIdGivesTheAdministratorsDataSource) {
    std::string name = "x", uid = "x", pwd = "x", params = "x", prefix = "x";
    // GetDSNInfo returns true even when the store is empty, so a caller has to look at the name to
    // learn whether a data source was found.
    EXPECT_TRUE(store.GetDSNInfo("", name, uid, pwd, params, prefix));
    EXPECT_EQ(name + uid + pwd + params + prefix, "");

    Add("Admin", "AdminDSN");
    Add("Other", "OtherDSN");
    store.SetDefaultAdminWebSiteUID("Admin");
    // An unknown id takes the administrator's entry as a whole, password included, and not the
    // first entry by name.
    EXPECT_TRUE(store.GetDSNInfo("NoSuchId", name, uid, pwd, params, prefix));
    EXPECT_EQ(name, "AdminDSN");
    EXPECT_EQ(pwd, "pw;Admin");
}

TEST_F(CWebDSNTest, UpdateRemovesValuesOfTheEarlierEntry) {
    Add("Prod", "ProdDSN", "dbo");
    // A value the store does not write itself. It disappears only if an update replaces the whole
    // key; an update that wrote its own values over the old ones would leave it behind.
    win::Registry::SetValue(win::Hive::LocalMachine, Store + "\\Prod",
                            win::RegData::String("Stray", "old"));
    Add("Prod", "NewDSN");
    EXPECT_EQ(Stored(Store + "\\Prod", "Stray"), "<missing>");
    EXPECT_EQ(Stored(Store + "\\Prod", "DSNName"), "NewDSN");
}

TEST_F(CWebDSNTest, UpdateThatCannotWriteReturnsFalseAndKeepsTheEntry) {
    Add("Prod", "ProdDSN");
    // A subkey below the entry makes the leaf-only delete fail inside the transaction.
    win::Registry::CreateKey(win::Hive::LocalMachine, Store + "\\Prod\\Child");
    // The old values are to be deleted before the new ones are written, so without the rollback a
    // failure here could cost the entry its data.
    EXPECT_FALSE(store.UpdateDataSource("Prod", "NewDSN", "u", "p", "", ""));
    EXPECT_NE(store.LastErrorMessage().find("Unable to update TAVO Data Source 'Prod'"),
              std::string::npos);
    EXPECT_EQ(Stored(Store + "\\Prod", "DSNName"), "ProdDSN");
}

TEST_F(CWebDSNTest, RenameToOtherCaseKeepsOneKeySpelledTheNewWay) {
    Add("prod", "ProdDSN", "dbo");
    // Registry key names ignore case, so both ids mean the same key. The check for a taken id must
    // let this through, and removing the old spelling must not remove the renamed entry.
    EXPECT_TRUE(store.RenameDataSource("prod", "PROD"));
    vb::Variant list;
    long count = 0;
    EXPECT_TRUE(store.GetDSNList(list, count));
    ASSERT_EQ(count, 1);
    // The first index picks the field and the second the row, which starts at 1: field 1 is the
    // id, field 2 the DSN name.
    EXPECT_EQ(vb::CStr(list.Array().At(1, 1)), "PROD");
    EXPECT_EQ(vb::CStr(list.Array().At(2, 1)), "ProdDSN");
    std::string name, uid, pwd, params, prefix;
    store.GetDSNInfo("PROD", name, uid, pwd, params, prefix);
    // The password still carries the old id because Add built it from "prod"; a rename moves the
    // values and does not change them.
    EXPECT_EQ(pwd, "pw;prod");
}

TEST_F(CWebDSNTest, RenameMovesTheEntryAndRefusesMissingOrTakenIds) {
    Add("Old", "OldDSN");
    Add("Taken", "TakenDSN");
    EXPECT_FALSE(store.RenameDataSource("Nope", "X"));
    EXPECT_EQ(store.LastErrorMessage(), "TAVO Data Source 'Nope' does not exist.");
    // "taken" differs from the existing "Taken" only in case and still counts as in use. The
    // message repeats the id as the caller spelled it.
    EXPECT_FALSE(store.RenameDataSource("Old", "taken"));
    EXPECT_EQ(store.LastErrorMessage(), "TAVO Data Source 'taken' already exists.");
    EXPECT_EQ(Stored(Store + "\\Old", "DSNName"), "OldDSN");
    EXPECT_EQ(Stored(Store + "\\Taken", "DSNName"), "TakenDSN");

    EXPECT_TRUE(store.RenameDataSource("Old", "New"));
    // A successful call clears the message left by the refused one before it.
    EXPECT_EQ(store.LastErrorMessage(), "");
    EXPECT_FALSE(store.WebSiteUIDExists("Old"));
    EXPECT_EQ(Stored(Store + "\\New", "DSNName"), "OldDSN");
    std::string name, uid, pwd, params, prefix;
    store.GetDSNInfo("New", name, uid, pwd, params, prefix);
    EXPECT_EQ(pwd, "pw;Old");
}

TEST_F(CWebDSNTest, RenameThatFailsMidwayLosesNothing) {
    Add("Old", "OldDSN");
    // The old key cannot be deleted (it has a subkey): the new entry must not stay behind.
    win::Registry::CreateKey(win::Hive::LocalMachine, Store + "\\Old\\Child");
    EXPECT_FALSE(store.RenameDataSource("Old", "New"));
    EXPECT_NE(store.LastErrorMessage().find("Unable to remove TAVO Data Source 'Old'"),
              std::string::npos);
    // Writing the new key and deleting the old one stand or fall together; otherwise the same data
    // source would be listed under two ids.
    EXPECT_FALSE(store.WebSiteUIDExists("New"));
    EXPECT_EQ(Stored(Store + "\\Old", "DSNName"), "OldDSN");
}

TEST_F(CWebDSNTest, RemovingTheLastEntryDeletesBothDefaults) {
    Add("One", "D1");
    Add("Two", "D2");
    store.SetDefaultWebSiteUID("One");
    store.SetDefaultAdminWebSiteUID("Two");
    EXPECT_TRUE(store.RemoveDataSource("One"));
    // Removing an entry leaves a default that names it in place as long as other entries remain;
    // both defaults go with the last entry.
    EXPECT_EQ(Stored(Store, "DefaultWebSiteUID"), "One");
    EXPECT_TRUE(store.RemoveDataSource("Two"));
    EXPECT_EQ(Stored(Store, "DefaultWebSiteUID"), "<missing>");
    EXPECT_EQ(Stored(Store, "AdminDefaultWebSiteUID"), "<missing>");
    EXPECT_FALSE(store.RemoveDataSource("Two"));
}

TEST_F(CWebDSNTest, ListsNeverShowThePassword) {
    // With no entries the result is an empty Variant and not an array of length zero, so callers
    // must test it before they use Array().
    EXPECT_TRUE(store.GetWebSiteUIDList().IsEmpty());
    vb::Variant list;
    // Starts at a wrong number to prove that the call sets the count even when there is nothing to
    // list.
    long count = 7;
    EXPECT_TRUE(store.GetDSNList(list, count));
    EXPECT_EQ(count, 0);
    Add("B", "DB", "sch");
    Add("A", "DA");
    EXPECT_TRUE(store.GetDSNList(list, count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(vb::CStr(list.Array().At(1, 1)), "A");
    // Field 4 is the password's place; it is blank in both rows although Add stored a password for
    // each.
    EXPECT_EQ(vb::CStr(list.Array().At(4, 1)), "");
    EXPECT_EQ(vb::CStr(list.Array().At(4, 2)), "");
    // Rows are sorted by id, so B is row 2 although it was added first. The prefix is shown with
    // its dot, as GetDSNInfo returns it.
    EXPECT_EQ(vb::CStr(list.Array().At(6, 2)), "sch.");
    vb::Variant ids = store.GetWebSiteUIDList();
    ASSERT_TRUE(ids.IsArray());
    // This array counts from 0, unlike the rows of GetDSNList, so At(1) is the second id.
    EXPECT_EQ(ids.Array().LBound(), 0);
    EXPECT_EQ(vb::CStr(ids.Array().At(1)), "B");
}

TEST_F(CWebDSNTest, MachineNameLocalInAnyCaseIsEmptyAndAnotherMachineIsAnEmptyStore) {
    store.SetMachineName("(local)");
    EXPECT_EQ(store.MachineName(), "");
    Add("Prod", "ProdDSN");
    store.SetMachineName("FARAWAY");
    EXPECT_EQ(store.MachineName(), "FARAWAY");
    // Prod exists on the local machine; not finding it shows that lookups go to the named machine
    // and do not fall back to the local store.
    EXPECT_FALSE(store.WebSiteUIDExists("Prod"));
    EXPECT_EQ(store.DefaultWebSiteUID(), "");
    EXPECT_FALSE(store.UpdateDataSource("X", "D", "", "", "", ""));
}

TEST_F(CWebDSNTest, IdsHoldingTheKeySeparatorAreRefused) {
    // The backslash separates registry keys, so this id would create a key Site inside a key Web,
    // and Web would then look like an entry. The checks below make sure that not even the outer
    // key is left.
    EXPECT_FALSE(store.UpdateDataSource("Web\\Site", "D", "u", "p", "", ""));
    EXPECT_EQ(store.LastErrorMessage(),
              "Unable to update TAVO Data Source 'Web\\Site': a data source id may not hold "
              "\"\\\".");
    EXPECT_FALSE(win::Registry::KeyExists(win::Hive::LocalMachine, Store + "\\Web"));
    EXPECT_TRUE(store.GetWebSiteUIDList().IsEmpty());
    EXPECT_EQ(store.DefaultWebSiteUID(), "");

    Add("Old", "OldDSN");
    EXPECT_FALSE(store.RenameDataSource("Old", "New\\Id"));
    EXPECT_EQ(store.LastErrorMessage(),
              "Unable to update TAVO Data Source 'New\\Id': a data source id may not hold "
              "\"\\\".");
    EXPECT_EQ(Stored(Store + "\\Old", "DSNName"), "OldDSN");
    EXPECT_FALSE(win::Registry::KeyExists(win::Hive::LocalMachine, Store + "\\New"));

    // Old exists, so this also shows that a trailing separator is refused and not trimmed away,
    // which would delete a real entry.
    EXPECT_FALSE(store.RemoveDataSource("Old\\"));
    EXPECT_EQ(store.LastErrorMessage(),
              "Unable to remove TAVO Data Source 'Old\\': a data source id may not hold \"\\\".");
    EXPECT_TRUE(store.WebSiteUIDExists("Old"));
}

// Ids count in characters, up to ODBC's limit for a data source name.
TEST_F(CWebDSNTest, IdsLongerThanAnOdbcDataSourceNameAreRefused) {
    // Exactly at the limit, so it must be accepted.
    const std::string longest(32, 'L');
    std::string accented;
    // This character takes two bytes in UTF-8: the id is 64 bytes long but has 32 characters, and
    // a limit counted in bytes would refuse it.
    for (int i = 0; i < 32; ++i) accented += "\u00e9";
    Add(longest, "LongDSN");
    Add(accented, "AccentDSN");
    EXPECT_EQ(Stored(Store + "\\" + longest, "DSNName"), "LongDSN");
    EXPECT_EQ(Stored(Store + "\\" + accented, "DSNName"), "AccentDSN");

    // An id to refuse, the form in which the message shows it (its first 32 characters and an
    // ellipsis) and its full length in characters.
    struct Case {
        std::string id;
        std::string shown;
        std::string length;
    };
    // The last case is 65 bytes long but must be reported as 33 characters, and the cut must fall
    // between characters, not inside one.
    const std::vector<Case> refused{
        {std::string(33, 'M'), std::string(32, 'M') + "\u2026", "33"},
        {std::string(5000, 'N'), std::string(32, 'N') + "\u2026", "5000"},
        {accented + "e", accented + "\u2026", "33"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.length);
        const std::string text = "Unable to update TAVO Data Source '" + c.shown +
                                 "': the id has " + c.length +
                                 " characters; a data source id may have at most 32 (ODBC's "
                                 "limit for a data source name).";
        EXPECT_FALSE(store.UpdateDataSource(c.id, "D", "u", "p", "", ""));
        EXPECT_EQ(store.LastErrorMessage(), text);
        EXPECT_FALSE(store.WebSiteUIDExists(c.id));
        // A rename checks the new id by the same rule and gives the same text, and the entry to be
        // renamed stays as it was.
        EXPECT_FALSE(store.RenameDataSource(longest, c.id));
        EXPECT_EQ(store.LastErrorMessage(), text);
        EXPECT_FALSE(store.WebSiteUIDExists(c.id));
        EXPECT_EQ(Stored(Store + "\\" + longest, "DSNName"), "LongDSN");
    }
}

TEST_F(CWebDSNTest, AStoreThatCannotBeReadNamesItsReason) {
    Add("Prod", "ProdDSN");
    {
        // Truncates the hive's file and fills it with bytes that are no database. The block closes
        // the stream, so the content is on file before the store opens it.
        std::ofstream hive(win::Registry::HivePath(win::Hive::LocalMachine),
                           std::ios::binary | std::ios::trunc);
        hive << std::string(4096, 'x');
    }
    EXPECT_FALSE(store.UpdateDataSource("Prod", "NewDSN", "u", "p", "", ""));
    EXPECT_EQ(store.LastErrorMessage(),
              "Unable to update TAVO Data Source 'Prod': The registry key could not be opened. (" +
                  win::Registry::HivePath(win::Hive::LocalMachine).string() +
                  ": file is not a database)\r\n");

    // Reading names the store's file and its fault instead of listing nothing.
    const std::string unreadable = "The data-source store cannot be read: " +
                                   win::Registry::HivePath(win::Hive::LocalMachine).string() +
                                   ": file is not a database";
    EXPECT_FALSE(store.ReadableStore());
    EXPECT_EQ(store.LastErrorMessage(), unreadable);
    // Both outputs start with leftovers: a failed listing must empty them, or a caller that
    // ignores the result would show old data.
    vb::Variant list = vb::Variant(std::string("left over"));
    long count = 7;
    EXPECT_FALSE(store.GetDSNList(list, count));
    EXPECT_EQ(store.LastErrorMessage(), unreadable);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(count, 0);
}

TEST_F(CWebDSNTest, AnEmptyOrMissingStoreIsReadable) {
    // The counterpart to the unreadable store: having no entries is a normal state and must not be
    // reported as a fault.
    EXPECT_TRUE(store.ReadableStore()) << store.LastErrorMessage();
    vb::Variant list;
    long count = -1;
    EXPECT_TRUE(store.GetDSNList(list, count));
    EXPECT_EQ(count, 0);
    Add("Prod", "ProdDSN");
    EXPECT_TRUE(store.ReadableStore()) << store.LastErrorMessage();
    EXPECT_EQ(store.LastErrorMessage(), "");
}

TEST_F(CWebDSNTest, ProductAndConnectionStringComeFromTheDsnsDriver) {
    test::OdbcIni odbc;
    // The entries below name these DSNs, and the product is worked out from the DSN's driver:
    // "SQLite3" gives "SQLITE" and "PostgreSQL ANSI" gives "POSTGRESQL".
    odbc.WriteSystem(
        "[ODBC Data Sources]\nEmbedded=SQLite3\nWarehouse=PostgreSQL ANSI\n\n"
        "[Embedded]\nDriver=SQLite3\nDatabase=/tmp/x.db\n\n"
        "[Warehouse]\nDriver=PostgreSQL ANSI\nServername=localhost\n");
    host::ScopedScriptedHost host;
    Add("Lite", "Embedded");
    Add("Pg", "Warehouse", "billing");
    EXPECT_EQ(store.GetDBTypeIdentifier("Lite"), "SQLITE");
    EXPECT_EQ(store.GetDBTypeIdentifier("pg"), "POSTGRESQL");
    const std::string cs = store.BuildConnectionString("Pg");
    EXPECT_NE(cs.find("Warehouse"), std::string::npos) << cs;
    // Compares the end of the string only: the object prefix comes last and carries the dot that
    // was not typed in.
    EXPECT_EQ(cs.substr(cs.size() - std::string("TAVODBObjectPrefix=billing.").size()),
              "TAVODBObjectPrefix=billing.");
    EXPECT_FALSE(store.WebSiteUIDExists(""));
}

}  // namespace
}  // namespace tavo
