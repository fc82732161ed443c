/*
 * Checks how CDBInfoDB2 tells DB2 for z/OS from the other DB2 servers and how it then looks up
 * objects in the matching catalog. A fake server supplies the product name and scripted answers
 * and records the statements sent, while a temporary ODBC configuration describes the drivers. The
 * fixtures write that configuration before they hand over the connection, since the platform is
 * decided from both. On z/OS whole name lists are loaded and reused for a short time, which a
 * scripted clock makes testable; elsewhere a lookup sends its own query.
 */
#include "platform/CDBInfoDB2.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeDatabase.h"
#include "OdbcIni.h"
#include "host/Scripted.h"

namespace tavo {
namespace {

using Statements = std::vector<std::string>;

// The first two sources have a driver description in the list at the top. The last two have none
// there and differ only in whether LOCATION has a value, which is what decides their platform.
constexpr const char* Db2Sources =
    "[ODBC Data Sources]\n"
    "ViaMicrosoft=Microsoft ODBC Driver for DB2\n"
    "ViaIbm=IBM DB2 ODBC DRIVER\n"
    "\n"
    "[ViaMicrosoft]\n"
    "Driver=/opt/ms/db2.so\n"
    "\n"
    "[ViaIbm]\n"
    "Driver=/opt/ibm/db2.so\n"
    "\n"
    "[WithLocation]\n"
    "Driver=/opt/other/db2.so\n"
    "LOCATION=DSNLOC1\n"
    "\n"
    "[EmptyLocation]\n"
    "Driver=/opt/other/db2.so\n"
    "LOCATION=\n";

// dbmsName is the product name the fake server reports; platform is the expected decision.
struct PlatformRow {
    std::string name, connectionString, dbmsName;
    EDBPlatform platform;
};

class Db2Platform : public testing::TestWithParam<PlatformRow> {
  protected:
    void SetUp() override { odbc.WriteSystem(Db2Sources); }
    test::OdbcIni odbc;
};

TEST_P(Db2Platform, IsDecidedFromTheDataSourceAndTheServerName) {
    const auto& row = GetParam();
    test::FakeDatabase server(row.dbmsName, row.connectionString);
    CDBInfoDB2 db;
    db.SetAdoConnectionRef(server.conn);
    EXPECT_EQ(db.DBPlatform(), row.platform);
    EXPECT_EQ(db.DBTypeIdentifier(), row.platform == EDBPlatform_ZOS ? "DB2ZOS" : "DB2LUW");
    EXPECT_EQ(db.Description(),
              row.platform == EDBPlatform_ZOS ? "DB2 for zOS" : "DB2 for Windows/Linux");
    // The platform stays as decided after the connection is taken away.
    db.SetAdoConnectionRef(nullptr);
    EXPECT_EQ(db.DBPlatform(), row.platform);
}

// The driver is considered first: the Microsoft one means z/OS even when the server says DB2/NT.
// With the IBM driver the server name decides, a bare "DB2" being z/OS and a name with a suffix
// not. Otherwise a LOCATION with a value means z/OS, and an empty one, an unknown source or no DSN
// gives EDBPlatform_Windows, which also stands for Linux and the Unix systems.
INSTANTIATE_TEST_SUITE_P(
    Servers, Db2Platform,
    testing::Values(
        PlatformRow{"MicrosoftDriver", "DSN=ViaMicrosoft", "DB2/NT", EDBPlatform_ZOS},
        PlatformRow{"IbmOnWindows", "DSN=ViaIbm;UID=u", "DB2/NT", EDBPlatform_Windows},
        PlatformRow{"IbmOnWindows64", "DSN=ViaIbm", "DB2/NT64", EDBPlatform_Windows},
        PlatformRow{"IbmOnLinux", "DSN=ViaIbm", "DB2/LINUXX8664", EDBPlatform_Windows},
        PlatformRow{"IbmOnAix", "DSN=ViaIbm", "DB2/AIX64", EDBPlatform_Windows},
        PlatformRow{"IbmOnHpUx", "DSN=ViaIbm", "DB2/HPUX", EDBPlatform_Windows},
        PlatformRow{"IbmOnSolaris", "DSN=ViaIbm", "DB2/SUN64", EDBPlatform_Windows},
        PlatformRow{"IbmOnZos", "DSN=ViaIbm", "DB2", EDBPlatform_ZOS},
        PlatformRow{"OtherDriverWithLocation", "DSN=WithLocation", "DB2", EDBPlatform_ZOS},
        PlatformRow{"OtherDriverEmptyLocation", "DSN=EmptyLocation", "DB2", EDBPlatform_Windows},
        PlatformRow{"UnknownDsn", "DSN=Nowhere", "DB2", EDBPlatform_Windows},
        PlatformRow{"NoDsn", "Provider=IBMDADB2;UID=u", "DB2", EDBPlatform_Windows}),
    [](const testing::TestParamInfo<PlatformRow>& info) { return info.param.name; });

class Db2Catalog : public testing::Test {
  protected:
    void SetUp() override {
        odbc.WriteSystem(Db2Sources);
        // Answers the query for the current schema, which serves as the owner on this platform.
        server.fake->Script("CURRENT SCHEMA", ado::FakeResult::Table({"1"}, {{"TAVOADM"}}));
        db.SetAdoConnectionRef(server.conn);
    }
    host::ScopedScriptedHost host;
    test::OdbcIni odbc;
    test::FakeDatabase server{"DB2/NT", "DSN=ViaIbm"};
    CDBInfoDB2 db;
};

// The object prefix plays no part here, and a qualified name is not split: "tavo.TAVOConfig" is
// searched in upper case as one name, dot included. EDBObjectTypes_All answers false without a
// query, so six calls leave five statements.
TEST_F(Db2Catalog, WindowsLookupSearchesTheWholeNameInAnySchema) {
    db.SetObjectPrefix("TAVO.");
    server.fake->Script("syscat.tables", ado::FakeResult::Table({"tabname"}, {{"TAVOCONFIG"}}));
    EXPECT_TRUE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_FALSE(db.ObjectExists("tavo.TAVOConfig", EDBObjectTypes_Index));
    EXPECT_FALSE(db.ObjectExists("P", EDBObjectTypes_StoredProcedure));
    EXPECT_FALSE(db.ObjectExists("V", EDBObjectTypes_View));
    EXPECT_FALSE(db.ObjectExists("T", EDBObjectTypes_Trigger));
    EXPECT_FALSE(db.ObjectExists("T", EDBObjectTypes_All));
    EXPECT_EQ(
        server.Statements(),
        (Statements{"SELECT tabname FROM syscat.tables WHERE UPPER(tabname)='TAVOCONFIG'",
                    "SELECT indname FROM syscat.indexes WHERE UPPER(indname)='TAVO.TAVOCONFIG'",
                    "SELECT routinename FROM syscat.routines WHERE UPPER(routinename)='P'",
                    "SELECT viewname FROM syscat.views WHERE UPPER(viewname)='V'",
                    "SELECT trigname FROM syscat.triggers WHERE UPPER(trigname)='T'"}));
}

// The second ObjectOwner call, for another name and type, sends nothing, because the schema is
// kept after the first. The table lookup is not scripted, so it finds no row.
TEST_F(Db2Catalog, CurrentSchemaIsFetchedOnceAndServesAsOwner) {
    EXPECT_EQ(db.ObjectOwner("x", EDBObjectTypes_Table), "TAVOADM");
    EXPECT_EQ(db.ObjectOwner("y", EDBObjectTypes_Unknown), "TAVOADM");
    EXPECT_FALSE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_EQ(server.Statements(),
              (Statements{"SELECT CURRENT SCHEMA FROM SYSIBM.SYSDUMMY1",
                          "SELECT tabname FROM syscat.tables WHERE UPPER(tabname)='TAVOCONFIG'"}));
}

class Db2ZosCatalog : public testing::Test {
  protected:
    void SetUp() override {
        odbc.WriteSystem(Db2Sources);
        db.SetAdoConnectionRef(server.conn);
        // Stops the setup if the platform is not z/OS, since the expectations below on lists and
        // owners would mean nothing.
        ASSERT_EQ(db.DBPlatform(), EDBPlatform_ZOS);
        // On z/OS the prefix supplies the owner: "OWNERA." becomes CREATOR 'OWNERA' in the
        // queries.
        db.SetObjectPrefix("OWNERA.");
        server.fake->Script("SYSIBM.SYSTABLES",
                            ado::FakeResult::Table({"NAME"}, {{"TAVOConfig"}, {"TAVOClient"}}));
    }
    // Counts the statements containing the given text; each comparison adds 1 or 0.
    long Count(const std::string& part) const {
        long n = 0;
        for (const auto& s : server.Statements()) n += s.find(part) != std::string::npos;
        return n;
    }
    host::ScopedScriptedHost host;
    test::OdbcIni odbc;
    test::FakeDatabase server{"DB2", "DSN=ViaMicrosoft"};
    CDBInfoDB2 db;
};

// One query loads the table names, and later lookups, hits and misses alike, are answered from
// that list without regard to case. At 749 milliseconds it still serves; one more makes 750, and
// the next lookup loads it again.
TEST_F(Db2ZosCatalog, NameListIsReusedFor750Milliseconds) {
    EXPECT_TRUE(db.ObjectExists("OWNERA.TAVOCONFIG", EDBObjectTypes_Table));
    EXPECT_TRUE(db.ObjectExists("tavoclient", EDBObjectTypes_Table));
    EXPECT_FALSE(db.ObjectExists("TAVOUsage", EDBObjectTypes_Table));
    host.clock->Advance(749);
    EXPECT_TRUE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_EQ(server.Statements(),
              (Statements{
                  "SELECT NAME FROM SYSIBM.SYSTABLES WHERE UPPER(CREATOR)='OWNERA' AND TYPE='T'"}));
    host.clock->Advance(1);
    EXPECT_TRUE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    EXPECT_EQ(Count("SYSIBM.SYSTABLES"), 2);
}

// Each list remembers the owner it was loaded for. Loading the index list for OWNERB must not make
// the older table list pass as OWNERB's, so the statements run tables for OWNERA, indexes for
// OWNERB, tables for OWNERB. The clock does not move, so age is not the cause.
TEST_F(Db2ZosCatalog, AnotherOwnerReloadsAtOnceAndListsKeepTheirOwnOwner) {
    EXPECT_TRUE(db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));
    db.SetObjectPrefix("OWNERB.");
    EXPECT_FALSE(db.ObjectExists("IX_A", EDBObjectTypes_Index));  // index list loaded for OWNERB
    EXPECT_TRUE(
        db.ObjectExists("TAVOConfig", EDBObjectTypes_Table));  // table list was OWNERA's: reloaded
    EXPECT_EQ(Count("SYSIBM.SYSTABLES"), 2);
    EXPECT_EQ(server.Statements().back(),
              "SELECT NAME FROM SYSIBM.SYSTABLES WHERE UPPER(CREATOR)='OWNERB' AND TYPE='T'");
    EXPECT_EQ(server.Statements()[1],
              "SELECT NAME FROM SYSIBM.SYSINDEXES WHERE UPPER(CREATOR)='OWNERB'");
}

// A failed load must not be kept as an empty list, or existing views would seem missing until it
// expired. The failure is scripted for one use, and the second lookup, with no time passed, asks
// again and succeeds.
TEST_F(Db2ZosCatalog, ListThatCannotLoadAnswersFalseAndIsAskedAgain) {
    server.fake->Script("SYSIBM.SYSVIEWS", ado::FakeResult::Failure("SQLCODE -551"), 1);
    EXPECT_FALSE(db.ObjectExists("V_Sum", EDBObjectTypes_View));
    server.fake->Script("SYSIBM.SYSVIEWS",
                        ado::FakeResult::Table({"NAME"}, {{"V_SUM"}, {"V_SUM"}}));
    EXPECT_TRUE(db.ObjectExists("V_Sum", EDBObjectTypes_View));  // a repeated name is kept once
    EXPECT_EQ(
        server.Statements(),
        (Statements{"SELECT NAME FROM SYSIBM.SYSVIEWS WHERE UPPER(CREATOR)='OWNERA' AND SEQNO=1",
                    "SELECT NAME FROM SYSIBM.SYSVIEWS WHERE UPPER(CREATOR)='OWNERA' AND SEQNO=1"}));
}

// Only the statements matter here, so the answers are ignored. Routines and triggers are filtered
// by owner alone, without the extra conditions used for tables and views.
TEST_F(Db2ZosCatalog, EachTypeLoadsFromItsCatalogTable) {
    db.ObjectExists("X", EDBObjectTypes_StoredProcedure);
    db.ObjectExists("X", EDBObjectTypes_Trigger);
    EXPECT_EQ(server.Statements(),
              (Statements{"SELECT NAME FROM SYSIBM.SYSROUTINES WHERE UPPER(CREATOR)='OWNERA'",
                          "SELECT NAME FROM SYSIBM.SYSTRIGGERS WHERE UPPER(CREATOR)='OWNERA'"}));
}

}  // namespace
}  // namespace tavo
