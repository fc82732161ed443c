// The statement lists of the shipped definition files for every product: they
// load, and the SQL that the products that do not run here would receive is
// checked through the recording provider.
#include <gtest/gtest.h>

#include <filesystem>

#include "SchemaTestSupport.h"
#include "schema/CDBObjectFactory.h"
#include "schema/IDBObject.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

std::string StandardFolder() {
    return (std::filesystem::path(TAVO_SOURCE_DIR) / "product/Admin/DBObjects/Standard").string();
}

// Loads the definitions of every kind with the statements listed for id. The factory ends with
// this function, while the returned objects go on being used with the connection and configuration
// of db.
std::vector<std::shared_ptr<IDBObject>> LoadAll(test::FakeSchemaDatabase& db,
                                                const std::string& id) {
    CDBObjectFactory factory;
    factory.SetAdoConnectionRef(db.conn);
    factory.SetConfigSettingsRef(db.config);
    std::vector<std::shared_ptr<IDBObject>> objects;
    EXPECT_TRUE(factory.LoadFromXMLPath(id, StandardFolder(), EDBObjectTypes_All, objects))
        << factory.LastErrorMessage();
    return objects;
}

class EveryProductTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryProductTest, EveryDefinitionHasCreateAndDropStatements) {
    // The dialect stays the same for all ids, because the statement list is chosen by the id
    // passed to the factory and not by the connection.
    test::FakeSchemaDatabase db("Microsoft SQL Server");
    const auto objects = LoadAll(db, GetParam());
    ASSERT_EQ(objects.size(), 55u);
    for (const auto& object : objects) {
        EXPECT_GT(object->ObjectStatementsCreateCount(), 0) << object->ObjectName();
        // Upgrade steps need no drop statements; tables and views do.
        if (object->ObjectType() != EDBObjectTypes_DBUpgrade) {
            EXPECT_GT(object->ObjectStatementsDropCount(), 0) << object->ObjectName();
        }
    }
}

// UNKNOWN is held to the same count and the same non-empty lists as the named products.
INSTANTIATE_TEST_SUITE_P(Products, EveryProductTest,
                         ::testing::Values("SQLITE", "POSTGRESQL", "MSSQLSERVER", "ORACLE",
                                           "DB2LUW", "DB2ZOS", "UNKNOWN"),
                         [](const auto& info) { return std::string(info.param); });

// The dbms text selects the dialect of the fake connection and id the statement list, so the two
// must belong to the same product. createClient is compared with the beginning of a statement,
// dropClient with a whole one.
struct ProductCase {
    const char* name;
    const char* dbms;
    const char* id;
    const char* prefix;
    const char* createClient;
    const char* dropClient;
};

class ProductSqlTest : public ::testing::TestWithParam<ProductCase> {};

TEST_P(ProductSqlTest, CreateAndDropEveryObjectWithThePrefixPlaced) {
    const ProductCase& c = GetParam();
    test::FakeSchemaDatabase db(c.dbms);
    // The prefix must be set before the objects run, as it is put into the SQL they send.
    db.DBInfo().SetObjectPrefix(c.prefix);
    auto objects = LoadAll(db, c.id);
    for (auto& object : objects) {
        ASSERT_TRUE(object->CreateObjectInDB())
            << object->ObjectName() << ": " << object->LastErrorMessage();
    }
    const std::vector<std::string> created = db.Executed();
    bool clientCreated = false;
    for (const std::string& sql : created) {
        // A percent sign left over would mean that a placeholder such as %DBOBJECTPREFIX% was not
        // replaced.
        EXPECT_EQ(sql.find('%'), std::string::npos) << sql;
        EXPECT_NE(sql.back(), ';') << sql;
        if (sql.rfind(c.createClient, 0) == 0) clientCreated = true;
    }
    EXPECT_TRUE(clientCreated) << c.createClient;

    // Every object exists for the drop.
    db.fake->Script("SELECT", ado::FakeResult::Table({"name"}, {{"x"}}));
    // Forgets the create statements, so that the list read below holds only what the drops sent.
    db.fake->ClearCalls();
    for (auto& object : objects) {
        if (object->ObjectType() == EDBObjectTypes_DBUpgrade) continue;
        ASSERT_TRUE(object->DropObjectInDB()) << object->ObjectName();
    }
    const std::vector<std::string> dropped = db.Executed();
    EXPECT_NE(std::find(dropped.begin(), dropped.end(), c.dropClient), dropped.end())
        << c.dropClient;
}

// Creating writes the prefix in capitals, dropping writes it as it was set: "dbo." gives
// DBO.TAVOClient in the first and dbo.TAVOClient in the second.
INSTANTIATE_TEST_SUITE_P(
    Products, ProductSqlTest,
    ::testing::Values(ProductCase{"SqlServer", "Microsoft SQL Server", "MSSQLSERVER", "dbo.",
                                  "CREATE TABLE DBO.TAVOClient", "DROP TABLE dbo.TAVOClient"},
                      ProductCase{"Oracle", "Oracle", "ORACLE", "tavo.",
                                  "CREATE TABLE TAVO.TAVOClient", "DROP TABLE tavo.TAVOClient"},
                      ProductCase{"Db2", "DB2/LINUXX8664", "DB2LUW", "TAVO.",
                                  "CREATE TABLE TAVO.TAVOClient", "DROP TABLE TAVO.TAVOClient"}),
    [](const auto& info) { return std::string(info.param.name); });

// PostgreSQL changes the password column's type by one statement, which
// keeps the values or changes nothing: there is no step in between to break.
TEST(ShippedUpgradeStep, ThePasswordColumnChangesItsTypeInOneStatementOnPostgreSql) {
    test::FakeSchemaDatabase db("PostgreSQL");
    for (const auto& object : LoadAll(db, "POSTGRESQL")) {
        if (object->ObjectType() != EDBObjectTypes_DBUpgrade || object->ObjectVersion() != "004.200")
            continue;
        const DBObjectStatements create = object->ObjectStatementsCreate();
        ASSERT_EQ(create.size(), 1u);
        // A failure of this statement has to be reported, not passed over.
        EXPECT_TRUE(create[0].ReportError());
        // The placeholder is still in the text because the object has not run; the prefix is
        // filled in only for execution.
        EXPECT_EQ(create[0].SQLStatement(),
                  "ALTER TABLE %DBOBJECTPREFIX%TAVOUser ALTER COLUMN Password TYPE VARCHAR(128) "
                  "USING CAST(Password AS VARCHAR(128))");
        // Leaves at the matching step, so the failure after the loop is reached only when there is
        // none; otherwise a missing step would let the test pass without checking anything.
        return;
    }
    ADD_FAILURE() << "no step 004.200";
}

}  // namespace
}  // namespace tavo
